#pragma once

#include "merchant/invoice_save_service.h"
#include "core/json.h"
#include "core/number_text.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ledgio {

class MerchantLists;

// The cart of the point-of-sale editor and every rule behind it: product
// search, the add sheet's price tiers and limits, scanned codes, line
// quantities and prices, the give-back of an edited sale's stock and its
// roll-back, and the save of the cart as a sale. It works on the merchant
// frame's own lists, in place.
class SalesCart : public QObject
{
    Q_OBJECT

public:
    // The lists a sale writes, asked of the lists holder in this order.
    static const QStringList& saveWords();

    static constexpr std::int64_t kNoLimit = 999;  // a line without `maxQty`

    // Opens a new invoice, or the sale at `editIndex` for editing: its lines
    // come back into the cart and their units back into stock (in memory).
    SalesCart(MerchantLists& lists, std::optional<std::size_t> editIndex = {}, QObject* parent = nullptr);
    ~SalesCart() override;

    // --- the cart -----------------------------------------------------------
    const RecordList& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.empty(); }
    double total() const;
    bool isEdit() const { return m_saleUnderEdit.has_value(); }
    const Record* saleUnderEdit() const { return m_saleUnderEdit ? &*m_saleUnderEdit : nullptr; }
    const std::map<std::string, std::int64_t>& returnedQuantities() const { return m_returned; }
    bool saved() const { return m_saved; }
    bool saving() const { return m_saving; }

    // --- search -------------------------------------------------------------
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    // Positions in the product list of the products not deleted whose name
    // holds the trimmed query, case aside; none for a blank query.
    const std::vector<std::size_t>& results() const { return m_results; }
    static std::vector<std::size_t> search(const RecordList& inventory, const QString& query);

    // --- the add sheet --------------------------------------------------------
    struct Tiers
    {
        std::array<double, 3> price{};  // tier 1, 2 and 3
        std::array<bool, 3> shown{};    // which buttons the sheet offers
    };
    // A tier price of 0 or below, or none, falls back to tier 1.
    static Tiers tiersOf(const Record& product);

    struct SheetCheck
    {
        bool open = false;            // the sheet may open
        std::int64_t stock = 0;       // stock on hand
        std::int64_t left = 0;        // stock on hand less what the cart holds
        std::optional<std::int64_t> warning;  // the available quantity to warn with
    };
    // Before the sheet opens; a refusal that was not for an empty stock also
    // empties the query.
    SheetCheck checkSheet(std::size_t productIndex);

    struct AddOutcome
    {
        bool added = false;
        std::optional<std::int64_t> warning;  // not enough stock: the sheet stays open
        NumberProblem problem = NumberProblem::None;  // refused input: the sheet stays open
    };
    // The sheet's "add": the quantity text (a whole number as people type
    // it; nothing done at 0 or below) at the chosen price, or at the typed
    // one when the price was typed. A quantity or a typed price that is no
    // number, a fraction of a unit, a negative price and a line or cart total
    // beyond the number limit are refused with their problem.
    AddOutcome addFromSheet(std::size_t productIndex, const QString& quantityText, double chosenPrice,
                            std::optional<QString> typedPrice);
    // What the sheet's add would make of `qty` more at `price`: TooLarge when
    // the product's line or the cart's total would reach 10^12, None
    // otherwise. The sheet asks it as the fields are typed.
    NumberProblem sheetTotalProblem(std::size_t productIndex, std::int64_t qty, double price) const;

    struct ScanOutcome
    {
        enum Kind { NotFound, Added, NotEnough, TooLarge } kind = NotFound;
        std::int64_t available = 0;
        QString productName;
    };
    ScanOutcome addScannedCode(const QString& code);

    // --- lines --------------------------------------------------------------
    // A line's limit: its `maxQty`, kNoLimit when it has none.
    static std::int64_t limitOf(const Record& line);
    // A change of one line: refused with its problem (nothing changed), or
    // applied (true), with the limit when the quantity was cut to it.
    struct LineChange
    {
        NumberProblem problem = NumberProblem::None;
        std::optional<std::int64_t> cut;
        explicit operator bool() const { return problem == NumberProblem::None; }
    };
    // Sets the line's quantity within its limit (below 1 becomes 1); refused
    // when the line or cart total would pass the number limit.
    LineChange applyQty(std::size_t position, std::int64_t requested);
    // The same from the text typed in the line's quantity field.
    LineChange applyQtyText(std::size_t position, const QString& text);
    // The line's price from typed text, refused when it is no number, is
    // negative or makes a total pass the number limit (the old price stays).
    // 0 makes the line free.
    LineChange setLinePrice(std::size_t position, const QString& text);
    void removeLine(std::size_t position);
    void clear();

    // --- saving -------------------------------------------------------------
    struct SaveOutcome
    {
        enum Kind {
            Invalid,      // a check failed: errorKey, or problem for the total
            Busy,         // a save is already running
            Empty,        // the cart has no line: nothing to save
            Closed,       // the editor went away meanwhile, or its edit is already saved
            SerialFailed, // no serial could be drawn: nothing saved
            Saved,
        } kind = Invalid;
        QString errorKey;
        NumberProblem problem = NumberProblem::None;
        QString errorText;  // what went wrong, for SerialFailed
        Record record;
        bool wasEdit = false;
        bool writesFailed = false;  // kept in memory, not yet in the store
    };
    // Runs once the sale is in the lists, before they are written.
    using Committed = std::function<void(const SaveOutcome&)>;
    // Saves the cart as a sale: checks, draws the serial of a new sale,
    // commits the sale and its stock to the lists (then `committed` runs)
    // and writes them. One save at a time, from its start until its writes
    // end; an empty cart and an edit already saved save nothing.
    QCoro::Task<SaveOutcome> saveInvoice(PaymentForm form, QString actor, Committed committed = {});

    // Asks the lists to save the sale's lists without waiting (the shop
    // profile changed).
    void runSave();

    // The editor goes away: an edit left without a successful save puts its
    // units back and writes the lists. Safe to call more than once.
    void close();

Q_SIGNALS:
    void changed();
    void queryChanged();
    // A save started or ended (its writes included).
    void savingChanged(bool saving);

private:
    RecordList* inventory() const;
    // TooLarge when the line at `position` (a new line when none) with
    // `lineTotal` would pass the number limit, or make the cart total pass it.
    void setSaving(bool saving);
    std::int64_t inCart(const std::string& name) const;
    void releaseHold();

    QPointer<MerchantLists> m_lists;
    std::optional<std::size_t> m_editIndex;
    std::optional<Record> m_saleUnderEdit;
    RecordList m_lines;
    QString m_query;
    std::vector<std::size_t> m_results;
    std::map<std::string, std::int64_t> m_returned;
    std::map<std::string, std::int64_t> m_held;  // what this edit holds back in the lists
    bool m_holding = false;
    bool m_saved = false;
    bool m_saving = false;
    bool m_closed = false;
};

}  // namespace ledgio
