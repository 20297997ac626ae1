/*
 * Serves the seller's register from the institution's store, turning documents, products and
 * return records into the register's own types. Display of products and invoices and the storing
 * of a sale go through InstInventoryService and InstDocsService, while recordReturn loads the raw
 * lists itself and saves them together. The returns list ties the methods together: recordReturn
 * writes records holding an invoice id and product ids, and returnedByInvoice sums them again for
 * the next return's check, for maxQty in recentSellerInvoices. Nothing is cached between calls, so
 * a later call sees what an earlier one saved. Failures come back as outcomes built by
 * SellerRefusal, which callers must test before using a value.
 */
#include "seller/institution_seller_data_source.h"

#include "core/audit.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "core/record_fields.h"
#include "documents/documents_store_lists.h"
#include "documents/inst_docs_service.h"
#include "documents/inst_inventory_service.h"
#include "documents/inst_product_rules.h"
#include "seller/seller_records.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace ledgio {

namespace {

using SellerRecords::validLines;
using SellerRecords::validAmount;

const QString kDocuments = QString::fromLatin1(DocumentsStoreLists::kDocuments);
const QString kProducts = QString::fromLatin1(DocumentsStoreLists::kProducts);
const QString kOrgInfo = QString::fromLatin1(DocumentsStoreLists::kOrgInfo);
const QString kReturns = QString::fromLatin1(InstitutionSellerDataSource::kReturnsKey);

// The lists, or none when the store failed to read them.
QCoro::Task<std::unique_ptr<DocumentsStoreLists>> tryRead(QStringList keys)
{
    // A null pointer means that the read as a whole failed. A read that succeeds can still leave
    // single keys unreadable, which callers that write must ask allReadable about. The keys are
    // taken by value because the coroutine may outlive the caller's temporary list.
    auto lists = std::make_unique<DocumentsStoreLists>(keys);
    if (!co_await lists->read())
        co_return std::unique_ptr<DocumentsStoreLists>();
    co_return lists;
}

// Whether every key was read: otherwise nothing of the operation is written.
bool allReadable(const DocumentsStoreLists& lists, const QStringList& keys)
{
    return std::none_of(keys.begin(), keys.end(),
                        [&lists](const QString& key) { return lists.unreadableKeys().contains(key); });
}

// The quantity of each product the lines hold together.
std::map<std::string, double> quantitiesOf(const std::vector<SellerSaleLine>& lines)
{
    // Lines without a product share the empty key, so free-text lines are summed as one group.
    // Callers that move stock must drop that key.
    std::map<std::string, double> quantities;
    for (const SellerSaleLine& line : lines)
        quantities[toStd(line.productId)] += line.qty;
    return quantities;
}

// The same sums for a stored invoice. A line with no productId goes under the empty key, which
// matches what a register line with an empty id gives, so both maps can be compared key by key.
std::map<std::string, double> quantitiesOf(const InstDocument& invoice)
{
    std::map<std::string, double> quantities;
    for (const InstDocLine& line : invoice.lines)
        quantities[line.productId.value_or(std::string())] += line.qty;
    return quantities;
}

// What already came back of each product, by invoice.
using Returned = std::map<std::string, std::map<std::string, double>>;

// Sums the return records by invoice id and then by product id. The product id is read from an
// item's "name", because recordReturn stores it there. Several returns of one invoice add up: 2
// and then 3 of a product give 5.
Returned returnedByInvoice(const RecordList& returns)
{
    Returned returned;
    for (const Record& entry : returns) {
        // The object test comes before find, which cannot be used on a record of another kind. A
        // record without an array of items is skipped and counts as nothing returned.
        const auto items = entry.is_object() ? entry.find("items") : entry.end();
        if (!entry.is_object() || items == entry.end() || !items->is_array())
            continue;
        auto& byInvoice = returned[toStd(fieldText(entry, "invoiceId"))];
        for (const Json& item : *items)
            byInvoice[toStd(fieldText(item, "name"))] += numberOf(item, "qty");
    }
    return returned;
}

// Turns the products back into records for the store. The result replaces the whole list, so it
// must be given the full set of products and not just the changed ones.
RecordList mapsOf(const std::vector<InstProduct>& products)
{
    RecordList maps;
    maps.reserve(products.size());
    for (const InstProduct& product : products)
        maps.push_back(product.toMap());
    return maps;
}

// An invoice with no sellerId belongs to no seller, even when the id asked for is empty.
bool isSellers(const InstDocument& invoice, const QString& sellerId)
{
    return invoice.sellerId && toQString(*invoice.sellerId) == sellerId;
}

}  // namespace

QString InstitutionSellerDataSource::dbName() const
{
    return QString::fromLatin1(LocalDb::kInstitutionStore);
}

QCoro::Task<ServiceOutcome<SellerBrand>> InstitutionSellerDataSource::brand()
{
    const auto lists = co_await tryRead({kOrgInfo});
    if (!lists)
        co_return SellerRefusal::storeFailed<SellerBrand>();
    const Record header = textFormsOf(lists->map(kOrgInfo));
    co_return ServiceOutcome<SellerBrand>::done(SellerBrand{fieldText(header, "logo"), fieldText(header, "name")});
}

QCoro::Task<ServiceOutcome<std::vector<SellerProduct>>> InstitutionSellerDataSource::searchProducts(QString query)
{
    using Outcome = ServiceOutcome<std::vector<SellerProduct>>;
    // Both sides are lowered before comparing, and an empty query lets each active product
    // through.
    const QString key = query.trimmed().toLower();
    const ServiceOutcome<std::vector<InstProduct>> products = co_await InstInventoryService::instance().active();
    if (!products.ok())
        co_return SellerRefusal::storeFailed<std::vector<SellerProduct>>(products.detail);
    std::vector<SellerProduct> found;
    for (const InstProduct& product : *products.value) {
        const QString name = toQString(product.name);
        const QString code = toQString(product.code);
        if (!key.isEmpty() && !name.toLower().contains(key) && !code.toLower().contains(key))
            continue;
        // The sell price fills all three price tiers, since the register expects three and the
        // product gives one here.
        found.push_back({toQString(product.id), code, name, product.sellPrice, product.sellPrice, product.sellPrice,
                         product.qty, InstProductRules::soldInFractions(product.unit)});
    }
    co_return Outcome::done(std::move(found));
}

QCoro::Task<ServiceOutcome<std::vector<SellerCustomerLite>>> InstitutionSellerDataSource::customers()
{
    using Outcome = ServiceOutcome<std::vector<SellerCustomerLite>>;
    const ServiceOutcome<std::vector<InstDocument>> invoices = co_await InstDocsService::instance().invoices();
    if (!invoices.ok())
        co_return SellerRefusal::storeFailed<std::vector<SellerCustomerLite>>(invoices.detail);
    std::vector<SellerCustomerLite> customers;
    // Maps a phone or name to a position in customers. Positions stay valid while the vector
    // grows, where pointers to its elements would not.
    std::map<QString, std::size_t> byKey;
    for (const InstDocument& invoice : *invoices.value) {
        const QString phone = toQString(invoice.clientPhone).trimmed();
        const QString key = phone.isEmpty() ? toQString(invoice.clientName).trimmed() : phone;
        // With neither phone nor name there is nobody to owe the rest, so the invoice is left out
        // of the list.
        if (key.isEmpty())
            continue;
        const double rest = invoice.remaining();
        const auto it = byKey.find(key);
        if (it == byKey.end()) {
            byKey.emplace(key, customers.size());
            customers.push_back({toQString(invoice.clientName), toQString(invoice.clientPhone), rest});
            continue;
        }
        // Older invoices come later: the entry ends under the oldest one's name.
        SellerCustomerLite& customer = customers[it->second];
        // Adding through CentSum keeps the balance in whole cents: 0.1 and 0.2 give 0.3 and not
        // 0.30000000000000004.
        customer.balance = CentSum().add(customer.balance).add(rest).value();
        customer.name = toQString(invoice.clientName);
        customer.phone = toQString(invoice.clientPhone);
    }
    co_return Outcome::done(std::move(customers));
}

QCoro::Task<ServiceOutcome<double>> InstitutionSellerDataSource::oldCreditFor(QString customerName, QString customerPhone)
{
    const ServiceOutcome<double> owed = co_await InstDocsService::instance().oldCreditForClient(customerName, customerPhone);
    if (!owed.ok())
        co_return SellerRefusal::storeFailed<double>(owed.detail);
    co_return owed;
}

QCoro::Task<ServiceOutcome<>> InstitutionSellerDataSource::recordSale(SellerSale sale)
{
    using namespace SellerRefusal;
    // The paid amount is checked whatever the status, even though a paid or a debt sale does not
    // use it below.
    if (!validLines(sale.lines) || !validAmount(sale.paidAmount))
        co_return outcome(kInvalidLine);
    const double total = linesTotal(sale.lines);
    if (!withinNumberLimit(total))
        co_return outcome(kInvalidLine);
    // The status decides the amount, not the field alone. For a total of 120 with 50 entered, Paid
    // stores 120, Debt stores 0, and the remaining case stores 50.
    const SellerPayStatus status = sale.status;
    const double paid = status == SellerPayStatus::Paid ? total
                        : status == SellerPayStatus::Debt ? 0.0
                                                          : sale.paidAmount;

    // One reading of the clock serves the ids, the payment date and createdAt, so the parts of a
    // sale carry the same moment.
    const DateTime now = Clock::now();
    InstDocument invoice(Audit::newMicrosId(now), InstDocument::kInvoice);
    invoice.status = "sent";
    invoice.clientName = toStd(sale.customerName.trimmed());
    invoice.clientPhone = toStd(sale.customerPhone.trimmed());
    for (const SellerSaleLine& line : sale.lines) {
        InstDocLine docLine;
        docLine.kind = "product";
        docLine.description = toStd(line.name);
        // productId stays unset for a free-text line, so quantitiesOf later groups it under the
        // empty key.
        if (!line.productId.isEmpty())
            docLine.productId = toStd(line.productId);
        docLine.qty = line.qty;
        docLine.unit.clear();
        docLine.unitPrice = line.unitPrice;
        invoice.lines.push_back(std::move(docLine));
    }
    // The total and the paid amount were worked out from the lines alone, without tax, so the
    // invoice must carry none to agree with them.
    invoice.taxRate = 0.0;
    invoice.paymentMode = status == SellerPayStatus::Paid    ? "full"
                          : status == SellerPayStatus::Debt ? "deferred"
                                                            : "partial";
    // No payment is recorded for zero. A debt sale therefore has an empty payment list, and so
    // does a partial one entered with 0.
    if (paid > 0.0) {
        InstPayment payment;
        payment.id = Audit::newMicrosId(now);
        payment.label = kSalePaymentLabel;
        payment.amount = paid;
        payment.paidDate = now.toIso();
        invoice.payments.push_back(std::move(payment));
    }
    invoice.notes = toStd(sale.note.trimmed());
    invoice.sellerId = toStd(sale.sellerId);
    invoice.seller = toStd(sale.sellerName);
    // totalsForSeller reads this name back to choose between the card and the cash figure.
    invoice.payMethod = toStd(payMethodName(sale.method));
    invoice.createdAt = now.toIso();

    // Stock is lowered by the sum per product, so two lines of 2 and 3 take out 5 at once. The
    // empty key is removed because free-text lines have no stock.
    std::map<std::string, double> sold = quantitiesOf(sale.lines);
    sold.erase(std::string());
    co_return SellerRecords::refusalOf(
            co_await InstDocsService::instance().upsertNumbered(std::move(invoice), std::move(sold)));
}

QCoro::Task<ServiceOutcome<>> InstitutionSellerDataSource::recordReturn(SellerReturn entry)
{
    using namespace SellerRefusal;
    if (!validLines(entry.lines))
        co_return outcome(kInvalidLine);
    // Quantities are joined per product before the check, so that splitting a product over two
    // lines cannot pass: 3 and 3 with 5 left are judged as 6.
    const std::map<std::string, double> asked = quantitiesOf(entry.lines);
    double units = 0.0;
    for (const auto& [id, qty] : asked)
        units += qty;
    if (units <= 0.0)
        co_return outcome(kInvalidLine);
    // The invoices are read to know what is left to return; the products
    // and the returns are written.
    const QStringList keys{kDocuments, kProducts, kReturns};
    const std::string saleId = toStd(entry.saleId);

    const auto lists = co_await tryRead(keys);
    if (!lists)
        co_return outcome(kStoreFailed);
    // The documents are not written, yet they must be readable too, since without them what is
    // left to return cannot be known.
    if (!allReadable(*lists, keys))
        co_return outcome(kUnreadable);
    const auto documents = InstDocsService::readAll(lists->list(kDocuments));
    auto products = InstInventoryService::readAll(lists->list(kProducts));
    if (!documents || !products)
        co_return outcome(kUnreadable);

    const auto invoice = std::find_if(documents->begin(), documents->end(),
                                      [&saleId](const InstDocument& d) { return d.id == saleId; });
    if (saleId.empty() || invoice == documents->end())
        co_return outcome(kSaleNotFound);
    // What is left is the invoice's quantity less the earlier returns. With 10 sold and 4 back, 6
    // remain: asking for 6 passes and 7 is refused.
    std::map<std::string, double> left = quantitiesOf(*invoice);
    const Returned returned = returnedByInvoice(lists->list(kReturns));
    if (const auto earlier = returned.find(saleId); earlier != returned.end()) {
        for (const auto& [id, qty] : earlier->second)
            left[id] -= qty;
    }
    // A product that is not on the invoice counts as 0 left. The margin matters for fractions: 1.0
    // less 0.9 gives 0.09999999999999998, and a return of 0.1 would be refused without it.
    for (const auto& [id, qty] : asked) {
        const auto it = left.find(id);
        // A hair of rounding on summed fractions is not a second return.
        if (qty > (it == left.end() ? 0.0 : it->second) + 1e-9)
            co_return outcome(kAlreadyReturned);
    }

    Json items = Json::array();
    for (const SellerSaleLine& line : entry.lines) {
        Json item = Json::object();
        // The product id goes under "name", where returnedByInvoice looks for it. Changing one
        // without the other would make earlier returns invisible to the check.
        item["name"] = toStd(line.productId);
        item["price"] = line.unitPrice;
        item["qty"] = line.qty;
        item["total"] = line.total();
        items.push_back(std::move(item));
    }

    // takeOutOfStock lowers stock by the amounts given, so a return passes them negated: 3 units
    // back go in as -3.
    std::map<std::string, double> back;
    for (const auto& [id, qty] : asked) {
        if (!id.empty())
            back[id] = -qty;
    }
    // Names the lists to save. Products join them when at least one returned line has a product; a
    // return of free-text lines alone writes just its record.
    QStringList written{kReturns};
    if (!back.empty()) {
        InstInventoryService::takeOutOfStock(*products, back);
        lists->editList(kProducts) = mapsOf(*products);
        written.prepend(kProducts);
    }
    RecordList& returns = lists->editList(kReturns);
    returns.insert(returns.begin(), SellerRecords::returnRecord(entry, std::move(items), linesTotal(entry.lines)));
    // A list a pull wrote meanwhile is joined by the save, as a sale's is.
    co_return SellerRecords::refusalOf(outcomeOfSave(co_await lists->save(written)));
}

QCoro::Task<ServiceOutcome<std::vector<SellerInvoiceLite>>> InstitutionSellerDataSource::recentSellerInvoices(QString sellerId)
{
    const ServiceOutcome<std::vector<InstDocument>> read = co_await InstDocsService::instance().invoices();
    if (!read.ok())
        co_return SellerRefusal::storeFailed<std::vector<SellerInvoiceLite>>(read.detail);
    // The reference points into read, which lives in the coroutine until it ends, so it stays
    // valid across the wait below.
    const std::vector<InstDocument>& documents = *read.value;
    const auto lists = co_await tryRead({kReturns});
    if (!lists)
        co_return SellerRefusal::storeFailed<std::vector<SellerInvoiceLite>>();
    const Returned returned = returnedByInvoice(lists->list(kReturns));
    std::vector<SellerInvoiceLite> invoices;
    for (const InstDocument& document : documents) {
        // The limit counts the invoices already taken for this seller, so those of other sellers
        // do not use it up. As the newest come first, stopping here keeps the latest ones.
        if (static_cast<int>(invoices.size()) >= kRecentInvoices)
            break;
        if (!isSellers(document, sellerId))
            continue;
        SellerInvoiceLite invoice;
        invoice.id = toQString(document.id);
        invoice.invoiceName = toQString(document.serial.empty() ? document.clientName : document.serial);
        invoice.date = toQString(document.issueDate);
        // What came back already is taken off the invoice's lines in order.
        const auto earlier = returned.find(document.id);
        // A copy for this invoice, used up line by line. With 4 back of a product sold on lines of
        // 3 and 2, the first line has 0 left to return and the second 1.
        std::map<std::string, double> gone =
                earlier == returned.end() ? std::map<std::string, double>() : earlier->second;
        for (const InstDocLine& docLine : document.lines) {
            SellerSaleLine line;
            const std::string productId = docLine.productId.value_or(std::string());
            line.productId = toQString(productId);
            line.name = toQString(docLine.description);
            line.qty = docLine.qty;
            line.unitPrice = docLine.unitPrice;
            line.maxQty = SellerRecords::leftToReturn(line.qty, gone[productId]);
            invoice.items.push_back(std::move(line));
        }
        invoices.push_back(std::move(invoice));
    }
    co_return ServiceOutcome<std::vector<SellerInvoiceLite>>::done(std::move(invoices));
}

QCoro::Task<ServiceOutcome<SellerDayTotals>> InstitutionSellerDataSource::totalsForSeller(QString sellerId, DateTime since)
{
    const ServiceOutcome<std::vector<InstDocument>> read = co_await InstDocsService::instance().invoices();
    if (!read.ok())
        co_return SellerRefusal::storeFailed<SellerDayTotals>(read.detail);
    const std::vector<InstDocument>& documents = *read.value;
    const auto lists = co_await tryRead({kReturns});
    if (!lists)
        co_return SellerRefusal::storeFailed<SellerDayTotals>();
    // Each figure is added in whole cents, as the documents show it.
    SellerDayTotals totals;
    CentSum cash, card, debt, returns;
    for (const InstDocument& invoice : documents) {
        if (!isSellers(invoice, sellerId))
            continue;
        const auto date = DateTime::parse(invoice.issueDate);
        // An invoice whose date cannot be read is left out, and one dated exactly at since is
        // counted.
        if (!date || *date < since)
            continue;
        // All that was paid on the invoice goes to one figure by its payMethod, and a missing
        // method counts as cash. With 50 of 120 paid by card, 50 goes to card and 70 to debt.
        const double paid = invoice.paidTotal();
        (invoice.payMethod.value_or(std::string()) == "card" ? card : cash).add(paid);
        debt.add(invoice.remaining());
        ++totals.invoiceCount;
    }
    // A return counts by its own seller and date, not by those of the invoice, so goods sold
    // earlier and brought back within the period are included. The sum is reported apart and is
    // not taken off cash or card.
    for (const Record& entry : lists->list(kReturns)) {
        if (!entry.is_object() || fieldText(entry, "sellerId") != sellerId)
            continue;
        const auto date = DateTime::parse(toStd(fieldText(entry, "date")));
        if (date && *date >= since)
            returns.add(numberOf(entry, "total"));
    }
    totals.cash = cash.value();
    totals.card = card.value();
    totals.debt = debt.value();
    totals.returns = returns.value();
    co_return ServiceOutcome<SellerDayTotals>::done(totals);
}

}  // namespace ledgio
