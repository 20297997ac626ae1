#pragma once

#include <map>

#include "core/date_time.h"
#include "core/json.h"
#include "core/service_outcome.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace ledgio {

// What the payment dialog holds when "save" is pressed, each input as typed.
struct PaymentForm
{
    QString invoiceName;
    QString customerName;
    QString customerPhone;
    QString paidAmount;               // read only for "partial"
    QString status = QStringLiteral("paid");  // "paid", "partial" or "debt"
};

// Who made a sale at the cash register.
struct SaleSeller
{
    QString name;
    QString id;
    QString payMethod;  // "cash" or "card"
    QString note;
};

// The fields of a stored sale as its maker settled them.
struct SaleFields
{
    RecordList items;  // the stored lines
    double total = 0.0;
    QString invoiceName;
    QString paymentStatus;  // "paid", "partial" or "debt"
    double paidAmount = 0.0;
    QString customerName;
    QString customerPhone;
    std::optional<std::int64_t> serial;
    const Record* shop = nullptr;      // the letterhead the shop's editor puts on its sales
    std::optional<SaleSeller> seller;  // a sale of the cash register
};

// The lists a sale changes, lent by the lists that hold and write them.
struct SaleLists
{
    RecordLists& holder;
    RecordList& inventory;
    RecordList& sales;  // newest first
    QStringList words;  // what the sale's write takes, in one store transaction
};

// One sale to store: a new one, or an edit of a stored one.
struct SaleToStore
{
    SaleFields fields;       // `serial` is drawn for a numbered sale, kept as given otherwise
    bool numbered = false;   // a new sale of the shop's editor: it takes the next invoice serial
    std::optional<Record> edited;             // the sale written over, in its place
    std::optional<std::size_t> editedAt;      // where the edited sale stood when it was opened
    std::string actor;                        // who an edit is stamped with
    std::function<void(const Record&)> stockChanged;  // after each product's stock moved
    // Asked once the serial is drawn, before anything changes: false, and
    // nothing is stored (a serial drawn stays used).
    std::function<bool()> stillWanted;
    // The sale is in the lists, before they are written.
    std::function<void(const Record&)> committed;
};

// The rules of turning a point-of-sale cart into a stored sale: the payment
// checks, the record a save writes, and the stock it commits; and the one
// way a sale is stored, from the shop's editor or the cash register.
class InvoiceSaveService
{
public:
    // The reasons of a sale that was not stored.
    static constexpr char kNoSerial[] = "no_serial";  // the serial could not be drawn; the detail says why
    static constexpr char kNotWanted[] = "not_wanted";  // its editor went away, or the edited sale is gone
    static constexpr char kStockUnreadable[] = "sales.stock_unreadable";  // a product's sold count does not read

    // Stores the sale: draws the serial of a numbered sale, gives a new sale
    // its id (a cash register's sale the moment it was made, in
    // microseconds, leading its record; a sale of the editor a record id
    // after its fields), moves the stock by its lines, puts it at the head
    // of the sales (an edit in its place, stamped, with the stock its edits
    // moved kept as its own) and writes the lists in one store transaction.
    // Done with the record as stored. A failure with a reason stored
    // nothing; a failure without one is the write's, after the sale went
    // into the lists (`committed` has run).
    static QCoro::Task<ServiceOutcome<Record>> storeSale(SaleLists lists, SaleToStore sale);

    // The dialog's inputs when it opens: from the sale under edit, else the
    // defaults ("paid", a paid amount of 0.00).
    static PaymentForm initialForm(const Record* saleUnderEdit);

    // The amount paid, or the table key of the first failed check
    // ("invoice_name_required", "customer_name_required", "paid_amount_invalid").
    static std::variant<double, QString> validate(const PaymentForm& form, double total);

    // The units the edits of a sale moved, by product name, against the
    // lines it was saved with first: the edited sale's own count plus what
    // this edit moves (`lines` against the sale as it stood), kept in the
    // sale under "stockMoved" (absent when nothing moved). Every product
    // either version names, 0 for one that ends unmoved: the stock that
    // follows the sale's version, wherever the join takes it.
    static std::map<std::string, std::int64_t> noteStockMovedByEdit(Record& sale, const Record& edited,
                                                                     const RecordList& lines);
    // The fields of a sale of the shop's editor: its lines and total, as
    // the payment dialog settled them.
    static SaleFields fieldsOf(const RecordList& cartLines, double total, const PaymentForm& form, double paid);

    // The one record of a sale, from the shop's editor or the cash register.
    // `id`, when given, leads it. A new sale gets the fields in their fixed
    // order, dated `now`; an edit is written over a copy of `edited`, so
    // that what the editor does not own (a cashier sale's seller, payment
    // method and note) stays, while a trash stamp is dropped and the date is
    // kept. Texts are trimmed.
    static Record buildSale(const SaleFields& fields, const Record* edited, const std::string& id,
                            const DateTime& now);

    // Moves `sold` of the first product of each line's name by the line's
    // whole `qty`: up for a sale (`direction` +1), down for a return (-1)
    // but never below 0; lines without a product move nothing. False, and
    // nothing moved, when a product to move holds `sold` as anything but a
    // number: it is never written over. `changed` runs after each product
    // is updated.
    static bool moveStock(RecordList& inventory, const RecordList& lines, int direction,
                          const std::function<void(const Record&)>& changed = {});

    // The stock of a sale: moveStock upwards.
    static bool commitStock(RecordList& inventory, const RecordList& cartLines,
                            const std::function<void(const Record&)>& changed);
};

}  // namespace ledgio
