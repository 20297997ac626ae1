// The owner's cashboxes overview over the stored accounts, sales and cash
// sessions: one card per account with its state and the takings of its period.
#include "core/app_state.h"
#include "core/date_time.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "seller/merchant_seller_data_source.h"
#include "seller/screens/seller_cashboxes_overview.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"

#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// A morning hour, so the sale at 09:00 is of today and the one at 15:00 on April 30 lies before
// midnight.
const DateTime kNow = DateTime::fromLocalParts(2024, 5, 1, 10, 15, 30);

// Returns only when the text is stored, so a screen made afterwards finds it.
void put(const char* key, const std::string& text)
{
    await(LocalDb::instance().setString(key, text));
}

// The cards come in this order, so index 0 in the tests is seller 17 and index 1 is account 18.
// The second account has no name, which gives its badge a "?".
const char* kAccounts = R"([{"id":"17","name":"sara","password":"x","createdAt":"2024-04-01T08:00:00.000","role":"seller"},
    {"id":"18","name":"","password":"y","createdAt":"2024-04-01T08:00:00.000","role":"supervisor"}])";

// Sara: a partial sale of 100 with 40 in cash today, one of 30 yesterday.
const char* kSales = R"([
    {"id":"2","items":[],"total":100.0,"date":"2024-05-01T09:00:00.000","paymentStatus":"partial","paidAmount":40.0,
     "sellerId":"17","payMethod":"cash"},
    {"id":"1","items":[],"total":30.0,"date":"2024-04-30T15:00:00.000","paymentStatus":"paid","paidAmount":30.0,
     "sellerId":"17","payMethod":"cash"}])";

}  // namespace

// The window is already on show when a test starts. A test seeds the store, adds the screen and
// waits for the cards, because open() itself does not wait for the first read.
class SellerCashboxesOverviewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Owns the screens added to it; init() makes a new one for each test.
    std::unique_ptr<QWidget> m_window;

    // The screen takes its takings from the data source and its open or closed state from the
    // stored sessions, so a test can seed the two separately.
    SellerCashboxesOverview* open()
    {
        auto* screen = new SellerCashboxesOverview(std::make_shared<MerchantSellerDataSource>(),
                                                   SellerCashboxRows::storedSessions(QStringLiteral("ledgio")),
                                                   QStringLiteral("en"), QStringLiteral("USD"), m_window.get());
        m_window->layout()->addWidget(screen);
        return screen;
    }
    // Collects the text of every label with the name, one per card and in card order, hidden ones
    // included. Direction marks are kept, which is why the expected amounts are wrapped in
    // isolatedLtr().
    QStringList texts(const char* name) const
    {
        QStringList found;
        for (auto* label : m_window->findChildren<QLabel*>(QString::fromLatin1(name)))
            found << label->text();
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void init()
    {
        // The stores are wiped before the test rather than after it, so each one starts empty
        // whatever ran before.
        wipeStores();
        Clock::setFixed(kNow);
        m_window = screenWindow(QSize(1000, 640));
        showExposed(m_window.get());
    }
    void cleanup()
    {
        m_window.reset();
        Clock::setFixed(std::nullopt);
    }
    void cleanupTestCase() { m_platform.reset(); }

    // With no open session the period starts at midnight. Only the sale of 100 is in it, with 40
    // paid, so the card shows 100 sold, 40 net and one invoice; the 30 of yesterday is left out.
    void aClosedBoxCountsFromMidnight()
    {
        put("ledgio_app_users", kAccounts);
        put("ledgio_sales", kSales);
        open();
        // The cards arrive after a read, so their number is waited for; the other labels are then
        // compared at once.
        QTRY_COMPARE(texts("cardName").size(), 2);
        QCOMPARE(texts("cardBadge"), (QStringList{QStringLiteral("S"), QStringLiteral("?")}));
        QCOMPARE(texts("cardState"), (QStringList{QStringLiteral("Closed"), QStringLiteral("Closed")}));
        QCOMPARE(texts("cardToday")[0], isolatedLtr(QStringLiteral("100 USD")));
        QCOMPARE(texts("cardNet")[0], isolatedLtr(QStringLiteral("40 USD")));
        QCOMPARE(texts("cardInvoices")[0], isolatedLtr(QStringLiteral("1")) + QStringLiteral(" invoices"));
        // A supervisor gets a card too, with nothing sold.
        QCOMPARE(texts("cardToday")[1], isolatedLtr(QStringLiteral("0 USD")));
    }

    // The box was opened at 08:00 the day before, so both sales fall in its period: 100 + 30 = 130
    // over two invoices.
    void anOpenBoxCountsFromItsOpening()
    {
        put("ledgio_app_users", kAccounts);
        put("ledgio_sales", kSales);
        // Made today for yesterday's invoice. It lowers the net cash but not the amount sold.
        put("seller_returns", R"([{"id":"r","invoiceId":"1","date":"2024-05-01T09:30:00.000","sellerId":"17","total":10.0,"items":[]}])");
        // The sessions are listed in the opposite order to the accounts, so each has to be matched
        // by its sellerId. The one with a closedAt leaves its account shown as closed.
        put("seller_cash_sessions", R"([
            {"id":"b","sellerId":"18","sellerName":"","openedAt":"2024-05-01T08:00:00.000","openingFloat":0.0,
             "closedAt":"2024-05-01T09:00:00.000","cashTotal":0.0,"cardTotal":0.0,"debtTotal":0.0,"note":""},
            {"id":"a","sellerId":"17","sellerName":"sara","openedAt":"2024-04-30T08:00:00.000","openingFloat":50.0,
             "cashTotal":0.0,"cardTotal":0.0,"debtTotal":0.0,"note":""}])");
        open();
        QTRY_COMPARE(texts("cardName").size(), 2);
        QCOMPARE(texts("cardState"), (QStringList{QStringLiteral("Open"), QStringLiteral("Closed")}));
        QCOMPARE(texts("cardToday")[0], isolatedLtr(QStringLiteral("130 USD")));
        // 70 in cash less 10 back; the opening float is not in it.
        QCOMPARE(texts("cardNet")[0], isolatedLtr(QStringLiteral("60 USD")));
        QCOMPARE(texts("cardInvoices")[0], isolatedLtr(QStringLiteral("2")) + QStringLiteral(" invoices"));
    }

    // The accounts come from the main store, but takings and sessions have to come from the
    // institution's own.
    void anInstitutionOwnerSeesTheInstitutionTakings()
    {
        put("ledgio_app_users", kAccounts);
        put("ledgio_sales", kSales);  // the shop's sales are not this owner's
        LocalDb& institution = LocalDb::named(LocalDb::kInstitutionStore);
        // One invoice of 2 x 35 = 70, paid in full, so the amount sold and the net cash are both
        // 70. The shop's sales would have given 100 and 40.
        await(institution.setString("inst_documents",
                                    R"([{"id":"i1","docType":"invoice","status":"sent","issueDate":"2024-05-01T09:00:00.000",)"
                                    R"("sellerId":"17","lines":[{"qty":2,"unitPrice":35}],)"
                                    R"("payments":[{"id":"p","label":"L","amount":70,"paidDate":"2024-05-01"}]}])"));
        // The key is the same as in the shop's store, but it is written to the institution's. Were
        // the wrong store read, the card would say "Closed".
        await(institution.setString("seller_cash_sessions",
                                    R"([{"id":"a","sellerId":"17","sellerName":"sara","openedAt":"2024-05-01T08:00:00.000",)"
                                    R"("openingFloat":5.0,"cashTotal":0.0,"cardTotal":0.0,"debtTotal":0.0,"note":""}])"));
        auto state = startEnglishState();
        // The section and the owner session are set before forState(), which chooses what the
        // screen reads from the state it is given.
        await(state->setActiveSection(QStringLiteral("institution")));
        await(state->setOwnerSession());
        auto* screen = SellerCashboxesOverview::forState(*state, m_window.get());
        m_window->layout()->addWidget(screen);
        QTRY_COMPARE(texts("cardName").size(), 2);
        QCOMPARE(texts("cardState"), (QStringList{QStringLiteral("Open"), QStringLiteral("Closed")}));
        QCOMPARE(texts("cardToday")[0], isolatedLtr(QStringLiteral("70 USD")));
        // The float of 5 is not counted here either.
        QCOMPARE(texts("cardNet")[0], isolatedLtr(QStringLiteral("70 USD")));
        QCOMPARE(texts("cardInvoices")[0], isolatedLtr(QStringLiteral("1")) + QStringLiteral(" invoices"));
    }

    void noAccountsAndTheRefresh()
    {
        open();
        // The first half also guards the second: the label is looked up only once one is known to
        // exist.
        QTRY_VERIFY(!texts("emptyText").isEmpty() && m_window->findChild<QLabel*>(QStringLiteral("emptyText"))->isVisible());
        QCOMPARE(texts("emptyText"), QStringList{QStringLiteral("No sellers yet")});
        // The screen has already read an empty list, so the cards can only come from the refresh
        // below.
        put("ledgio_app_users", kAccounts);
        m_window->findChild<QToolButton*>(QStringLiteral("refreshButton"))->click();
        QTRY_COMPARE(texts("cardName").size(), 2);
    }
};

// Runs the private slots in turn, under an application object that the widgets need.
QTEST_MAIN(SellerCashboxesOverviewTest)
#include "test_seller_cashboxes_overview.moc"
