// The personal accounts: the entries and the budget in the store
// "personal", their one-time move from the main store, and the figures the
// dashboard shows from them.
#include "core/local_db.h"
#include "core/number_text.h"
#include "personal/debt_format.h"
#include "personal/personal_entries_service.h"
#include "personal/personal_entry.h"
#include "personal/personal_figures.h"
#include "support/store_saboteur.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QDir>

#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The tests seed and read this store directly, beside the service they call, so a check sees the
// text that was really written and not the service's own account of it.
LocalDb& personal()
{
    return LocalDb::named(LocalDb::kPersonalStore);
}

// Holds the older keys, "personal_transactions" and "personal_budget", which the tests seed here
// to see whether a load moves them or leaves them.
LocalDb& mainStore()
{
    return LocalDb::instance();
}

// Waits for the read and gives a missing key the marker text "<absent>", so that it does not
// compare equal to a stored empty string. The data rows use the same marker, for seeding and for
// what is expected.
QString stored(LocalDb& store, const char* key)
{
    const auto text = await(store.getString(key));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

// Sets the fields directly and checks none of them, so a test can also build what a form would
// hardly give: the type "transfer", a negative amount or the date "soon". The keys are set in the
// order the stored text is expected to have.
Record entry(const char* type, double amount, const char* category = "food", const char* description = "",
             const char* date = "2025-03-07T00:00:00.000")
{
    Record made = Json::object();
    made["type"] = type;
    made["amount"] = amount;
    made["description"] = description;
    made["category"] = category;
    made["reminder"] = "";
    made["date"] = date;
    return made;
}

// Gives the list as one JSON array, the form the "transactions" key holds. Tests seed with this
// text and later compare the stored text with it character by character.
std::string listText(const RecordList& list)
{
    return dumpJson(Json(list));
}

// The tests share this one instance, so whatever a test needs from an earlier state is put into
// the stores before the service is called.
PersonalEntriesService& service()
{
    return PersonalEntriesService::instance();
}

}  // namespace

// The platform is set up once for the whole run, while the stores are emptied after each test
// function and each data row. The tests of the figures and texts touch no store: they build
// records with entry() and pass them straight to PersonalFigures or PersonalEntry.
class PersonalAccountsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;

private Q_SLOTS:
    // The platform comes first, and the main store is then opened and migrated to the end before a
    // test can run.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    // Qt Test calls this after each data row too. Without it a row that expects "<absent>" would
    // find the text left by the row before.
    void cleanup() { wipeStores(); }

    // The older keys of the main store move over once, while the new keys
    // are empty, and are dropped once moved.
    void olderEntriesMoveOnceIntoAnEmptyList()
    {
        const std::string older = listText({entry("income", 1000, "salary"), entry("expense", 20)});
        await(mainStore().setString("personal_transactions", older));

        // The load does the move itself; there is no separate call for it. Once it has returned,
        // both stores can be checked.
        const PersonalBook book = succeeded(await(service().load()));
        QCOMPARE(book.entries.size(), std::size_t(2));
        // The text is moved as it stands: the new key holds the same characters the older key
        // held.
        QCOMPARE(stored(personal(), "transactions"), toQString(older));
        QCOMPARE(stored(mainStore(), "personal_transactions"), QStringLiteral("<absent>"));
    }

    // The two lists are not merged. With one entry of its own and two older ones the book holds 1
    // entry, not 3, and both stored texts stay as they were.
    void entriesAlreadyThereKeepTheOlderKey()
    {
        const std::string own = listText({entry("expense", 5)});
        const std::string older = listText({entry("income", 1000, "salary"), entry("expense", 20)});
        await(personal().setString("transactions", own));
        await(mainStore().setString("personal_transactions", older));

        const PersonalBook book = succeeded(await(service().load()));
        QCOMPARE(book.entries.size(), std::size_t(1));
        QCOMPARE(stored(personal(), "transactions"), toQString(own));
        QCOMPARE(stored(mainStore(), "personal_transactions"), toQString(older));
    }

    // Stored entries that cannot be read are never written over: not by
    // the move, not by a new entry; the older key waits.
    void unreadableEntriesAreNeverWrittenOver()
    {
        const std::string older = listText({entry("expense", 20)});
        // This is no valid JSON. The load still succeeds, but with an empty list and the
        // entriesUnreadable flag, which is how a caller tells it from a store without entries.
        await(personal().setString("transactions", "{broken"));
        await(mainStore().setString("personal_transactions", older));

        const PersonalBook book = succeeded(await(service().load()));
        QVERIFY(book.entriesUnreadable);
        QVERIFY(book.entries.empty());
        // The service refuses the entry instead of taking the unreadable text for an empty list;
        // otherwise the text would be replaced by a list of one entry.
        QCOMPARE(await(service().addEntries({entry("expense", 50)})).failure, ServiceFailure::Unreadable);
        QCOMPARE(stored(personal(), "transactions"), QStringLiteral("{broken"));
        QCOMPARE(stored(mainStore(), "personal_transactions"), toQString(older));
    }

    // The first two columns are the texts put into the personal and the main store before the
    // load, the third is the budget loaded, and the last two are the texts found in the same two
    // stores afterwards.
    void theOlderBudgetMovesWhileTheBudgetIsZero_data()
    {
        QTest::addColumn<QString>("budget");
        QTest::addColumn<QString>("olderBudget");
        QTest::addColumn<double>("loaded");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("olderAfter");
        QTest::newRow("zero, older 750") << "0.0" << "750.0" << 750.0 << "750.0" << "<absent>";
        QTest::newRow("absent, older 750") << "<absent>" << "750.0" << 750.0 << "750.0" << "<absent>";
        // An older budget of zero is not worth a move: "0.0" is not rewritten and the older key
        // keeps its "0".
        QTest::newRow("zero, older zero") << "0.0" << "0" << 0.0 << "0.0" << "0";
        // Loading writes no default. A budget that was absent reads as 0 and its key is still
        // absent afterwards.
        QTest::newRow("absent, no older") << "<absent>" << "<absent>" << 0.0 << "<absent>" << "<absent>";
        QTest::newRow("set, older stays") << "300.0" << "750.0" << 300.0 << "300.0" << "750.0";
        // Text that cannot be read as a number loads as 0, but the load leaves that text in the
        // store.
        QTest::newRow("not a number reads 0") << "abc" << "<absent>" << 0.0 << "abc" << "<absent>";
        // Number parsers commonly accept "inf", so a successful parse is not enough: the value
        // must be finite as well to count as a budget.
        QTest::newRow("inf reads 0") << "inf" << "<absent>" << 0.0 << "inf" << "<absent>";
    }
    void theOlderBudgetMovesWhileTheBudgetIsZero()
    {
        QFETCH(QString, budget);
        QFETCH(QString, olderBudget);
        QFETCH(double, loaded);
        QFETCH(QString, storedAfter);
        QFETCH(QString, olderAfter);
        // The marker means that the key is not written at all, which differs from storing some
        // text in it.
        if (budget != QLatin1String("<absent>"))
            await(personal().setString("budget", toStd(budget)));
        if (olderBudget != QLatin1String("<absent>"))
            await(mainStore().setString("personal_budget", toStd(olderBudget)));

        // The load has to come before the two checks of the stored texts, because it is what moves
        // the older budget.
        QCOMPARE(succeeded(await(service().load())).budget, loaded);
        QCOMPARE(stored(personal(), "budget"), storedAfter);
        QCOMPARE(stored(mainStore(), "personal_budget"), olderAfter);
    }

    void aNewEntryIsStoredAtTheHeadInItsKeyOrder()
    {
        await(personal().setString("transactions", listText({entry("income", 1000, "salary")})));
        // No time of day is given, and the stored date comes out at midnight. The empty strings
        // are stored as "" and the amount 50 as 50.0.
        const Record made = PersonalEntry::make(QStringLiteral("expense"), 50, QString(), QStringLiteral("food"),
                                                QString(), DateTime::fromLocalParts(2025, 3, 7));
        succeeded(await(service().addEntries({made})));
        const QString text = stored(personal(), "transactions");
        // The raw text is compared because parsed records would not show the order of the keys.
        // The expected start reaches into the second entry, which proves that the new one went in
        // front of the old one.
        QVERIFY2(text.startsWith(QStringLiteral(R"([{"type":"expense","amount":50.0,"description":"","category":"food",)"
                                                R"("reminder":"","date":"2025-03-07T00:00:00.000"},{"type":"income",)")),
                 qPrintable(text));
        QCOMPARE(succeeded(await(service().load())).entries.size(), std::size_t(2));
    }

    // A write that fails writes nothing; the entries handed to the next
    // write are all stored by it.
    void aFailedWriteWritesNothingAndTheNextWriteTakesEverything()
    {
        await(personal().setString("transactions", listText({entry("income", 1000, "salary")})));
        const QString before = stored(personal(), "transactions");
        {
            // The saboteur is given the file of the personal store. It lives only in this block,
            // so its refusal is over before the write that has to succeed.
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath(QStringLiteral("personal.db")));
            saboteur.refuseWrites("transactions");
            QVERIFY(!await(service().addEntries({entry("expense", 1)})).ok());
            QCOMPARE(stored(personal(), "transactions"), before);
        }
        // The service keeps nothing of the refused write, so the caller hands the entry over again
        // together with the newer one. One stored entry and these two make 3; an entry kept by the
        // service would have made it 4.
        succeeded(await(service().addEntries({entry("expense", 2), entry("expense", 1)})));
        const PersonalBook book = succeeded(await(service().load()));
        QCOMPARE(book.entries.size(), std::size_t(3));
        // The entries handed over keep their own order, 2 before 1, and go in front of the stored
        // income as a group.
        QCOMPARE(PersonalEntry::amountOf(book.entries[0]), 2.0);
        QCOMPARE(PersonalEntry::amountOf(book.entries[1]), 1.0);
    }

    void budgetsAreWrittenAsNumberTexts_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 150.0 << "150.0";
        QTest::newRow("fraction") << 99.5 << "99.5";
        // An infinite budget is no error for the caller: the write succeeds and stores zero, which
        // means no budget.
        QTest::newRow("not finite") << qInf() << "0.0";
    }
    void budgetsAreWrittenAsNumberTexts()
    {
        QFETCH(double, budget);
        QFETCH(QString, text);
        succeeded(await(service().setBudget(budget)));
        QCOMPARE(stored(personal(), "budget"), text);
    }

    // Totals take entries of every date; a type other than income and
    // expense, or an amount that is not a number, counts in neither.
    void totalsTakeIncomeAndExpensesOfEveryDate()
    {
        // The amount becomes the string "12", which looks like a number but is not one in JSON.
        // Were it converted, the expenses below would be 262.5 instead of 250.5.
        Record odd = entry("expense", 0);
        odd["amount"] = "12";
        const RecordList entries = {entry("expense", 50.5), entry("expense", 200), entry("transfer", 30),
                                    entry("income", 1000, "salary", "", "2024-01-15T00:00:00.000"), odd};
        const PersonalFigures figures(entries, 0);
        // The transfer of 30 and the odd amount drop out, so the expenses are 50.5 + 200 = 250.5
        // and the balance is 1000 - 250.5 = 749.5.
        QCOMPARE(figures.totalIncome(), 1000.0);
        QCOMPARE(figures.totalExpense(), 250.5);
        QCOMPARE(figures.balance(), 749.5);
        QCOMPARE(shownMoney(figures.totalIncome(), QStringLiteral("USD"), QStringLiteral("en")), QStringLiteral("1,000 USD"));
        QCOMPARE(shownMoney(figures.totalExpense(), QStringLiteral("USD"), QStringLiteral("en")), QStringLiteral("250.50 USD"));
        QCOMPARE(shownMoney(figures.balance(), QStringLiteral("USD"), QStringLiteral("en")), QStringLiteral("749.50 USD"));
        // Amounts are added with their sign: -20 + 50 gives 30, not 70.
        QCOMPARE(PersonalFigures({entry("expense", -20), entry("expense", 50)}, 0).totalExpense(), 30.0);
    }

    // The bar is full and red once the expenses reach the budget; the
    // figure turns red only once they go over it.
    void theBudgetFigureAndBar_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("expenses");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("full");
        QTest::addColumn<double>("ratio");
        // The ratio is capped for the bar: 1050 / 1000 would be 1.05 but is given as 1.0.
        QTest::newRow("over") << 1000.0 << 1050.0 << "1,050 / 1,000" << true << true << 1.0;
        QTest::newRow("under") << 1000.0 << 950.0 << "950 / 1,000" << false << false << 0.95;
        QTest::newRow("exactly") << 500.0 << 500.0 << "500 / 500" << false << true << 1.0;
        QTest::newRow("none") << 0.0 << 100.0 << "—" << false << false << 0.0;
        // A budget below zero counts as none, so there is a dash for the figure and no ratio to
        // compute.
        QTest::newRow("negative is none") << -5.0 << 100.0 << "—" << false << false << 0.0;
    }
    void theBudgetFigureAndBar()
    {
        QFETCH(double, budget);
        QFETCH(double, expenses);
        // The income of 5000 is there to show that it does not offset the expenses, which alone
        // are held against the budget.
        const PersonalFigures figures({entry("expense", expenses), entry("income", 5000, "salary")}, budget);
        QTEST(figures.budgetFigure(), "figure");
        QTEST(figures.overBudget(), "over");
        QTEST(figures.budgetBarFull(), "full");
        QTEST(figures.budgetRatio(), "ratio");
    }

    void slicesFollowTheOrderCategoriesFirstAppearIn()
    {
        const PersonalFigures two({entry("expense", 10, "food"), entry("income", 99, "other"),
                                   entry("expense", 30, "rent"), entry("expense", 5, "food")},
                                  0);
        // The two "food" expenses join in one slice, 10 + 5 = 15, at the place of the first. The
        // income stands between them but its category "other" gets no slice.
        const auto slices = two.expenseSlices();
        QCOMPARE(slices.size(), std::size_t(2));
        QCOMPARE(slices[0].category, QStringLiteral("food"));
        QCOMPARE(slices[0].total, 15.0);
        QCOMPARE(slices[1].category, QStringLiteral("rent"));

        RecordList all;
        for (const char* category : {"food", "rent", "health", "transport", "entertainment", "other"})
            all.push_back(entry("expense", 1, category));
        const auto six = PersonalFigures(all, 0).expenseSlices();
        QCOMPARE(six.size(), std::size_t(6));
        QCOMPARE(six[2].colour, QColor(0xFF, 0x98, 0x00));
        // Colours repeat: the sixth slice has the third one's, so a colour alone does not identify
        // a category.
        QCOMPARE(six[5].colour, six[2].colour);
        QCOMPARE(six[0].colour, QColor(0x00, 0x89, 0x7B));
        QVERIFY(!PersonalFigures({entry("income", 5, "salary")}, 0).hasExpenses());
    }

    void rowsOfTheLatestEntries()
    {
        RecordList seven;
        for (int i = 0; i < 7; ++i)
            seven.push_back(entry("expense", i));
        // The result holds indexes into the list and not entries, at most five, counted from the
        // head where new entries are put.
        QCOMPARE(PersonalFigures(seven, 0).recent(), (std::vector<std::size_t>{0, 1, 2, 3, 4}));

        // A description of blanks counts as empty and the category's name is shown in its place; a
        // real one is trimmed, so " Bread " shows as "Bread".
        const Record blank = entry("expense", 50, "food", "   ");
        QCOMPARE(PersonalEntry::descriptionText(blank, QStringLiteral("en")), QStringLiteral("Food"));
        QCOMPARE(PersonalEntry::descriptionText(entry("expense", 1, "food", " Bread "), QStringLiteral("en")),
                 QStringLiteral("Bread"));
        QCOMPARE(PersonalEntry::dateText(blank), QStringLiteral("07/03/2025"));
        QCOMPARE(PersonalEntry::dateText(entry("expense", 1, "food", "", "soon")), QStringLiteral("—"));
        Record undated = blank;
        // Removes the key itself, a different case from text that is no date; both end in the same
        // dash.
        undated.erase("date");
        QCOMPARE(PersonalEntry::dateText(undated), QStringLiteral("—"));
        QCOMPARE(PersonalEntry::amountText(blank, QStringLiteral("USD")), QStringLiteral("-50 USD"));
        QCOMPARE(PersonalEntry::amountText(entry("income", 999.5, "salary"), QStringLiteral("EUR")),
                 QStringLiteral("+999.50 EUR"));
        // Nothing spent or earned shows no sign.
        QCOMPARE(PersonalEntry::amountText(entry("expense", 0, "food"), QStringLiteral("USD")), QStringLiteral("0 USD"));
        // The sign depends on the amount as shown: 0.001 rounds to 0, so the plus is left out
        // although the amount is above zero.
        QCOMPARE(PersonalEntry::amountText(entry("income", 0.001, "salary"), QStringLiteral("USD")), QStringLiteral("0 USD"));
    }

    void theTextsFallBackToArabicThenToTheKey()
    {
        QCOMPARE(ptr(QStringLiteral("fr"), QStringLiteral("budgetWarning")), QStringLiteral("Budget dépassé!"));
        // There is no German text for this key, so the Arabic one is taken. A key without any
        // text, as in the next check, comes back unchanged and stays visible on the screen.
        QCOMPARE(ptr(QStringLiteral("de"), QStringLiteral("food")), QStringLiteral("طعام"));
        QCOMPARE(ptr(QStringLiteral("en"), QStringLiteral("nowhere")), QStringLiteral("nowhere"));
        QCOMPARE(PersonalEntry::categoriesOf(QStringLiteral("income")),
                 (QStringList{QStringLiteral("salary"), QStringLiteral("other")}));
        QCOMPARE(PersonalEntry::defaultCategory(QStringLiteral("expense")), QStringLiteral("food"));
    }
};

// Runs on a QCoreApplication without a GUI. The tests here make no widgets; one that did would
// need QTEST_MAIN.
QTEST_GUILESS_MAIN(PersonalAccountsTest)
#include "test_personal_accounts.moc"
