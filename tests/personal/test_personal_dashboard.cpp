// The personal dashboard, its add-entry sheet and its budget dialog,
// driven through their widgets over a real personal store.
#include "core/app_state.h"
#include "core/local_db.h"
#include "kit/elided_label.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "personal/screens/personal_dashboard.h"
#include "personal/screens/personal_entry_sheet.h"
#include "personal/screens/personal_screen.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The dashboard under test reads and writes this same store, so a test can seed it beforehand and
// check afterwards what a click has stored.
LocalDb& personal()
{
    return LocalDb::named(LocalDb::kPersonalStore);
}

// A key that is missing gives "<absent>", so a test can tell that nothing was written from an
// empty text being written.
QString stored(const char* key)
{
    const auto text = await(personal().getString(key));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

// Takes out the invisible direction isolates, U+2066 to U+2069, which can surround the shown
// texts. With them left in, a label would not equal the plain text it appears to show. The text is
// taken by value because remove() changes it in place.
QString plain(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("[\x{2066}-\x{2069}]")));
}

// The texts of every label of that name, in the order they were made.
QStringList texts(const QWidget* in, const char* name)
{
    QStringList shown;
    // Two unrelated label classes can bear the same object name, so the search takes any widget of
    // that name and the casts pick out the text. A widget that is neither kind adds nothing, which
    // makes the list shorter than the number of widgets found.
    for (const QWidget* widget : in->findChildren<QWidget*>(name)) {
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            shown << plain(label->text());
        else if (const auto* elided = qobject_cast<const ElidedLabel*>(widget))
            shown << plain(elided->text());
    }
    return shown;
}

// Builds one entry as JSON text, with the keys in the order the dashboard's own entries are
// expected to have in the store. Nothing is checked, so a test can store a transfer or a negative
// amount that way.
std::string entryText(const char* type, double amount, const char* category, const char* description = "",
                      const char* date = "2025-03-07T00:00:00.000")
{
    Record made = Json::object();
    made["type"] = type;
    made["amount"] = amount;
    made["description"] = description;
    made["category"] = category;
    made["reminder"] = "";
    made["date"] = date;
    return dumpJson(made);
}

// Replaces whatever list the key held. A test calls it before openDashboard(), because the
// dashboard reads the store as it is made.
void storeEntries(const QStringList& entries)
{
    await(personal().setString("transactions", toStd(QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']'))));
}

// The short form for the commonest entry, dated 7 March 2025 at midnight by default.
QString expense(double amount, const char* category = "food", const char* description = "")
{
    return toQString(entryText("expense", amount, category, description));
}

}  // namespace

// The platform and the app state live for the whole run, the window and its pages for one test or
// one data row. A typical test seeds the store, calls openDashboard(), acts through clicks, keys
// or addEntry(), and then checks the shown texts and the stored text, since the two can differ
// after a failed write.
class PersonalDashboardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // The dashboards are made with this state, so it has to outlive the windows that show them. A
    // language set by one test stays in it until cleanup() sets English again.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
    // Keeps the task that each push gives back until the window of that test is gone.
    std::vector<QCoro::Task<Navigator::Result>> m_pages;

    // Pushes a new dashboard onto the window's navigator and returns it once its entries and
    // budget have been read.
    PersonalDashboard* openDashboard()
    {
        // The read starts as the dashboard is made and can end before a spy
        // could listen: its state is what is waited for.
        auto* dashboard = new PersonalDashboard(*m_state);
        m_pages.push_back(Navigator::attach(m_window.get())->push(dashboard));
        // QVERIFY cannot be used in a function that returns a value, so the failure is recorded by
        // hand. That does not end the test: the caller still gets the dashboard and goes on.
        if (!QTest::qWaitFor([dashboard] { return dashboard->hasLoaded(); }, LEDGIO_TEST_WAIT_MS))
            QTest::qFail("the dashboard did not load", __FILE__, __LINE__);
        return dashboard;
    }

    // Opens the sheet, types the amount and saves; waits for the write when one starts.
    PersonalEntrySheet* addEntry(PersonalDashboard* dashboard, const QString& type, const QString& amount)
    {
        dashboard->openAddSheet(type);
        PersonalEntrySheet* sheet = nullptr;
        // The sheet is looked for until it is on top. If it does not come up, the caller gets null
        // and can check for that.
        if (!QTest::qWaitFor([&] { return (sheet = topSheet<PersonalEntrySheet>(m_window.get())) != nullptr; }, LEDGIO_TEST_WAIT_MS))
            return nullptr;
        sheet->amountField()->setText(amount);
        // The spy listens before the click, so a write that ends quickly is not missed.
        QSignalSpy ended(dashboard, &PersonalDashboard::changeEnded);
        // Save held off by a refused amount starts no write.
        const bool couldSave = sheet->saveButton()->isEnabled();
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // A write is under way only if Save could be pressed and the click then turned it off; in
        // other cases a wait would run to its time limit for nothing. The spy is checked first
        // because wait() counts only signals that come after it is called.
        if (couldSave && !sheet->saveButton()->isEnabled() && ended.isEmpty() && !ended.wait(LEDGIO_TEST_WAIT_MS))
            qWarning("the write did not end");
        // After a save the sheet goes away, so the pointer is then fit for a null check only.
        // After a refused amount the sheet stays open and the caller can go on using it.
        return sheet;
    }

    // The file behind the personal store, for a saboteur that works on it from outside the
    // dashboard.
    QString storePath() const
    {
        return QDir(m_platform->folders->applicationSupport()).filePath(QStringLiteral("personal.db"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
    }
    void cleanupTestCase()
    {
        // The state goes before the platform, in the reverse of the order in which they were made.
        m_state.reset();
        m_platform.reset();
    }
    void init()
    {
        // Holds today at 9 March 2025, 10:00, for the date shown in the sheet and the last day of
        // its calendar. It is set before the window so that whatever is made later sees it.
        Clock::setFixed(DateTime::fromLocalParts(2025, 3, 9, 10));
        // Wide enough for the dashboard's panels to stand side by side, which one test relies on
        // before it makes the window narrower.
        m_window = screenWindow(QSize(1280, 800));
        showExposed(m_window.get());
    }
    void cleanup()
    {
        // The window goes first, and with it the widgets that could still use the store or the
        // tasks; the store is emptied only after that.
        m_window.reset();
        m_pages.clear();
        // Some tests switch to French, and the state is shared, so the next test would otherwise
        // compare English texts with French labels.
        await(m_state->setLanguage(QStringLiteral("en")));
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    // Income of last year counts with this year's expenses; a transfer
    // counts in neither total.
    void theFiguresTakeEveryDate()
    {
        storeEntries({expense(50.5), expense(200, "rent"), toQString(entryText("transfer", 30, "other")),
                      toQString(entryText("income", 1000, "salary", "", "2024-02-01T00:00:00.000"))});
        PersonalDashboard* dashboard = openDashboard();
        // The figures come in the order balance, income, expense, budget. The expenses are 50.5 +
        // 200 = 250.50 and the balance is 1000 - 250.5 = 749.50; without a budget the last one is
        // a dash.
        QCOMPARE(texts(dashboard, "kpiValue"),
                 (QStringList{"749.50 USD", "1,000 USD", "250.50 USD", "—"}));
        QCOMPARE(texts(dashboard, "kpiLabel"), (QStringList{"Balance", "Income", "Expense", "Budget"}));
        QVERIFY(dashboard->findChildren<QLabel*>("kpiValue").last()->styleSheet().contains("#2196f3"));
        QVERIFY(!dashboard->findChild<QWidget*>("budgetBar"));
        // The transfer counts in no total but is still listed, and with a minus, like an expense.
        QCOMPARE(texts(dashboard, "recentAmount"), (QStringList{"-50.50 USD", "-200 USD", "-30 USD", "+1,000 USD"}));
    }

    // The balance, income and expense figures are the sum, in whole cents,
    // of the amounts the entries show, however they add as binary
    // fractions.
    void totalsAreTheSumOfTheShownEntries_data()
    {
        QTest::addColumn<QStringList>("incomes");
        QTest::addColumn<QStringList>("expenses");
        QTest::addColumn<QStringList>("figures");  // balance, income, expense
        // Both types get the same two amounts in opposite order, so the balance has to be exactly
        // 0, with no remainder and no sign.
        QTest::newRow("0.30 and 2.01") << QStringList{"0.30", "2.01"} << QStringList{"2.01", "0.30"}
                                       << QStringList{"0 USD", "2.31 USD", "2.31 USD"};
        // Half cents are rounded for each entry before the sum: 1.005 shows as 1.01, and two of
        // them make 2.02, not 2.01. Ten times 0.1 is 1, which leaves 1.02.
        QTest::newRow("ten times 0.1, half cents")
            << QStringList{"1.005", "1.005"} << QStringList(10, QStringLiteral("0.1"))
            << QStringList{"1.02 USD", "2.02 USD", "1 USD"};
        // The cents have to survive next to a very large sum: 999999999998.99 + 0.99 ends in
        // 999.98. The expenses are 0.01 + 0.13, as 0.125 rounds up, so 0.14 is taken off and the
        // balance ends in 999.84.
        QTest::newRow("near the limit") << QStringList{"999999999998.99", "0.99"} << QStringList{"0.01", "0.125"}
                                        << QStringList{"999,999,999,999.84 USD", "999,999,999,999.98 USD", "0.14 USD"};
    }
    void totalsAreTheSumOfTheShownEntries()
    {
        QFETCH(QStringList, incomes);
        QFETCH(QStringList, expenses);
        QFETCH(QStringList, figures);
        PersonalDashboard* dashboard = openDashboard();
        for (const auto& [type, amounts] : {std::pair{QStringLiteral("income"), incomes},
                                            std::pair{QStringLiteral("expense"), expenses}}) {
            for (const QString& amount : amounts) {
                QVERIFY(addEntry(dashboard, type, amount));
                // The sheet must be gone before the next amount, or addEntry() would find the old
                // sheet on top and type into that one.
                QTRY_VERIFY(!topSheet<PersonalEntrySheet>(m_window.get()));
            }
        }
        // Checked before the sums, so that an amount which was refused shows up as a missing entry
        // and not as a wrong total.
        QCOMPARE(dashboard->entries().size(), std::size_t(incomes.size() + expenses.size()));
        QTRY_COMPARE(texts(dashboard, "kpiValue").mid(0, 3), figures);
    }

    void aNewExpenseOverTheBudgetWarns_data()
    {
        QTest::addColumn<double>("before");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("warned");
        // 900 + 150 = 1050 goes over the budget of 1000 and warns, while 800 + 150 = 950 in the
        // next row does not. In the last row the 150 is an income, so the expenses stay at 900.
        QTest::newRow("900 and 150") << 900.0 << "expense" << true;
        QTest::newRow("800 and 150") << 800.0 << "expense" << false;
        QTest::newRow("an income") << 900.0 << "income" << false;
    }
    void aNewExpenseOverTheBudgetWarns()
    {
        QFETCH(double, before);
        QFETCH(QString, type);
        QFETCH(bool, warned);
        // Budget and entries are stored before the dashboard is made, since it compares the new
        // expense with what it has loaded.
        await(personal().setString("budget", "1000.0"));
        storeEntries({expense(before)});
        PersonalDashboard* dashboard = openDashboard();
        QVERIFY(addEntry(dashboard, type, QStringLiteral("150")));
        QTRY_VERIFY(!topSheet<PersonalEntrySheet>(m_window.get()));
        // Comparing the outcome with the column covers both cases: the warning has to appear in
        // the first row and must not appear in the others.
        QCOMPARE(snackTextIn(m_window.get()) == QStringLiteral("Budget exceeded!"), warned);
        if (warned)
            QVERIFY(snackStyleIn(m_window.get()).contains(QStringLiteral("#fff44336")));
        // The new entry stands at the head of the stored list, with the type that the sheet was
        // opened for.
        QVERIFY(stored("transactions").startsWith(QStringLiteral(R"([{"type":"%1","amount":150.0,)").arg(type)));
        QCOMPARE(dashboard->entries().size(), std::size_t(2));
    }

    void expensesThatReachTheBudgetFillTheBar()
    {
        // The two expenses below, 300 + 200, come to exactly this budget, the one case in which
        // the bar and the figure differ in colour.
        await(personal().setString("budget", "500.0"));
        storeEntries({expense(300), expense(200, "rent")});
        PersonalDashboard* dashboard = openDashboard();
        auto* bar = dashboard->findChild<QProgressBar*>("budgetProgress");
        QVERIFY(bar);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bar->property("colour").toString(), QStringLiteral("#f44336"));
        QCOMPARE(texts(dashboard, "kpiValue").last(), QStringLiteral("500 / 500"));
        // The figure keeps its usual blue, because 500 is not over 500, while the bar above is
        // already full and red.
        QVERIFY(dashboard->findChildren<QLabel*>("kpiValue").last()->styleSheet().contains("#2196f3"));
        QCOMPARE(texts(dashboard, "budgetBarText"), QStringList{"500 / 500 USD"});
    }

    // The budget figure opens the dialog: empty without a budget; text
    // that is no finite number is refused under the field with Save held
    // off, and the blank field then sets none.
    void theBudgetDialogSetsTheBudget_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("storedText");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("shownAgain");
        // One budget has three forms: "1500.0" in the store, "1,500" with a separator in the
        // figure, and "1500" in the field when the dialog opens again.
        QTest::newRow("a number") << "1500" << false << "1500.0" << "0 / 1,500" << "1500";
        // Arabic-Indic digits are read like Western ones and the comma as the decimal sign, so
        // this is 120.5. It is stored and shown again in Western digits with a point.
        QTest::newRow("arabic digits and a comma") << "١٢٠,٥" << false << "120.5" << "0 / 120.50" << "120.5";
        // In the refused rows the last three columns describe what follows once the test has
        // emptied the field and saved: a stored zero, a dash and an empty field.
        QTest::newRow("words") << "abc" << true << "0.0" << "—" << "";
        QTest::newRow("infinity") << "inf" << true << "0.0" << "—" << "";
        // Too large for a double, so it is no finite number although it is written like one.
        QTest::newRow("too large") << "1e400" << true << "0.0" << "—" << "";
    }
    void theBudgetDialogSetsTheBudget()
    {
        QFETCH(QString, typed);
        PersonalDashboard* dashboard = openDashboard();
        QWidget* figure = nullptr;
        for (QWidget* card : dashboard->findChildren<QWidget*>("kpiCard")) {
            // The cards share one object name, so the budget card is picked out by its key
            // property and not by its position.
            if (card->property("kpiKey").toString() == QLatin1String("budget"))
                figure = card;
        }
        QVERIFY(figure);
        QTest::mouseClick(figure, Qt::LeftButton);
        PersonalBudgetSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = topSheet<PersonalBudgetSheet>(m_window.get())) != nullptr);
        // A budget of zero appears as an empty field, not as "0".
        QCOMPARE(sheet->budgetField()->text(), QString());
        sheet->budgetField()->setText(typed);
        QFETCH(bool, refused);
        if (refused) {
            QVERIFY(!FieldProblem::shown(sheet->budgetField()).isEmpty());
            QVERIFY(!sheet->saveButton()->isEnabled());
            // Return is a second way to save and must be held off like the button: the same sheet
            // stays on top and the budget is still 0.
            QTest::keyClick(sheet->budgetField(), Qt::Key_Return);
            QCOMPARE(topSheet<PersonalBudgetSheet>(m_window.get()), sheet);
            QCOMPARE(dashboard->budget(), 0.0);
            // A blank field is allowed here, unlike in the amount of an entry, so Save works again
            // and the click below stores "0.0".
            sheet->budgetField()->clear();
        }
        QSignalSpy ended(dashboard, &PersonalDashboard::changeEnded);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(ended.wait(LEDGIO_TEST_WAIT_MS));
        // The first dialog must have closed before another is opened, or the search further down
        // could find the old one with the typed text still in it.
        QTRY_VERIFY(!topSheet<PersonalBudgetSheet>(m_window.get()));
        QTEST(stored("budget"), "storedText");
        QTEST(texts(dashboard, "kpiValue").last(), "figure");

        dashboard->openBudgetSheet();
        QTRY_VERIFY((sheet = topSheet<PersonalBudgetSheet>(m_window.get())) != nullptr);
        QTEST(sheet->budgetField()->text(), "shownAgain");
    }

    // The sheet's date runs from 2020 to today; a picked day is stored at
    // midnight, and the reminder title only while the switch is on.
    void anExpenseIsStoredWithThePickedDay()
    {
        PersonalDashboard* dashboard = openDashboard();
        dashboard->openAddSheet(QStringLiteral("expense"));
        PersonalEntrySheet* sheet = nullptr;
        QTRY_VERIFY((sheet = topSheet<PersonalEntrySheet>(m_window.get())) != nullptr);
        QCOMPARE(sheet->categoryChoice()->currentData().toString(), QStringLiteral("food"));
        // The day starts as today, taken from the fixed clock, and is written day first without
        // leading zeros.
        QCOMPARE(sheet->dateButton()->text(), QStringLiteral("Date: 9/3/2025"));
        // The date button spans the field column like the fields above it.
        QTRY_VERIFY(sheet->dateButton()->isVisible());
        QCOMPARE(sheet->dateButton()->width(), sheet->descriptionField()->width());
        // The picker is handed back as a dialog that the test can work with, so the day is chosen
        // in its calendar and then accepted like a user's choice.
        QDialog* picker = sheet->openDatePicker();
        auto* calendar = picker->findChild<QCalendarWidget*>("calendar");
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2025, 3, 9));
        calendar->setSelectedDate(QDate(2025, 3, 7));
        picker->accept();
        QCOMPARE(sheet->dateButton()->text(), QStringLiteral("Date: 7/3/2025"));
        // The title is typed while the switch is on, and the switch is then turned off. The text
        // is still in the field, but the stored entry below has an empty reminder.
        sheet->reminderSwitch()->setChecked(true);
        sheet->reminderTitleField()->setText(QStringLiteral("Pay"));
        sheet->reminderSwitch()->setChecked(false);
        sheet->amountField()->setText(QStringLiteral("50"));
        QSignalSpy ended(dashboard, &PersonalDashboard::changeEnded);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(ended.wait(LEDGIO_TEST_WAIT_MS));
        // The whole stored text is compared, so an extra key or another order would fail. The time
        // is midnight although the clock stands at 10:00.
        QCOMPARE(stored("transactions"),
                 QStringLiteral(R"([{"type":"expense","amount":50.0,"description":"","category":"food",)"
                                R"("reminder":"","date":"2025-03-07T00:00:00.000"}])"));
        QCOMPARE(texts(dashboard, "recentDescription"), QStringList{"Food"});
    }

    // Return in any line of the sheet saves it, as it does in the amount:
    // in the description and in the reminder's title too.
    void returnInAnyLineSaves_data()
    {
        // Holds the object name of the line in which Return is pressed; the other lines are filled
        // in the same way for each row.
        QTest::addColumn<QString>("field");
        QTest::newRow("amount") << "amountField";
        QTest::newRow("description") << "descriptionField";
        QTest::newRow("reminder title") << "reminderTitleField";
    }
    void returnInAnyLineSaves()
    {
        QFETCH(QString, field);
        PersonalDashboard* dashboard = openDashboard();
        dashboard->openAddSheet(QStringLiteral("expense"));
        PersonalEntrySheet* sheet = nullptr;
        QTRY_VERIFY((sheet = topSheet<PersonalEntrySheet>(m_window.get())) != nullptr);
        QTest::keyClicks(sheet->amountField(), QStringLiteral("25"));
        QTest::keyClicks(sheet->descriptionField(), QStringLiteral("Bread"));
        // The switch is turned on before the title is typed, since a title is stored only while it
        // is on.
        sheet->reminderSwitch()->setChecked(true);
        QTest::keyClicks(sheet->reminderTitleField(), QStringLiteral("Pay"));
        QSignalSpy ended(dashboard, &PersonalDashboard::changeEnded);
        // Return is pressed after all three lines are filled, so whichever line it comes from, the
        // stored entry must hold the text of the others too.
        QTest::keyClick(sheet->findChild<QLineEdit*>(field), Qt::Key_Return);
        QVERIFY(ended.wait(LEDGIO_TEST_WAIT_MS));
        QTRY_VERIFY(!topSheet<PersonalEntrySheet>(m_window.get()));
        QVERIFY2(stored("transactions").contains(QStringLiteral(R"("amount":25.0,"description":"Bread")")),
                 qPrintable(stored("transactions")));
        QVERIFY(stored("transactions").contains(QStringLiteral(R"("reminder":"Pay")")));
    }

    // Nothing is added for an amount that is empty, negative or no finite
    // number; the sheet stays open and says why. Save waits while the field
    // holds a refused number, an empty one included: the amount is required.
    void amountsThatAreNoNumberAddNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saveHeld");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("inf") << "inf" << true;
        QTest::newRow("nan") << "nan" << true;
        QTest::newRow("1e400") << "1e400" << true;
        QTest::newRow("words") << "twelve" << true;
        QTest::newRow("abc") << "abc" << true;
        // This and the next row are the same finite number in two spellings. It is refused for its
        // size, while sums just under 999,999,999,999.99 still pass in the test of the totals.
        QTest::newRow("1e13") << "1e13" << true;
        QTest::newRow("10^13") << "10000000000000" << true;
        QTest::newRow("-3") << "-3" << true;
        QTest::newRow("negative") << "-20" << true;
        // The minus is recognised before Arabic-Indic digits as well, so this row gets the message
        // for negative numbers and not the one for text that is no number.
        QTest::newRow("negative Arabic-Indic") << "-٢٠" << true;
    }
    void amountsThatAreNoNumberAddNothing()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saveHeld);
        PersonalDashboard* dashboard = openDashboard();
        PersonalEntrySheet* sheet = addEntry(dashboard, QStringLiteral("expense"), typed);
        QVERIFY(sheet);
        // That a sheet does not close cannot be waited for, so it is watched for a while: it must
        // remain the same sheet on top all that time.
        QVERIFY(neverWithin([&] { return topSheet<PersonalEntrySheet>(m_window.get()) != sheet; }));
        QVERIFY(!FieldProblem::shown(sheet->amountField()).isEmpty());
        if (typed.startsWith(QLatin1Char('-')))
            QCOMPARE(FieldProblem::shown(sheet->amountField()), QStringLiteral("The number cannot be negative."));
        // Blanks are treated like an empty field and get the same message, which asks for a
        // number.
        if (typed.trimmed().isEmpty())
            QCOMPARE(FieldProblem::shown(sheet->amountField()), QStringLiteral("Enter a number."));
        QCOMPARE(sheet->saveButton()->isEnabled(), !saveHeld);
        // The key is still missing: a refused amount does not even cause an empty list to be
        // stored.
        QCOMPARE(stored("transactions"), QStringLiteral("<absent>"));
        QVERIFY(dashboard->entries().empty());
    }

    // A write that fails says so in red and keeps the entry in the list;
    // the next entry's write stores both.
    void aFailedWriteKeepsTheEntryForTheNextOne()
    {
        storeEntries({expense(10)});
        PersonalDashboard* dashboard = openDashboard();
        {
            // Writes to the "transactions" key are refused only within this block. The expense of
            // 5 is added after it, when the store takes writes again.
            StoreSaboteur saboteur(storePath());
            saboteur.refuseWrites("transactions");
            addEntry(dashboard, QStringLiteral("income"), QStringLiteral("70"));
            // The sheet closes although the write failed, because the entry is kept in the
            // dashboard's list and need not be typed again.
            QTRY_VERIFY(!topSheet<PersonalEntrySheet>(m_window.get()));
            QVERIFY(snackTextIn(m_window.get()).startsWith(QStringLiteral("The entry is kept in the list")));
            QVERIFY(snackStyleIn(m_window.get()).contains(QStringLiteral("#fff44336")));
            QCOMPARE(texts(dashboard, "recentAmount"), (QStringList{"+70 USD", "-10 USD"}));
            // The store still holds only the first entry, so for now the list on the screen is
            // ahead of it.
            QCOMPARE(stored("transactions"), QStringLiteral("[") + expense(10) + QStringLiteral("]"));
        }
        addEntry(dashboard, QStringLiteral("expense"), QStringLiteral("5"));
        QTRY_VERIFY(!topSheet<PersonalEntrySheet>(m_window.get()));
        QCOMPARE(texts(dashboard, "recentAmount"), (QStringList{"-5 USD", "+70 USD", "-10 USD"}));
        const QString text = stored("transactions");
        QVERIFY2(text.startsWith(QStringLiteral(R"([{"type":"expense","amount":5.0,)")), qPrintable(text));
        // Saving the expense of 5 has also stored the income of 70, which nobody entered a second
        // time.
        QVERIFY2(text.contains(QStringLiteral(R"({"type":"income","amount":70.0,)")), qPrintable(text));
    }

    void theLatestFiveEntriesAndTheChart()
    {
        // The three expenses stand at the head and four incomes follow, seven entries in all, of
        // which the dashboard lists five.
        QStringList seven{expense(1, "food"), expense(2, "rent", "Flat"), expense(3, "food")};
        for (int i = 0; i < 4; ++i)
            seven << toQString(entryText("income", 100, "salary"));
        storeEntries(seven);
        PersonalDashboard* dashboard = openDashboard();
        QCOMPARE(dashboard->findChildren<QWidget*>("recentRow").size(), 5);
        // "Flat" is the entry's own description; the two entries without one show the name of
        // their category.
        QCOMPARE(texts(dashboard, "recentDescription").mid(0, 3), (QStringList{"Food", "Flat", "Food"}));
        QCOMPARE(texts(dashboard, "recentDate").first(), QStringLiteral("07/03/2025"));
        QCOMPARE(texts(dashboard, "legendName"), (QStringList{"Food", "Rent"}));
        // The expenses of 1 and 3 for food join in one total of 4, and the incomes appear nowhere
        // in the legend.
        QCOMPARE(texts(dashboard, "legendTotal"), (QStringList{"4 USD", "2 USD"}));

        // A new language is taken at once, the legend included.
        await(m_state->setLanguage(QStringLiteral("fr")));
        QTRY_COMPARE(texts(dashboard, "legendName"), (QStringList{"Nourriture", "Loyer"}));
        QCOMPARE(texts(dashboard, "kpiLabel"), (QStringList{"Solde", "Revenu", "Dépense", "Budget"}));
        QVERIFY(dashboard->findChild<QPushButton*>("backLink")->text().contains(QStringLiteral("Choisir un service")));
        QCOMPARE(dashboard->layoutDirection(), Qt::LeftToRight);
    }

    // A negative amount stored by an older version counts against its type
    // and shows with one sign.
    void aStoredNegativeAmountShowsOneSign()
    {
        storeEntries({expense(-20), toQString(entryText("income", -5, "salary")), expense(7)});
        PersonalDashboard* dashboard = openDashboard();
        // The sign shown combines type and amount: an expense of -20 reads "+20" and an income of
        // -5 reads "-5", not "+-5".
        QCOMPARE(texts(dashboard, "recentAmount"), (QStringList{"+20 USD", "-5 USD", "-7 USD"}));
        // The expenses are -20 + 7 = -13 and the income is -5, so the balance is -5 - (-13) = 8.
        QCOMPARE(texts(dashboard, "kpiValue").mid(0, 3), (QStringList{"8 USD", "-5 USD", "-13 USD"}));
    }

    void withoutExpensesThereIsNoChart()
    {
        storeEntries({toQString(entryText("income", 100, "salary"))});
        PersonalDashboard* dashboard = openDashboard();
        QVERIFY(!dashboard->findChild<QWidget*>("chartPanel"));
        // The notice for an empty list stays away too: there is an entry, just no expense to draw.
        QVERIFY(!dashboard->findChild<QWidget*>("noTransactions"));
    }

    void thePanelsStandSideBySideWhenThereIsRoom()
    {
        PersonalDashboard* dashboard = openDashboard();
        QVERIFY(dashboard->findChild<QWidget*>("noTransactions"));
        QVERIFY(dashboard->panelsSideBySide());
        m_window->resize(900, 640);
        // The panels are arranged anew only once the window has handled its new size, hence the
        // repeated check. At 1280 wide they stood side by side, at 900 they no longer do.
        QTRY_VERIFY(!dashboard->panelsSideBySide());
    }

    // The portal's accounts card opens the dashboard; its back link closes it.
    void thePortalOpensTheDashboard()
    {
        auto* portal = new PersonalScreen(*m_state);
        // Here the portal is the window's own content and not a pushed page, so the dashboard
        // opens above it and the portal is still there once the dashboard has closed.
        m_window->layout()->addWidget(portal);
        Navigator::attach(m_window.get());
        QTest::mouseClick(portal->findChild<QWidget*>("accountsCard"), Qt::LeftButton);
        PersonalDashboard* dashboard = nullptr;
        QTRY_VERIFY((dashboard = m_window->findChild<PersonalDashboard*>()) != nullptr);
        QTRY_VERIFY(dashboard->isVisible());
        // Turns null when the dashboard is deleted, so the check after the click proves that the
        // page is gone and not merely hidden. The plain pointer must not be used after that.
        QPointer<PersonalDashboard> open(dashboard);
        QTest::mouseClick(dashboard->findChild<QPushButton*>("backLink"), Qt::LeftButton);
        QTRY_VERIFY(!open);

        // The portal takes a new language in place.
        await(m_state->setLanguage(QStringLiteral("fr")));
        // The portal is the same object as before the dashboard opened, and its title changes
        // without the screen being made again.
        QTRY_COMPARE(portal->findChild<QLabel*>("portalTitle")->text(), QStringLiteral("Compte personnel"));
    }
};

// These tests show real widgets and send them clicks and keys, so they need the full GUI
// application that this macro sets up.
QTEST_MAIN(PersonalDashboardTest)
#include "test_personal_dashboard.moc"
