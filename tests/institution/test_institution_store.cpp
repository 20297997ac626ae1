// The institution store: the one-time move of the older lists, the lists
// and header as read and written, and the frame's holder that writes only
// the lists that changed and never a list it could not read.
#include "institution/inst_data_manager.h"
#include "core/local_db.h"
#include "documents/invoice_header.h"
#include "institution/inst_lists.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QSignalSpy>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Each test seeds raw JSON text with store(), runs a loader or an InstitutionLists over it, and
// compares the text left behind through stored(). Two databases take part: LocalDb::instance()
// holds the older "inst_" keys, and the named institution store holds the current ones. A save
// goes load(), edit the public lists, saveChanged(), then wait for changesSaved, whose first
// argument is the ListsSaveOutcome. The spy is made before the save so that the signal cannot be
// missed. The tests share both databases and rely on cleanup() to start empty.
LocalDb& institution()
{
    return LocalDb::named(LocalDb::kInstitutionStore);
}

QString stored(const char* key, LocalDb& db = institution())
{
    // The marker keeps a missing key apart from one that holds an empty text, which would
    // otherwise both read as "".
    const auto text = await(db.getString(key));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

void store(const char* key, const char* text, LocalDb& db = institution())
{
    await(db.setString(key, text));
}

// The header as the institution's frame reads it.
Record orgInfoAsRead()
{
    // A new holder at each call, so the header comes from the store and not from an earlier load.
    InstitutionLists lists;
    await(lists.load());
    return lists.orgInfo().toMap();
}

}  // namespace

class InstitutionStoreTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;

private Q_SLOTS:
    void initTestCase()
    {
        // Made before the first database is opened and kept until cleanupTestCase(), so it spans
        // all the tests.
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    // Qt Test calls this after each test function and after each data row, so a row never sees the
    // keys of the row before.
    void cleanup() { wipeStores(); }

    void theOlderListMovesOnceWhenTheOwnOneIsAbsentOrEmpty_data()
    {
        QTest::addColumn<QString>("own");  // "" for absent
        QTest::newRow("absent") << QString();
        QTest::newRow("empty list") << QStringLiteral("[]");
    }
    void theOlderListMovesOnceWhenTheOwnOneIsAbsentOrEmpty()
    {
        QFETCH(QString, own);
        // The older key lies in the main database and the own key in the institution's, so the
        // move crosses from one store to the other.
        store("inst_employees", R"([{"name":"A"}])", LocalDb::instance());
        if (!own.isEmpty())
            store("employees", own.toUtf8().constData());
        const RecordList first = await(InstitutionDataManager::loadEmployees());
        QCOMPARE(first.size(), std::size_t(1));
        QCOMPARE(textOf(first.front(), "name"), std::string("A"));
        // Only the beginning is compared, because the id added during the move is generated and
        // differs from run to run.
        QVERIFY(stored("employees").startsWith(QStringLiteral("[{\"name\":\"A\",\"id\":\"")));
        QCOMPARE(stored("inst_employees", LocalDb::instance()), QStringLiteral("<absent>"));
        // The older key is gone by now, so this load can only find the moved list. The equal id
        // below shows that ids are stored with the move, not made afresh at each load.
        const RecordList again = await(InstitutionDataManager::loadEmployees());
        QCOMPARE(again.size(), std::size_t(1));
        QCOMPARE(textOf(again.front(), "id"), textOf(first.front(), "id"));
    }

    void anUnreadableListTakesNothingFromTheOlderKey()
    {
        store("inst_expenses", R"([{"title":"Rent"}])", LocalDb::instance());
        // Text that does not parse is neither absent nor an empty list. The older list must stay
        // where it is, as moving it would overwrite data that might still be recovered.
        store("expenses", "{bad");
        InstitutionLists lists;
        await(lists.load());
        QVERIFY(lists.expenses.empty());
        QCOMPARE(lists.unreadableLists(), QStringList{"expenses"});
        QCOMPARE(stored("expenses"), QStringLiteral("{bad"));
        QCOMPARE(stored("inst_expenses", LocalDb::instance()), QStringLiteral(R"([{"title":"Rent"}])"));
        // Nor does a save of the frame's lists replace it.
        QSignalSpy saved(&lists, &InstitutionLists::changesSaved);
        Record expense = Json::object();
        expense["title"] = "New";
        // The list in memory now differs from what was loaded, which makes saveChanged() consider
        // it.
        lists.expenses.push_back(expense);
        lists.saveChanged();
        QTRY_COMPARE(saved.size(), 1);
        // A refusal still ends in changesSaved; the list is named under refused instead of
        // written.
        QCOMPARE(saved.first().first().value<ListsSaveOutcome>().refused, QStringList{"expenses"});
        QCOMPARE(stored("expenses"), QStringLiteral("{bad"));
        QCOMPARE(stored("inst_expenses", LocalDb::instance()), QStringLiteral(R"([{"title":"Rent"}])"));
    }

    void listsThatAreNotListsOfMapsReadEmpty_data()
    {
        QTest::addColumn<QString>("text");
        // Three ways to fail: a wrong outer type, text that does not parse, and a list whose
        // elements are not maps.
        QTest::newRow("a map") << QStringLiteral("{}");
        QTest::newRow("not JSON") << QStringLiteral("nope");
        QTest::newRow("numbers") << QStringLiteral("[1,2]");
    }
    void listsThatAreNotListsOfMapsReadEmpty()
    {
        QFETCH(QString, text);
        store("contracts", text.toUtf8().constData());
        QVERIFY(await(InstitutionDataManager::loadContracts()).empty());
    }

    void aSavedListIsWrittenWholeWithRealAmounts()
    {
        Record account = Json::object();
        account["id"] = "1";
        account["name"] = "Cash";
        account["type"] = "cash";
        // A double, so the stored text must say 1500.0 and not 1500. The comparison below covers
        // the whole text and therefore the order of the keys too.
        account["opening"] = 1500.0;
        account["transactions"] = Json::array();
        InstitutionLists lists;
        await(lists.load());
        QSignalSpy saved(&lists, &InstitutionLists::changesSaved);
        lists.banks.push_back(account);
        lists.saveChanged();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().value<ListsSaveOutcome>().written, QStringList{"banks"});
        QCOMPARE(stored("banks"), QStringLiteral(R"([{"id":"1","name":"Cash","type":"cash","opening":1500.0,"transactions":[]}])"));
        QCOMPARE(await(InstitutionDataManager::loadBanks()).size(), std::size_t(1));
    }

    void theHeaderReadsAsTextsAndIsWrittenWhole()
    {
        QVERIFY(orgInfoAsRead().empty());
        store("org_info", R"({"name":"Acme","nextSerial":7,"logo":null})");
        const Record info = orgInfoAsRead();
        // The number 7 becomes "7" and null becomes "", while the keys keep their stored order.
        QCOMPARE(toQString(dumpJson(info)), QStringLiteral(R"({"name":"Acme","nextSerial":"7","logo":""})"));
        // The settings form writes the whole header as texts, the keys
        // already stored in their place.
        InvoiceHeader form = await(InvoiceHeader::load());
        form.name = QStringLiteral("Acme Ltd");
        QVERIFY(await(form.save()).ok());
        // Only the beginning is compared: the form writes further header keys after the ones that
        // were already stored.
        QVERIFY2(stored("org_info").startsWith(QStringLiteral(R"({"name":"Acme Ltd","nextSerial":"7","logo":"",)")),
                 qPrintable(stored("org_info")));
        QCOMPARE(textOf(orgInfoAsRead(), "name"), std::string("Acme Ltd"));
        // A list is valid JSON but no header. It reads as empty, and the save is refused even
        // though the form still holds the good header it loaded earlier.
        store("org_info", "[1]");
        QVERIFY(orgInfoAsRead().empty());
        QVERIFY(!await(form.save()).ok());
        QCOMPARE(stored("org_info"), QStringLiteral("[1]"));
    }

    void theFrameWritesOnlyTheListsThatChanged()
    {
        // Seeded without an id on purpose: if the employees were written back with the expenses,
        // their text could no longer equal employeesBefore.
        store("employees", R"([{"name":"A","salary":500.0}])");
        store("expenses", R"([{"title":"Rent","amount":100.0,"category":"rent","date":"2025-05-01T00:00:00.000"}])");
        store("org_info", R"({"name":"Acme"})");
        const QString employeesBefore = stored("employees");
        InstitutionLists lists;
        await(lists.load());
        QCOMPARE(lists.orgInfo().name(), QStringLiteral("Acme"));
        QSignalSpy saved(&lists, &InstitutionLists::changesSaved);
        // An edit inside an existing record leaves the list's length at 1, so the change has to be
        // found by content.
        lists.expenses.front()["amount"] = 120.0;
        lists.saveChanged();
        QTRY_COMPARE(saved.size(), 1);
        const auto outcome = saved.first().first().value<ListsSaveOutcome>();
        QCOMPARE(outcome.written, QStringList{"expenses"});
        QVERIFY(stored("expenses").contains(QStringLiteral(R"("amount":120.0)")));
        // The employees, read without ids, are not written back with them.
        QCOMPARE(stored("employees"), employeesBefore);
        QCOMPARE(stored("org_info"), QStringLiteral(R"({"name":"Acme"})"));
        // Nothing changed: nothing written.
        lists.saveChanged();
        // A save finishes later, so checking the count at once would prove nothing; the test waits
        // and the count must stay at 1.
        QVERIFY(neverWithin([&] { return saved.size() > 1; }));
    }

    void anUnreadableListIsRefusedAndTheOthersAreStillWritten()
    {
        store("contracts", "{bad");
        InstitutionLists lists;
        await(lists.load());
        QCOMPARE(lists.unreadableLists(), QStringList{"contracts"});
        QVERIFY(lists.contracts.empty());
        QSignalSpy saved(&lists, &InstitutionLists::changesSaved);
        Record contract = Json::object();
        contract["title"] = "T";
        lists.contracts.push_back(contract);
        lists.saveChanged();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.last().first().value<ListsSaveOutcome>().refused, QStringList{"contracts"});
        QCOMPARE(stored("contracts"), QStringLiteral("{bad"));
        // At the next change, to another list, the contracts are refused again
        // and the other list is written.
        Record asset = Json::object();
        asset["name"] = "Desk";
        lists.assets.push_back(asset);
        lists.saveChanged();
        QTRY_COMPARE(saved.size(), 2);
        const auto outcome = saved.last().first().value<ListsSaveOutcome>();
        // One refused list does not hold up the save: the same outcome names assets as written and
        // contracts as refused.
        QCOMPARE(outcome.written, QStringList{"assets"});
        QCOMPARE(outcome.refused, QStringList{"contracts"});
        QCOMPARE(stored("contracts"), QStringLiteral("{bad"));
    }

    void savesRunOneAfterAnother()
    {
        InstitutionLists lists;
        await(lists.load());
        QSignalSpy saved(&lists, &InstitutionLists::changesSaved);
        Record expense = Json::object();
        expense["title"] = "One";
        // Put at the front, so the final text also shows that the order of the list is kept.
        lists.expenses.insert(lists.expenses.begin(), expense);
        lists.saveChanged();
        // saveChanged() returns before the write is done, so the second change below falls within
        // the first save.
        QVERIFY(lists.saving());
        // The list holds its own copy of the record, so the entry already inserted keeps the title
        // "One".
        expense["title"] = "Two";
        lists.expenses.insert(lists.expenses.begin(), expense);
        lists.saveChanged();
        QTRY_VERIFY(!lists.saving());
        // The second request is neither dropped nor merged into the first: each save reports its
        // own outcome.
        QCOMPARE(saved.size(), 2);
        // Both entries are there, so the first save, with "One" alone, did not land after the
        // second.
        QCOMPARE(stored("expenses"), QStringLiteral(R"([{"title":"Two"},{"title":"One"}])"));
    }
};

QTEST_GUILESS_MAIN(InstitutionStoreTest)
#include "test_institution_store.moc"
