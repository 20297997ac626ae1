/*
 * Reads purchase orders held as JSON records and carries a delivery through to stock and supplier
 * debt. Nothing is kept between calls: the functions work on the records and lists handed in, and
 * those that write change them in place. Both order layouts pass through linesOf, so
 * receivingNote, missingProducts and receive see one shape. receive checks first, then raises
 * stock, books the credit entry and marks the order last. The editor uses the same lookups and
 * adders to correct an order already received.
 */
#include "merchant/purchase_order.h"

#include "core/number_text.h"
#include "core/record_fields.h"
#include "core/shown_dates.h"

#include "merchant/inventory_item.h"
#include "merchant/party_transaction.h"

#include <QStringList>

namespace ledgio {

namespace {

// Tells a stored text from a missing or non-text member. A plain text read gives "" for both, so a
// nameless supplier could otherwise match an order whose supplier is empty.
bool isTextMember(const Record& record, const char* key)
{
    if (!record.is_object())
        return false;
    const auto it = record.find(key);
    return it != record.end() && it->is_string();
}

}  // namespace

RecordList PurchaseOrder::linesOf(const Record& order)
{
    RecordList lines;
    if (!order.is_object())
        return lines;
    const auto items = order.find("items");
    if (items != order.end() && items->is_array()) {
        // An entry that is no object becomes an empty one, so the result keeps the count and
        // positions of `items`. An empty list gives no lines and does not fall back to the
        // top-level fields.
        for (const Json& item : *items)
            lines.push_back(item.is_object() ? item : Json::object());
        return lines;
    }
    Record line = Json::object();
    line["product"] = textOf(order, "product");
    line["quantity"] = wholeNumberOf(order, "quantity");
    line["price"] = numberOf(order, "price");
    line["total"] = numberOf(order, "total");
    lines.push_back(std::move(line));
    return lines;
}

bool PurchaseOrder::isReceived(const Record& order)
{
    return textOf(order, "status") == kReceived;
}

bool PurchaseOrder::isOnCredit(const Record& order)
{
    if (!order.is_object())
        return false;
    const auto it = order.find("onCredit");
    // Only a stored boolean true counts; the text "true" or the number 1 reads as not on credit.
    return it != order.end() && it->is_boolean() && it->get<bool>();
}

double PurchaseOrder::totalOf(const Record& order)
{
    return numberOf(order, "total");
}

QString PurchaseOrder::supplierOf(const Record& order)
{
    return toQString(textOf(order, "supplier"));
}

std::int64_t PurchaseOrder::lineQuantity(const Record& line)
{
    return wholeNumberOf(line, "quantity");
}

double PurchaseOrder::linePrice(const Record& line)
{
    return numberOf(line, "price");
}

double PurchaseOrder::lineTotal(const Record& line)
{
    // A stored total wins even when it disagrees with the other fields: quantity 3, price 2.5 and
    // total 7 give 7, while without the total they give 7.5.
    return centsExact(readNumberField(line, "total").valueOr(static_cast<double>(lineQuantity(line)) * linePrice(line)));
}

double PurchaseOrder::pendingTotal(const RecordList& orders)
{
    CentSum sum;
    for (const Record& order : orders) {
        if (!isReceived(order))
            sum.add(totalOf(order));
    }
    return sum.value();
}

double PurchaseOrder::receivedTotal(const RecordList& orders)
{
    CentSum sum;
    for (const Record& order : orders) {
        if (isReceived(order))
            sum.add(totalOf(order));
    }
    return sum.value();
}

QString PurchaseOrder::dateText(const QString& iso)
{
    const auto when = DateTime::parse(iso.toStdString());
    if (!when)
        return {};
    return shownDayTime(*when);
}

QString PurchaseOrder::supplierPhone(const RecordList& suppliers, const Record& order)
{
    const std::string supplier = textOf(order, "supplier");
    for (const Record& candidate : suppliers) {
        if (!isTextMember(candidate, "name") || candidate["name"].str() != supplier)
            continue;
        const std::string phone = textOf(candidate, "phone");
        if (!phone.empty())
            return toQString(phone);
    }
    return {};
}

std::optional<std::size_t> PurchaseOrder::productByTrimmedName(const RecordList& inventory, const QString& name)
{
    const QString wanted = name.trimmed();
    for (std::size_t i = 0; i < inventory.size(); ++i) {
        if (toQString(textOf(inventory[i], "name")).trimmed() == wanted)
            return i;
    }
    return std::nullopt;
}

void PurchaseOrder::addStock(Record& product, std::int64_t units)
{
    product["quantity"] = wholeNumberOf(product, "quantity") + units;
}

void PurchaseOrder::addDebt(Record& supplier, double amount)
{
    // A negative amount lowers the debt, which is how the editor withdraws an order's old total.
    supplier["debt"] = CentSum().add(numberOf(supplier, "debt")).add(amount).value();
}

std::optional<std::size_t> PurchaseOrder::supplierByName(const RecordList& suppliers, const QString& name)
{
    const std::string wanted = toStd(name);
    for (std::size_t i = 0; i < suppliers.size(); ++i) {
        if (isTextMember(suppliers[i], "name") && suppliers[i]["name"].str() == wanted)
            return i;
    }
    return std::nullopt;
}

QString PurchaseOrder::receivingNote(const Record& order, const QString& purchasesWord)
{
    QStringList parts;
    for (const Record& line : linesOf(order))
        parts << toQString(textOf(line, "product")) + QStringLiteral(" ×") + QString::number(lineQuantity(line));
    return purchasesWord + QStringLiteral(": ") + parts.join(QStringLiteral("، "));
}

QStringList PurchaseOrder::missingProducts(const Record& order, const RecordList& inventory)
{
    QStringList missing;
    for (const Record& line : linesOf(order)) {
        const QString name = toQString(textOf(line, "product"));
        if (!productByTrimmedName(inventory, name) && !missing.contains(name))
            missing << name;
    }
    return missing;
}

bool PurchaseOrder::receive(Record& order, RecordList& inventory, RecordList& suppliers, const QString& purchasesWord,
                            const DateTime& now)
{
    // Every refusal comes before the first write. The missing-product check also ensures that the
    // lookup below finds a product for each line, so its result can be dereferenced without a
    // test.
    if (!order.is_object() || isReceived(order) || !missingProducts(order, inventory).isEmpty())
        return false;
    const bool credit = isOnCredit(order);
    const bool hasSupplier = isTextMember(order, "supplier");
    const QString supplier = supplierOf(order);
    const double amount = totalOf(order);
    const RecordList lines = linesOf(order);
    const DateTime moment = now.toLocal();

    // Lines of the same product each add their part: stock 10 with lines of 3 and 2 ends at 15.
    for (const Record& line : lines)
        addStock(inventory[*productByTrimmedName(inventory, toQString(textOf(line, "product")))], lineQuantity(line));
    // A cash order, an empty supplier or a name that matches nobody skips only the debt entry; the
    // stock stays raised and the order is still received.
    if (credit && hasSupplier && !supplier.isEmpty()) {
        if (const auto at = supplierByName(suppliers, supplier))
            PartyTransaction::record(suppliers[*at], "debt", amount, receivingNote(order, purchasesWord), moment);
    }
    // This status makes a second call return false, so the same delivery cannot be added twice.
    order["status"] = kReceived;
    order["receivedDate"] = moment.toIso();
    return true;
}

}  // namespace ledgio
