// Seller and supervisor accounts: stored form, the name and password rules,
// edits, removal and the look-up by password.
#include "seller/seller_account.h"
#include "core/local_db.h"
#include "seller/seller_service.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Drives the account service against a local store and checks both its answers and the exact text
// it leaves there. Each test starts from an empty store and a clock fixed at one instant, so
// identifiers and creation times taken from the clock can be predicted; tests that add a second
// account move the clock on first, so that the two identifiers differ. Small helpers run the
// service's tasks to their end and unwrap them into the stored text, a refusal's reason or the new
// account. The digest here is what the service keeps for the password "1234".
const QString k1234Digest = QStringLiteral("03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4");

SellerService& service() { return SellerService::instance(); }

QString stored()
{
    const auto text = await(LocalDb::instance().getString(SellerService::kStoreKey));
    // The marker keeps a missing key apart from one that holds an empty text.
    return text ? QString::fromStdString(*text) : QStringLiteral("<absent>");
}

// The reason of the refusal, or "" when the change went through.
template <typename T>
QString refusalOf(QCoro::Task<ServiceOutcome<T>>&& change)
{
    // The task is moved into await and runs to its end before the reason is read, so a caller can
    // pass the service call directly.
    return await(std::move(change)).reason;
}

// The account a change added; the test stops when it was refused.
SellerAccount added(QCoro::Task<ServiceOutcome<SellerAccount>>&& change)
{
    auto outcome = await(std::move(change));
    // QVERIFY leaves a function with a bare return, which one that returns a value cannot have, so
    // a refusal ends the whole program here.
    if (!outcome.ok())
        qFatal("the account was not added: %s", qPrintable(outcome.reason));
    return std::move(*outcome.value);
}

}  // namespace

class SellerAccountsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;

private Q_SLOTS:
    void initTestCase()
    {
        // Made before the store is opened and kept for the whole run; between tests only the
        // contents are cleared.
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    // All six digits of the fraction are in use, so a stored time that is cut to milliseconds is
    // noticed.
    void init() { Clock::setFixed(DateTime::fromLocalParts(2024, 5, 1, 10, 15, 30, 123456)); }
    void cleanup()
    {
        // The fixed time is shared by the whole process. QtTest runs cleanup after a failed test
        // too, so it does not leak into the next one.
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    void addStoresTheRecordInItsKeyOrder()
    {
        const SellerAccount account = added(service().add(QStringLiteral("  Ali "), QStringLiteral("1234"),
                                                          QStringLiteral("seller")));
        // The identifier is the clock's microseconds since the epoch as decimal text. It can be
        // worked out after the call because the fixed clock has not moved.
        const QString micros = QString::number(Clock::now().microsSinceEpoch());
        QCOMPARE(account.id, micros);
        // The outer blanks of "  Ali " are dropped before the name is stored.
        QCOMPARE(account.name, QStringLiteral("Ali"));
        QCOMPARE(account.password, k1234Digest);
        QVERIFY(!account.isSupervisor());
        // Compared as raw text, so the order of the members, the missing blanks and the six-digit
        // fraction are all part of the stored form. The password appears only as its digest.
        QCOMPARE(stored(), QStringLiteral(R"([{"id":"%1","name":"Ali","password":"%2",)"
                                          R"("createdAt":"2024-05-01T10:15:30.123456","role":"seller"}])")
                               .arg(micros, k1234Digest));

        // New accounts go to the end of the list.
        Clock::advance(5);
        const SellerAccount second = added(service().add(QStringLiteral("Sara"), QStringLiteral("99"),
                                                         QStringLiteral("supervisor")));
        QVERIFY(second.isSupervisor());
        const auto accounts = succeeded(await(service().all()));
        QCOMPARE(accounts.size(), std::size_t(2));
        QCOMPARE(accounts[0].name, QStringLiteral("Ali"));
        QCOMPARE(accounts[1].id, second.id);
        QVERIFY(succeeded(await(service().hasAny())));
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("same name with blanks") << " ali " << "5678" << "duplicate_name";
        QTest::newRow("same name in capitals") << "ALI" << "5678" << "duplicate_name";
        QTest::newRow("other name, same password") << "Omar" << "1234" << "duplicate_password";
        QTest::newRow("both taken: the name wins") << "ali" << "1234" << "duplicate_name";
        // Names are compared without outer blanks and without regard to case, passwords exactly: "
        // 1234" is not "1234", so the account is added.
        QTest::newRow("password with blanks is another password") << "Omar" << " 1234" << "";
        // A new account may have a password made of blanks, although update takes the same text to
        // mean that the old password stays.
        QTest::newRow("password of blanks") << "Omar" << "   " << "";
    }
    void addRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, refusal);
        await(service().add(QStringLiteral("Ali"), QStringLiteral("1234"), QStringLiteral("seller")));
        // Identifiers come from the clock; without this step the second account would get the
        // first one's.
        Clock::advance(1);
        const QString before = stored();
        QCOMPARE(refusalOf(service().add(name, password, QStringLiteral("seller"))), refusal);
        if (refusal.isEmpty()) {
            const auto accounts = succeeded(await(service().all()));
            QCOMPARE(accounts.size(), std::size_t(2));
            QCOMPARE(accounts[1].password, SellerAccount::hashPassword(password));
        } else {
            // A refusal must leave the stored text as it was, character for character.
            QCOMPARE(stored(), before);
        }
    }

    void update_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");  // "<none>": no password given
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("digestOf");  // the password whose digest is kept afterwards
        QTest::newRow("no password keeps the digest") << "Ali B" << "<none>" << "" << "1234";
        QTest::newRow("empty password keeps the digest") << "Ali" << "" << "" << "1234";
        QTest::newRow("blank password keeps the digest") << "Ali" << "   " << "" << "1234";
        // The edited account is left out of both duplicate checks, or saving it with its own name
        // or password would be refused.
        QTest::newRow("own name in other case, own password") << " ALI " << "1234" << "" << "1234";
        // Only a password made wholly of blanks counts as none. " 77 " has digits, so it is hashed
        // as typed, outer blanks included.
        QTest::newRow("new password hashed with its blanks") << "Ali" << " 77 " << "" << " 77 ";
        QTest::newRow("another account's name") << "sara" << "<none>" << "duplicate_name" << "1234";
        QTest::newRow("another account's password") << "Ali" << "99" << "duplicate_password" << "1234";
        QTest::newRow("both: the name wins") << "Sara" << "99" << "duplicate_name" << "1234";
    }
    void update()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, refusal);
        QFETCH(QString, digestOf);
        const SellerAccount ali = added(service().add(QStringLiteral("Ali"), QStringLiteral("1234"),
                                                      QStringLiteral("seller")));
        Clock::advance(1);
        await(service().add(QStringLiteral("Sara"), QStringLiteral("99"), QStringLiteral("seller")));
        // Moved on once more, so that an edit which took createdAt from the clock again would
        // show.
        Clock::advance(1000);

        // No password and an empty one are two different calls, though both keep the digest; the
        // marker in the table selects the first.
        std::optional<QString> given;
        if (password != QLatin1String("<none>"))
            given = password;
        // Each row asks for the supervisor role, so the role check at the end tells whether the
        // edit was written or refused as a whole.
        QCOMPARE(refusalOf(service().update(ali.id, name, given, QStringLiteral("supervisor"))), refusal);

        const auto accounts = succeeded(await(service().all()));
        QCOMPARE(accounts.size(), std::size_t(2));
        const SellerAccount& edited = accounts[0];  // stays in its place
        QCOMPARE(edited.id, ali.id);
        QCOMPARE(edited.createdAt, ali.createdAt);
        QCOMPARE(edited.password, SellerAccount::hashPassword(digestOf));
        // " ALI " ends as "ALI": the blanks go and the new case stays. After a refusal the name is
        // still "Ali".
        QCOMPARE(edited.name, refusal.isEmpty() ? name.trimmed() : QStringLiteral("Ali"));
        QCOMPARE(edited.isSupervisor(), refusal.isEmpty());
    }

    void updateOfAnUnknownIdWritesNothing()
    {
        await(service().add(QStringLiteral("Ali"), QStringLiteral("1234"), QStringLiteral("seller")));
        // The time of the last write is compared rather than the text, since writing the same list
        // again would leave the text equal.
        const auto before = await(LocalDb::instance().getUpdatedAt(SellerService::kStoreKey));
        // With the clock standing still, a write could carry the same time and go unnoticed.
        Clock::advance(1000);
        await(service().update(QStringLiteral("nobody"), QStringLiteral("Ali"), QStringLiteral("1234"),
                               QStringLiteral("seller")));
        QCOMPARE(await(LocalDb::instance().getUpdatedAt(SellerService::kStoreKey)), before);
    }

    void removeDropsEveryAccountWithTheId()
    {
        const QString twin = QStringLiteral(R"({"id":"7","name":"A","password":"x","createdAt":"2024-01-01T00:00:00.000","role":"seller"})");
        const QString other = QStringLiteral(R"({"id":"8","name":"B","password":"y","createdAt":"2024-01-01T00:00:00.000","role":"seller"})");
        // Written straight to the store, because the case needs two accounts under one id. The
        // list is 7, 8, 7, and removing 7 leaves only 8.
        await(LocalDb::instance().setString(SellerService::kStoreKey,
                                            QStringLiteral("[%1,%2,%1]").arg(twin, other).toStdString()));
        await(service().remove(QStringLiteral("7")));
        // The account that stays comes back unchanged, its fraction still three digits long.
        QCOMPARE(stored(), QStringLiteral("[%1]").arg(other));
        // Written back even when nothing was dropped.
        const auto before = await(LocalDb::instance().getUpdatedAt(SellerService::kStoreKey));
        Clock::advance(1000);
        await(service().remove(QStringLiteral("nobody")));
        // This differs from update with an unknown id, which leaves the time of the last write
        // alone.
        QVERIFY(await(LocalDb::instance().getUpdatedAt(SellerService::kStoreKey)) != before);
        QCOMPARE(stored(), QStringLiteral("[%1]").arg(other));
    }

    void verifyByPassword()
    {
        // An empty password finds nobody, both here with no accounts and at the end with two of
        // them.
        QVERIFY(!succeeded(await(service().verifyByPassword(QString()))));
        await(service().add(QStringLiteral("Ali"), QStringLiteral("1234"), QStringLiteral("seller")));
        Clock::advance(1);
        await(service().add(QStringLiteral("Blank"), QStringLiteral("  "), QStringLiteral("supervisor")));

        const auto ali = succeeded(await(service().verifyByPassword(QStringLiteral("1234"))));
        QVERIFY(ali);
        QCOMPARE(ali->name, QStringLiteral("Ali"));
        // The look-up does not trim: "1234 " is another password than "1234".
        QVERIFY(!succeeded(await(service().verifyByPassword(QStringLiteral("1234 ")))));
        // Two blanks are a password like another here; only the empty text finds nobody.
        const auto blank = succeeded(await(service().verifyByPassword(QStringLiteral("  "))));
        QVERIFY(blank && blank->isSupervisor());
        QVERIFY(!succeeded(await(service().verifyByPassword(QString()))));
    }

    void readingIsLenient()
    {
        // A numeric id becomes its decimal text, a null name an empty one, and a missing role
        // "seller". A date that cannot be read becomes the present time, which can be compared
        // exactly because the clock is fixed.
        const auto account = SellerAccount::fromJson(
            Json::parse(R"({"id":1714558530123456,"name":null,"password":"abc","createdAt":"yesterday"})"));
        QCOMPARE(account.id, QStringLiteral("1714558530123456"));
        QCOMPARE(account.name, QString());
        QCOMPARE(account.role, QStringLiteral("seller"));
        QCOMPARE(account.createdAt, Clock::now());

        // The Z marks UTC, so the time is 08:00 UTC whatever the computer's zone. The text
        // expected below goes through toLocal() for the same reason.
        const auto zoned = SellerAccount::fromJson(
            Json::parse(R"({"id":"1","createdAt":"2024-05-01T08:00:00Z","role":"supervisor"})"));
        QVERIFY(zoned.isSupervisor());
        QCOMPARE(zoned.createdAt, DateTime::fromUtcParts(2024, 5, 1, 8));
        // Written back as local time without a zone.
        QCOMPARE(QString::fromStdString(zoned.toJson()["createdAt"].get<std::string>()),
                 QString::fromStdString(DateTime::fromUtcParts(2024, 5, 1, 8).toLocal().toIso()));
    }

    // The three texts fail at different points: one does not parse, one is not a list, and one is
    // a list with a good account beside a plain text. The last shows that one bad entry makes the
    // whole list unreadable instead of being skipped.
    void anUnreadableListIsEmptyAndNeverOverwritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "[{\"id\":";
        QTest::newRow("a map") << R"({"id":"1"})";
        QTest::newRow("a list with a text") << R"([{"id":"1","name":"Ali","password":"x"},"oops"])";
    }
    void anUnreadableListIsEmptyAndNeverOverwritten()
    {
        QFETCH(QString, text);
        await(LocalDb::instance().setString(SellerService::kStoreKey, text.toStdString()));
        QVERIFY(succeeded(await(service().all())).empty());
        QVERIFY(!succeeded(await(service().hasAny())));
        QVERIFY(!succeeded(await(service().verifyByPassword(QStringLiteral("x")))));

        // Reading treats such a text as no accounts, but adding must refuse: a list holding just
        // the new account would otherwise replace whatever could still be rescued from the text.
        const auto refused = await(service().add(QStringLiteral("Ali"), QStringLiteral("1234"), QStringLiteral("seller")));
        QCOMPARE(refused.failure, ServiceFailure::Unreadable);
        QCOMPARE(stored(), text);
    }

    void nothingStoredReadsAsNoAccounts()
    {
        QVERIFY(succeeded(await(service().all())).empty());
        // The key was missing above and now holds an empty text; neither counts as having
        // accounts.
        await(LocalDb::instance().setString(SellerService::kStoreKey, ""));
        QVERIFY(!succeeded(await(service().hasAny())));
    }
};

QTEST_GUILESS_MAIN(SellerAccountsTest)
#include "test_seller_accounts.moc"
