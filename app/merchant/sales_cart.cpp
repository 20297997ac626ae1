/*
 * Holds the lines of one sale in memory and turns them into a stored sale through
 * InvoiceSaveService. Opening a stored sale lowers the sold counts of its products in the shared
 * lists at once, so that the stock checks see those units as free; close() raises them again
 * unless the edit was saved. Adding from the sheet or by scan finds the product's line by name,
 * tests stock and totals, and only then writes and emits changed(). The lists are reached through
 * a QPointer, which turns null when their owner is destroyed.
 */
#include "merchant/sales_cart.h"
#include "merchant/order_lines.h"
#include "core/record_fields.h"

#include "core/detached.h"
#include "merchant/inventory_item.h"
#include "merchant/ledgio_data_manager.h"
#include "core/ledgio_notification_service.h"
#include "merchant/merchant_lists.h"
#include "core/number_text.h"

#include <cmath>

namespace ledgio {

namespace {

// The total is passed in rather than worked out here, because a line reopened from a stored sale
// keeps that sale's own total. `maxQty` is the stock at the moment the line is made; applyQty()
// cuts to this number and does not look at the inventory again.
Record makeLine(const std::string& name, double price, std::int64_t qty, double total, std::int64_t maxQty)
{
    Record line = Record::object();
    line["name"] = name;
    line["price"] = price;
    line["qty"] = qty;
    line["total"] = total;
    line["maxQty"] = maxQty;
    return line;
}

}  // namespace

const QStringList& SalesCart::saveWords()
{
    static const QStringList words = {QStringLiteral("sales"), QStringLiteral("inventory"), QStringLiteral("customers"),
                                      QStringLiteral("shop")};
    return words;
}

SalesCart::SalesCart(MerchantLists& lists, std::optional<std::size_t> editIndex, QObject* parent)
    : QObject(parent),
      m_lists(&lists),
      m_editIndex(editIndex)
{
    // An index past the end of the sales is handled as a new sale. m_saleUnderEdit then stays
    // empty, and that member, not m_editIndex, is what isEdit() reads.
    if (!editIndex || *editIndex >= lists.sales.size()) {
        // The invoice number this sale will take is claimed while the
        // cashier fills the cart, so that the other tills learn of it first.
        detached(LedgioDataManager::prepareInvoiceSeries());
        return;
    }
    // From here on isEdit() is true, even when the sale has no usable item list and the cart stays
    // empty.
    m_saleUnderEdit = lists.sales[*editIndex];
    const Record& sale = *m_saleUnderEdit;
    if (!sale.is_object() || !sale.contains("items") || !sale["items"].is_array())
        return;
    for (const auto& item : sale["items"]) {
        if (!item.is_object())
            continue;
        const std::string name = textOf(item, "name");
        const std::int64_t qty = wholeNumberOf(item, "qty");
        // Quantities add up per name: two lines of 2 and 3 units give 5. Names missing from the
        // inventory are counted too, unlike in m_held, which takes only units whose sold count was
        // really lowered.
        m_returned[name] += qty;
        // The limit for a product that is no longer in the inventory: its line can be lowered, but
        // not raised above what was sold.
        std::int64_t maxQty = qty;
        const auto at = InventoryItem::findByName(lists.inventory, name);
        // A stored sold count that is not a number is never written over:
        // nothing is held of it, and saving the edit is refused.
        if (at && !readWholeNumberField(lists.inventory[*at], "sold").wrongKind()) {
            Record& product = lists.inventory[*at];
            // The sold count must go down before the stock is read, or the line's limit would
            // leave out the units this very sale took. With 10 sold and 3 on this line, the count
            // becomes 7 and those 3 can be kept in the cart.
            product["sold"] = wholeNumberOf(product, "sold") - qty;
            maxQty = InventoryItem::stockOnHand(product);
            lists.holdBack(name, qty);
            // Remembers what was passed to holdBack(), so that releaseHold() can take back the
            // same amount and close() can restore the sold count.
            m_held[name] += qty;
        }
        const double price = numberOf(item, "price");
        // The total stored with the item wins over quantity times price, so opening a sale does
        // not reprice it. Without one, 3 units at 2.5 give 7.5.
        const double total = centsExact(readNumberField(item, "total").valueOr(double(qty) * price));
        m_lines.push_back(makeLine(name, price, qty, total, maxQty));
    }
    m_holding = !m_held.empty();
}

SalesCart::~SalesCart()
{
    // An editor destroyed without an explicit close() still gives back the units of an unsaved
    // edit.
    close();
}

RecordList* SalesCart::inventory() const
{
    // Null once the lists are gone; the callers treat that like a product that does not exist.
    return m_lists ? &m_lists->inventory : nullptr;
}

// --- search -----------------------------------------------------------------

std::vector<std::size_t> SalesCart::search(const RecordList& inventory, const QString& query)
{
    std::vector<std::size_t> found;
    const QString needle = query.trimmed().toLower();
    // An empty needle is contained in every string, so without this check a query of blanks would
    // list all live products.
    if (needle.isEmpty())
        return found;
    // The results are positions, not products, so they hold only while the inventory keeps its
    // order. A new setQuery() call is what works them out again.
    for (std::size_t i = 0; i < inventory.size(); ++i) {
        const Record& product = inventory[i];
        if (!product.is_object() || !InventoryItem::isLive(product))
            continue;
        const auto it = product.find("name");
        if (it == product.end() || !it->is_string())
            continue;
        const std::string_view name = it->str();
        if (QString::fromUtf8(name.data(), qsizetype(name.size())).contains(needle, Qt::CaseInsensitive))
            found.push_back(i);
    }
    return found;
}

void SalesCart::setQuery(const QString& query)
{
    // Clearing an already clear query stays silent, which matters because the add and scan paths
    // clear it on each success or scan. Repeating a query that has text does search again and so
    // picks up changes in the inventory.
    if (query.isEmpty() && m_query.isEmpty() && m_results.empty())
        return;
    m_query = query;
    m_results = inventory() ? search(*inventory(), query) : std::vector<std::size_t>{};
    Q_EMIT queryChanged();
}

// --- the add sheet ------------------------------------------------------------

SalesCart::Tiers SalesCart::tiersOf(const Record& product)
{
    Tiers tiers;
    const double first = numberOf(product, "sellPrice");
    tiers.price[0] = first;
    const double second = numberOf(product, "sellPrice2");
    const double third = numberOf(product, "sellPrice3");
    tiers.price[1] = second > 0 ? second : first;
    tiers.price[2] = third > 0 ? third : first;
    // A button is offered only for a price that no earlier tier has. Stored prices 10, 0 and 8
    // become 10, 10 and 8, so tier 2 is hidden and tier 3 is shown; 10, 8 and 8 would hide tier 3.
    tiers.shown[0] = true;
    tiers.shown[1] = tiers.price[1] != tiers.price[0];
    tiers.shown[2] = tiers.price[2] != tiers.price[0] && tiers.price[2] != tiers.price[1];
    return tiers;
}

// The name is the key of a cart line, so inventory products that share a name also share a line
// and its quantity.
std::int64_t SalesCart::inCart(const std::string& name) const
{
    const auto at = OrderLines::named(m_lines, name);
    return at ? wholeNumberOf(m_lines[*at], "qty") : 0;
}

double SalesCart::total() const
{
    return OrderLines::total(m_lines);
}

// The two refusals warn differently: no stock warns with 0, while a product whose stock is all in
// the cart warns with the full stock. With 5 in stock and 5 in the cart, `left` is 0 and the
// warning is 5. An index out of range refuses without a warning.
SalesCart::SheetCheck SalesCart::checkSheet(std::size_t productIndex)
{
    SheetCheck check;
    RecordList* items = inventory();
    if (!items || productIndex >= items->size())
        return check;
    const Record& product = (*items)[productIndex];
    check.stock = InventoryItem::stockOnHand(product);
    if (check.stock <= 0) {
        check.warning = 0;
        return check;
    }
    check.left = check.stock - inCart(textOf(product, "name"));
    if (check.left <= 0) {
        check.warning = check.stock;
        setQuery(QString());
        return check;
    }
    check.open = true;
    return check;
}

// Every check comes before the first write, so a refused add leaves the cart as it was. The
// quantity is read before the price, so when both are bad the quantity's problem is the one
// reported.
SalesCart::AddOutcome SalesCart::addFromSheet(std::size_t productIndex, const QString& quantityText, double chosenPrice,
                                              std::optional<QString> typedPrice)
{
    AddOutcome outcome;
    RecordList* items = inventory();
    if (!items || productIndex >= items->size())
        return outcome;
    const TypedWholeNumber typedQty = readTypedWholeNumber(quantityText, NumberField::NonNegative);
    if (!typedQty.value) {
        outcome.problem = typedQty.problem;
        return outcome;
    }
    double price = chosenPrice;
    if (typedPrice) {
        const TypedNumber typed = readTypedNumber(*typedPrice);
        if (!typed.value) {
            outcome.problem = typed.problem;
            return outcome;
        }
        if (*typed.value < 0) {
            outcome.problem = NumberProblem::Negative;
            return outcome;
        }
        price = *typed.value;
    }
    const std::int64_t qty = *typedQty.value;
    // The reader lets 0 through, so it ends here with neither a problem nor a warning.
    if (qty <= 0)
        return outcome;
    const Record& product = (*items)[productIndex];
    const std::string name = textOf(product, "name");
    const std::int64_t stock = InventoryItem::stockOnHand(product);
    const std::int64_t already = inCart(name);
    // Comparing with what is left, instead of adding first, keeps a huge typed quantity from
    // overflowing; the sum below can then not exceed the stock. With 8 in stock and 3 in the cart,
    // 6 is refused because only 5 are left, and the warning says 8.
    if (qty > stock - already) {
        outcome.warning = stock;
        return outcome;
    }
    const auto at = OrderLines::named(m_lines, name);
    const std::int64_t total = already + qty;
    // `at` names the line whose total is to be replaced, and is empty when the add would make a
    // new line. The tested total covers the units already in the cart as well as the new ones.
    outcome.problem = OrderLines::totalProblem(m_lines, at, OrderLines::lineTotal(total, price));
    if (outcome.problem != NumberProblem::None)
        return outcome;
    if (at) {
        Record& line = m_lines[*at];
        // The new price applies to the whole line, not just to the added units: 3 units at 5 plus
        // 2 at 4 become 5 units at 4, a total of 20.
        line["qty"] = total;
        line["price"] = price;
        line["total"] = OrderLines::lineTotal(total, price);
    } else {
        m_lines.push_back(makeLine(name, price, qty, OrderLines::lineTotal(qty, price), stock));
    }
    outcome.added = true;
    setQuery(QString());
    Q_EMIT changed();
    return outcome;
}

// A dry run of the total test in addFromSheet(), with the same sum: units in the cart plus `qty`,
// all at `price`. It does not look at the stock, and an unknown product gives None.
NumberProblem SalesCart::sheetTotalProblem(std::size_t productIndex, std::int64_t qty, double price) const
{
    const RecordList* items = inventory();
    if (!items || productIndex >= items->size())
        return NumberProblem::None;
    const std::string name = textOf((*items)[productIndex], "name");
    return OrderLines::totalProblem(m_lines, OrderLines::named(m_lines, name),
                                    OrderLines::lineTotal(inCart(name) + qty, price));
}

SalesCart::ScanOutcome SalesCart::addScannedCode(const QString& code)
{
    ScanOutcome outcome;
    if (m_closed)
        return outcome;
    // The query is cleared before the lookup, so it is gone even when the code matches no product.
    setQuery(QString());
    RecordList* items = inventory();
    const auto at = items ? InventoryItem::findByBarcode(*items, code) : std::nullopt;
    if (!at) {
        outcome.kind = ScanOutcome::NotFound;
        return outcome;
    }
    const Record& product = (*items)[*at];
    const std::string name = textOf(product, "name");
    outcome.productName = toQString(name);
    const std::int64_t stock = InventoryItem::stockOnHand(product);
    const auto line = OrderLines::named(m_lines, name);
    const std::int64_t already = line ? wholeNumberOf(m_lines[*line], "qty") : 0;
    // This also refuses a product without stock that is not in the cart yet, since 0 >= 0 holds.
    if (already >= stock) {
        outcome.kind = ScanOutcome::NotEnough;
        outcome.available = stock;
        return outcome;
    }
    // A scan keeps the price of an existing line, including one changed by setLinePrice(). Only a
    // new line takes the product's first price, so scanning never undoes a price agreed in the
    // cart.
    const double price = line ? numberOf(m_lines[*line], "price") : numberOf(product, "sellPrice");
    if (OrderLines::totalProblem(m_lines, line, OrderLines::lineTotal(already + 1, price)) != NumberProblem::None) {
        outcome.kind = ScanOutcome::TooLarge;
        return outcome;
    }
    if (line) {
        Record& existing = m_lines[*line];
        existing["qty"] = already + 1;
        existing["total"] = OrderLines::lineTotal(already + 1, price);
    } else {
        m_lines.push_back(makeLine(name, price, 1, OrderLines::lineTotal(1, price), stock));
    }
    outcome.kind = ScanOutcome::Added;
    Q_EMIT changed();
    return outcome;
}

// --- lines ------------------------------------------------------------------

std::int64_t SalesCart::limitOf(const Record& line)
{
    return wholeNumberOf(line, "maxQty", kNoLimit);
}

SalesCart::LineChange SalesCart::applyQty(std::size_t position, std::int64_t requested)
{
    LineChange change;
    if (position >= m_lines.size())
        return change;
    Record& line = m_lines[position];
    const std::int64_t limit = limitOf(line);
    // Raised to 1 first, then cut to the limit. With a limit of 4, a request of -2 gives 1, and a
    // request of 9 gives 4 and reports the cut.
    std::int64_t qty = requested <= 0 ? 1 : requested;
    if (limit < qty) {
        change.cut = limit;
        qty = limit;
    }
    const double price = numberOf(line, "price");
    change.problem = OrderLines::totalProblem(m_lines, position, OrderLines::lineTotal(qty, price));
    if (change.problem != NumberProblem::None) {
        // Nothing was applied, so the caller must not be told of a cut.
        change.cut.reset();
        return change;
    }
    line["qty"] = qty;
    line["total"] = OrderLines::lineTotal(qty, price);
    Q_EMIT changed();
    return change;
}

SalesCart::LineChange SalesCart::applyQtyText(std::size_t position, const QString& text)
{
    const TypedWholeNumber typed = readTypedWholeNumber(text, NumberField::NonNegative);
    if (!typed.value) {
        LineChange change;
        change.problem = typed.problem;
        return change;
    }
    // A typed 0 passes the reader and becomes 1 in applyQty(), which also checks the position.
    return applyQty(position, *typed.value);
}

SalesCart::LineChange SalesCart::setLinePrice(std::size_t position, const QString& text)
{
    LineChange change;
    if (position >= m_lines.size())
        return change;
    const TypedNumber typed = readTypedNumber(text);
    if (!typed.value) {
        change.problem = typed.problem;
        return change;
    }
    if (*typed.value < 0) {
        change.problem = NumberProblem::Negative;
        return change;
    }
    const double price = *typed.value;
    Record& line = m_lines[position];
    // Worked out once, so that the total tested against the limit is the same one that gets
    // stored.
    const double total = OrderLines::lineTotal(wholeNumberOf(line, "qty"), price);
    change.problem = OrderLines::totalProblem(m_lines, position, total);
    if (change.problem != NumberProblem::None)
        return change;
    line["price"] = price;
    line["total"] = total;
    Q_EMIT changed();
    return change;
}

void SalesCart::removeLine(std::size_t position)
{
    if (position >= m_lines.size())
        return;
    // Later lines move up by one, so positions taken before this call no longer fit them.
    m_lines.erase(m_lines.begin() + std::ptrdiff_t(position));
    Q_EMIT changed();
}

void SalesCart::clear()
{
    // Only the lines go. The units held for an edit stay in m_held, so close() can still restore
    // them.
    m_lines.clear();
    Q_EMIT changed();
}

// --- saving -----------------------------------------------------------------

void SalesCart::releaseHold()
{
    if (!m_holding)
        return;
    // Lowered before anything else, so a second call, from close() after a save for instance, does
    // not release the same units twice.
    m_holding = false;
    if (!m_lists)
        return;
    // Undoes the constructor's holdBack() calls: 3 units held are passed as -3. The sold counts
    // are not touched here; close() restores those itself.
    for (const auto& [name, qty] : m_held)
        m_lists->holdBack(name, -qty);
    m_held.clear();
}

void SalesCart::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged(saving);
}

// The parameters are taken by value because the coroutine outlives the caller's statement once it
// suspends. The checks up to setSaving() change nothing, so a refused save can simply be tried
// again.
QCoro::Task<SalesCart::SaveOutcome> SalesCart::saveInvoice(PaymentForm form, QString actor, Committed committed)
{
    SaveOutcome outcome;
    outcome.wasEdit = isEdit();
    if (m_saving) {
        outcome.kind = SaveOutcome::Busy;
        co_return outcome;
    }
    // A saved edit is done: saving it again would move its stock twice.
    if (m_closed || !m_lists || (isEdit() && m_saved)) {
        outcome.kind = SaveOutcome::Closed;
        co_return outcome;
    }
    if (m_lines.empty()) {
        outcome.kind = SaveOutcome::Empty;
        co_return outcome;
    }
    if (!withinNumberLimit(total())) {
        outcome.problem = NumberProblem::TooLarge;
        co_return outcome;
    }
    const auto checked = InvoiceSaveService::validate(form, total());
    // validate() gives back either the key of an error text or the amount paid.
    if (const auto* key = std::get_if<QString>(&checked)) {
        outcome.errorKey = *key;
        co_return outcome;
    }
    const double paid = std::get<double>(checked);
    setSaving(true);
    // The cart may be destroyed while the save is suspended, so after the co_await its members may
    // be used only once `self` has been tested.
    QPointer<SalesCart> self(this);

    MerchantLists& lists = *m_lists;
    SaleToStore sale;
    sale.fields = InvoiceSaveService::fieldsOf(m_lines, total(), form, paid);
    sale.fields.shop = &lists.shop;
    sale.numbered = !isEdit();
    // An edited sale draws no new serial: it keeps the one it was stored with, if that reads as a
    // whole number.
    if (isEdit()) {
        sale.edited = *m_saleUnderEdit;
        sale.editedAt = m_editIndex;
        sale.actor = toStd(actor);
        if (const FieldRead<std::int64_t> kept = readWholeNumberField(*m_saleUnderEdit, "invoiceSerial"); kept.read())
            sale.fields.serial = kept.value;
    }
    sale.stockChanged = LedgioNotificationService::inventoryChangeHook();
    // A serial drawn for an editor that went away stays used.
    sale.stillWanted = [self] { return self && !self->m_closed && self->m_lists; };
    sale.committed = [self, &outcome, committed = std::move(committed)](const Record& record) {
        // Runs inside storeSale(). `outcome` is captured by reference, which works because it
        // lives in this coroutine's frame until the awaited call has ended.
        self->releaseHold();
        // Set before changed() and the callback run: either may close the cart, and close() would
        // otherwise roll back the stock of an edit that is already stored.
        self->m_saved = true;
        if (!self->isEdit())
            self->m_lines.clear();
        outcome.kind = SaveOutcome::Saved;
        outcome.record = record;
        Q_EMIT self->changed();
        // Tested again because a slot connected to changed() may have destroyed the cart.
        if (committed && self)
            committed(outcome);
    };
    // Still saving until the lists are written: a second save meanwhile is
    // refused rather than stored as another sale. The frame learns the
    // outcome from the lists.
    const ServiceOutcome<Record> stored = co_await InvoiceSaveService::storeSale(
            SaleLists{lists, lists.inventory, lists.sales, saveWords()}, std::move(sale));
    if (self)
        setSaving(false);
    // The kind was set by the committed callback, so it tells whether the sale reached the lists,
    // whatever became of the writes.
    if (outcome.kind == SaveOutcome::Saved) {
        // In the lists; written with the next save when the store refused.
        outcome.writesFailed = !stored.ok();
        co_return outcome;
    }
    // On these paths the committed callback did not run, so this save has left the lines, the hold
    // and m_saved as they were.
    if (stored.reason == QLatin1String(InvoiceSaveService::kNoSerial)) {
        outcome.kind = SaveOutcome::SerialFailed;
        outcome.errorText = stored.detail;
    } else if (stored.reason == QLatin1String(InvoiceSaveService::kNotWanted)) {
        outcome.kind = SaveOutcome::Closed;
    } else {
        // A product's stored sold count does not read: it is not written over.
        outcome.errorKey = stored.reason;
    }
    co_return outcome;
}

void SalesCart::runSave()
{
    if (m_lists)
        detached(m_lists->saveKeys(saveWords()));
}

void SalesCart::close()
{
    if (m_closed)
        return;
    // Set first, because a save still running asks for this flag through `stillWanted` and is then
    // reported as Closed.
    m_closed = true;
    // A new sale lowered no sold counts, and a saved edit has settled its own, so only an unsaved
    // edit has something to restore.
    if (!isEdit() || m_saved || !m_lists)
        return;
    // What this edit held goes back; a sold count that no longer reads as
    // a number is left as it is.
    for (const auto& [name, qty] : m_held) {
        // Looked up by name again, since positions may have changed while the editor was open. A
        // count of 10 lowered to 7 for 3 units goes back to 10; one changed meanwhile keeps that
        // change, as the units are added rather than the old value restored.
        const auto at = InventoryItem::findByName(m_lists->inventory, name);
        if (at && !readWholeNumberField(m_lists->inventory[*at], "sold").wrongKind()) {
            Record& product = m_lists->inventory[*at];
            product["sold"] = wholeNumberOf(product, "sold") + qty;
        }
    }
    // Must follow the loop, because it empties m_held.
    releaseHold();
    detached(m_lists->saveKeys(saveWords()));  // not awaited: the editor is going away
}

}  // namespace ledgio
