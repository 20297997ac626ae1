/*
 * Holds a purchase order while it is put together or corrected, and writes it to the order list on
 * save. Adding a line or changing its quantity or price tests the totals against the number limit,
 * replaces the line whole and emits changed(). The three lists are references to the caller's data
 * and must outlive the editor. A created product enters the inventory at once, whereas orders,
 * stock and debt move only in save(). That method checks all lines first, then corrects stock and
 * debt for a received order, and writes the record last.
 */
#include "merchant/purchase_order_editor.h"
#include "merchant/order_lines.h"
#include "core/record_fields.h"

#include "merchant/inventory_item.h"
#include "merchant/party_transaction.h"
#include "merchant/purchase_order.h"
#include "merchant/sales_cart.h"
#include "core/number_text.h"

#include <algorithm>
#include <utility>

namespace ledgio {

namespace {

// Working lines are built here and replaced whole, never edited field by field, so `total` cannot
// drift from `qty` and `price`.
Record workingLine(const std::string& name, std::int64_t qty, double price)
{
    Record line = Json::object();
    line["name"] = name;
    line["qty"] = qty;
    line["price"] = price;
    line["total"] = OrderLines::lineTotal(qty, price);
    return line;
}

// Quantities per trimmed product name, in the order the names first appear.
using Tally = std::vector<std::pair<QString, std::int64_t>>;

// Merges repeated names: lines of Rice 3 and Rice 2 become one entry, Rice 5. save() relies on one
// entry per name, since a repeated one would apply its stock difference twice.
void count(Tally& tally, const QString& name, std::int64_t quantity)
{
    for (auto& [known, units] : tally) {
        if (known == name) {
            units += quantity;
            return;
        }
    }
    tally.emplace_back(name, quantity);
}

// The 0 for an unlisted name lets save() treat added and dropped products like changed ones: a
// product dropped from 2 units gives 0 - 2 = -2.
std::int64_t countOf(const Tally& tally, const QString& name)
{
    for (const auto& [known, units] : tally) {
        if (known == name)
            return units;
    }
    return 0;
}

}  // namespace

PurchaseOrderEditor::PurchaseOrderEditor(RecordList& inventory, RecordList& suppliers, RecordList& orders,
                                         std::optional<std::size_t> editIndex, QObject* parent)
    : QObject(parent),
      m_inventory(inventory),
      m_suppliers(suppliers),
      m_orders(orders)
{
    // The first supplier is the preset for a new order, and stays for an opened order that has no
    // supplier member. With no suppliers the name stays empty.
    if (!m_suppliers.empty())
        m_supplierName = toQString(textOf(m_suppliers.front(), "name"));
    // Returning here leaves m_editIndex empty, which is what makes save() insert a new order
    // instead of replacing one.
    if (!editIndex || *editIndex >= m_orders.size())
        return;
    m_editIndex = editIndex;
    const Record& order = m_orders[*editIndex];
    if (order.is_object() && order.contains("supplier"))
        m_supplierName = PurchaseOrder::supplierOf(order);
    m_onCredit = PurchaseOrder::isOnCredit(order);
    m_openingNote = toQString(textOf(order, "note"));
    for (const Record& source : PurchaseOrder::linesOf(order)) {
        const std::int64_t qty = wholeNumberOf(source, "quantity", 1);
        // The line total is worked out again from quantity and price, so a stored total that
        // differs from them is not carried into the editor.
        m_lines.push_back(workingLine(textOf(source, "product"), qty, numberOf(source, "price")));
    }
    // Taken once all lines are loaded, so an order just opened counts as unchanged in
    // linesChanged().
    m_openingLines = m_lines;
}

void PurchaseOrderEditor::setSupplierName(const QString& name)
{
    m_supplierName = name;
}

void PurchaseOrderEditor::setOnCredit(bool credit)
{
    m_onCredit = credit;
}

double PurchaseOrderEditor::total() const
{
    return OrderLines::total(m_lines);
}

std::int64_t PurchaseOrderEditor::qtyOf(const Record& line)
{
    return wholeNumberOf(line, "qty");
}

double PurchaseOrderEditor::priceOf(const Record& line)
{
    return numberOf(line, "price");
}

std::optional<std::size_t> PurchaseOrderEditor::lineOf(const std::string& name) const
{
    return OrderLines::named(m_lines, name);
}

std::optional<std::int64_t> PurchaseOrderEditor::wholeNumber(const QString& text)
{
    return readTypedWholeNumber(text).value;
}

// --- search -------------------------------------------------------------------

void PurchaseOrderEditor::setQuery(const QString& query)
{
    // Setting the same text again neither searches nor signals. The results are positions in the
    // inventory as it stood at the last search.
    if (query == m_query)
        return;
    m_query = query;
    m_results = SalesCart::search(m_inventory, m_query);
    Q_EMIT queryChanged();
}

// --- the add-line sheet -------------------------------------------------------

std::optional<PurchaseOrderEditor::AddSheet> PurchaseOrderEditor::addSheetFor(std::size_t productIndex) const
{
    if (productIndex >= m_inventory.size())
        return std::nullopt;
    const Record& product = m_inventory[productIndex];
    AddSheet sheet;
    sheet.productIndex = productIndex;
    sheet.name = textOf(product, "name");
    sheet.buyPrice = numberOf(product, "buyPrice");
    // The line is found by the product's name, and its quantity is captured in the sheet for the
    // later add.
    sheet.line = lineOf(sheet.name);
    sheet.lineQty = sheet.line ? qtyOf(m_lines[*sheet.line]) : 0;
    // An existing line offers its own price. With a line at 2.5 and a buy price of 2 the field
    // starts at 2.5, but a field left blank is added at 2.
    sheet.shownPrice = sheet.line ? priceOf(m_lines[*sheet.line]) : sheet.buyPrice;
    return sheet;
}

NumberProblem PurchaseOrderEditor::sheetTotalProblem(const AddSheet& sheet, std::int64_t quantity, double price) const
{
    const auto at = lineOf(sheet.name);
    // The quantity captured when the sheet opened is the base: opened at 4, a typed 3 gives 7 even
    // if the line has changed since. A line that appeared after the sheet opened has no captured
    // quantity, so its current one is used. With no line now, the typed quantity stands alone.
    const std::int64_t qty = at ? (sheet.line ? sheet.lineQty : qtyOf(m_lines[*at])) + quantity : quantity;
    return OrderLines::totalProblem(m_lines, at, OrderLines::lineTotal(qty, price));
}

PurchaseOrderEditor::Change PurchaseOrderEditor::addFromSheet(const AddSheet& sheet, const QString& quantityText,
                                                              const QString& priceText)
{
    Change change;
    const TypedWholeNumber quantity = readTypedWholeNumber(quantityText, NumberField::Positive);
    if (!quantity.value) {
        change.problem = quantity.problem;
        return change;
    }
    // A buy price below 0 would lower stock value and debt: it is refused.
    const TypedNumber typed = readTypedNumber(priceText);
    // Blank is let through because it has a meaning here: the value stays empty and the buy price
    // takes its place below.
    if (typed.problem != NumberProblem::None && typed.problem != NumberProblem::Blank) {
        change.problem = typed.problem;
        return change;
    }
    if (typed.value && *typed.value < 0) {
        change.problem = NumberProblem::Negative;
        return change;
    }
    if (*quantity.value <= 0)
        return change;
    const double price = typed.value.value_or(sheet.buyPrice);
    const auto at = lineOf(sheet.name);
    // This must stay the same sum as in sheetTotalProblem(), or the limit would be tested on a
    // different quantity from the one stored.
    const std::int64_t qty = at ? (sheet.line ? sheet.lineQty : qtyOf(m_lines[*at])) + *quantity.value : *quantity.value;
    change.problem = sheetTotalProblem(sheet, *quantity.value, price);
    if (change.problem != NumberProblem::None)
        return change;
    // The price given applies to the whole merged line, not just the added units: 4 at 2 with 3
    // more at 2.5 becomes 7 at 2.5, total 17.5.
    if (at)
        m_lines[*at] = workingLine(sheet.name, qty, price);
    else
        m_lines.push_back(workingLine(sheet.name, qty, price));
    change.applied = true;
    Q_EMIT changed();
    setQuery(QString());
    return change;
}

// --- the new-product sheet ----------------------------------------------------

Record PurchaseOrderEditor::newProductRecord(const NewProduct& form)
{
    // Text that gives no number becomes 0 and no problem is reported from here, so createProduct()
    // has to refuse bad numbers before it calls this method.
    auto real = [](const QString& text) { return readTypedNumber(text).value.value_or(0.0); };
    Record item = Json::object();
    item["name"] = toStd(form.name.trimmed());
    item["buyPrice"] = real(form.buyPrice);
    item["sellPrice"] = real(form.sellPrice);
    item["sellPrice2"] = real(form.sellPrice2);
    item["sellPrice3"] = real(form.sellPrice3);
    // A new product starts without stock; the units on this order are added when the order is
    // received.
    item["quantity"] = 0;
    item["sold"] = 0;
    const std::int64_t threshold = wholeNumber(form.lowStockThreshold).value_or(0);
    // The member is written only for a threshold above 0, so blank, unreadable and 0 all leave the
    // product without one.
    if (threshold > 0)
        item["lowStockThreshold"] = threshold;
    return item;
}

PurchaseOrderEditor::NewProductOutcome PurchaseOrderEditor::createProduct(const NewProduct& form)
{
    NewProductOutcome outcome;
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        return outcome;
    // Looser than PurchaseOrder::productByTrimmedName, which minds letter case: "rice" finds an
    // existing "Rice" here, and the caller gets that product's position instead of a near
    // duplicate.
    const QString key = name.toLower();
    for (std::size_t i = 0; i < m_inventory.size(); ++i) {
        if (toQString(textOf(m_inventory[i], "name")).trimmed().toLower() == key) {
            outcome.kind = NewProductOutcome::Existing;
            outcome.productIndex = i;
            return outcome;
        }
    }
    ProductForm prices;
    prices.name = name;
    prices.buyPrice = form.buyPrice;
    prices.sellPrice = form.sellPrice;
    prices.sellPrice2 = form.sellPrice2;
    prices.sellPrice3 = form.sellPrice3;
    prices.lowStockThreshold = form.lowStockThreshold;
    // The numbers are checked before the price rules. The two refusals differ in what they carry:
    // this one a problem and its field, the next one a message key.
    if (const ProductNumberRefusal refusal = InventoryItem::refusedNumber(prices);
        refusal.problem != NumberProblem::None) {
        outcome.kind = NewProductOutcome::Refused;
        outcome.problem = refusal.problem;
        outcome.field = refusal.field;
        return outcome;
    }
    if (const auto error = InventoryItem::priceError(prices)) {
        outcome.kind = NewProductOutcome::Refused;
        outcome.messageKey = *error;
        return outcome;
    }
    // Appending at the end keeps every earlier position valid, including those in the search
    // results and in an open sheet.
    m_inventory.push_back(newProductRecord(form));
    outcome.kind = NewProductOutcome::Created;
    outcome.productIndex = m_inventory.size() - 1;
    setQuery(QString());
    return outcome;
}

// --- lines --------------------------------------------------------------------

PurchaseOrderEditor::Change PurchaseOrderEditor::applyQty(std::size_t position, std::int64_t quantity)
{
    Change change;
    if (position >= m_lines.size())
        return change;
    const Record& line = m_lines[position];
    const std::int64_t qty = quantity < 1 ? 1 : quantity;
    // The limit is tested with the new total standing in for this line's old one, before anything
    // is written, so a refusal leaves the line as it was.
    change.problem = OrderLines::totalProblem(m_lines, position, OrderLines::lineTotal(qty, priceOf(line)));
    if (change.problem != NumberProblem::None)
        return change;
    // `line` refers to the element being replaced. workingLine() finishes the new record before
    // the assignment, so the name and price are still readable when it needs them.
    m_lines[position] = workingLine(textOf(line, "name"), qty, priceOf(line));
    change.applied = true;
    Q_EMIT changed();
    return change;
}

// Takes the price as given, with no test of its sign. That test is in applyPriceText(), so any
// other caller has to keep negative prices out itself.
PurchaseOrderEditor::Change PurchaseOrderEditor::applyPrice(std::size_t position, double price)
{
    Change change;
    if (position >= m_lines.size())
        return change;
    const Record& line = m_lines[position];
    change.problem = OrderLines::totalProblem(m_lines, position, OrderLines::lineTotal(qtyOf(line), price));
    if (change.problem != NumberProblem::None)
        return change;
    m_lines[position] = workingLine(textOf(line, "name"), qtyOf(line), price);
    change.applied = true;
    Q_EMIT changed();
    return change;
}

PurchaseOrderEditor::Change PurchaseOrderEditor::applyQtyText(std::size_t position, const QString& text)
{
    // A typed 0 is refused with its reason: the line is removed, never kept as 1.
    const TypedWholeNumber quantity = readTypedWholeNumber(text, NumberField::Positive);
    // The position is checked here too, so a line that has gone is reported as a change not
    // applied.
    if (!quantity.value || position >= m_lines.size()) {
        Change change;
        change.problem = quantity.problem;
        return change;
    }
    return applyQty(position, *quantity.value);
}

PurchaseOrderEditor::Change PurchaseOrderEditor::applyPriceText(std::size_t position, const QString& text)
{
    const TypedNumber price = readTypedNumber(text);
    // Unlike the add sheet, a blank price has no fallback here: without a value the change is
    // refused and the line keeps its price.
    if (!price.value || *price.value < 0 || position >= m_lines.size()) {
        Change change;
        change.problem = price.value && *price.value < 0 ? NumberProblem::Negative : price.problem;
        return change;
    }
    return applyPrice(position, *price.value);
}

void PurchaseOrderEditor::removeLine(std::size_t position)
{
    if (position >= m_lines.size())
        return;
    // Later lines move down by one, so positions a caller took before this call may now point at
    // another line or past the end.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(position));
    Q_EMIT changed();
}

void PurchaseOrderEditor::clear()
{
    m_lines.clear();
    Q_EMIT changed();
}

// --- saving -------------------------------------------------------------------

PurchaseOrderEditor::SaveOutcome PurchaseOrderEditor::save(const FieldReader& fields, const QString& note,
                                                           const QString& actor, const DateTime& now)
{
    // Cleared first, so refusal() describes this call and not an earlier one.
    m_refusal = {};
    if (m_lines.empty())
        return SaveOutcome::NoItems;
    // The order may have left the list meanwhile (a pull replaced it): the
    // edit then becomes a new order rather than overwrite another one.
    if (m_editIndex && *m_editIndex >= m_orders.size())
        m_editIndex.reset();

    // This loop only reads the working lines and builds `items`. No list is touched until all
    // lines and the total have passed, which is why it can return halfway through.
    Json items = Json::array();
    CentSum sum;
    for (const Record& line : m_lines) {
        const std::string name = textOf(line, "name");
        // What a field holds takes precedence over the working line, so a number typed without
        // Enter is saved as well. With no reader, or no such field, the working value is used.
        const FieldTexts texts = fields ? fields(name) : FieldTexts{};
        std::int64_t quantity = qtyOf(line);
        double price = priceOf(line);
        NumberProblem problem = NumberProblem::None;
        if (texts.quantity) {
            // A return is its own action: a negative quantity is refused,
            // and so is 0, which would buy nothing.
            const TypedWholeNumber typed = readTypedWholeNumber(*texts.quantity, NumberField::Positive);
            if (typed.value)
                quantity = *typed.value;
            else
                problem = typed.problem;
        }
        // The price is not read after a bad quantity, so the refusal names the first problem of
        // the line.
        if (texts.price && problem == NumberProblem::None) {
            const TypedNumber typed = readTypedNumber(*texts.price);
            if (!typed.value)
                problem = typed.problem;
            else if (*typed.value < 0)
                problem = NumberProblem::Negative;
            else
                price = *typed.value;
        }
        const double lineTotal = OrderLines::lineTotal(quantity, price);
        // The limit is tested again because the quantity and price may come straight from the
        // fields, past the checks made when lines are changed.
        if (problem == NumberProblem::None && !withinNumberLimit(lineTotal))
            problem = NumberProblem::TooLarge;
        if (problem != NumberProblem::None) {
            m_refusal = {problem, toQString(name)};
            return SaveOutcome::Refused;
        }
        Record item = Json::object();
        item["product"] = name;
        item["quantity"] = quantity;
        item["price"] = price;
        item["total"] = lineTotal;
        sum.add(lineTotal);
        items.push_back(std::move(item));
    }
    const double total = sum.value();
    // Each line can be within the limit while their sum is not, so the total needs its own test.
    if (!withinNumberLimit(total)) {
        m_refusal = {NumberProblem::TooLarge, QString()};
        return SaveOutcome::Refused;
    }

    // `old` points into the order list, so it may be used only until that list is written at the
    // end; the new record starts as a copy.
    const Record* old = m_editIndex ? &m_orders[*m_editIndex] : nullptr;
    const bool received = old && PurchaseOrder::isReceived(*old);
    const DateTime moment = now.toLocal();
    // Only a received order has already moved stock and debt, so only then is there something to
    // correct. A pending order is simply rewritten.
    if (received) {
        Tally before;
        for (const Record& line : PurchaseOrder::linesOf(*old))
            count(before, toQString(textOf(line, "product")).trimmed(), PurchaseOrder::lineQuantity(line));
        Tally after;
        for (const Record& line : items)
            count(after, toQString(textOf(line, "product")).trimmed(), PurchaseOrder::lineQuantity(line));
        // Names from both sides are needed. Before Rice 5 and Oil 2, after Rice 8 and Sugar 1:
        // Rice gets +3, Oil -2 and Sugar +1. Going through `before` alone would miss Sugar.
        Tally names = before;
        for (const auto& added : after) {
            if (!std::any_of(before.begin(), before.end(), [&](const auto& entry) { return entry.first == added.first; }))
                names.push_back(added);
        }
        for (const auto& entry : names) {
            const std::int64_t difference = countOf(after, entry.first) - countOf(before, entry.first);
            if (difference == 0)
                continue;
            if (const auto at = PurchaseOrder::productByTrimmedName(m_inventory, entry.first))
                PurchaseOrder::addStock(m_inventory[*at], difference);
        }
        // The old total is withdrawn from the old supplier and the new one added to the chosen
        // supplier, which also covers a change of supplier or of credit. For the same supplier
        // with debt 250 and a total going from 100 to 130, the debt goes to 150 and then 280.
        if (PurchaseOrder::isOnCredit(*old) && old->contains("supplier")) {
            if (const auto at = PurchaseOrder::supplierByName(m_suppliers, PurchaseOrder::supplierOf(*old)))
                PurchaseOrder::addDebt(m_suppliers[*at], -PurchaseOrder::totalOf(*old));
        }
        if (m_onCredit && !m_supplierName.isEmpty()) {
            if (const auto at = PurchaseOrder::supplierByName(m_suppliers, m_supplierName))
                PurchaseOrder::addDebt(m_suppliers[*at], total);
        }
    }

    // Starting from the old record keeps members not written below, such as `receivedDate`.
    Record record = old ? *old : Json::object();
    if (!record.is_object())
        record = Json::object();
    record["supplier"] = toStd(m_supplierName);
    record["onCredit"] = m_onCredit;
    record["note"] = toStd(note.trimmed());
    // An edited order keeps its first date; the present moment is used only when there is none to
    // keep.
    record["date"] = old && old->contains("date") ? (*old)["date"] : Json(moment.toIso());
    record["status"] = received ? PurchaseOrder::kReceived : PurchaseOrder::kPending;
    record["items"] = std::move(items);
    record["total"] = total;
    if (received) {
        record["edited"] = true;
        record["lastEditedAt"] = Clock::stamp().toIso();
        record["lastEditedBy"] = toStd(actor);
    }
    // Replacing in place keeps the positions of the other orders. Inserting at the head moves each
    // of them up by one, so positions taken before a new order is saved no longer fit.
    if (m_editIndex)
        m_orders[*m_editIndex] = std::move(record);
    else
        m_orders.insert(m_orders.begin(), std::move(record));
    return SaveOutcome::Saved;
}

}  // namespace ledgio
