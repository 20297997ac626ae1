#include "seller/merchant_seller_data_source.h"
#include "core/record_fields.h"

#include "core/local_db.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "merchant/inventory_item.h"
#include "merchant/invoice_save_service.h"
#include "merchant/merchant_lists.h"
#include "seller/seller_product_index.h"
#include "seller/seller_records.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace ledgio {

namespace {

using SellerRecords::validLines;
using SellerRecords::validAmount;

const QString kInventory = QStringLiteral("inventory");
const QString kSales = QStringLiteral("sales");
const QString kCustomers = QStringLiteral("customers");
const QString kShop = QStringLiteral("shop");
const QString kReturns = QStringLiteral("returns");

// The note that says which version of the inventory the search index holds.
constexpr char kIndexNote[] = "seller_product_index";

// The lists one operation needs, read afresh; records are kept exactly as
// stored (no ids are added to the owner's records).
class SourceLists : public RecordLists
{
public:
    explicit SourceLists(const QStringList& words)
        : RecordLists(LocalDb::instance(), tableOf(words))
    {
    }

    RecordList& edit(const QString& word) { return *listToEdit(word); }

private:
    static std::vector<Entry> tableOf(const QStringList& words)
    {
        std::vector<Entry> table;
        for (const QString& word : words) {
            const QString key = word == kReturns ? QString::fromLatin1(MerchantSellerDataSource::kReturnsKey)
                                                 : toQString(MerchantLists::storeKeyOf(word));
            table.push_back({word, key, word == kShop ? Kind::Map : Kind::List, {}, {}, false});
        }
        return table;
    }
};

// The lists, or none when the store failed to read them.
QCoro::Task<std::unique_ptr<SourceLists>> tryRead(QStringList words)
{
    auto lists = std::make_unique<SourceLists>(words);
    co_await lists->load();
    if (lists->loading())
        co_return std::unique_ptr<SourceLists>();
    co_return lists;
}

// Keeps the note that the index holds the inventory as it is stored now.
QCoro::Task<bool> keptNote(std::vector<std::string> keys)
{
    co_await LocalDb::instance().keepNote(std::string(kIndexNote), "1", std::move(keys));
    co_return true;
}

// The code shown for a product: "code", or "barcode" when "code" is missing or null.
QString codeOf(const Record& item)
{
    const auto it = item.find("code");
    if (it != item.end() && !it->is_null())
        return fieldText(item, "code");
    return fieldText(item, "barcode");
}

std::int64_t wholeUnits(double qty)
{
    return static_cast<std::int64_t>(std::trunc(qty));
}

// The stored item of a line: name, price, whole quantity, total of the full quantity.
Json itemOf(const SellerSaleLine& line)
{
    Json item = Json::object();
    item["name"] = toStd(line.productId);
    item["price"] = line.unitPrice;
    item["qty"] = wholeUnits(line.qty);
    item["total"] = line.total();
    return item;
}

// The lines as stored sale items with their total; the products' stock
// moves by the shop's own rule, up for a sale (`direction` +1), down for a
// return (-1). None when a "sold" is stored as anything but a number.
std::optional<std::pair<double, RecordList>> moveSold(RecordList& inventory, const std::vector<SellerSaleLine>& lines,
                                                      int direction)
{
    const double total = linesTotal(lines);
    RecordList items;
    for (const SellerSaleLine& line : lines)
        items.push_back(itemOf(line));
    if (!InvoiceSaveService::moveStock(inventory, items, direction))
        return std::nullopt;
    return std::pair{total, std::move(items)};
}

// Quantities of each item already returned from each sale.
using Returned = std::map<QString, std::map<QString, double>>;

Returned returnedBySale(const RecordList& returns)
{
    Returned returned;
    for (const Record& entry : returns) {
        const auto items = entry.find("items");
        if (items == entry.end() || !items->is_array())
            continue;
        auto& bySale = returned[fieldText(entry, "invoiceId")];
        for (const Json& item : *items)
            bySale[fieldText(item, "name")] += numberOf(item, "qty");
    }
    return returned;
}

// What is left to return of each item of a sale.
std::map<QString, double> leftOf(const Record& sale, const std::map<QString, double>& returned)
{
    std::map<QString, double> left;
    const auto items = sale.find("items");
    if (items != sale.end() && items->is_array()) {
        for (const Json& item : *items)
            left[fieldText(item, "name")] += numberOf(item, "qty");
    }
    for (auto& [name, qty] : left) {
        const auto it = returned.find(name);
        qty = std::max(0.0, qty - (it == returned.end() ? 0.0 : it->second));
    }
    return left;
}

bool isSellers(const Record& sale, const QString& sellerId)
{
    const auto it = sale.find("sellerId");
    return it != sale.end() && !it->is_null() && fieldText(sale, "sellerId") == sellerId;
}



}  // namespace

QString MerchantSellerDataSource::dbName() const
{
    return QString::fromLatin1(LocalDb::kMainStore);
}

QCoro::Task<ServiceOutcome<SellerBrand>> MerchantSellerDataSource::brand()
{
    const auto lists = co_await tryRead({kShop});
    if (!lists)
        co_return SellerRefusal::storeFailed<SellerBrand>();
    const Record& shop = lists->map(kShop);
    co_return ServiceOutcome<SellerBrand>::done(SellerBrand{fieldText(shop, "logo"), fieldText(shop, "name")});
}

QCoro::Task<ServiceOutcome<std::vector<SellerProduct>>> MerchantSellerDataSource::searchProducts(QString query)
{
    // The inventory is read and prepared again only when it was written
    // since the last search; a keystroke searches what was prepared.
    static SellerProductIndex index;
    static std::uint64_t preparations = 0;  // the index preparations started
    const std::vector<std::string> keys{MerchantLists::storeKeyOf(kInventory)};
    bool current = false;
    if (index.prepared()) {
        const auto note = co_await outcomeOfRead(LocalDb::instance().noteIfCurrent(std::string(kIndexNote), keys));
        if (!note.ok())
            co_return SellerRefusal::storeFailed<std::vector<SellerProduct>>(note.detail);
        current = note.value->has_value();
    }
    if (!current) {
        // The note takes the inventory's stamp before it is read: a write
        // in between makes the next search prepare the index again.
        const auto kept = co_await outcomeOfRead(keptNote(keys));
        if (!kept.ok())
            co_return SellerRefusal::storeFailed<std::vector<SellerProduct>>(kept.detail);
        const auto lists = co_await tryRead({kInventory});
        if (!lists)
            co_return SellerRefusal::storeFailed<std::vector<SellerProduct>>();
        // Thousands of products are prepared off the interface thread, so
        // that the first keystroke does not hold the screen; the lists read
        // are this search's own, kept until the index is made.
        const RecordList* inventory = &lists->list(kInventory);
        const std::uint64_t preparation = ++preparations;
        SellerProductIndex made = co_await QtConcurrent::run([inventory]() {
            std::vector<SellerProduct> products;
            for (const Record& item : *inventory) {
                if (!InventoryItem::isLive(item))
                    continue;
                SellerProduct product;
                product.name = fieldText(item, "name");
                product.id = product.name;
                product.code = codeOf(item);
                product.price1 = numberOf(item, "sellPrice");
                product.price2 = item.contains("sellPrice2") ? numberOf(item, "sellPrice2") : product.price1;
                product.price3 = item.contains("sellPrice3") ? numberOf(item, "sellPrice3") : product.price1;
                product.available = numberOf(item, "quantity") - numberOf(item, "sold");
                products.push_back(std::move(product));
            }
            SellerProductIndex fresh;
            fresh.prepare(std::move(products));
            return fresh;
        });
        // Preparations run side by side and may end in any order: only the
        // last one started, from the lists read last, becomes the index; an
        // earlier one answers its own search alone.
        if (preparation != preparations)
            co_return ServiceOutcome<std::vector<SellerProduct>>::done(made.search(query));
        index = std::move(made);
    }
    co_return ServiceOutcome<std::vector<SellerProduct>>::done(index.search(query));
}

QCoro::Task<ServiceOutcome<std::vector<SellerCustomerLite>>> MerchantSellerDataSource::customers()
{
    const auto lists = co_await tryRead({kCustomers});
    if (!lists)
        co_return SellerRefusal::storeFailed<std::vector<SellerCustomerLite>>();
    std::vector<SellerCustomerLite> customers;
    for (const Record& customer : lists->list(kCustomers))
        customers.push_back({fieldText(customer, "name"), fieldText(customer, "phone"), numberOf(customer, "balance")});
    co_return ServiceOutcome<std::vector<SellerCustomerLite>>::done(std::move(customers));
}

QCoro::Task<ServiceOutcome<double>> MerchantSellerDataSource::oldCreditFor(QString customerName, QString customerPhone)
{
    const QString nameKey = customerName.trimmed().toLower();
    const QString phoneKey = customerPhone.trimmed();
    if (nameKey.isEmpty() && phoneKey.isEmpty())
        co_return ServiceOutcome<double>::done(0.0);
    const auto lists = co_await tryRead({kCustomers});
    if (!lists)
        co_return SellerRefusal::storeFailed<double>();
    for (const Record& customer : lists->list(kCustomers)) {
        const bool byName = !nameKey.isEmpty() && fieldText(customer, "name").trimmed().toLower() == nameKey;
        const bool byPhone = !phoneKey.isEmpty() && fieldText(customer, "phone").trimmed() == phoneKey;
        if (byName || byPhone)
            co_return ServiceOutcome<double>::done(numberOf(customer, "balance"));
    }
    co_return ServiceOutcome<double>::done(0.0);
}

QCoro::Task<ServiceOutcome<>> MerchantSellerDataSource::recordSale(SellerSale sale)
{
    using namespace SellerRefusal;
    if (!validLines(sale.lines) || !validAmount(sale.paidAmount))
        co_return outcome(kInvalidLine);
    const auto lists = co_await tryRead({kInventory, kSales});
    if (!lists)
        co_return outcome(kStoreFailed);
    // Both lists are written: neither is changed unless both can be read.
    if (!lists->unreadableKeys().isEmpty())
        co_return outcome(kUnreadable);
    const double total = linesTotal(sale.lines);
    if (!withinNumberLimit(total))
        co_return outcome(kInvalidLine);

    const QString customer = sale.customerName.trimmed();
    SaleToStore toStore;
    SaleFields& fields = toStore.fields;
    for (const SellerSaleLine& line : sale.lines)
        fields.items.push_back(itemOf(line));
    fields.total = total;
    fields.invoiceName = customer.isEmpty() ? QStringLiteral("بيع (") + sale.sellerName + QStringLiteral(")") : customer;
    fields.paymentStatus = payStatusName(sale.status);
    fields.paidAmount = sale.status == SellerPayStatus::Paid   ? total
                        : sale.status == SellerPayStatus::Debt ? 0.0
                                                               : sale.paidAmount;
    fields.customerName = customer;
    fields.customerPhone = sale.customerPhone;
    fields.seller = SaleSeller{sale.sellerName, sale.sellerId, payMethodName(sale.method), sale.note};
    const ServiceOutcome<Record> stored = co_await InvoiceSaveService::storeSale(
            SaleLists{*lists, lists->edit(kInventory), lists->edit(kSales), {kInventory, kSales}}, std::move(toStore));
    co_return SellerRecords::refusalOf(stored);
}

QCoro::Task<ServiceOutcome<>> MerchantSellerDataSource::recordReturn(SellerReturn entry)
{
    using namespace SellerRefusal;
    if (!validLines(entry.lines))
        co_return outcome(kInvalidLine);
    std::map<QString, double> asked;
    std::int64_t units = 0;
    for (const SellerSaleLine& line : entry.lines) {
        asked[line.productId] += static_cast<double>(wholeUnits(line.qty));
        units += wholeUnits(line.qty);
    }
    if (units <= 0)
        co_return outcome(kInvalidLine);
    const QString& saleId = entry.saleId;

    // The sales are read to know what is left to return; the products and
    // the returns are written.
    const auto lists = co_await tryRead({kInventory, kSales, kReturns});
    if (!lists)
        co_return outcome(kStoreFailed);
    if (!lists->unreadableKeys().isEmpty())
        co_return outcome(kUnreadable);

    const RecordList& sales = lists->list(kSales);
    const auto sale = std::find_if(sales.begin(), sales.end(),
                                   [&saleId](const Record& s) { return fieldText(s, "id") == saleId; });
    if (saleId.isEmpty() || sale == sales.end())
        co_return outcome(kSaleNotFound);
    const Returned returned = returnedBySale(lists->list(kReturns));
    const auto earlier = returned.find(saleId);
    const std::map<QString, double> left =
            leftOf(*sale, earlier == returned.end() ? std::map<QString, double>() : earlier->second);
    for (const auto& [name, qty] : asked) {
        const auto it = left.find(name);
        if (qty > (it == left.end() ? 0.0 : it->second))
            co_return outcome(kAlreadyReturned);
    }

    auto moved = moveSold(lists->edit(kInventory), entry.lines, -1);
    if (!moved)
        co_return outcome(kUnreadable);
    auto& [total, items] = *moved;
    Json stored = Json::array();
    for (Record& item : items)
        stored.push_back(std::move(item));
    lists->insert(kReturns, SellerRecords::returnRecord(entry, std::move(stored), total), RecordLists::At::Front);
    // A list a pull wrote meanwhile is joined by the save, as a sale's is.
    co_return SellerRecords::refusalOf(outcomeOfSave(co_await lists->save({kInventory, kReturns})));
}

QCoro::Task<ServiceOutcome<std::vector<SellerInvoiceLite>>> MerchantSellerDataSource::recentSellerInvoices(QString sellerId)
{
    const auto lists = co_await tryRead({kSales, kReturns});
    if (!lists)
        co_return SellerRefusal::storeFailed<std::vector<SellerInvoiceLite>>();
    const Returned returned = returnedBySale(lists->list(kReturns));
    std::vector<SellerInvoiceLite> invoices;
    for (const Record& sale : lists->list(kSales)) {
        if (static_cast<int>(invoices.size()) >= kRecentInvoices)
            break;
        if (!isSellers(sale, sellerId))
            continue;
        SellerInvoiceLite invoice;
        invoice.id = fieldText(sale, "id");
        invoice.invoiceName = fieldText(sale, "invoiceName");
        invoice.date = fieldText(sale, "date");
        // What came back already is taken off the sale's lines in order.
        const auto earlier = returned.find(invoice.id);
        std::map<QString, double> back = earlier == returned.end() ? std::map<QString, double>() : earlier->second;
        const auto items = sale.find("items");
        if (items != sale.end() && items->is_array()) {
            for (const Json& item : *items) {
                SellerSaleLine line;
                line.productId = line.name = fieldText(item, "name");
                line.qty = numberOf(item, "qty");
                line.unitPrice = numberOf(item, "price");
                line.maxQty = SellerRecords::leftToReturn(line.qty, back[line.name]);
                invoice.items.push_back(std::move(line));
            }
        }
        invoices.push_back(std::move(invoice));
    }
    co_return ServiceOutcome<std::vector<SellerInvoiceLite>>::done(std::move(invoices));
}

QCoro::Task<ServiceOutcome<SellerDayTotals>> MerchantSellerDataSource::totalsForSeller(QString sellerId, DateTime since)
{
    const auto lists = co_await tryRead({kSales, kReturns});
    if (!lists)
        co_return SellerRefusal::storeFailed<SellerDayTotals>();
    const auto dated = [&since](const Record& record) {
        const auto date = DateTime::parse(toStd(fieldText(record, "date")));
        return date && *date >= since;
    };
    // Each figure is added in whole cents, as the sales show it.
    SellerDayTotals totals;
    CentSum cash, card, debt, returns;
    for (const Record& sale : lists->list(kSales)) {
        if (!isSellers(sale, sellerId) || !dated(sale))
            continue;
        const double total = numberOf(sale, "total");
        const double paid = numberOf(sale, "paidAmount");
        (fieldText(sale, "payMethod") == QLatin1String("card") ? card : cash).add(paid);
        debt.add(std::max(0.0, CentSum().add(total).subtract(paid).value()));
        ++totals.invoiceCount;
    }
    for (const Record& entry : lists->list(kReturns)) {
        if (isSellers(entry, sellerId) && dated(entry))
            returns.add(numberOf(entry, "total"));
    }
    totals.cash = cash.value();
    totals.card = card.value();
    totals.debt = debt.value();
    totals.returns = returns.value();
    co_return ServiceOutcome<SellerDayTotals>::done(totals);
}

}  // namespace ledgio
