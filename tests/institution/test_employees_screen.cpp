// The employees popup and an employee's page, driven through their widgets:
// what the user sees, and what lands in the "institution" store.
#include "core/local_db.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/inst_data_manager.h"
#include "institution/employee_list_model.h"
#include "institution/employee_history_model.h"
#include "institution/inst_dashboard_figures.h"
#include "institution/screens/framed_row_delegate.h"
#include "institution/screens/employee_sheet.h"
#include "institution/screens/inst_employee_detail_screen.h"
#include "institution/screens/inst_employees_screen.h"
#include "institution/screens/payroll_entry_sheet.h"
#include "kit/confirm_delete_dialog.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/row_roles.h"
#include "kit/theme.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Tests put JSON text under this key of the institution store, load it through a RecordLists,
// drive the widgets built on that holder, and read the same key back. An assertion on the stored
// text therefore covers the whole path from click to disk format. Store calls are asynchronous:
// await finishes one before the next step, while a save started by a click has ended once its
// sheet is gone.
const char* const kKey = "employees";

// The result of parseJson is dereferenced unchecked, so the text has to be valid JSON.
Json parsed(const std::string& text)
{
    return *parseJson(text);
}

// The stored employees without the ids the list holder gives them.
Json storedWithoutIds()
{
    // A key that was never written reads as an empty array, so callers can ask for a size or
    // compare without a check of their own.
    const std::optional<std::string> text = await(LocalDb::named(LocalDb::kInstitutionStore).getString(kKey));
    Json list = text ? parsed(*text) : Json::array();
    // Ids are made at run time and cannot be written into an expected literal. They are taken out
    // of this parsed copy only; the store keeps them.
    for (Json& employee : list)
        employee.erase("id");
    return list;
}

// visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
// view, whose header would shift the point. The row has to be laid out and in sight, or the
// rectangle is empty.
void clickRow(QTableView* view, int row, int column)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, column)).center());
}

// Answers the removal question open over `screen`: Delete or Cancel.
bool answerDelete(QWidget* screen, bool remove)
{
    // False here means that no question was open, which lets a caller's QVERIFY tell a missing
    // dialog from an answered one.
    QPointer<ConfirmDeleteDialog> dialog = screen->findChild<ConfirmDeleteDialog*>();
    if (!dialog || !dialog->isVisible())
        return false;
    QTest::mouseClick(remove ? dialog->deleteButton() : dialog->cancelButton(), Qt::LeftButton);
    // A closed dialog may be hidden or already deleted. The QPointer turns null in the second
    // case, so both count as closed, and the wait gives up with false after its timeout.
    return QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); });
}

// A role the model has no value for comes back as an empty string, which is why tests compare with
// QString() to say that a row carries no tag.
QString cellText(QTableView* view, int row, int column, int role = Qt::DisplayRole)
{
    return view->model()->index(row, column).data(role).toString();
}

}  // namespace

// A test calls start() to fill the store and the lists, then show() to build the screen on those
// lists, and from there acts through clicks and keys. Sheets and the employee's page are looked up
// from the screen or page that opened them. The order matters because show() dereferences m_lists,
// which is null until start() has run. The time is fixed for each test, so dates and due rows come
// out the same on any day.
class EmployeesScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Owns the screen through its layout. cleanup() drops it before m_lists, since the screen was
    // built on a reference to those lists.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RecordLists> m_lists;
    // Counts calls of the callback given to the screen, so a test can show that a change was
    // reported once or that a refused one was not reported.
    int m_changes = 0;
    // The due dates in the tests are chosen around this moment: 19 December 2025 is past and due,
    // 19 January 2026 is not.
    const DateTime m_now = DateTime::fromLocalParts(2025, 12, 20, 10, 0);

    // The store holds `employees`; the holder reads them.
    void start(const std::string& employees)
    {
        // The text has to be in the store before the holder loads, because the screen shows what
        // the holder read and does not get the JSON from here.
        await(LocalDb::named(LocalDb::kInstitutionStore).setString(kKey, employees));
        // The unique_ptr takes over the new holder and deletes the one before it.
        m_lists.reset(InstitutionDataManager::makeLists());
        await(m_lists->load());
    }

    // The screen in a window, as the module popup shows it.
    InstEmployeesScreen* show(const QString& language = QStringLiteral("en"))
    {
        // The callback captures this test object, which outlives the screen. The screen has no
        // parent until the layout below adopts it; from then on the window deletes it.
        auto* screen = new InstEmployeesScreen(*m_lists, language, QStringLiteral("USD"), [this] { ++m_changes; });
        m_window = screenWindow({1100, 700});
        m_window->layout()->addWidget(screen);
        // Clicks are aimed at cell rectangles, so the window is shown before the screen is handed
        // to the test.
        showExposed(m_window.get());
        return screen;
    }

    // Clicks the name cell of row 0 and takes whatever page is then on top of the navigator. The
    // result is null when no page opened or another kind of page is on top, so callers check it
    // before use.
    InstEmployeeDetailScreen* openFirst(InstEmployeesScreen* screen)
    {
        clickRow(screen->view(), 0, EmployeeListModel::NameColumn);
        RouteFrame* top = Navigator::of(screen)->top();
        return top ? qobject_cast<InstEmployeeDetailScreen*>(top->content()) : nullptr;
    }

    // Records one entry through the page's button and sheet.
    void addEntry(InstEmployeeDetailScreen* page, const QString& type, const QString& amount)
    {
        QTest::mouseClick(page->actionButton(type), Qt::LeftButton);
        QPointer<PayrollEntrySheet> sheet = topSheet<PayrollEntrySheet>(page);
        // A failing check inside this helper returns from the helper only. The calling test is
        // marked as failed but runs on.
        QVERIFY(sheet);
        sheet->amountField()->setText(amount);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The sheet stays until its save has been answered, so once it is gone the caller may read
        // the store and the page without waiting again.
        QTRY_VERIFY(!sheet);
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test, while init() and cleanup() surround each test
    // function and each data row. The database is thus shared by all tests, and start() has to
    // overwrite the employees key for each of them.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        setTypingLanguage(QStringLiteral("en"));  // as the state sets it for an English user
        await(LocalDb::instance().initAndMigrate());
    }
    void init()
    {
        m_changes = 0;
        // With the clock fixed, the date written into a new entry can be compared as an exact
        // string.
        Clock::setFixed(m_now);
    }
    void cleanup()
    {
        // The window goes first because its screen refers to the lists released on the next line.
        m_window.reset();
        m_lists.reset();
        // An empty value ends the fixed time, so it does not leak past this test.
        Clock::setFixed(std::nullopt);
    }

    void aNewEmployeeWithANameAloneIsStoredAndNotDue()
    {
        start("[]");
        auto* screen = show();
        QCOMPARE(screen->emptyText(), QStringLiteral("No employees"));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto* sheet = topSheet<EmployeeSheet>(screen);
        QVERIFY(sheet);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);  // no name: stays open
        // The same pointer on top shows that the refused save neither closed the sheet nor opened
        // a second one.
        QCOMPARE(topSheet<EmployeeSheet>(screen), sheet);
        QCOMPARE(FieldProblem::shown(sheet->nameField()), QStringLiteral("Enter the employee's name."));
        QTest::keyClicks(sheet->nameField(), QStringLiteral("X"));
        // The raw pointer would dangle once the sheet is deleted; this guarded one turns null and
        // can be waited on.
        QPointer<EmployeeSheet> open(sheet);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!open);
        // Comparing dumped text also checks the order of the fields and the form of numbers: a
        // blank salary must be stored as 0.0, and an integer 0 would fail.
        QCOMPARE(dumpJson(storedWithoutIds()),
                 dumpJson(parsed(R"([{"name":"X","position":"","phone":"","salary":0.0,"hireDate":"",)"
                                 R"("salaryDate":"","paid":false,"transactions":[]}])")));
        QCOMPARE(m_changes, 1);
        QCOMPARE(screen->emptyText(), QString());
        QCOMPARE(cellText(screen->view(), 0, EmployeeListModel::NextSalaryColumn), QStringLiteral("—"));
        // Although paid is false, an employee without a salary date is not due and gets no tag.
        QVERIFY(!screen->view()->model()->index(0, 0).data(EmployeeListModel::DueRole).toBool());
        QCOMPARE(cellText(screen->view(), 0, EmployeeListModel::NameColumn, RowRoles::Tag), QString());
        QCOMPARE(screen->cardValue(1), QStringLiteral("1"));
    }

    void salaryTextsAndAnEditThatKeepsPaidAndEntries_data()
    {
        QTest::addColumn<QString>("typed");
        // This text is spliced into the expected JSON, so it must be written as a stored double:
        // 1200.0, not 1200.
        QTest::addColumn<QString>("stored");
        // What the field holds when the sheet is opened again: no grouping comma and no empty
        // fraction, so 2,000.5 comes back as 2000.5 and 1200.0 as 1200.
        QTest::addColumn<QString>("shownAgain");
        QTest::newRow("blank") << "" << "0.0" << "0";
        QTest::newRow("whole") << "1200" << "1200.0" << "1200";
        // In English a comma before three digits groups thousands.
        QTest::newRow("thousands and a fraction") << "2,000.5" << "2000.5" << "2000.5";
    }

    void salaryTextsAndAnEditThatKeepsPaidAndEntries()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shownAgain);
        // The seed has a paid flag and an entry that the edit must carry over, lacks fields that
        // the edit fills with empty text, and has an unknown field, extra, that is absent from the
        // expected result.
        start(R"([{"name":"A","salary":5.0,"paid":true,"extra":"x",)"
              R"("transactions":[{"type":"bonus","amount":7.0,"note":"","date":"2025-12-01T00:00:00.000"}]}])");
        auto* screen = show();
        clickRecordAction(screen->view(), 0, EmployeeListModel::ActionsColumn, RecordRowDelegate::Action::Edit);
        QPointer<EmployeeSheet> sheet = topSheet<EmployeeSheet>(screen);
        QVERIFY(sheet);
        QCOMPARE(sheet->salaryField()->text(), QStringLiteral("5"));
        sheet->salaryField()->setText(typed);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(dumpJson(storedWithoutIds()),
                 dumpJson(parsed(R"([{"name":"A","position":"","phone":"","salary":)" + stored.toStdString()
                                 + R"(,"hireDate":"","salaryDate":"","paid":true,)"
                                   R"("transactions":[{"type":"bonus","amount":7.0,"note":"","date":"2025-12-01T00:00:00.000"}]}])")));
        // Opening the sheet a second time checks the way back from the stored number to the text
        // of the field.
        clickRecordAction(screen->view(), 0, EmployeeListModel::ActionsColumn, RecordRowDelegate::Action::Edit);
        sheet = topSheet<EmployeeSheet>(screen);
        QVERIFY(sheet);
        QCOMPARE(sheet->salaryField()->text(), shownAgain);
    }

    // A salary that is no figure of 0 or more is refused with its reason,
    // never stored as 0, and Save waits while it stays refused.
    void aSalaryThatIsNoFigureIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        // The expected reasons come from numberProblemText, so a row fixes which problem is found
        // and leaves the wording free to change.
        QTest::newRow("words") << "abc" << numberProblemText(NumberProblem::NotANumber, QStringLiteral("en"));
        QTest::newRow("grouping out of place") << "2,00,0" << numberProblemText(NumberProblem::Grouping, QStringLiteral("en"));
        QTest::newRow("negative") << "-5" << numberProblemText(NumberProblem::Negative, QStringLiteral("en"));
        QTest::newRow("too large") << "10000000000000" << numberProblemText(NumberProblem::TooLarge, QStringLiteral("en"));
    }
    void aSalaryThatIsNoFigureIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        start(R"([{"name":"A","salary":5.0}])");
        // Taken after loading and before any typing, as the state a refused save must leave
        // untouched.
        const QString before = QString::fromStdString(dumpJson(storedWithoutIds()));
        auto* screen = show();
        clickRecordAction(screen->view(), 0, EmployeeListModel::ActionsColumn, RecordRowDelegate::Action::Edit);
        QPointer<EmployeeSheet> sheet = topSheet<EmployeeSheet>(screen);
        QVERIFY(sheet);
        // The field opens with the stored 5. Without selecting it, the keys would be added to that
        // text, and the row would test something other than what it names.
        sheet->salaryField()->selectAll();
        // Real key events are sent, and the reason is expected straight away, before any attempt
        // to save.
        QTest::keyClicks(sheet->salaryField(), typed);
        QCOMPARE(FieldProblem::shown(sheet->salaryField()), reason);
        QVERIFY(!sheet->saveButton()->isEnabled());
        // Return is a second way to save that does not pass through the disabled button, so it is
        // tried on its own.
        QTest::keyClick(sheet->salaryField(), Qt::Key_Return);
        QVERIFY(sheet);
        QCOMPARE(QString::fromStdString(dumpJson(storedWithoutIds())), before);
        // Mended, it saves.
        sheet->salaryField()->selectAll();
        QTest::keyClicks(sheet->salaryField(), QStringLiteral("1,500.5"));
        QCOMPARE(FieldProblem::shown(sheet->salaryField()), QString());
        QVERIFY(sheet->saveButton()->isEnabled());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(storedWithoutIds()[0]["salary"].get<double>(), 1500.5);
        // The total shows the cents it holds.
        QTRY_COMPARE(screen->cardValue(0), QStringLiteral("1,500.50 USD"));
    }

    // Both pickers are opened from one sheet; openDatePicker(true) is for the hire date and
    // openDatePicker(false) for the salary date. A picked day reaches the sheet when its dialog is
    // accepted.
    void datesArePickedInTheirRanges()
    {
        start("[]");
        auto* screen = show();
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QPointer<EmployeeSheet> sheet = topSheet<EmployeeSheet>(screen);
        QVERIFY(sheet);
        QCOMPARE(sheet->hireDateButton()->text(), QStringLiteral("📅 Hire Date"));
        QDialog* hire = sheet->openDatePicker(true);
        auto* calendar = hire->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
        // A hire date runs from 2000 up to today, which is the fixed 20 December 2025.
        QCOMPARE(calendar->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2025, 12, 20));
        calendar->setSelectedDate(QDate(2024, 3, 5));
        hire->accept();
        QDialog* due = sheet->openDatePicker(false);
        calendar = due->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
        // A salary date starts where the other range ends: today is the earliest day allowed.
        QCOMPARE(calendar->minimumDate(), QDate(2025, 12, 20));
        QCOMPARE(calendar->maximumDate(), QDate(2035, 1, 1));
        calendar->setSelectedDate(QDate(2026, 1, 15));
        due->accept();
        // The button shows the day first, so 5 March 2024 reads 05/03/2024. The date is wrapped to
        // keep its left-to-right order inside text of either direction, and the expected text
        // needs the same wrapping to match.
        QCOMPARE(sheet->hireDateButton()->text(), QStringLiteral("📅 Hire Date: ") + isolatedLtr(QStringLiteral("05/03/2024")));
        sheet->nameField()->setText(QStringLiteral("A"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        const Json stored = storedWithoutIds();
        // A picked day is stored as midnight without a zone suffix.
        QCOMPARE(stored[0]["hireDate"].get<std::string>(), std::string("2024-03-05T00:00:00.000"));
        QCOMPARE(stored[0]["salaryDate"].get<std::string>(), std::string("2026-01-15T00:00:00.000"));
        QCOMPARE(cellText(screen->view(), 0, EmployeeListModel::NextSalaryColumn), QStringLiteral("15/01/2026"));
    }

    void aDueRowIsFramedInRedAndTaggedUnpaid()
    {
        // The first salary date is yesterday, the second a month ahead. The second employee has
        // been paid 150 against a salary of 100, which leaves a balance of -50.
        start(R"([{"name":"Due","salary":300.0,"salaryDate":"2025-12-19T00:00:00.000","paid":false},)"
              R"({"name":"Later","salary":100.0,"salaryDate":"2026-01-19T00:00:00.000","paid":false,)"
              R"("transactions":[{"type":"pay","amount":150.0}]}])");
        auto* screen = show();
        QTableView* view = screen->view();
        QVERIFY(view->model()->index(0, 0).data(EmployeeListModel::DueRole).toBool());
        QVERIFY(!view->model()->index(1, 0).data(EmployeeListModel::DueRole).toBool());
        QCOMPARE(cellText(view, 0, EmployeeListModel::NameColumn, RowRoles::Tag), QStringLiteral("Unpaid"));
        QCOMPARE(view->model()->index(0, EmployeeListModel::NextSalaryColumn).data(Qt::ForegroundRole).value<QColor>(),
                 LedgioTheme::colour(ColourRole::DangerText));
        QCOMPARE(view->model()->index(1, EmployeeListModel::NextSalaryColumn).data(Qt::ForegroundRole).value<QColor>(),
                 LedgioTheme::colour(ColourRole::MutedText));
        QCOMPARE(cellText(view, 0, EmployeeListModel::NextSalaryColumn), QStringLiteral("19/12/2025"));
        // The frame as drawn: the due row's first pixel column is red, the other's grey.
        const QImage shot = view->viewport()->grab().toImage();
        const QRect due = view->visualRect(view->model()->index(0, EmployeeListModel::SalaryColumn));
        const QRect later = view->visualRect(view->model()->index(1, EmployeeListModel::SalaryColumn));
        // Samples one pixel below the cell's top edge, halfway along it. The margin of 40 between
        // red and green accepts any clearly red shade, so the theme may vary it a little.
        QVERIFY(shot.pixelColor(due.center().x(), due.top() + 1).red() > shot.pixelColor(due.center().x(), due.top() + 1).green() + 40);
        const QColor other = shot.pixelColor(later.center().x(), later.top() + 1);
        // Grey has nearly equal channels, so a difference under 20 means that no red frame was
        // drawn here.
        QVERIFY(qAbs(other.red() - other.green()) < 20);
        // The cards: salaries, employees, and those owed (300 and -50 give 1).
        QCOMPARE(screen->cardValue(0), QStringLiteral("400 USD"));
        QCOMPARE(screen->cardValue(1), QStringLiteral("2"));
        QCOMPARE(screen->cardValue(2), QStringLiteral("1"));
        QCOMPARE(cellText(view, 1, EmployeeListModel::BalanceColumn), QStringLiteral("-50 USD"));
        auto* model = qobject_cast<EmployeeListModel*>(view->model());
        QCOMPARE(model->dueCount(), 1);
    }

    void aPayMovesTheDateAndSeveralMonthsBehindStaysDue()
    {
        // Two monthly dates, 15 October and 15 November, have passed by the fixed day, so a single
        // pay cannot bring this employee up to date.
        start(R"([{"name":"A","salary":1000.0,"salaryDate":"2025-10-15T00:00:00.000","paid":false}])");
        auto* screen = show();
        InstEmployeeDetailScreen* page = openFirst(screen);
        QVERIFY(page);
        QCOMPARE(page->title(), isolatedText(QStringLiteral("A")));
        QCOMPARE(page->emptyText(), QStringLiteral("No salary history"));
        QCOMPARE(page->balanceLabel()->text(), QStringLiteral("1,000 USD"));
        addEntry(page, QStringLiteral("pay"), QStringLiteral("750"));
        const Json stored = storedWithoutIds();
        // The entry carries the fixed clock's time, not the salary date it settles.
        QCOMPARE(dumpJson(stored[0]["transactions"]),
                 dumpJson(parsed(R"([{"type":"pay","amount":750.0,"note":"","date":"2025-12-20T10:00:00.000"}])")));
        // One pay moves the date one month on, from 15 October to 15 November, even though 750 is
        // less than the salary of 1,000.
        QCOMPARE(stored[0]["salaryDate"].get<std::string>(), std::string("2025-11-15T00:00:00.000"));
        // 15 November is still before 20 December, so the flag stays false and the row stays due.
        QCOMPARE(stored[0]["paid"].get<bool>(), false);
        // 1,000 of salary less the 750 paid.
        QCOMPARE(page->balanceLabel()->text(), QStringLiteral("250 USD"));
        QCOMPARE(page->nextSalaryLine()->text(), QStringLiteral("Next Salary: ") + isolatedLtr(QStringLiteral("15/11/2025")));
        QCOMPARE(cellText(page->history(), 0, EmployeeHistoryModel::TypeColumn), QStringLiteral("Salary"));
        QCOMPARE(cellText(page->history(), 0, EmployeeHistoryModel::AmountColumn), QStringLiteral("750 USD"));
        QCOMPARE(m_changes, 1);  // the page's change reached the list's callback
        // Still behind: the list keeps it due and shows the new balance.
        QCOMPARE(cellText(screen->view(), 0, EmployeeListModel::BalanceColumn), QStringLiteral("250 USD"));
        QVERIFY(screen->view()->model()->index(0, 0).data(EmployeeListModel::DueRole).toBool());

        // An advance changes neither the date nor the flag; history runs newest first.
        addEntry(page, QStringLiteral("advance"), QStringLiteral("50"));
        const Json after = storedWithoutIds();
        QCOMPARE(after[0]["salaryDate"].get<std::string>(), std::string("2025-11-15T00:00:00.000"));
        // Both entries were made at the same fixed time, so their dates cannot decide the order
        // here; the one added last has to come first.
        QCOMPARE(cellText(page->history(), 0, EmployeeHistoryModel::TypeColumn), QStringLiteral("Advance"));
        QCOMPARE(cellText(page->history(), 1, EmployeeHistoryModel::TypeColumn), QStringLiteral("Salary"));
    }

    // The salaries card, an employee's balance on the page and in the list,
    // and the dashboard's payroll and net of the month are the sum in whole
    // cents of the amounts the rows show, however they add as binary
    // fractions.
    void totalsAreTheSumOfTheShownRows_data()
    {
        // The amounts are used twice: as the salaries of one employee each, then as bonuses for
        // the first of them. The balance is therefore the first amount plus the sum of all.
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("salaries");
        QTest::addColumn<QString>("balance");  // of the first, given every amount as a bonus
        QTest::newRow("0.30 and 2.01") << QStringList{"0.30", "2.01"} << "2.31 USD" << "2.61 USD";
        // Added as doubles, ten times 0.1 gives slightly less than 1. In cents it is 10 times 10,
        // so 1 USD, and the first salary on top makes 1.10.
        QTest::newRow("ten times 0.1") << QStringList(10, QStringLiteral("0.1")) << "1 USD" << "1.10 USD";
        // The rows show 1.01, 1.01 and 0.13, which add to 2.15; rounding the raw sum of 2.135
        // would give 2.14. The balance is 1.01 + 2.15 = 3.16.
        QTest::newRow("half cents shown rounded") << QStringList{"1.005", "1.005", "0.125"} << "2.15 USD"
                                                  << "3.16 USD";
        // Sums of this size must still be exact to the cent: 499,999,999,998.99 and
        // 499,999,999,999.99 make the balance.
        QTest::newRow("near the limit") << QStringList{"499999999998.99", "0.99", "0.01"} << "499,999,999,999.99 USD"
                                        << "999,999,999,998.98 USD";
    }
    void totalsAreTheSumOfTheShownRows()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, salaries);
        QFETCH(QString, balance);
        start("[]");
        auto* screen = show();
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            // Employees are added through the sheet, not seeded, so the typed text goes through
            // the same parsing and storing as a user's. Each sheet must be gone before the next is
            // opened.
            QTest::mouseClick(screen->addButton(), Qt::LeftButton);
            QPointer<EmployeeSheet> sheet = topSheet<EmployeeSheet>(screen);
            QVERIFY(sheet);
            QTest::keyClicks(sheet->nameField(), QStringLiteral("E%1").arg(i));
            sheet->salaryField()->selectAll();
            QTest::keyClicks(sheet->salaryField(), amounts[i]);
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            QTRY_VERIFY(!sheet);
        }
        QCOMPARE(screen->cardValue(0), salaries);
        const RecordList& employees = m_lists->list(QStringLiteral("employees"));
        const double payroll = InstitutionDashboardFigures::monthPayroll(employees);
        QCOMPARE(shownMoney(payroll, QStringLiteral("USD"), QStringLiteral("en")), salaries);
        // With the other two lists empty nothing offsets the payroll, so the net is its negative.
        QCOMPARE(InstitutionDashboardFigures::monthNet({}, {}, employees, Clock::now()), -payroll);

        InstEmployeeDetailScreen* page = openFirst(screen);
        QVERIFY(page);
        // addEntry waits for each save, so the bonuses are recorded one after another.
        for (const QString& amount : amounts)
            addEntry(page, QStringLiteral("bonus"), amount);
        QCOMPARE(page->balanceLabel()->text(), balance);
        QCOMPARE(cellText(screen->view(), 0, EmployeeListModel::BalanceColumn), balance);
    }

    void entryAmountsThatAreNoFigureAboveZeroAddNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("words") << "abc";
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-5";
        // Some number parsers accept this word as a value above zero, so it needs a refusal of its
        // own.
        QTest::newRow("infinite") << "inf";
    }

    void entryAmountsThatAreNoFigureAboveZeroAddNothing()
    {
        QFETCH(QString, typed);
        start(R"([{"name":"A","salary":100.0}])");
        // The whole stored text is kept, not a parsed copy, so even a rewrite with the same
        // meaning but another form would be noticed.
        const std::optional<std::string> before = await(LocalDb::named(LocalDb::kInstitutionStore).getString(kKey));
        auto* screen = show();
        InstEmployeeDetailScreen* page = openFirst(screen);
        QVERIFY(page);
        QTest::mouseClick(page->actionButton(QStringLiteral("bonus")), Qt::LeftButton);
        auto* sheet = topSheet<PayrollEntrySheet>(page);
        QVERIFY(sheet);
        sheet->amountField()->setText(typed);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The refused sheet is still on top with its reason shown, while page, store and change
        // count stay as they were.
        QCOMPARE(topSheet<PayrollEntrySheet>(page), sheet);
        QVERIFY(!FieldProblem::shown(sheet->amountField()).isEmpty());
        QCOMPARE(page->emptyText(), QStringLiteral("No salary history"));
        QCOMPARE(await(LocalDb::named(LocalDb::kInstitutionStore).getString(kKey)), before);
        QCOMPARE(m_changes, 0);
    }

    void aDoubleClickOnSaveAddsOneEntry()
    {
        start(R"([{"name":"A","salary":100.0}])");
        auto* screen = show();
        InstEmployeeDetailScreen* page = openFirst(screen);
        QVERIFY(page);
        QTest::mouseClick(page->actionButton(QStringLiteral("deduction")), Qt::LeftButton);
        QPointer<PayrollEntrySheet> sheet = topSheet<PayrollEntrySheet>(page);
        QVERIFY(sheet);
        sheet->amountField()->setText(QStringLiteral("10"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(sheet);                              // open until the store has answered
        QVERIFY(!sheet->saveButton()->isEnabled());  // and shows it is working
        QCOMPARE(sheet->saveButton()->text(), QStringLiteral("Saving…"));
        // Calls the save directly, past the disabled button, so the sheet itself has to ignore a
        // second request while the first is running.
        sheet->save();                               // Return pressed meanwhile
        QTest::mouseDClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        // Store and page are both counted, since a doubled entry could appear in either one.
        QCOMPARE(storedWithoutIds()[0]["transactions"].size(), std::size_t(1));
        QCOMPARE(page->history()->model()->rowCount(), 1);
    }

    void deleteAsksFirst()
    {
        start(R"([{"name":"A"}])");
        auto* screen = show();
        clickRecordAction(screen->view(), 0, EmployeeListModel::ActionsColumn, RecordRowDelegate::Action::Delete);
        QCOMPARE(screen->findChild<ConfirmDeleteDialog*>()->windowTitle(), QStringLiteral("Confirm Delete"));
        // Cancel must leave both the row and the stored record in place.
        QVERIFY(answerDelete(screen, false));
        QCOMPARE(screen->view()->model()->rowCount(), 1);
        QCOMPARE(storedWithoutIds().size(), std::size_t(1));
        clickRecordAction(screen->view(), 0, EmployeeListModel::ActionsColumn, RecordRowDelegate::Action::Delete);
        QVERIFY(answerDelete(screen, true));
        // The write ends some time after the dialog closes, so the store is polled until the list
        // is empty.
        QTRY_COMPARE(storedWithoutIds().size(), std::size_t(0));
        QCOMPARE(screen->emptyText(), QStringLiteral("No employees"));
        // Only the confirmed removal is reported; the cancelled one adds nothing to the count.
        QCOMPARE(m_changes, 1);
    }

    void aListChangedByAPullIsNotOverwritten()
    {
        start(R"([{"name":"A"}])");
        auto* screen = show();
        // The popup holds the lists busy, as the frame does: the pull is not read yet.
        RecordLists::Busy busy = m_lists->busy();
        // One second after the fixed clock, so the pulled list counts as newer than the one
        // start() stored.
        const DateTime later = Clock::now().toUtc().addMicros(1'000'000);
        await(SyncLedger::mergeFromServer({PulledEntry{LocalDb::kInstitutionStore, kKey, R"([{"name":"Pulled"}])", later}},
                                       {}));
        // From here the store holds the pulled list while the screen still shows A, because the
        // busy guard above lives until the test ends.
        QTRY_VERIFY(!m_lists->outdatedKeys().isEmpty());
        clickRecordAction(screen->view(), 0, EmployeeListModel::ActionsColumn, RecordRowDelegate::Action::Delete);
        QVERIFY(answerDelete(screen, true));
        // The delete is joined with the pulled list: the employee deleted
        // here leaves, the one the other device added stays.
        QTRY_COMPARE(storedWithoutIds().size(), std::size_t(1));
        QCOMPARE(storedWithoutIds()[0]["name"].get<std::string>(), std::string("Pulled"));
        // The two changes are joined without a message to the user.
        QVERIFY(snackTextIn(m_window.get()).isEmpty());
    }

    void arabicShowsRightToLeft()
    {
        start(R"([{"name":"سارة","salary":100.0}])");
        auto* screen = show(QStringLiteral("ar"));
        QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
        // The badge is the first letter of the name, also in Arabic script.
        QCOMPARE(cellText(screen->view(), 0, EmployeeListModel::AvatarColumn, RowRoles::Badge), QStringLiteral("س"));
        InstEmployeeDetailScreen* page = openFirst(screen);
        QVERIFY(page);
        // Only the end of the label is compared, which leaves room for something in front of the
        // words.
        QCOMPARE(page->actionButton(QStringLiteral("pay"))->text().endsWith(QStringLiteral("دفع الراتب")), true);
    }
};

// The moc output is included below because a Q_OBJECT class declared in a source file needs it in
// the same translation unit.
QTEST_MAIN(EmployeesScreenTest)
#include "test_employees_screen.moc"
