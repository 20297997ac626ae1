// Three computers of one workspace, each with its own data folder and a clock
// of its own, write through the program's own writers (the shop's product
// sheet and sale, the cash register's sale, customers, expenses, the debt
// book, the institution's invoices) and sync in a random order against the
// stand-in of the service. Once every computer has synced until nothing
// waits, they all hold the same lists and nothing any of them saved is
// missing or doubled.
//
// A run is replayed from its seed: LEDGIO_SIM_SEED=<seed> puts it in every row
// (a seed of `soak` in the "clocks at random" row).
// LEDGIO_SIM_SECONDS=<n> makes `soak` run fresh seeds until n seconds passed.
#include "json_file_preferences.h"
#include "core/audit.h"
#include "core/date_time.h"
#include "core/db_worker.h"
#include "core/app_state.h"
#include "core/local_db.h"
#include "core/platform/preferences.h"
#include "core/platform/platform_registry.h"
#include "core/server_sync_service.h"
#include "core/sync_progress.h"
#include "merchant/customer_record.h"
#include "merchant/inventory_item.h"
#include "merchant/invoice_save_service.h"
#include "merchant/merchant_expense.h"
#include "merchant/merchant_lists.h"
#include "merchant/product_form_rules.h"
#include "merchant/sales_cart.h"
#include "personal/add_debt_rules.h"
#include "personal/debts_service.h"
#include "documents/inst_docs_service.h"
#include "documents/inst_document_draft.h"
#include "seller/merchant_seller_data_source.h"
#include "seller/seller_sale_cart.h"
#include "seller/seller_sale_payment.h"
#include "seller/seller_sale_service.h"
#include "support/canonical_json.h"
#include "support/standin.h"
#include "support/test_platform.h"

#include <QElapsedTimer>
#include <QTest>

#include <array>
#include <map>
#include <random>
#include <set>

using namespace ledgio;
using namespace ledgio::test;
using namespace std::chrono_literals;

namespace {

const QString kWorkspace = QStringLiteral("LDG-SIM0-THREE");
constexpr std::int64_t kMinute = 60LL * 1'000'000;
// A note of each store, never synced, naming the computer whose store it is.
const std::string kWhoseNote = "sync_simulation_computer";
// Steps of one run; a soak seed is replayed by the "clocks at random" row.
constexpr int kSteps = 40;
// The lists every computer must hold alike, by store.
constexpr std::pair<const char*, const char*> kCompared[] = {
        {LocalDb::kMainStore, "ledgio_inventory"},     {LocalDb::kMainStore, "ledgio_sales"},
        {LocalDb::kMainStore, "ledgio_customers"},     {LocalDb::kMainStore, "ledgio_expenses"},
        {LocalDb::kMainStore, "ledgio_suppliers"},     {LocalDb::kPersonalStore, "debts"},
        {LocalDb::kPersonalStore, "debt_payments"},    {LocalDb::kPersonalStore, "persons"},
        {LocalDb::kInstitutionStore, "inst_documents"}};
// People the debts are written for: a name typed on two computers before
// either synced makes a person on each.
constexpr const char* kDebtors[] = {"Karim", "Lina", "Omar"};

// One computer: its data folder and what its running process keeps in memory.
struct Computer
{
    QString name;
    std::unique_ptr<TestPlatform> platform;
    std::int64_t skew = 0;
    std::pair<std::int64_t, std::int64_t> stamps{0, 0};
    std::int64_t serviceOffset = 0;
};

// What the writers returned, to be found again at the end.
struct Written
{
    std::set<std::string> sales;      // of the shop's sale and of the cash register, by id
    std::set<std::string> tillSales;  // the cash register's among them
    std::set<std::string> products;
    std::set<std::string> customers;
    std::set<std::string> expenses;
    std::set<std::string> debts;
    std::map<std::string, std::string> payments;  // a debt payment's id, and its debt's
    std::set<std::string> instInvoices;
    int edits = 0;  // shop sales whose lines were changed
    int writes = 0;
    int syncs = 0;
    int reopens = 0;
    int staleSends = 0;
    bool refusedSeen = false;
};

// LEDGIO_SIM_TRACE=1 tells each step of a replayed run.
bool tracing()
{
    static const bool on = qEnvironmentVariableIsSet("LEDGIO_SIM_TRACE");
    return on;
}

std::string linesText(const Json& sale)
{
    std::string text;
    for (const Json& line : sale.value("items", Json::array()))
        text += line.value("name", std::string()) + " x" + std::to_string(wholeNumberOf(line, "qty")) + "; ";
    return text;
}

Json listOf(const char* key, const char* store = LocalDb::kMainStore)
{
    Json list = Json::array();
    for (auto& record : await(LocalDb::named(store).loadList(key)))
        list.push_back(std::move(record));
    return list;
}

// A list's records as a set, order aside.
std::multiset<std::string> recordSet(const Json& list)
{
    std::multiset<std::string> set;
    for (const Json& record : list)
        set.insert(canonicalJson(record));
    return set;
}

int countWhere(const Json& list, const char* field, const std::string& value)
{
    int count = 0;
    for (const Json& record : list) {
        if (record.is_object() && record.value(field, Json()) == Json(value))
            ++count;
    }
    return count;
}

std::string nowOnService()
{
    return Clock::serviceNow().toUtc().toIso();
}

}  // namespace

class SyncSimulationTest : public QObject
{
    Q_OBJECT

    std::array<Computer, 3> m_computers;
    Computer* m_inUse = nullptr;
    Standin m_standin;
    std::mt19937 m_random;
    Written m_log;
    int m_counter = 0;
    // The debt book service of the running process: one per computer
    // started, as each process makes its own.
    std::unique_ptr<DebtsService> m_debtBook;
    // Whether the run meets the known clash of institution serials (see
    // checkInstSerials), and whether it is one of a soak.

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

    // Every send has ended, and every store job with it (the count of what
    // waits that follows a send included); a send held back for writes to
    // pause leaves now rather than after the pause, as when Ledgio quits.
    static bool settled()
    {
        ServerSyncService::sendHeldWritesNow();
        return QTest::qWaitFor([] { return !ServerSyncService::busy() && pendingDbJobs() == 0; }, 30000);
    }

    // Puts the computer's stores, preferences, identity and clocks in place.
    // `keepSync` leaves the sync of the last computer running, as if that
    // process went on while this one worked: its last pull still counts.
    void place(Computer& computer, bool keepSync)
    {
        // As Ledgio quits; and one process of this test serves every
        // computer: a send still held back would run while the stores
        // change hands, and could open the last computer's store again
        // before this one's is in place.
        QVERIFY(settled());
        if (m_inUse) {
            m_inUse->stamps = Clock::stampState();
            m_inUse->serviceOffset = Clock::serviceOffset();
        }
        m_debtBook.reset();
        await(LocalDb::closeAll());
        if (!keepSync)
            ServerSyncService::stop();
        computer.platform->reloadPreferences();
        auto& registry = PlatformRegistry::instance();
        registry.registerPlugin(PluginKind::SecureStore, computer.platform->secureStore);
        registry.registerPlugin(PluginKind::Folders, computer.platform->folders);
        registry.registerPlugin(PluginKind::Sqlite, computer.platform->sqlite);
        Clock::setSkew(computer.skew);
        Clock::setStampState(computer.stamps);
        Clock::setServiceOffset(computer.serviceOffset);
        ServerSyncService::setIdentity(kWorkspace, QStringLiteral("computer-") + computer.name);
        m_inUse = &computer;
        // The stores opened are this computer's own.
        for (const char* store : LocalDb::kStores) {
            const auto note = await(LocalDb::named(store).noteIfCurrent(kWhoseNote, {}));
            const std::string whose = note.value_or(computer.name.toStdString());
            QVERIFY2(whose == computer.name.toStdString(),
                     qPrintable(QStringLiteral("the store %1 of computer %2 is open on %3")
                                        .arg(store, QString::fromStdString(whose), computer.name)));
        }
    }

    // Ledgio started on the computer: nothing of another stays open.
    void use(Computer& computer) { place(computer, false); }

    void pull()
    {
        // A pull that fails (a reply slower than its timeout on a loaded
        // machine) loses nothing: it is tried again, as the program does.
        bool pulled = false;
        for (int attempt = 0; attempt < 6 && !pulled; ++attempt) {
            if (attempt > 0) {
                qInfo("a pull failed; trying again once the sync has settled");
                QVERIFY(syncSettles());
            }
            pulled = await(ServerSyncService::pullAndMerge());
        }
        QVERIFY(pulled);
        const QStringList refused = SyncProgress::instance().refused();
        m_log.refusedSeen = m_log.refusedSeen || refused.contains(QStringLiteral("ledgio/ledgio_employees"));
        // Nothing else the stand-in holds is refused.
        for (const QString& key : refused)
            QCOMPARE(key, QStringLiteral("ledgio/ledgio_employees"));
    }

    void sync(Computer& computer)
    {
        if (tracing())
            qInfo("  %s syncs", qPrintable(computer.name));
        use(computer);
        if (QTest::currentTestFailed())
            return;
        pull();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(await(ServerSyncService::sendWaiting()));
        QVERIFY(settled());
        ++m_log.syncs;
    }

    // --- the writers of the shop, as its screens call them -----------------

    void addProduct()
    {
        MerchantLists lists;
        await(lists.load());
        ProductForm form;
        form.name = QStringLiteral("%1 item %2").arg(m_inUse->name).arg(++m_counter);
        form.buyPrice = QStringLiteral("1");
        form.sellPrice = QStringLiteral("2");
        form.quantity = QString::number(20 + pick(80));
        const auto outcome = ProductFormRules::save(lists.inventory, form, std::nullopt, QStringLiteral("en"));
        QCOMPARE(outcome.kind, ProductFormRules::Outcome::Kind::Saved);
        QVERIFY(await(lists.saveKeys({QStringLiteral("inventory")})).ok());
        m_log.products.insert(form.name.toStdString());
        ++m_log.writes;
    }

    void sell()
    {
        MerchantLists lists;
        await(lists.load());
        std::vector<std::size_t> live;
        for (std::size_t i = 0; i < lists.inventory.size(); ++i) {
            if (InventoryItem::isLive(lists.inventory[i]) && lists.inventory[i].value("name", Json()).is_string())
                live.push_back(i);
        }
        if (live.empty())
            return addProduct();
        SalesCart cart(lists);
        const int lines = 1 + pick(2);
        for (int line = 0; line < lines; ++line) {
            const std::size_t at = live[pick(int(live.size()))];
            cart.addFromSheet(at, QString::number(1 + pick(3)), 2.0, std::nullopt);
        }
        if (cart.isEmpty())
            return;  // sold out here: the sheet would not add
        PaymentForm form;
        form.invoiceName = QStringLiteral("Walk-in %1").arg(m_inUse->name);
        const auto outcome = await(cart.saveInvoice(form, QStringLiteral("computer-") + m_inUse->name));
        QCOMPARE(outcome.kind, SalesCart::SaveOutcome::Saved);
        QVERIFY(!outcome.writesFailed);
        const std::string id = outcome.record.value("id", std::string());
        QVERIFY(!id.empty());
        if (tracing())
            qInfo("  %s sells %s: %s", qPrintable(m_inUse->name), id.c_str(), linesText(outcome.record).c_str());
        m_log.sales.insert(id);
        ++m_log.writes;
    }

    // A sale of the shop's editor opened again and a line's quantity
    // changed, as the cashier does; another computer may change the same
    // sale before either takes the other's.
    void editSale()
    {
        MerchantLists lists;
        await(lists.load());
        std::vector<std::size_t> numbered;
        for (std::size_t i = 0; i < lists.sales.size(); ++i) {
            if (lists.sales[i].contains("invoiceSerial") && m_log.sales.count(lists.sales[i].value("id", std::string())))
                numbered.push_back(i);
        }
        if (numbered.empty())
            return sell();
        const std::size_t at = numbered[pick(int(numbered.size()))];
        const Record sale = lists.sales[at];
        SalesCart cart(lists, at);
        if (cart.isEmpty())
            return;
        cart.applyQty(0, 1 + pick(4));
        const auto outcome = await(cart.saveInvoice(InvoiceSaveService::initialForm(&sale),
                                                    QStringLiteral("computer-") + m_inUse->name));
        QCOMPARE(outcome.kind, SalesCart::SaveOutcome::Saved);
        QVERIFY(!outcome.writesFailed);
        if (tracing()) {
            qInfo("  %s edits %s: %s-> %s", qPrintable(m_inUse->name), sale.value("id", std::string()).c_str(),
                  linesText(sale).c_str(), linesText(outcome.record).c_str());
            qInfo("    products here: %s", await(LocalDb::instance().getString("ledgio_inventory")).value_or("none").c_str());
            qInfo("    moves here: %s", await(LocalDb::instance().getString("ledgio_inventory.moves")).value_or("none").c_str());
        }
        ++m_log.edits;
        ++m_log.writes;
    }

    void addCustomer()
    {
        MerchantLists lists;
        await(lists.load());
        const QString name = QStringLiteral("Client %1-%2").arg(m_inUse->name).arg(++m_counter);
        lists.customers.push_back(CustomerRecord::make(name, QStringLiteral("0555%1").arg(m_counter)));
        QVERIFY(await(lists.saveKeys({QStringLiteral("customers"), QStringLiteral("cash")})).ok());
        m_log.customers.insert(name.toStdString());
        ++m_log.writes;
    }

    void addExpense()
    {
        MerchantLists lists;
        await(lists.load());
        const QString title = QStringLiteral("Rent %1-%2").arg(m_inUse->name).arg(++m_counter);
        lists.expenses.push_back(MerchantExpense::make(title, 10 + pick(90), MerchantExpense::defaultCategory(), Clock::now()));
        QVERIFY(await(lists.saveKeys({QStringLiteral("expenses")})).ok());
        m_log.expenses.insert(title.toStdString());
        ++m_log.writes;
    }

    // The cash register's sale dialog over the shop's lists: the seller
    // searches a product by its name, adds it at its first price from the
    // add sheet, chooses how it is paid and saves.
    void sellAtTill()
    {
        MerchantLists lists;
        await(lists.load());
        std::vector<QString> names;
        for (const Record& item : lists.inventory) {
            if (InventoryItem::isLive(item) && item.value("name", Json()).is_string())
                names.push_back(QString::fromStdString(item.value("name", std::string())));
        }
        if (names.empty())
            return addProduct();
        // The product index of the search lives as long as the process; a
        // process of this test serves every computer, so a product the
        // index holds from another computer's inventory is passed over,
        // as that computer's own search would not have offered it.
        auto source = std::make_shared<MerchantSellerDataSource>();
        SellerSaleCart cart;
        const int lines = 1 + pick(2);
        for (int line = 0; line < lines; ++line) {
            const QString name = names[pick(int(names.size()))];
            const auto found = await(source->searchProducts(name));
            QVERIFY2(found.ok(), qPrintable(found.detail));
            const auto product = std::find_if(found.value->begin(), found.value->end(),
                                              [&name](const SellerProduct& p) { return p.name == name; });
            if (product == found.value->end() || !cart.canOpenSheet(*product))
                continue;
            cart.add(*product, cart.inCart(product->id), QString::number(1 + pick(3)),
                     SellerSaleCart::tierPrice(*product, 0));
        }
        if (cart.isEmpty())
            return;  // sold out here: the sheet would not open
        const int n = ++m_counter;
        const SellerPayStatus status = std::array{SellerPayStatus::Paid, SellerPayStatus::Partial,
                                                  SellerPayStatus::Debt}[pick(3)];
        const QString customer = status == SellerPayStatus::Paid ? QString() : QStringLiteral("Client %1").arg(n);
        const QString paidText = SellerSalePayment::paidTextFor(
                status, cart.total(), status == SellerPayStatus::Partial ? QStringLiteral("1") : QString());
        const auto check = SellerSalePayment::check(cart.isEmpty(), status, paidText, cart.total(), customer);
        if (!check.ok()) {
            QCOMPARE(check.errorKey, QStringLiteral("paid_invalid"));  // a total of 1 cannot be paid in part
            return;
        }
        SellerSale sale;
        sale.customerName = customer;
        sale.lines = cart.lines();
        sale.method = pick(2) ? SellerPayMethod::Cash : SellerPayMethod::Card;
        sale.note = QStringLiteral("till %1-%2").arg(m_inUse->name).arg(n);
        sale.paidAmount = check.paidAmount;
        sale.status = status;
        sale.sellerId = QStringLiteral("seller-") + m_inUse->name;
        sale.sellerName = QStringLiteral("Seller ") + m_inUse->name;
        Turns turns;
        const auto outcome = await(SellerSaleService(source, &turns).recordSale(sale));
        QVERIFY2(outcome.ok(), qPrintable(outcome.reason + QLatin1Char(' ') + outcome.detail));
        // The sale goes in with the shop's sales; its note finds it.
        const Json sales = listOf("ledgio_sales");
        const auto saved = std::find_if(sales.begin(), sales.end(), [&sale](const Json& record) {
            return record.value("note", std::string()) == sale.note.toStdString();
        });
        QVERIFY2(saved != sales.end(), qPrintable(sale.note));
        const std::string id = saved->value("id", std::string());
        QVERIFY(!id.empty());
        if (tracing())
            qInfo("  %s sells at the till %s: %s", qPrintable(m_inUse->name), id.c_str(), linesText(*saved).c_str());
        m_log.sales.insert(id);
        m_log.tillSales.insert(id);
        ++m_log.writes;
    }

    DebtsService& debtBook()
    {
        if (!m_debtBook)
            m_debtBook = std::make_unique<DebtsService>(LocalDb::named(LocalDb::kPersonalStore));
        return *m_debtBook;
    }

    // The add-debt screen: a name typed (one of a few, so that two computers
    // may write for the same person), an amount, the dates it offers.
    void addDebt()
    {
        const QString name = QString::fromLatin1(kDebtors[pick(int(std::size(kDebtors)))]);
        const QString amountText = QString::number(50 + pick(500));
        QVERIFY(AddDebtRules::canSave(name, amountText));
        NewDebt debt;
        debt.name = name;
        debt.type = pick(2) ? "owe" : "lend";
        debt.amount = *AddDebtRules::readAmount(amountText);
        debt.borrowOrLendDate = Clock::now();
        debt.dueDate = AddDebtRules::defaultDueDate(Clock::now());
        debt.reminderOffset = "1d";
        debt.note = QStringLiteral("debt %1-%2").arg(m_inUse->name).arg(++m_counter).toStdString();
        const auto added = await(debtBook().addDebtFor(std::move(debt)));
        QVERIFY2(added.ok(), qPrintable(added.detail));
        m_log.debts.insert(added.value->id);
        ++m_log.writes;
    }

    // The debt's page: a payment recorded on a debt of the book.
    void payDebt()
    {
        const auto book = await(debtBook().load());
        QVERIFY2(book.ok(), qPrintable(book.detail));
        const std::vector<Debt> debts = book.value->visibleDebts();
        if (debts.empty())
            return addDebt();
        const Debt& debt = debts[pick(int(debts.size()))];
        const QString amountText = QString::number(1 + pick(20));
        QVERIFY(AddDebtRules::recordProblem(amountText, QStringLiteral("en")).isEmpty());
        const auto paid =
                await(debtBook().addPayment(debt.id, *AddDebtRules::readAmount(amountText), Clock::now(), std::nullopt));
        QVERIFY2(paid.ok(), qPrintable(paid.detail));
        m_log.payments[paid.value->id] = debt.id;
        ++m_log.writes;
    }

    // The institution's invoice editor: a line from the line sheet, the
    // client, save. A simple sale takes its serial as it is saved; any other
    // invoice takes it when it is first printed or shared.
    void addInstInvoice()
    {
        InstDocument document(Audit::newId(), InstDocument::kInvoice);
        InstDocumentDraft::LineInput line;
        line.description = QStringLiteral("Service %1-%2").arg(m_inUse->name).arg(++m_counter);
        line.qtyText = QString::number(1 + pick(3));
        line.priceText = QString::number(100 + pick(900));
        QVERIFY(!InstDocumentDraft::lineProblem(line));
        document.lines.push_back(InstDocumentDraft::lineOf(line));
        const bool simpleSale = pick(2) == 0;
        const QString client = QStringLiteral("Firm %1").arg(m_counter);
        QVERIFY(!InstDocumentDraft::saveProblem(document, client, simpleSale));
        document.clientName = client.toStdString();
        InstDocsService& service = InstDocsService::instance();
        if (simpleSale) {
            const auto numbered = await(service.assignSerial(document));
            QVERIFY2(numbered.ok(), qPrintable(numbered.detail));
            document.serial = numbered.value->serial;
        }
        const auto written = await(service.upsert(document, InstDocumentDraft::actorOf(false, true, QString())));
        QVERIFY2(written.ok(), qPrintable(written.detail));
        document = *written.value->document;
        if (!simpleSale) {
            // Printed from its page: numbered, then stored with the serial.
            const auto numbered = await(service.assignSerial(document));
            QVERIFY2(numbered.ok(), qPrintable(numbered.detail));
            document.serial = numbered.value->serial;
            QVERIFY(await(service.upsert(document)).ok());
        }
        m_log.instInvoices.insert(document.id);
        ++m_log.writes;
    }

    void write()
    {
        switch (pick(15)) {
        case 0: case 1: return addProduct();
        case 2: return addCustomer();
        case 3: return addExpense();
        case 4: case 5: return sellAtTill();
        case 6: return addDebt();
        case 7: return payDebt();
        case 8: case 9: return addInstInvoice();
        case 10: return editSale();
        default: return sell();
        }
    }

    // X pulls; Y writes and syncs; X writes and sends on the list it pulled,
    // before Y's push, without pulling again.
    void sendAfterAnotherPushed(Computer& x, Computer& y)
    {
        if (tracing())
            qInfo("  %s pulls, %s writes and sends, then %s writes and sends", qPrintable(x.name), qPrintable(y.name),
                  qPrintable(x.name));
        use(x);
        pull();
        QVERIFY(settled());
        place(y, true);
        write();
        pull();
        QVERIFY(await(ServerSyncService::sendWaiting()));
        if (QTest::currentTestFailed())
            return;
        place(x, true);
        const std::size_t pulls = m_standin.requestsTo(QStringLiteral("/api/sync/pull")).size();
        const std::size_t pushes = m_standin.requestsTo(QStringLiteral("/api/sync/push")).size();
        write();
        QVERIFY(await(ServerSyncService::sendWaiting()));
        QVERIFY(settled());
        if (m_standin.requestsTo(QStringLiteral("/api/sync/pull")).size() == pulls
            && m_standin.requestsTo(QStringLiteral("/api/sync/push")).size() > pushes)
            ++m_log.staleSends;
        // Ends that run as it would end on X.
        use(x);
    }

    // What no computer wrote: a list with one id twice, records without a
    // key, numeric ids, and a value that is not JSON.
    void seedHostileEntries()
    {
        const std::string at = nowOnService();
        Json blobs = Json::array();
        blobs.push_back(Standin::blob("ledgio", "ledgio_suppliers",
                                      R"([{"id":"twin","name":"First twin"},{"id":"twin","name":"Second twin"}])", at));
        blobs.push_back(Standin::blob("ledgio", "ledgio_expenses",
                                      R"([{"title":"Seeded rent","amount":5.0,"category":"rent"}])", at));
        blobs.push_back(Standin::blob("ledgio", "ledgio_customers",
                                      R"([{"id":7,"name":"Seeded seven"},{"id":8,"name":"Seeded eight"}])", at));
        blobs.push_back(Standin::blob("ledgio", "ledgio_employees", "not json {", at));
        QVERIFY(m_standin.seed(kWorkspace, blobs));
    }

    bool nothingWaits()
    {
        for (const char* name : LocalDb::kStores) {
            if (await(LocalDb::named(name).ledger().waitingCount()) != 0)
                return false;
        }
        return true;
    }

    // Every computer syncs in turn until none has anything waiting and the
    // service's entries stayed as they were for a whole round.
    void syncUntilQuiet()
    {
        Json before;
        for (int round = 0; round < 8; ++round) {
            bool quiet = true;
            for (Computer& computer : m_computers) {
                sync(computer);
                if (QTest::currentTestFailed())
                    return;
                quiet = quiet && nothingWaits();
            }
            const Json entries = m_standin.entries(kWorkspace);
            if (quiet && entries == before)
                return;
            before = entries;
        }
        QFAIL("the computers never stopped sending");
    }

    void checkAll()
    {
        std::map<std::string, std::multiset<std::string>> first;
        for (Computer& computer : m_computers) {
            use(computer);
            if (QTest::currentTestFailed())
                return;
            const QByteArray who = computer.name.toUtf8();
            std::map<std::string, Json> lists;
            for (const auto& [store, key] : kCompared)
                lists[key] = listOf(key, store);
            // Nothing waits: each list is, to the byte, the copy both sides
            // hold, which a pull then joins as this side's list.
            for (const auto& [store, key] : kCompared) {
                const auto synced = await(LocalDb::named(store).ledger().syncedCopy(key));
                if (synced)
                    QVERIFY2(await(LocalDb::named(store).getString(key)) == synced,
                             (who + " holds other than the synced copy of " + key).constData());
            }

            if (first.empty()) {
                for (const auto& [store, key] : kCompared)
                    first[key] = recordSet(lists[key]);
            } else {
                for (const auto& [store, key] : kCompared)
                    QVERIFY2(recordSet(lists[key]) == first[key], (who + " differs in " + key).constData());
            }
            for (const std::string& id : m_log.sales)
                QVERIFY2(countWhere(lists["ledgio_sales"], "id", id) == 1, (who + " holds sale " + id.c_str() + " " + QByteArray::number(countWhere(lists["ledgio_sales"], "id", id))
                          + " times").constData());
            for (const std::string& name : m_log.products)
                QVERIFY2(countWhere(lists["ledgio_inventory"], "name", name) == 1,
                         (who + " product " + name.c_str()).constData());
            for (const std::string& name : m_log.customers)
                QVERIFY2(countWhere(lists["ledgio_customers"], "name", name) == 1,
                         (who + " customer " + name.c_str()).constData());
            for (const std::string& title : m_log.expenses)
                QVERIFY2(countWhere(lists["ledgio_expenses"], "title", title) == 1,
                         (who + " expense " + title.c_str()).constData());
            // The seeded records are kept as well.
            for (const char* name : {"Seeded seven", "Seeded eight"})
                QVERIFY2(countWhere(lists["ledgio_customers"], "name", name) == 1, (who + " " + name).constData());
            QVERIFY2(countWhere(lists["ledgio_expenses"], "title", "Seeded rent") == 1, who.constData());

            // No two sales share an invoice number, whichever computer numbered them.
            std::map<std::int64_t, int> serials;
            for (const Json& sale : lists["ledgio_sales"]) {
                if (const auto serial = readWholeNumberField(sale, "invoiceSerial"); serial.read())
                    QVERIFY2(++serials[serial.value] == 1,
                             (who + " gives invoice number " + QByteArray::number(qint64(serial.value)) + " twice").constData());
            }

            // The debts, each with every payment made on it, and the person
            // it was written for.
            for (const std::string& id : m_log.debts)
                QVERIFY2(countWhere(lists["debts"], "id", id) == 1, (who + " debt " + id.c_str()).constData());
            for (const auto& [id, debt] : m_log.payments) {
                QVERIFY2(countWhere(lists["debt_payments"], "id", id) == 1,
                         (who + " payment " + id.c_str() + " of debt " + debt.c_str()).constData());
                for (const Json& payment : lists["debt_payments"]) {
                    if (payment.value("id", std::string()) == id)
                        QVERIFY2(payment.value("debtId", std::string()) == debt,
                                 (who + " payment " + id.c_str() + " moved off debt " + debt.c_str()).constData());
                }
            }
            for (const Json& debt : lists["debts"]) {
                const std::string person = debt.value("personId", std::string());
                QVERIFY2(countWhere(lists["persons"], "id", person) == 1,
                         (who + " lost person " + person.c_str() + " of debt " + QByteArray::fromStdString(debt.dump()))
                                 .constData());
            }

            // The institution's invoices, each numbered.
            for (const std::string& id : m_log.instInvoices)
                QVERIFY2(countWhere(lists["inst_documents"], "id", id) == 1, (who + " invoice " + id.c_str()).constData());
            std::map<std::string, std::vector<std::string>> instSerials;
            for (const Json& document : lists["inst_documents"]) {
                const std::string serial = document.value("serial", std::string());
                QVERIFY2(!serial.empty(), (who + " unnumbered " + QByteArray::fromStdString(document.dump())).constData());
                instSerials[serial].push_back(document.value("id", std::string()));
            }
            QByteArray twice;
            for (const auto& [serial, ids] : instSerials) {
                if (ids.size() > 1)
                    twice += QByteArray::fromStdString(serial) + " (" + QByteArray::number(qsizetype(ids.size())) + " invoices) ";
            }
            checkInstSerials(who, twice);

            // Each product's `sold` is what the stored sales' lines of its name
            // hold, stale sends or not: the shop's sales and the cash
            // register's, which are kept in one list.
            std::map<std::string, std::int64_t> sold;
            for (const Json& sale : lists["ledgio_sales"]) {
                for (const Json& line : sale.value("items", Json::array()))
                    sold[line.value("name", std::string())] += wholeNumberOf(line, "qty");
            }
            if (tracing())
                qInfo("  %s moves: %s", who.constData(),
                      await(LocalDb::instance().getString("ledgio_inventory.moves")).value_or("none").c_str());
            for (const Json& product : lists["ledgio_inventory"]) {
                const std::string name = product.value("name", std::string());
                if (!m_log.products.count(name))
                    continue;
                QVERIFY2(wholeNumberOf(product, "sold") == sold[name],
                         (who + " sold of " + name.c_str() + ": " + QByteArray::number(qint64(wholeNumberOf(product, "sold")))
                          + " stored, lines " + QByteArray::number(qint64(sold[name])) + " " + QByteArray::fromStdString(product.dump()))
                             .constData());
            }
        }
    }

    // No two institution invoices share a serial, those numbered on two
    // computers before either took the other's included. `twice` names the
    // serials given more than once.
    void checkInstSerials(const QByteArray& who, const QByteArray& twice)
    {
        QVERIFY2(twice.isEmpty(), (who + " gives institution serial " + twice).constData());
    }

    // One run from its seed: fresh computers, random steps, then the checks.
    enum class Clocks { Random, Agree, HourApart };  // HourApart: A an hour ahead, B an hour behind, C at random

    void simulate(std::uint32_t seed, int steps, Clocks clocks)
    {
        qInfo("sync simulation seed %u (replay with LEDGIO_SIM_SEED=%u)", seed, seed);
        m_random.seed(seed);
        m_log = Written{};
        QVERIFY(settled());
        QVERIFY(m_standin.reset());
        for (Computer& computer : m_computers) {
            use(computer);
            computer.platform->resetPreferences();
            // Each installation has its own device id from its first start.
            await(Preferences::get().setString(AppState::kDeviceIdKey, QStringLiteral("device-") + computer.name));
            wipeStores();
            for (const char* store : LocalDb::kStores)
                await(LocalDb::named(store).keepNote(kWhoseNote, computer.name.toStdString(), {}));
            Clock::resetStamps();
            computer.stamps = Clock::stampState();
            computer.serviceOffset = 0;
            computer.skew = std::uniform_int_distribution<std::int64_t>(-120, 120)(m_random) * kMinute;
        }
        if (clocks == Clocks::Agree) {
            for (Computer& computer : m_computers)
                computer.skew = 0;
        } else if (clocks == Clocks::HourApart) {
            m_computers[0].skew = 60 * kMinute;
            m_computers[1].skew = -60 * kMinute;
        }
        for (Computer& computer : m_computers)
            qInfo("  computer %s runs %lld min off", qPrintable(computer.name), qlonglong(computer.skew / kMinute));
        seedHostileEntries();
        if (QTest::currentTestFailed())
            return;

        const int stale = pick(steps);
        for (int step = 0; step < steps && !QTest::currentTestFailed(); ++step) {
            Computer& computer = m_computers[pick(3)];
            if (step == stale) {
                Computer& other = m_computers[(&computer - m_computers.data() + 1 + pick(2)) % 3];
                sendAfterAnotherPushed(computer, other);
                continue;
            }
            switch (pick(8)) {
            case 0: case 1: sync(computer); break;
            case 2: use(computer); ++m_log.reopens; break;  // quit and started again, nothing synced first
            case 3: sendAfterAnotherPushed(computer, m_computers[(&computer - m_computers.data() + 1 + pick(2)) % 3]); break;
            default:
                if (m_inUse != &computer)
                    use(computer);
                if (!QTest::currentTestFailed())
                    write();
            }
        }
        if (QTest::currentTestFailed()) {
            qWarning("sync simulation seed %u failed during the steps", seed);
            return;
        }
        // The one send made stale on purpose may have carried nothing (a
        // write that found nothing to do): it is made again until one does.
        for (int again = 0; again < 8 && m_log.staleSends == 0 && !QTest::currentTestFailed(); ++again) {
            Computer& computer = m_computers[pick(3)];
            sendAfterAnotherPushed(computer, m_computers[(&computer - m_computers.data() + 1 + pick(2)) % 3]);
        }
        syncUntilQuiet();
        if (!QTest::currentTestFailed())
            checkAll();
        qInfo("sync simulation seed %u: %d writes, %d syncs, %d reopens, %d stale sends, %zu sales (%zu at the till, "
              "%d edits), %zu products, %zu debts, %zu debt payments, %zu institution invoices",
              seed, m_log.writes, m_log.syncs, m_log.reopens, m_log.staleSends, m_log.sales.size(),
              m_log.tillSales.size(), m_log.edits, m_log.products.size(), m_log.debts.size(), m_log.payments.size(),
              m_log.instInvoices.size());
        if (QTest::currentTestFailed()) {
            qWarning("sync simulation seed %u lost or doubled something", seed);
            return;
        }
        QVERIFY2(m_log.staleSends >= 1, "no send went out on a list pulled before another computer's push");
        QVERIFY2(m_log.refusedSeen, "the value that is not JSON was never refused");
    }

    static std::optional<std::uint32_t> seedAsked()
    {
        bool ok = false;
        const std::uint32_t seed = qEnvironmentVariable("LEDGIO_SIM_SEED").toUInt(&ok);
        return ok ? std::optional(seed) : std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            m_computers[i].name = QString::fromLatin1(names[i]);
            m_computers[i].platform = std::make_unique<TestPlatform>();
        }
        QVERIFY(startStandin(m_standin, {.openStore = false, .syncSignIn = true}));
        ServerSyncService::retryPause() = 50ms;
        // Every pull is one of the run's own steps.
        ServerSyncService::claimCheckPause() = std::chrono::hours(1);
    }

    void cleanupTestCase()
    {
        await(LocalDb::closeAll());
        ServerSyncService::stop();
        Clock::setSkew(0);
        for (Computer& computer : m_computers)
            computer.platform.reset();
    }

    void fixedSeeds_data()
    {
        QTest::addColumn<uint>("seed");
        QTest::addColumn<int>("clocks");
        QTest::newRow("clocks agree 1") << 7u << int(Clocks::Agree);
        QTest::newRow("clocks agree 2") << 91127u << int(Clocks::Agree);
        QTest::newRow("clocks an hour either way") << 20240501u << int(Clocks::HourApart);
        QTest::newRow("clocks at random") << 7u << int(Clocks::Random);
        // Two computers number institution invoices before either synced.
        QTest::newRow("institution serials given apart") << 2086173851u << int(Clocks::Random);
        // A sale edited after another computer sent a list holding it as it
        // was before: the edit stands.
        QTest::newRow("an edit after a stale send") << 294482144u << int(Clocks::Random);
        // A sale edited on a computer that has not taken its product yet.
        QTest::newRow("an edit of a product not here yet") << 2524105464u << int(Clocks::Random);
        // One sale edited twice on one computer, then once on another.
        QTest::newRow("edits stamped in turn") << 1059102305u << int(Clocks::Random);
        // A sale edited where the slot of another computer's later edit came
        // before that edit.
        QTest::newRow("an edit over another version's moves") << 809038074u << int(Clocks::Random);
        // Two computers edit one sale at once; the join takes the lines of
        // one and the stamp of the other.
        QTest::newRow("the lines of one edit, the stamp of another") << 1932219241u << int(Clocks::Random);
        // One computer edits a sale's lines, another writes the same lines
        // again later: the stock the first edit moved goes with its lines.
        QTest::newRow("moved stock with the lines it moved") << 1020767167u << int(Clocks::Random);
    }

    void fixedSeeds()
    {
        QFETCH(uint, seed);
        QFETCH(int, clocks);
        if (const auto asked = seedAsked())
            seed = *asked;
        simulate(seed, kSteps, Clocks(clocks));
    }

    // Fresh seeds one after the other for LEDGIO_SIM_SECONDS.
    void soak()
    {
        const int seconds = qEnvironmentVariableIntValue("LEDGIO_SIM_SECONDS");
        if (seconds <= 0)
            QSKIP("set LEDGIO_SIM_SECONDS to soak");
        QElapsedTimer running;
        running.start();
        std::random_device device;
        int runs = 0;
        int writes = 0;
        int syncs = 0;
        std::size_t sales = 0;
        while (running.elapsed() < qint64(seconds) * 1000) {
            simulate(device(), kSteps, Clocks::Random);
            if (QTest::currentTestFailed())
                return;
            ++runs;
            writes += m_log.writes;
            syncs += m_log.syncs;
            sales += m_log.sales.size();
        }
        qInfo("soak: %d runs, %d writes, %d syncs, %zu sales in %lld s", runs, writes, syncs, sales,
              running.elapsed() / 1000);
    }
};

QTEST_GUILESS_MAIN(SyncSimulationTest)
#include "test_sync_simulation.moc"
