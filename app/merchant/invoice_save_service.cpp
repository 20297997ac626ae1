/*
 * Turns a cart and the payment inputs into a stored sale. The inputs pass from initialForm()
 * through validate(), which settles the amount paid, and fieldsOf() into storeSale(), which draws
 * a serial, finds the edited sale, builds the record, moves the stock, places the sale in the list
 * and saves. Whatever can refuse the sale comes before the first change to the lists, so a refusal
 * leaves them as they were. A failed write comes later and leaves the changes in memory. The lists
 * are borrowed across suspensions, so their holder is checked again before use.
 */
#include "merchant/invoice_save_service.h"

#include <climits>
#include <map>

#include "core/audit.h"
#include "merchant/ledgio_data_manager.h"
#include "merchant/inventory_item.h"
#include "core/date_time.h"
#include "core/number_text.h"
#include "core/record_merge.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ledgio {

// Starts from the defaults of PaymentForm and overwrites them from the sale. A null sale, or one
// with an empty status, therefore keeps "paid".
PaymentForm InvoiceSaveService::initialForm(const Record* sale)
{
    PaymentForm form;
    if (sale) {
        form.invoiceName = toQString(textOf(*sale, "invoiceName"));
        form.customerName = toQString(textOf(*sale, "customerName"));
        form.customerPhone = toQString(textOf(*sale, "customerPhone"));
        const QString status = toQString(textOf(*sale, "paymentStatus"));
        if (!status.isEmpty())
            form.status = status;
    }
    form.paidAmount = formatAmount(sale ? numberOf(*sale, "paidAmount") : 0.0, 2);
    return form;
}

// The checks run in a fixed order and the first failure is the one returned, as the variant's
// QString. A fully paid sale may go without a customer; one that leaves money owed may not.
std::variant<double, QString> InvoiceSaveService::validate(const PaymentForm& form, double total)
{
    if (form.invoiceName.trimmed().isEmpty())
        return QStringLiteral("invoice_name_required");
    if (form.status != QLatin1String("paid") && form.customerName.trimmed().isEmpty())
        return QStringLiteral("customer_name_required");
    if (form.status == QLatin1String("paid"))
        return total;
    // The typed amount is ignored for "paid" and "debt"; any other status goes on to the checks
    // for a partial payment.
    if (form.status == QLatin1String("debt"))
        return 0.0;
    // Typed as people type numbers: "٣٠٫٥" and "30,5" read 30.5.
    const auto paid = readTypedNumber(form.paidAmount).value;
    // Compared as they are shown, in whole cents.
    if (!paid || moneyCents(*paid) <= 0.0 || moneyCents(*paid) >= moneyCents(total))
        return QStringLiteral("paid_amount_invalid");
    // Only an amount strictly between nothing and the total gets here: of 30.00, 29.99 passes
    // while 0 and 30 are refused.
    return centsExact(*paid);
}

// Leaves serial, shop and seller unset for the caller to add. An edit has to bring its stored
// serial along, since storeSale() draws none for it and buildSale() erases the field when none is
// given.
SaleFields InvoiceSaveService::fieldsOf(const RecordList& cartLines, double total, const PaymentForm& form, double paid)
{
    SaleFields fields;
    fields.items = cartLines;
    fields.total = total;
    fields.invoiceName = form.invoiceName;
    fields.paymentStatus = form.status;
    fields.paidAmount = paid;
    fields.customerName = form.customerName;
    fields.customerPhone = form.customerPhone;
    return fields;
}

Record InvoiceSaveService::buildSale(const SaleFields& fields, const Record* edited, const std::string& id,
                                     const DateTime& now)
{
    // The copy is what keeps fields not written below. An empty `id` leaves the copied one alone.
    Record record = edited && edited->is_object() ? *edited : Record::object();
    if (!id.empty())
        record["id"] = id;
    Json items = Json::array();
    for (const auto& line : fields.items)
        items.push_back(line);
    record["items"] = std::move(items);
    // Kept as shown, in whole cents: the sum of the lines people see.
    record["total"] = centsExact(fields.total);
    // An edited sale whose date is missing or empty is dated `now` like a new one.
    const std::string keptDate = edited ? textOf(*edited, "date") : std::string();
    record["date"] = keptDate.empty() ? now.toIso() : keptDate;
    // A null `shop` leaves a copied letterhead in place, while one that is not an object is stored
    // as an empty object.
    if (fields.shop)
        record["shop"] = fields.shop->is_object() ? *fields.shop : Record::object();
    record["invoiceName"] = toStd(fields.invoiceName.trimmed());
    if (fields.serial)
        record["invoiceSerial"] = *fields.serial;
    else
        record.erase("invoiceSerial");
    record["paymentStatus"] = toStd(fields.paymentStatus);
    record["paidAmount"] = fields.paidAmount;
    record["customerName"] = toStd(fields.customerName.trimmed());
    record["customerPhone"] = toStd(fields.customerPhone.trimmed());
    // Without a seller these four fields are not touched, so editing a cash register sale keeps
    // them.
    if (fields.seller) {
        record["seller"] = toStd(fields.seller->name);
        record["sellerId"] = toStd(fields.seller->id);
        record["payMethod"] = toStd(fields.seller->payMethod);
        record["note"] = toStd(fields.seller->note.trimmed());
    }
    if (edited) {
        record["lastEditedAt"] = Clock::stamp().toIso();
        // A sale saved from the editor is live again.
        record.erase("deletedBy");
        record.erase("deletedAt");
    }
    return record;
}

// Works in two passes: the first computes final counts and may return false, the second writes and
// cannot refuse. Keep new checks in the first pass, or a refusal could leave some products moved.
bool InvoiceSaveService::moveStock(RecordList& inventory, const RecordList& lines, int direction,
                                   const std::function<void(const Record&)>& changed)
{
    std::vector<std::size_t> products;
    products.reserve(lines.size());
    // Each product's count after every line that moves it, worked out
    // before anything is written: a count that does not read, or that would
    // pass what a count holds, leaves every product as it was.
    std::map<std::size_t, std::int64_t> counts;
    for (const auto& line : lines) {
        const auto at = InventoryItem::findByName(inventory, textOf(line, "name"));
        // One entry per line, with inventory.size() standing for "no such product".
        products.push_back(at ? *at : inventory.size());
        if (!at)
            continue;
        const Json& sold = inventory[*at].value("sold", Json());
        // An unsigned count above INT64_MAX would not fit the signed arithmetic below, so it is
        // refused as well.
        if (readWholeNumberField(inventory[*at], "sold").wrongKind()
            || (sold.is_number_unsigned() && sold.get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
            return false;
        // The stored count is read only for the first line of a product; later lines build on the
        // running value. With 5 sold, lines of 2 and 3 give 7, then 10.
        auto [count, first] = counts.try_emplace(*at, wholeNumberOf(inventory[*at], "sold"));
        std::int64_t step = 0;
        std::int64_t moved = 0;
        // Both builtins return true on overflow.
        if (__builtin_mul_overflow(std::int64_t(direction), wholeNumberOf(line, "qty"), &step)
            || __builtin_add_overflow(count->second, step, &moved))
            return false;
        count->second = direction < 0 ? std::max<std::int64_t>(0, moved) : moved;
    }
    // A product on two lines is written twice with the same final count, and `changed` runs for it
    // both times.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (products[i] == inventory.size())
            continue;
        Record& product = inventory[products[i]];
        product["sold"] = counts.at(products[i]);
        if (changed)
            changed(product);
    }
    return true;
}

// Adds up over successive edits: a sale first saved with 2 units and edited to 5 holds 5 - 2 = 3;
// a further edit to 4 gives 3 - 5 + 4 = 2, again the difference from the first 2. `edited` must be
// the sale as it stood before this edit.
std::map<std::string, std::int64_t> InvoiceSaveService::noteStockMovedByEdit(Record& sale, const Record& edited,
                                                                           const RecordList& lines)
{
    constexpr char kMoved[] = "stockMoved";
    std::map<std::string, std::int64_t> moved;
    if (const auto held = edited.find(kMoved); held != edited.end() && held->is_object()) {
        for (const auto& [name, count] : held->items()) {
            if (count.is_number_integer())
                moved[std::string(name)] = count.get<std::int64_t>();
        }
    }
    for (const Record& line : edited.value("items", Json::array())) {
        if (line.is_object())
            moved[textOf(line, "name")] -= wholeNumberOf(line, "qty");
    }
    for (const Record& line : lines)
        moved[textOf(line, "name")] += wholeNumberOf(line, "qty");
    // Zeros are left out of the sale but stay in the returned map, which becomes the slot of the
    // write.
    Json kept = Json::object();
    for (const auto& [name, count] : moved) {
        if (count != 0)
            kept[name] = Json(count);
    }
    if (kept.empty())
        sale.erase(kMoved);
    else
        sale[kMoved] = std::move(kept);
    return moved;
}

bool InvoiceSaveService::commitStock(RecordList& inventory, const RecordList& cartLines,
                                     const std::function<void(const Record&)>& changed)
{
    return moveStock(inventory, cartLines, +1, changed);
}

namespace {

// Where the edited sale stands in the sales now: sales saved meanwhile went
// to the head of the list, so it is found by its id; one without an id at
// the place it was opened from, else wherever it is found as it was.
std::optional<std::size_t> placeOf(const RecordList& sales, const Record& edited, std::optional<std::size_t> openedAt)
{
    const std::string id = textOf(edited, "id");
    if (!id.empty()) {
        for (std::size_t i = 0; i < sales.size(); ++i) {
            if (textOf(sales[i], "id") == id)
                return i;
        }
        // No fallback to the opened place: the sale there now may be a different one.
        return std::nullopt;
    }
    // The place counts only while the record there is still equal to the edited one; otherwise the
    // first equal record is taken.
    if (openedAt && *openedAt < sales.size() && sales[*openedAt] == edited)
        return openedAt;
    for (std::size_t i = 0; i < sales.size(); ++i) {
        if (sales[i] == edited)
            return i;
    }
    return std::nullopt;
}

}  // namespace

QCoro::Task<ServiceOutcome<Record>> InvoiceSaveService::storeSale(SaleLists lists, SaleToStore sale)
{
    using Outcome = ServiceOutcome<Record>;
    // Clears itself when the holder is destroyed, which can happen during a co_await or inside a
    // callback.
    const QPointer<RecordLists> holder(&lists.holder);
    SaleFields& fields = sale.fields;
    const bool isEdit = sale.edited.has_value();
    if (sale.numbered && !isEdit) {
        const ServiceOutcome<std::int64_t> drawn = co_await outcomeOfRead(LedgioDataManager::nextInvoiceSerial());
        if (!drawn.ok())
            co_return Outcome::failed(drawn.failure, QString::fromLatin1(kNoSerial), drawn.detail);
        fields.serial = *drawn.value;
    }
    // Nothing suspends between here and the save, so `place` stays right as long as `stockChanged`
    // does not alter the sales.
    if (!holder || (sale.stillWanted && !sale.stillWanted()))
        co_return Outcome::failed(ServiceFailure::Refused, QString::fromLatin1(kNotWanted));
    std::optional<std::size_t> place;
    if (isEdit) {
        // Deleted for good meanwhile: nothing to write over.
        place = placeOf(lists.sales, *sale.edited, sale.editedAt);
        if (!place)
            co_return Outcome::failed(ServiceFailure::Refused, QString::fromLatin1(kNotWanted));
    }

    const DateTime now = Clock::now();
    const bool tillSale = fields.seller.has_value() && !isEdit;
    Record record = buildSale(fields, isEdit ? &*sale.edited : nullptr,
                              tillSale ? Audit::newMicrosId(now) : std::string(), now);
    // The last step that can refuse, and it moves all of the stock or none.
    if (!moveStock(lists.inventory, fields.items, +1, sale.stockChanged))
        co_return Outcome::failed(ServiceFailure::Unreadable, QString::fromLatin1(kStockUnreadable));
    std::optional<MovesSlot> slot;
    if (!isEdit) {
        if (!tillSale)
            record["id"] = Audit::newId();
        lists.sales.insert(lists.sales.begin(), record);
    } else {
        // placeOf() accepts a sale without an id, but the slot below is keyed by it, so the id has
        // to be settled first.
        Audit::ensureId(record);
        // The stock an edit moves is kept as the sale's own, stamped as the
        // edit: of two computers' edits of one sale, the stock counts the
        // lines of the version that stands.
        auto moved = noteStockMovedByEdit(record, *sale.edited, fields.items);
        // Stamped before the copy goes into the list and before changeStamp() reads it, so that
        // list, slot and result agree.
        Audit::stampModified(record, sale.actor);
        lists.sales[*place] = record;
        if (const auto stamp = RecordMerge::changeStamp(record))
            slot = MovesSlot{"sale:" + textOf(record, "id"), *stamp, "sold", std::move(moved)};
    }
    if (sale.committed)
        sale.committed(record);
    // `committed` is the caller's code and may have led to the holder's end, so it is checked once
    // more before save().
    if (!holder)
        co_return Outcome::failed(ServiceFailure::StoreFailed);
    const ServiceOutcome<> written = outcomeOfSave(co_await holder->save(lists.words, std::move(slot)));
    if (!written.ok())
        co_return Outcome::failedAs(written);
    co_return Outcome::done(std::move(record));
}

}  // namespace ledgio
