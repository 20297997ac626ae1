// The institution's expenses screen and period report driven through their
// widgets: months and periods, what an add or a delete stores, the figures
// each role sees and the deal expenses arriving late.
#include "core/app_state.h"
#include "institution/inst_data_manager.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/contract_finance_service.h"
#include "institution/inst_dashboard_figures.h"
#include "institution/inst_expense_list_model.h"
#include "institution/screens/inst_expense_sheet.h"
#include "institution/screens/inst_expenses_screen.h"
#include "institution/screens/inst_reports_screen.h"
#include "institution/screens/payroll_entry_sheet.h"
#include "kit/choice_button.h"
#include "kit/field_problem.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The store named kInstitutionStore, which storeKey() fills and stored() reads back without going
// through the record lists.
LocalDb& institutionStore()
{
    return LocalDb::named(LocalDb::kInstitutionStore);
}

// Waits until the text is written, so a test can seed first and then load. Seeding must come
// before loadLists(), since the screens work on the lists loaded there.
void storeKey(const char* key, const std::string& json)
{
    await(institutionStore().setString(key, json));
}

// Reads what was really saved, not what the lists hold in memory. A missing key and text that does
// not parse both come back as a null value, whose size is 0, so a size check fails plainly.
Json stored(const char* key)
{
    return parseJson(await(institutionStore().getString(key)).value_or("null")).value_or(Json());
}

// Takes its own copy, so the caller's record keeps its id. A new record's id is not known to the
// test, and the rest is compared as text, which also checks the order of the keys and the way
// numbers are written.
std::string withoutId(Json record)
{
    record.erase("id");
    return dumpJson(record);
}

// Seeds lists whose March 2025 figures can be worked out by hand: revenue 1000 from the one paid
// invoice, expenses 200 + 50 = 250, payroll 300 + 200 = 500 and deal expenses 100. The undated
// expense of 900 and the deal expense dated "later" belong to no period, and the 70 of February
// counts in the year alone.
void storeMarch()
{
    storeKey(InstitutionDataManager::kEmployees, R"([{"name":"A","salary":300.0},{"name":"B","salary":200.0}])");
    storeKey(InstitutionDataManager::kExpenses,
             R"([{"title":"Rent","amount":200.0,"category":"rent","date":"2025-03-02T09:00:00.000"},
                 {"title":"Water","amount":50.0,"category":"utilities","date":"2025-03-20T09:00:00.000"},
                 {"title":"Undated","amount":900.0,"category":"other"},
                 {"title":"Paint","amount":70.0,"date":"2025-02-28T09:00:00.000"}])");
    storeKey(InstitutionDataManager::kContracts,
             R"([{"title":"T","invoices":[{"amount":1000.0,"paid":true,"date":"2025-03-10T00:00:00.000"},
                                          {"amount":500.0,"paid":false,"date":"2025-03-12T00:00:00.000"}]}])");
    storeKey(InstitutionDataManager::kBanks,
             R"([{"name":"Cash","transactions":[{"type":"transfer_out","amount":100.0,"date":"2025-03-03T10:00:00.000"}]},
                 {"name":"Bank","transactions":[{"type":"transfer_in","amount":100.0,"date":"2025-03-03T10:00:00.000"}]}])");
    storeKey(ContractFinanceService::kKey,
             R"([{"id":"d","contractId":"c","description":"x","amount":100.0,"expenseDate":"2025-03-15T00:00:00.000"},
                 {"id":"u","contractId":"c","description":"y","amount":40.0,"expenseDate":"later"}])");
}

}  // namespace

// One platform and one application state serve all the tests, while lists and window are made anew
// in each. A test seeds the store, fixes the clock, loads the lists and shows a screen, in that
// order, then drives it by clicks and keys. Results are checked on the screen, in the loaded lists
// and in the stored text. The cleanup after each test puts back the session, the clock and the
// stores, so no test depends on another.
class InstPeriodScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Shared by all the tests, so a session changed in one has to be set back in cleanup().
    std::unique_ptr<AppState> m_state;
    // Holds the screen under test as a child widget. It has to go before m_lists, because the
    // screen works on those lists.
    std::unique_ptr<QWidget> m_window;
    // The loaded lists behind the screen, kept here so tests can watch saveFinished and look at
    // the records in memory.
    std::unique_ptr<RecordLists> m_lists;
    // Counts the calls of the change callback given to the expenses screen. init() sets it to 0
    // for each test.
    int m_changes = 0;

    // Replaces the lists with fresh ones read from the store. The load is awaited, so a screen
    // built on the result finds its records at once. Screens built on earlier lists must not be
    // used after this.
    RecordLists& loadLists()
    {
        m_lists.reset(InstitutionDataManager::makeLists());
        await(m_lists->load());
        return *m_lists;
    }

    // Puts the screen into a new window, whose layout makes it a child, so the window deletes it.
    // Setting m_window destroys the window shown before, together with its screen: a pointer from
    // an earlier call is dead afterwards.
    template <typename Screen>
    Screen* show(Screen* screen)
    {
        m_window = screenWindow({1000, 640});
        m_window->layout()->addWidget(screen);
        showExposed(m_window.get());
        return screen;
    }

    // Loads the lists from the store first, so a test has to seed and fix the clock before calling
    // this.
    InstExpensesScreen* showExpenses()
    {
        return show(new InstExpensesScreen(loadLists(), *m_state, [this] { ++m_changes; }));
    }

    // Adds one expense the way a user does, then waits for the save to finish and for the sheet to
    // close, so the caller can read the store straight away. Needs showExpenses() before it.
    void add(InstExpensesScreen* screen, const QString& title, const QString& amount, const QString& category)
    {
        // Set up before the first click, so that no save can slip by uncounted.
        QSignalSpy saved(m_lists.get(), &RecordLists::saveFinished);
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        InstExpenseSheet* sheet = nullptr;
        // The assignment inside the check is meant: the lookup is repeated while events run, until
        // the sheet has opened, and leaves its pointer in sheet.
        QTRY_VERIFY((sheet = topSheet<InstExpenseSheet>(screen)));
        QTest::keyClicks(sheet->titleField(), title);
        QTest::keyClicks(sheet->amountField(), amount);
        sheet->chooseCategory(category);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The second click stands for a double click on Save. It must not store the expense again,
        // which the callers' list sizes confirm.
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(saved.size(), 1);
        QTRY_VERIFY(!topSheet<InstExpenseSheet>(screen));
    }

private Q_SLOTS:
    // The platform comes first because the state is started on top of it. cleanupTestCase() takes
    // them down the other way round.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_lists.reset();
        m_state.reset();
        m_platform.reset();
    }
    void init() { m_changes = 0; }
    // Runs after each test, a failed one too. The window goes before the lists its screen uses.
    // The owner session is set back because the report test leaves a supervisor signed in, and the
    // stores are wiped last so the next test starts without records.
    void cleanup()
    {
        m_window.reset();
        m_lists.reset();
        await(m_state->setOwnerSession());
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    // Crosses a year end in both directions: January 2025, back to December 2024, then two steps
    // on to February. That last month lies after the fixed clock's month, so this screen, unlike
    // the report, lets the user go ahead of today.
    void monthsStepWithoutLimit()
    {
        Clock::setFixed(DateTime::fromLocalParts(2025, 1, 15, 9, 0));
        InstExpensesScreen* screen = showExpenses();
        QCOMPARE(screen->monthText(), QStringLiteral("2025-01"));
        QTest::mouseClick(screen->previousButton(), Qt::LeftButton);
        QCOMPARE(screen->monthText(), QStringLiteral("2024-12"));
        QTest::mouseClick(screen->nextButton(), Qt::LeftButton);
        QTest::mouseClick(screen->nextButton(), Qt::LeftButton);
        QCOMPARE(screen->monthText(), QStringLiteral("2025-02"));
    }

    // Covers the stored record, the total, the first row and the change callback for one add, then
    // an add made while another month is on show.
    void anAddGoesFirstDatedNow()
    {
        storeKey(InstitutionDataManager::kExpenses,
                 R"([{"title":"Old","amount":1.0,"category":"rent","date":"2025-03-01T00:00:00.000","id":"o"}])");
        // The fixed moment appears again in the stored date as 2025-03-07T10:20:00.000, which
        // makes the whole record predictable apart from its id.
        Clock::setFixed(DateTime::fromLocalParts(2025, 3, 7, 10, 20));
        InstExpensesScreen* screen = showExpenses();
        QCOMPARE(withoutBidiControls(screen->totalText()), QStringLiteral("1 USD"));
        add(screen, QStringLiteral("Power"), QStringLiteral("12.5"), QStringLiteral("utilities"));
        // Read from the store, not from memory. The new record must stand before "Old".
        Json list = stored(InstitutionDataManager::kExpenses);
        QCOMPARE(list.size(), std::size_t(2));
        QCOMPARE(withoutId(list[0]),
                 std::string(R"({"title":"Power","amount":12.5,"category":"utilities","date":"2025-03-07T10:20:00.000"})"));
        // 1 + 12.5 = 13.50: two decimals appear once there are cents, while the whole amount
        // before was shown as "1 USD".
        QCOMPARE(screen->totalText(), QStringLiteral("13.50 USD"));
        // The cell holds the title wrapped by isolatedText(), so the comparison needs the same
        // wrapping.
        QCOMPARE(screen->view()->model()->index(0, InstExpenseListModel::NoteColumn).data().toString(),
                 isolatedText(QStringLiteral("Power")));
        QCOMPARE(m_changes, 1);

        // Added while January is shown: dated now, so not listed there.
        // Letters where the amount goes are refused under the field and
        // Save waits until they are mended.
        screen->shiftMonth(-2);
        {
            // A new spy, so the count starts at 0 for this second add.
            QSignalSpy saved(m_lists.get(), &RecordLists::saveFinished);
            QTest::mouseClick(screen->addButton(), Qt::LeftButton);
            InstExpenseSheet* sheet = nullptr;
            QTRY_VERIFY((sheet = topSheet<InstExpenseSheet>(screen)));
            QTest::keyClicks(sheet->titleField(), QStringLiteral("Junk"));
            QTest::keyClicks(sheet->amountField(), QStringLiteral("abc"));
            sheet->chooseCategory(QStringLiteral("other"));
            QCOMPARE(FieldProblem::shown(sheet->amountField()),
                     numberProblemText(NumberProblem::NotANumber, QStringLiteral("en")));
            QVERIFY(!sheet->saveButton()->isEnabled());
            // Return is the other way to save. It must be refused like the disabled button: the
            // same sheet stays open and no save is counted.
            QTest::keyClick(sheet->amountField(), Qt::Key_Return);
            QCOMPARE(topSheet<InstExpenseSheet>(screen), sheet);
            QCOMPARE(saved.size(), 0);
            // Clearing removes the letters first. Otherwise the 2 would be added behind "abc" and
            // the amount would still be refused.
            sheet->amountField()->clear();
            QTest::keyClicks(sheet->amountField(), QStringLiteral("2"));
            QVERIFY(FieldProblem::shown(sheet->amountField()).isEmpty());
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            QTRY_COMPARE(saved.size(), 1);
            QTRY_VERIFY(!topSheet<InstExpenseSheet>(screen));
        }
        list = stored(InstitutionDataManager::kExpenses);
        QCOMPARE(list.size(), std::size_t(3));
        QCOMPARE(list[0]["title"].get<std::string>(), std::string("Junk"));
        QCOMPARE(list[0]["amount"].get<double>(), 2.0);
        // A whole number typed as 2 must still be stored as 2.0, in the same number form as the
        // other amounts.
        QVERIFY(list[0]["amount"].is_number_float());
        // The screen still shows January, and all three stored expenses are dated in March.
        QVERIFY(screen->filtered().empty());
    }

    // The amount is valid and only the title is left out, so the missing title alone must hold the
    // save back. The check for the same pointer shows that the sheet was not closed and opened
    // again.
    void anEmptyNoteKeepsTheSheetOpen()
    {
        InstExpensesScreen* screen = showExpenses();
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        InstExpenseSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = topSheet<InstExpenseSheet>(screen)));
        QTest::keyClicks(sheet->amountField(), QStringLiteral("5"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(topSheet<InstExpenseSheet>(screen), sheet);
        QVERIFY(m_lists->list(QStringLiteral("expenses")).empty());
    }

    // An empty amount is no amount: Save, by its button or by Return,
    // keeps the sheet open with the reason under the field and stores
    // nothing; the amount typed then is stored.
    void anEmptyAmountIsRefusedByTheField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("empty, Save") << "" << false;
        QTest::newRow("empty, Return") << "" << true;
        // Blanks alone count as an empty amount and get the same message.
        QTest::newRow("blanks, Save") << "   " << false;
    }
    void anEmptyAmountIsRefusedByTheField()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byReturn);
        InstExpensesScreen* screen = showExpenses();
        // Runs through the whole test, so the single save counted at the end also shows that the
        // refused try never led to a late one.
        QSignalSpy saved(m_lists.get(), &RecordLists::saveFinished);
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        InstExpenseSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = topSheet<InstExpenseSheet>(screen)));
        QTest::keyClicks(sheet->titleField(), QStringLiteral("Rent"));
        QTest::keyClicks(sheet->amountField(), typed);
        if (byReturn)
            QTest::keyClick(sheet->amountField(), Qt::Key_Return);
        else
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(FieldProblem::shown(sheet->amountField()), QStringLiteral("Enter a number."));
        QCOMPARE(topSheet<InstExpenseSheet>(screen), sheet);
        // Refused means refused everywhere: nothing in memory, no save and no change callback.
        QVERIFY(m_lists->list(QStringLiteral("expenses")).empty());
        QCOMPARE(saved.size(), 0);
        QCOMPARE(m_changes, 0);

        // Selecting first lets the 40 replace the blanks of the third row.
        sheet->amountField()->selectAll();
        QTest::keyClicks(sheet->amountField(), QStringLiteral("40"));
        QVERIFY(FieldProblem::shown(sheet->amountField()).isEmpty());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(saved.size(), 1);
        QTRY_VERIFY(!topSheet<InstExpenseSheet>(screen));
        const Json list = stored(InstitutionDataManager::kExpenses);
        QCOMPARE(list.size(), std::size_t(1));
        QCOMPARE(list[0]["amount"].get<double>(), 40.0);
    }

    // Checks that a row of the shown month is matched to its own record. Row 1 of February is "Feb
    // 2", whereas index 1 of the whole list is "Feb 1", so deleting by the bare row number would
    // remove the wrong expense.
    void aDeleteInAnEarlierMonthRemovesThatExpense()
    {
        storeKey(InstitutionDataManager::kExpenses,
                 R"([{"title":"March","amount":1.0,"date":"2025-03-01T00:00:00.000","id":"a"},
                     {"title":"Feb 1","amount":2.0,"date":"2025-02-01T00:00:00.000","id":"b"},
                     {"title":"Feb 2","amount":3.0,"date":"2025-02-02T00:00:00.000","id":"c"}])");
        Clock::setFixed(DateTime::fromLocalParts(2025, 3, 7, 10, 20));
        InstExpensesScreen* screen = showExpenses();
        QTest::mouseClick(screen->previousButton(), Qt::LeftButton);
        QCOMPARE(screen->filtered().size(), std::size_t(2));
        QSignalSpy saved(m_lists.get(), &RecordLists::saveFinished);
        clickRecordAction(screen->view(), 1, InstExpenseListModel::ActionsColumn, RecordRowDelegate::Action::Delete,
                          false);
        QTRY_COMPARE(saved.size(), 1);
        const Json list = stored(InstitutionDataManager::kExpenses);
        QCOMPARE(list.size(), std::size_t(2));
        QCOMPARE(list[0]["id"].get<std::string>(), std::string("a"));
        QCOMPARE(list[1]["id"].get<std::string>(), std::string("b"));
        // Only "Feb 1" with its 2 is left in the month still on show.
        QCOMPARE(screen->totalText(), QStringLiteral("2 USD"));
    }

    // Works through the sums of storeMarch() for March, for the whole of 2025 and for a
    // supervisor.
    void theMonthAndTheYearReport()
    {
        storeMarch();
        Clock::setFixed(DateTime::fromLocalParts(2025, 3, 7, 10, 20));
        RecordLists& lists = loadLists();
        // Built but not yet shown, so that the figures can be read before the deal expenses are
        // in: 1000 - 250 - 500 = 250.
        auto* report = new InstReportsScreen(lists, *m_state);
        // Before the deal expenses arrive they count as none.
        QVERIFY(!report->dealExpensesLoaded());
        QVERIFY(report->cardTexts().contains(QStringLiteral("net|250 USD")));
        show(report);
        QTRY_VERIFY(report->dealExpensesLoaded());
        // With the deal expenses in, the net drops by 100 to 1000 - 250 - 100 - 500 = 150. The
        // transfer between the two accounts counts once as cash in and once as cash out.
        QCOMPARE(report->cardTexts(),
                 (QStringList{"revenue|1,000 USD", "expenses|250 USD", "dealExpenses|100 USD", "payroll|500 USD",
                              "net|150 USD", "cashIn|100 USD", "cashOut|100 USD"}));
        // Largest first. The undated expense is missing although its 900 would top the list.
        QCOMPARE(report->topTexts(), (QStringList{"Rent|Rent|200 USD", "Water|Utilities|50 USD"}));

        QTest::mouseClick(report->yearChip(), Qt::LeftButton);
        QCOMPARE(report->periodLabel(), QStringLiteral("2025"));
        // The year takes in the 70 of February: 250 + 70 = 320.
        QVERIFY(report->cardTexts().contains(QStringLiteral("expenses|320 USD")));
        // Twelve months of 500, although the clock stands in March.
        QVERIFY(report->cardTexts().contains(QStringLiteral("payroll|6,000 USD")));
        // 1000 - 320 - 100 - 6000 = -5420. A loss keeps its sign.
        QVERIFY(report->cardTexts().contains(QStringLiteral("net|-5,420 USD")));

        // A supervisor sees every card masked, the five largest as they are.
        await(m_state->setSupervisorSession(QStringLiteral("Sam"), QStringLiteral("s1")));
        QTRY_VERIFY(report->cardTexts().at(0).endsWith(QStringLiteral("•••••• 🔒")));
        for (const QString& card : report->cardTexts())
            QVERIFY2(card.endsWith(QStringLiteral("|•••••• 🔒")), qPrintable(card));
        // The year is still chosen, so the February expense joins the two of March.
        QCOMPARE(report->topTexts().size(), 3);
        QCOMPARE(report->topTexts().at(0), QStringLiteral("Rent|Rent|200 USD"));
    }

    // The expenses list's total and the report's expenses card are the sum,
    // in whole cents, of the amounts the rows show, however the amounts
    // add as binary fractions.
    void totalsAreTheSumOfTheShownRows_data()
    {
        // Each row gives the amounts to type, the total the list must show and the card the report
        // must show for the same records.
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("card");
        QTest::newRow("0.30 and 2.01") << QStringList{"0.30", "2.01"} << "2.31 USD" << "expenses|2.31 USD";
        // Added as doubles, ten times 0.1 gives 0.9999999999999999, not 1.
        QTest::newRow("ten times 0.1") << QStringList(10, QStringLiteral("0.1")) << "1 USD" << "expenses|1 USD";
        // Each amount is rounded before adding: 1.01 + 1.01 + 0.13 = 2.15. Adding first would give
        // 2.135, which cannot round to 2.15.
        QTest::newRow("half cents shown rounded") << QStringList{"1.005", "1.005", "0.125"} << "2.15 USD"
                                                  << "expenses|2.15 USD";
        // The cents must survive beside twelve digits before the point: 999,999,999,998.99 + 0.99
        // + 0.01.
        QTest::newRow("near the limit") << QStringList{"999999999998.99", "0.99", "0.01"} << "999,999,999,999.99 USD"
                                        << "expenses|999,999,999,999.99 USD";
    }
    // Types the amounts through the sheet, so the check covers the way from text to stored number
    // as well as the sum. List, report and dashboard figures must then agree.
    void totalsAreTheSumOfTheShownRows()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, total);
        QFETCH(QString, card);
        Clock::setFixed(DateTime::fromLocalParts(2025, 3, 7, 10, 20));
        InstExpensesScreen* screen = showExpenses();
        for (const QString& amount : amounts)
            add(screen, QStringLiteral("Line"), amount, QStringLiteral("other"));
        QCOMPARE(withoutBidiControls(screen->totalText()), total);
        // Showing the report destroys the expenses screen, so screen must not be used from here
        // on. The lists stay loaded and already hold the added expenses.
        auto* report = show(new InstReportsScreen(*m_lists, *m_state));
        QVERIFY2(report->cardTexts().contains(card), qPrintable(report->cardTexts().join(QLatin1Char(','))));
        // The dashboard's expenses and net of the month.
        const RecordList& expenses = m_lists->list(QStringLiteral("expenses"));
        const double month = InstitutionDashboardFigures::monthExpenses(expenses, Clock::now());
        // The card reads "expenses|amount", and the part behind the bar is compared with the
        // dashboard's figure shown in the same way.
        QCOMPARE(shownMoney(month, QStringLiteral("USD"), QStringLiteral("en")), card.section(QLatin1Char('|'), 1));
        // The figure itself is already in whole cents. Rounding it for display is not enough.
        QCOMPARE(month, centsExact(month));
        // With the other two lists empty, the net is the month's expenses with the sign turned.
        QCOMPARE(InstitutionDashboardFigures::monthNet({}, expenses, {}, Clock::now()), -month);
    }

    // Each amount sheet keeps Save off while its amount is refused, with
    // the reason under the field from the key that made it so, a blank
    // amount included.
    void amountSheetsRefuseAtTheKey_data()
    {
        // Five refused amounts for each of the two sheets. The problem travels as an int and is
        // turned back into a NumberProblem in the test.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("problem");
        for (const char* sheet : {"expense", "payroll entry"}) {
            const QString name = QString::fromLatin1(sheet);
            QTest::newRow(qPrintable(name + QStringLiteral(" -3"))) << name << "-3" << int(NumberProblem::Negative);
            // Exponent notation is refused as not a number, while the same value written out in
            // digits, further down, is refused for its size.
            QTest::newRow(qPrintable(name + QStringLiteral(" 1e13"))) << name << "1e13" << int(NumberProblem::NotANumber);
            QTest::newRow(qPrintable(name + QStringLiteral(" abc"))) << name << "abc" << int(NumberProblem::NotANumber);
            QTest::newRow(qPrintable(name + QStringLiteral(" blank"))) << name << "" << int(NumberProblem::Blank);
            QTest::newRow(qPrintable(name + QStringLiteral(" 10^13"))) << name << "10000000000000"
                                                                        << int(NumberProblem::TooLarge);
        }
    }
    // Opens each sheet alone, without the screen that normally opens it, and counts the calls of
    // its save callback. The amount goes from blank to valid, to refused and back to valid, so the
    // message and the Save button are checked at each turn.
    void amountSheetsRefuseAtTheKey()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, typed);
        QFETCH(int, problem);
        const QString en = QStringLiteral("en");
        int saves = 0;
        FormSheet* opened = nullptr;
        QLineEdit* amount = nullptr;
        if (sheet == QLatin1String("expense")) {
            auto* made = new InstExpenseSheet(en, QStringLiteral("USD"), [&saves](Record) { ++saves; });
            // Filled in beforehand, so the amount is the only thing that can hold the save back.
            made->titleField()->setText(QStringLiteral("Rent"));
            opened = made;
            amount = made->amountField();
        } else {
            // This sheet takes a callback that is a coroutine, so the lambda needs its co_return
            // even though it only counts.
            auto* made = new PayrollEntrySheet(en, QStringLiteral("bonus"), QStringLiteral("USD"),
                                               [&saves](double, QString) -> QCoro::Task<> {
                                                   ++saves;
                                                   co_return;
                                               });
            opened = made;
            amount = made->amountField();
        }
        show(opened);
        // Blank from the start: the reason shows before Save is pressed.
        QCOMPARE(FieldProblem::shown(amount), numberProblemText(NumberProblem::Blank, en));
        QVERIFY(!opened->saveButton()->isEnabled());
        // A valid amount first, so that the refusal below is seen to come from the typed text and
        // not to be left over from the blank start.
        QTest::keyClicks(amount, QStringLiteral("5"));
        QVERIFY(opened->saveButton()->isEnabled());
        QVERIFY(FieldProblem::shown(amount).isEmpty());
        amount->selectAll();
        // Typing an empty text sends no keys and would leave the 5 in place, so the blank row
        // deletes the selection instead.
        if (typed.isEmpty())
            QTest::keyClick(amount, Qt::Key_Backspace);
        else
            QTest::keyClicks(amount, typed);
        QCOMPARE(FieldProblem::shown(amount), numberProblemText(NumberProblem(problem), en));
        QVERIFY(!opened->saveButton()->isEnabled());
        // Save is disabled, so Return is the way left to try, and it must not reach the callback.
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(saves, 0);
        // Mended, it saves.
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("12.5"));
        QVERIFY(FieldProblem::shown(amount).isEmpty());
        QVERIFY(opened->saveButton()->isEnabled());
        QTest::mouseClick(opened->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(saves, 1);
    }

    // The clock stands in March 2025. Next does nothing in that month, nor in that year once the
    // year is chosen, but works again after a step back.
    void nextStopsAtTheCurrentPeriod()
    {
        Clock::setFixed(DateTime::fromLocalParts(2025, 3, 7, 10, 20));
        auto* report = show(new InstReportsScreen(loadLists(), *m_state));
        QTest::mouseClick(report->nextButton(), Qt::LeftButton);
        QCOMPARE(report->periodLabel(), QStringLiteral("2025-03"));
        QTest::mouseClick(report->previousButton(), Qt::LeftButton);
        QCOMPARE(report->periodLabel(), QStringLiteral("2025-02"));
        QTest::mouseClick(report->nextButton(), Qt::LeftButton);
        QCOMPARE(report->periodLabel(), QStringLiteral("2025-03"));
        QTest::mouseClick(report->yearChip(), Qt::LeftButton);
        QTest::mouseClick(report->nextButton(), Qt::LeftButton);
        QCOMPARE(report->periodLabel(), QStringLiteral("2025"));
        QTest::mouseClick(report->previousButton(), Qt::LeftButton);
        QCOMPARE(report->periodLabel(), QStringLiteral("2024"));

        // The picker offers 1 January 2018 to today and opens within them.
        auto* picker = qobject_cast<QDialog*>(report->jumpToMonth());
        auto* calendar = picker->findChild<QCalendarWidget*>();
        QCOMPARE(calendar->minimumDate(), QDate(2018, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2025, 3, 7));
        calendar->setSelectedDate(QDate(2019, 6, 9));
        picker->accept();
        // The year view stays chosen after the jump and shows the picked day's year. The picked
        // month is kept as well, as switching back to months shows.
        QCOMPARE(report->periodLabel(), QStringLiteral("2019"));
        QTest::mouseClick(report->monthChip(), Qt::LeftButton);
        QCOMPARE(report->periodLabel(), QStringLiteral("2019-06"));
    }
};

// Widgets need a full QApplication, which this main sets up. The moc file is included below
// because the test class is declared in this source file.
QTEST_MAIN(InstPeriodScreensTest)
#include "test_inst_period_screens.moc"
