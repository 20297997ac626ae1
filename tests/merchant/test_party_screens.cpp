// The customers, suppliers, expenses and report screens, driven through
// their widgets: what the user sees and what lands in the frame's lists.
#include "kit/field_problem.h"
#include "kit/desktop_layout.h"
#include "merchant/customer_list_model.h"
#include "kit/row_roles.h"
#include "merchant/supplier_list_model.h"
#include "merchant/supplier_record.h"
#include "core/app_state.h"
#include "core/number_text.h"
#include "core/record_fields.h"
#include "merchant/screens/customer_detail_screen.h"
#include "merchant/screens/customers_screen.h"
#include "merchant/screens/expenses_screen.h"
#include "merchant/screens/reports_screen.h"
#include "merchant/screens/supplier_detail_screen.h"
#include "merchant/screens/suppliers_screen.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"
#include "merchant/screens/amount_note_sheet.h"
#include "kit/confirm_delete_dialog.h"
#include "merchant/screens/expense_sheet.h"
#include "kit/navigator.h"
#include "merchant/screens/party_form_sheet.h"
#include "kit/record_row_delegate.h"
#include "kit/theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Microseconds in 24 hours, 86,400 seconds times 1,000,000, the unit DateTime::addMicros takes. A
// negative multiple reaches back, so -31 * kDay from 14 May 2025 lands on 13 April at the same
// time of day.
constexpr std::int64_t kDay = 86'400'000'000LL;

// One dated amount in the shape a party's "transactions" list holds. The note is left blank, and
// the date goes in as ISO text because that is how the record stores it.
Json entry(double amount, const DateTime& date)
{
    Json e = Json::object();
    e["amount"] = amount;
    e["note"] = "";
    e["date"] = date.toIso();
    return e;
}

// Builds a customer or supplier record, depending on totalKey: "balance" for customers, "debt" for
// suppliers. The total is stored exactly as passed and is not worked out from the entries, so a
// test that needs the two to agree must pass matching values, as the 90 owed by Omar and his
// single entry of 90 do.
Record party(const char* totalKey, const std::string& name, const std::string& phone, double total,
             Json entries = Json::array())
{
    Record r = Json::object();
    r["name"] = name;
    r["phone"] = phone;
    r[totalKey] = total;
    r["transactions"] = std::move(entries);
    return r;
}

// Opens a row the way a user does, by clicking the middle of its first column. The row counts what
// the view shows, so under a filter it differs from the position in the record list. The view must
// already be laid out, or visualRect has no real rectangle to aim at.
void clickRow(QTableView* view, int row)
{
    // The click goes to the viewport, not the view, because visualRect answers in viewport
    // coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
}

}  // namespace

// Drives real screens with mouse and key events and then checks two sides: the text on the
// widgets, and the record list the screen was given by reference. A test builds its list, hands it
// to a screen through show(), acts on the widgets and reads the same list back, while m_saves
// counts how often the screen asked for a save. Platform and application state are made once and
// shared, so whatever a test changes in the clock, session or language has to be put back by
// cleanup().
class PartyScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Shared by all tests and passed to screens by reference. It is declared before m_window, so
    // at destruction the window and the screens in it go first.
    std::unique_ptr<AppState> m_state;
    // Owns the window on show and, through Qt parenting, the screen inside it. Only one is kept at
    // a time.
    std::unique_ptr<QWidget> m_window;
    // Number of times the callback from saver() has run in the current test. A refused or
    // cancelled input must leave it unchanged, which is why tests check it along with the list.
    int m_saves = 0;
    // The moment the clock is pinned to. Expected texts depend on it, among them the "31 days
    // late" tag and the last day the expense calendar offers.
    const DateTime m_now = DateTime::fromLocalParts(2025, 5, 14, 15, 30);

    // Shows a screen in a window of its own, as the module popup would.
    template <typename Screen>
    Screen* show(Screen* screen)
    {
        // Assigning here destroys the window of an earlier show() in the same test, together with
        // its screen, so pointers into that earlier screen are dead from this point on.
        m_window = screenWindow({1000, 700});
        // Adding the screen to the layout makes the window its parent and therefore its owner.
        // That is why callers may pass a bare new and never delete it.
        m_window->layout()->addWidget(screen);
        showExposed(m_window.get());
        return screen;
    }

    // The save callback handed to screens. It writes nothing and only counts, and it captures
    // this, so it is valid as long as the test object lives.
    std::function<void()> saver()
    {
        return [this] { ++m_saves; };
    }

private Q_SLOTS:
    // Qt Test runs this once, before the first test. The platform is set up before the state is
    // created.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_state = std::make_unique<AppState>();
        // The expected captions are written in English, so the language is fixed before any screen
        // is built. The change is asynchronous, hence the wait.
        await(m_state->setLanguage(QStringLiteral("en")));
    }
    // Runs before each test and again before each data row, so counts and clock changes do not
    // carry over from one row to the next.
    void init()
    {
        m_saves = 0;
        Clock::setFixed(m_now);
    }
    // Runs after each test or row, even one that failed halfway, which is why restoring shared
    // state belongs here and not at the end of the tests that change it.
    void cleanup()
    {
        // The window goes first, so no screen is left to react while the clock, session and
        // language below are switched back.
        m_window.reset();
        Clock::setFixed(std::nullopt);
        // Undoes the supervisor session of reportMasks(), which would otherwise hide profit
        // figures from whatever runs next.
        await(m_state->setOwnerSession());
        // The supplier totals and expense refusal tests switch to French and Arabic, while the
        // other tests compare against English text.
        await(m_state->setLanguage(QStringLiteral("en")));
    }

    // Follows the first customer from an empty list to a saved record: the empty state, a refused
    // save without a name, the stored fields, and then search and filter over the single row.
    void addCustomer()
    {
        RecordList customers;
        auto* screen = show(new CustomersScreen(*m_state, customers, saver(), QStringLiteral("USD")));
        QCOMPARE(screen->emptyText(), QStringLiteral("No customers"));
        // A card's text is its caption and its value joined by a bar, which lets later checks
        // split the two or compare the whole.
        QCOMPARE(screen->cardTexts(), (QStringList{"Total Receivables|0 USD", "Overdue (0)|0 USD", "Customers|0"}));

        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto* sheet = topSheet<PartyFormSheet>(screen);
        QVERIFY(sheet);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);  // empty name: stays open
        QCOMPARE(topSheet<PartyFormSheet>(screen), sheet);
        QVERIFY(customers.empty());
        QCOMPARE(FieldProblem::shown(sheet->nameField()), QStringLiteral("Name is required"));
        QVERIFY(sheet->nameField()->hasFocus());
        QTest::keyClicks(sheet->nameField(), QStringLiteral("Ali Hassan"));
        QCOMPARE(FieldProblem::shown(sheet->nameField()), QString());  // gone once typed
        QTest::keyClicks(sheet->phoneField(), QStringLiteral("0501"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(customers.size(), std::size_t(1));
        // The dump is compared as text, so it also fixes the order of the keys and that a new
        // balance is stored as the floating-point 0.0 and not as an integer 0.
        QCOMPARE(dumpJson(customers[0]),
                 std::string(R"({"name":"Ali Hassan","phone":"0501","balance":0.0,"transactions":[]})"));
        QCOMPARE(m_saves, 1);
        QCOMPARE(screen->emptyText(), QString());
        QCOMPARE(screen->cardTexts().last(), QStringLiteral("Customers|1"));

        // Stray spaces and capitals must not matter: "  ALI " still finds "Ali Hassan".
        QTest::keyClicks(screen->searchField(), QStringLiteral("  ALI "));
        QCOMPARE(screen->shownRows()->rowCount(), 1);
        // An empty result has its own message. "No customers" is for a list with no records, "No
        // results" for records that the search or the filter hides.
        screen->searchField()->setText(QStringLiteral("zzz"));
        QCOMPARE(screen->emptyText(), QStringLiteral("No results"));
        // A zero balance shows under "all" only.
        screen->searchField()->clear();
        QTest::mouseClick(screen->chip(CustomerRecord::Filter::OwesMe), Qt::LeftButton);
        QCOMPARE(screen->emptyText(), QStringLiteral("No results"));
    }

    void sheetsAskBeforeTypedInputIsLostAndReadArabicDigits()
    {
        RecordList customers = {party("balance", "Ali", "", 0)};
        auto* screen = show(new CustomersScreen(*m_state, customers, saver(), QStringLiteral("USD")));
        // Looks the dialog up afresh at each call and gives null when there is none, so the same
        // lambda serves to wait for the question to appear and to wait for it to go.
        auto question = [this] { return m_window->findChild<QWidget*>(QStringLiteral("confirmDialog")); };

        // The new-customer sheet: Escape over a typed name asks first.
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        // A QPointer turns null when the sheet is deleted, which is what the wait further down
        // relies on. A plain pointer would dangle there.
        QPointer<PartyFormSheet> form = topSheet<PartyFormSheet>(screen);
        QVERIFY(form);
        QTest::keyClicks(form->nameField(), QStringLiteral("Sara"));
        QTest::keyClick(form->nameField(), Qt::Key_Escape);
        QTRY_VERIFY(question());
        // Cancelling the question must leave the very same sheet open, so the test compares the
        // pointer and then presses Escape a second time to be asked again.
        QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(!question());
        QCOMPARE(topSheet<PartyFormSheet>(screen), form.data());
        QTest::keyClick(form->nameField(), Qt::Key_Escape);
        QTRY_VERIFY(question());
        QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QTRY_VERIFY(!form);
        // The discarded name leaves no trace: the list still holds only Ali, and no save was asked
        // for.
        QCOMPARE(customers.size(), std::size_t(1));
        QCOMPARE(m_saves, 0);

        // An entry typed in Arabic-Indic digits is recorded; one that is no
        // number says why and records nothing.
        clickRow(screen->view(), 0);
        // A click on a row pushes the detail page onto the navigator that belongs to the list
        // screen, so the page is the content of the top route. The cast gives null if some other
        // page was opened.
        auto* page = qobject_cast<CustomerDetailScreen*>(Navigator::of(screen)->top()->content());
        QVERIFY(page);
        QTest::mouseClick(page->theyOweMeButton(), Qt::LeftButton);
        auto* sheet = topSheet<AmountNoteSheet>(page);
        QVERIFY(sheet);
        sheet->amountField()->setText(QStringLiteral("12..5"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(FieldProblem::shown(sheet->amountField()), numberProblemText(NumberProblem::Grouping, QStringLiteral("en")));
        QCOMPARE(topSheet<AmountNoteSheet>(page), sheet);
        // This is 12.5 with the Arabic decimal mark, typed while the interface is in English, so
        // the digits accepted do not depend on the language chosen.
        sheet->amountField()->setText(QString::fromUtf8("١٢٫٥"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(CustomerRecord::balanceOf(customers[0]), 12.5);
        QCOMPARE(m_saves, 1);
    }

    // A sheet opens with the keyboard on its first field in reading order.
    void aSheetOpensOnItsFirstField_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("new expense") << QStringLiteral("expense");
        QTest::newRow("new customer") << QStringLiteral("customer");
        QTest::newRow("customer entry") << QStringLiteral("entry");
    }
    // Opens one of three sheets by the path a user takes and then checks that the keyboard is
    // already in its first field. The "entry" row takes the last branch, since only a customer's
    // own page opens the amount sheet.
    void aSheetOpensOnItsFirstField()
    {
        QFETCH(QString, sheet);
        RecordList expenses;
        RecordList customers = {party("balance", "Ali", "", 0)};
        QWidget* first = nullptr;
        if (sheet == QLatin1String("expense")) {
            auto* screen = show(new ExpensesScreen(*m_state, expenses, saver()));
            QTest::mouseClick(screen->addButton(), Qt::LeftButton);
            auto* opened = topSheet<ExpenseSheet>(screen);
            QVERIFY(opened);
            first = opened->noteField();
        } else if (sheet == QLatin1String("customer")) {
            auto* screen = show(new CustomersScreen(*m_state, customers, saver(), QStringLiteral("USD")));
            QTest::mouseClick(screen->addButton(), Qt::LeftButton);
            auto* opened = topSheet<PartyFormSheet>(screen);
            QVERIFY(opened);
            first = opened->nameField();
        } else {
            auto* screen = show(new CustomersScreen(*m_state, customers, saver(), QStringLiteral("USD")));
            clickRow(screen->view(), 0);
            auto* page = qobject_cast<CustomerDetailScreen*>(Navigator::of(screen)->top()->content());
            QVERIFY(page);
            QTest::mouseClick(page->theyOweMeButton(), Qt::LeftButton);
            auto* opened = topSheet<AmountNoteSheet>(page);
            QVERIFY(opened);
            first = opened->amountField();
        }
        // Focus may settle only after some events have been handled, so the comparison is retried
        // until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), first);
    }

    // Return in either line of the expense sheet saves it, as in the other sheets.
    void returnInAnExpenseLineSaves_data()
    {
        QTest::addColumn<bool>("inAmount");
        QTest::newRow("note") << false;
        QTest::newRow("amount") << true;
    }
    // Fills both lines and presses Return in one of them, chosen by the row. The sheet has to
    // close and exactly one expense has to be stored, whichever line held the keyboard.
    void returnInAnExpenseLineSaves()
    {
        QFETCH(bool, inAmount);
        RecordList expenses;
        auto* screen = show(new ExpensesScreen(*m_state, expenses, saver()));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QPointer<ExpenseSheet> sheet = topSheet<ExpenseSheet>(screen);
        QVERIFY(sheet);
        QTest::keyClicks(sheet->noteField(), QStringLiteral("Rent"));
        QTest::keyClicks(sheet->amountField(), QStringLiteral("40"));
        QTest::keyClick(inAmount ? sheet->amountField() : sheet->noteField(), Qt::Key_Return);
        QTRY_VERIFY(!sheet);
        QCOMPARE(expenses.size(), std::size_t(1));
    }

    // A picked date alone is enough to make Escape ask before discarding. Neither the note nor the
    // amount is touched, so the question can only come from the date.
    void anExpenseDatePickedCountsAsInput()
    {
        RecordList expenses;
        auto* screen = show(new ExpensesScreen(*m_state, expenses, saver()));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QPointer<ExpenseSheet> sheet = topSheet<ExpenseSheet>(screen);
        QVERIFY(sheet);
        auto* picker = sheet->openDatePicker();
        // A day other than the pinned 14 May 2025, so the picked date really differs from today.
        picker->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2024, 3, 5));
        picker->accept();
        // Puts the keyboard in the sheet after the picker has closed, so that Escape is handled by
        // the sheet.
        sheet->noteField()->setFocus();
        QTest::keyClick(sheet->noteField(), Qt::Key_Escape);
        QWidget* question = nullptr;
        // The assignment sits inside the retried expression, so the lookup is repeated until the
        // dialog exists and its pointer is then left in question for the next line.
        QTRY_VERIFY((question = m_window->findChild<QWidget*>(QStringLiteral("confirmDialog"))));
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QVERIFY(expenses.empty());
    }

    // With a filter on, a row number in the view is not an index in the list. Here Omar is row 0
    // on screen but customers[1] in the list, so an action that skipped the mapping would rename
    // or delete Khalil.
    void editAndDeleteUnderFilterActOnTheRowShown()
    {
        // Of these three only Omar is overdue. Khalil owes nothing, and with -5 it is the shop
        // that owes Sara, so "Overdue (1)" and its 90 USD come from one record.
        RecordList customers = {
            party("balance", "Khalil", "", 0),
            party("balance", "Omar", "", 90, Json::array({entry(90, m_now.addMicros(-31 * kDay))})),
            party("balance", "Sara", "777", -5),
        };
        auto* screen = show(new CustomersScreen(*m_state, customers, saver(), QStringLiteral("USD")));
        QCOMPARE(screen->chip(CustomerRecord::Filter::Overdue)->text(), QStringLiteral("Overdue (1)"));
        QCOMPARE(screen->cardTexts()[1], QStringLiteral("Overdue (1)|90 USD"));
        QTest::mouseClick(screen->chip(CustomerRecord::Filter::Overdue), Qt::LeftButton);
        QCOMPARE(screen->shownRows()->rowCount(), 1);
        // The tag counts days from the entry's date to the pinned clock: 13 April to 14 May is 31.
        QCOMPARE(screen->view()->model()->index(0, 0).data(RowRoles::Tag).toString(), QStringLiteral("31 days late"));

        clickRecordAction(screen->view(), 0, CustomerListModel::ActionsColumn, RecordRowDelegate::Action::Edit);
        auto* sheet = topSheet<PartyFormSheet>(screen);
        QVERIFY(sheet);
        QCOMPARE(sheet->nameField()->text(), QStringLiteral("Omar"));
        sheet->nameField()->setText(QStringLiteral("Omar K"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(customers[1]["name"] == Json("Omar K"));
        // Editing the name must keep the debt, which the form does not ask for.
        QCOMPARE(customers[1]["balance"].get<double>(), 90.0);
        QVERIFY(customers[0]["name"] == Json("Khalil"));

        clickRecordAction(screen->view(), 0, CustomerListModel::ActionsColumn, RecordRowDelegate::Action::Delete);
        auto* dialog = screen->findChild<ConfirmDeleteDialog*>();
        QVERIFY(dialog);
        // The question names the customer and the debt that goes with them,
        // over a delete button in white on red.
        QCOMPARE(dialog->detail(), QStringLiteral("Delete the customer \u2068Omar K\u2069?\n"
                                                  "Their debt to you of \u206690 USD\u2069 is deleted with them."));
        // The button is grabbed as an image below, so it has to be on screen first.
        QTRY_VERIFY(dialog->deleteButton()->isVisible());
        const QImage button = dialog->deleteButton()->grab().toImage();
        // Samples a point six pixels in from the left edge at half height, to read the button's
        // face and not its caption. The test after it asks for a clearly red tone and not one
        // exact shade.
        const QColor face = button.pixelColor(6, button.height() / 2);
        QVERIFY2(face.red() > 150 && face.green() < 120 && face.blue() < 120, qPrintable(face.name()));
        QCOMPARE(dialog->deleteButton()->palette().color(QPalette::ButtonText), QColor(Qt::white));
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QCOMPARE(customers.size(), std::size_t(2));
        QVERIFY(customers[0]["name"] == Json("Khalil"));
        QVERIFY(customers[1]["name"] == Json("Sara"));
        // One save for the rename and one for the delete.
        QCOMPARE(m_saves, 2);
    }

    // Starts from a customer the shop owes 30, tries several bad amounts, then records 100 in the
    // shop's favour and checks the page, the entry row and the list screen behind it.
    void customerEntries()
    {
        RecordList customers = {party("balance", "Ali", "", -30)};
        auto* screen = show(new CustomersScreen(*m_state, customers, saver(), QStringLiteral("USD")));
        clickRow(screen->view(), 0);
        auto* page = qobject_cast<CustomerDetailScreen*>(Navigator::of(screen)->top()->content());
        QVERIFY(page);
        // The way back shows in the brand colour on the page's light bar.
        auto* back = page->findChild<QToolButton*>(QStringLiteral("backButton"));
        QVERIFY(back && back->isVisible());
        // Counts pixels of the drawn button close to the brand colour. More than 20 means the
        // arrow is really painted in it, while a few stray ones would not pass.
        QVERIFY(pixelsNear(back, LedgioTheme::colour(ColourRole::Primary)) > 20);
        QCOMPARE(page->emptyText(), QStringLiteral("No debts"));
        // The balance is shown without its sign. The stored -30 reads "30 USD", and the caption
        // says which side owes.
        QCOMPARE(page->balanceLabel()->text(), QStringLiteral("30 USD"));
        QCOMPARE(page->balanceCaption()->text(), QStringLiteral("I Owe"));

        QTest::mouseClick(page->theyOweMeButton(), Qt::LeftButton);
        auto* sheet = topSheet<AmountNoteSheet>(page);
        QVERIFY(sheet);
        // Each refusal says under the amount what is wrong.
        const QString notANumber =
            QStringLiteral("This is not a number: type digits, with a point or a comma before the decimals.");
        const QString twoMarks = numberProblemText(NumberProblem::Grouping, QStringLiteral("en"));
        // A zero gets the same answer as a blank field, because an entry of nothing is not an
        // entry. The minus sign has its own message, since the two buttons already give the
        // direction.
        for (const auto& [refused, why] : {std::pair{"12,,5", twoMarks}, std::pair{"0", QStringLiteral("Amount is required")},
                                           std::pair{"-5", QStringLiteral("The number cannot be negative.")},
                                           std::pair{"inf", notANumber}, std::pair{"", QStringLiteral("Amount is required")}}) {
            sheet->amountField()->setText(QString::fromLatin1(refused));
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            // The sheet must still be the same one after a refusal, so the next amount is tried in
            // it without opening it again.
            QCOMPARE(topSheet<AmountNoteSheet>(page), sheet);
            QCOMPARE(FieldProblem::shown(sheet->amountField()), why);
        }
        QCOMPARE(customers[0]["transactions"].size(), std::size_t(0));
        QCOMPARE(m_saves, 0);
        sheet->amountField()->setText(QStringLiteral("100"));
        QTest::keyClicks(sheet->noteField(), QStringLiteral("goods"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // -30 plus 100 gives 70, so the balance crosses zero and the caption turns from "I Owe" to
        // "Owes Me".
        QCOMPARE(CustomerRecord::balanceOf(customers[0]), 70.0);
        QCOMPARE(page->balanceLabel()->text(), QStringLiteral("70 USD"));
        QCOMPARE(page->balanceCaption()->text(), QStringLiteral("Owes Me"));
        QCOMPARE(page->entries()->model()->index(0, 0).data().toString(), QStringLiteral("100 USD"));
        // The note is wrapped in U+2068 and U+2069, the marks that isolate a run of text, so a
        // note in a right-to-left script cannot reorder what stands around it.
        QCOMPARE(page->entries()->model()->index(0, 0).data(RowRoles::SubText).toString(),
                 QChar(0x2068) + QStringLiteral("goods") + QChar(0x2069));
        QCOMPARE(m_saves, 1);
        // The list screen beneath the open page has already been updated, without the page being
        // closed first.
        QCOMPARE(screen->cardTexts()[0], QStringLiteral("Total Receivables|70 USD"));
    }

    // A customer's balance, the receivables card and the expenses banner
    // are the sum, in whole cents, of the amounts their rows show, however
    // the amounts add as binary fractions.
    void totalsAreTheSumOfTheShownRows_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("banner");
        QTest::newRow("0.30 and 2.01") << QStringList{"0.30", "2.01"} << 2.31 << "2.31 USD" << "2.31 USD (2)";
        // Adding 0.1 ten times as doubles gives 0.9999999999999999. Counted in cents it is 10
        // times 10, or exactly 1 USD.
        QTest::newRow("ten times 0.1") << QStringList(10, QStringLiteral("0.1")) << 1.0 << "1 USD" << "1 USD (10)";
        // Each amount is rounded to the cent before it is added: 1.01 + 1.01 + 0.13 = 2.15. Adding
        // first would give 2.135 and a total that disagrees with the rows.
        QTest::newRow("half cents shown rounded") << QStringList{"1.005", "1.005", "0.125"} << 2.15 << "2.15 USD"
                                                  << "2.15 USD (3)";
        // The three amounts add up to 999,999,999,999.99, one cent below the 1,000,000,000,000
        // that the expense sheet turns down as too large.
        QTest::newRow("near the limit") << QStringList{"999999999998.99", "0.99", "0.01"} << 999999999999.99
                                        << "999,999,999,999.99 USD" << "999,999,999,999.99 USD (3)";
    }
    // Enters the same amounts twice, first as debts of one customer and then as expenses, because
    // both totals have to follow the same rule for adding cents.
    void totalsAreTheSumOfTheShownRows()
    {
        QFETCH(QStringList, amounts);
        QFETCH(double, balance);
        QFETCH(QString, card);
        QFETCH(QString, banner);
        RecordList customers = {party("balance", "Ali", "", 0)};
        auto* screen = show(new CustomersScreen(*m_state, customers, saver(), QStringLiteral("USD")));
        clickRow(screen->view(), 0);
        auto* page = qobject_cast<CustomerDetailScreen*>(Navigator::of(screen)->top()->content());
        QVERIFY(page);
        for (const QString& amount : amounts) {
            QTest::mouseClick(page->theyOweMeButton(), Qt::LeftButton);
            QPointer<AmountNoteSheet> sheet = topSheet<AmountNoteSheet>(page);
            QVERIFY(sheet);
            QTest::keyClicks(sheet->amountField(), amount);
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            // Waits until the saved sheet is gone, so that the next topSheet() call finds the
            // newly opened one and not its predecessor.
            QTRY_VERIFY(!sheet);
        }
        // Stored as it shows: never 2.3099999999999996.
        QCOMPARE(CustomerRecord::balanceOf(customers[0]), balance);
        QCOMPARE(screen->cardTexts()[0], QStringLiteral("Total Receivables|") + card);

        RecordList expenses;
        // Replaces the window, which destroys the customers screen and its page. Neither screen
        // nor page may be used below this line.
        auto* list = show(new ExpensesScreen(*m_state, expenses, saver()));
        for (const QString& amount : amounts) {
            QTest::mouseClick(list->addButton(), Qt::LeftButton);
            QPointer<ExpenseSheet> sheet = topSheet<ExpenseSheet>(list);
            QVERIFY(sheet);
            QTest::keyClicks(sheet->noteField(), QStringLiteral("Line"));
            QTest::keyClicks(sheet->amountField(), amount);
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            QTRY_VERIFY(!sheet);
        }
        QCOMPARE(expenses.size(), std::size_t(amounts.size()));
        // Strips the invisible direction marks from the banner, so the expected text can be
        // written plainly. The number in brackets is how many expenses were added up.
        QCOMPARE(withoutBidiControls(list->totalText()), banner);
    }

    // Each supplier's debt, its row, and the debts and paid cards over all
    // suppliers are the sum, in whole cents, of the amounts their pages and
    // rows show, typed as each language writes them.
    void supplierTotalsAreTheSumOfTheShownRows_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<double>("debt");  // of each of the two suppliers the amounts are owed to, and paid to the third
        QTest::newRow("0.30 and 2.01") << "en" << QStringList{"0.30", "2.01"} << 2.31;
        QTest::newRow("ten times 0.1") << "en" << QStringList(10, QStringLiteral("0.1")) << 1.0;
        QTest::newRow("half cents shown rounded") << "en" << QStringList{"1.005", "1.005", "0.125"} << 2.15;
        // About half the size used for the single customer, because two suppliers are owed this
        // sum: the debts card then reads 999,999,999,999.98 and stays under the limit.
        QTest::newRow("near the limit") << "en" << QStringList{"499999999998.99", "0.99", "0.01"} << 499999999999.99;
        QTest::newRow("fr 0,30 and 2,01") << "fr" << QStringList{"0,30", "2,01"} << 2.31;
        // In French the decimals follow a comma and spaces group the thousands.
        QTest::newRow("fr near the limit") << "fr" << QStringList{"499 999 999 998,99", "0,99", "0,01"}
                                           << 499999999999.99;
        // One amount in Arabic-Indic digits and one in Latin digits, since both may be typed on
        // the same page in Arabic.
        QTest::newRow("ar 0.30 and 2.01") << "ar" << QStringList{QString::fromUtf8("٠٫٣٠"), QStringLiteral("2.01")}
                                          << 2.31;
        QTest::newRow("ar half cents") << "ar" << QStringList{QStringLiteral("1.005"), QString::fromUtf8("١٫٠٠٥"),
                                                              QStringLiteral("0.125")}
                                       << 2.15;
    }
    // Enters the amounts on three supplier pages: as debts for the first two and as payments for
    // the third. Each character is sent as a key event carrying its own text, because
    // QTest::keyClicks narrows characters to Latin-1 and would lose the Arabic-Indic digits.
    void supplierTotalsAreTheSumOfTheShownRows()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, amounts);
        QFETCH(double, debt);
        QVERIFY(await(m_state->setLanguage(lang)));
        const auto money = [&lang](double amount) { return shownMoney(amount, QStringLiteral("USD"), lang); };
        RecordList suppliers = {party("debt", "Acme", "", 0), party("debt", "Bolt", "", 0),
                                party("debt", "Cash", "", 0)};
        auto* screen = show(new SuppliersScreen(*m_state, suppliers, saver(), QStringLiteral("USD")));
        Navigator* navigator = Navigator::of(screen);
        for (int supplier = 0; supplier < 3; ++supplier) {
            clickRow(screen->view(), supplier);
            auto* page = qobject_cast<SupplierDetailScreen*>(navigator->top()->content());
            QVERIFY(page);
            for (const QString& amount : amounts) {
                QTest::mouseClick(supplier < 2 ? page->owedButton() : page->paidButton(), Qt::LeftButton);
                QPointer<AmountNoteSheet> sheet = topSheet<AmountNoteSheet>(page);
                QVERIFY(sheet);
                // Key by key, Arabic-Indic digits included.
                for (const QChar key : amount)
                    QTest::sendKeyEvent(QTest::Click, sheet->amountField(), Qt::Key_unknown, QString(key), Qt::NoModifier);
                QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
                QTRY_VERIFY(!sheet);
            }
            // The balance is compared without its sign, so the third supplier, whose stored debt
            // is negative, shows the same figure as the other two.
            QCOMPARE(withoutBidiControls(page->balanceLabel()->text()), money(debt));
            // The list does not take clicks while a page lies over it, so the page is closed and
            // the navigator has to be empty before the next supplier's row is clicked.
            QVERIFY(Navigator::closeRoute(page));
            QTRY_VERIFY(!navigator->top());
        }
        // Stored as they show: never 2.3099999999999996.
        QCOMPARE(SupplierRecord::debtOf(suppliers[0]), debt);
        QCOMPARE(SupplierRecord::debtOf(suppliers[1]), debt);
        // Payments lower the debt, so starting from zero the third supplier ends below it.
        QCOMPARE(SupplierRecord::debtOf(suppliers[2]), -debt);
        for (int supplier = 0; supplier < 2; ++supplier) {
            const QModelIndex index = screen->view()->model()->index(supplier, 2);
            QCOMPARE(withoutBidiControls(index.data().toString()), money(debt));
        }
        QStringList cards;
        // Only the part after the bar is kept. The captions change with the language, and this
        // test is about the amounts.
        for (const QString& card : screen->cardTexts())
            cards << withoutBidiControls(card.section(QLatin1Char('|'), 1));
        // The expected total is added in cents too, so that the test does not bring in the
        // rounding error it is meant to rule out.
        const double debts = CentSum().add(debt).add(debt).value();
        // In the first row the cards read 4.62, 2.31 and 4.62. Money paid ahead to the third
        // supplier is not taken off what is still owed to the first two, so the last card equals
        // the first.
        QCOMPARE(cards, (QStringList{money(debts), money(debt), money(debts)}));
    }

    // The expense sheet keeps Save off while its amount is refused, with
    // the reason under the field from the key that made it so, a blank
    // amount included.
    void theExpenseSheetRefusesAtTheKey_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("problem");
        // The problem travels as an int because a test column needs a type Qt's meta-type system
        // knows. The test turns it back into a NumberProblem.
        QTest::newRow("-3") << "en" << "-3" << int(NumberProblem::Negative);
        QTest::newRow("1e13") << "en" << "1e13" << int(NumberProblem::NotANumber);
        QTest::newRow("abc") << "en" << "abc" << int(NumberProblem::NotANumber);
        QTest::newRow("blank") << "en" << "" << int(NumberProblem::Blank);
        QTest::newRow("10^13") << "en" << "10000000000000" << int(NumberProblem::TooLarge);
        // The same refusals, with their reasons, in French and Arabic.
        for (const char* lang : {"fr", "ar"}) {
            const QString code = QString::fromLatin1(lang);
            QTest::addRow("%s -3", lang) << code << "-3" << int(NumberProblem::Negative);
            QTest::addRow("%s 1e13", lang) << code << "1e13" << int(NumberProblem::NotANumber);
            QTest::addRow("%s abc", lang) << code << "abc" << int(NumberProblem::NotANumber);
            QTest::addRow("%s blank", lang) << code << "" << int(NumberProblem::Blank);
        }
        // French input also takes points as thousands marks, so this reads as 1,000,000,000,000
        // and is refused for its size, not for its form.
        QTest::newRow("fr 1.000.000.000.000") << "fr" << "1.000.000.000.000" << int(NumberProblem::TooLarge);
    }
    // Takes the sheet through blank, accepted, refused and accepted again, checking the message
    // and the Save button at each stage. The note is filled in early, so the amount is the only
    // thing that can hold Save back.
    void theExpenseSheetRefusesAtTheKey()
    {
        QFETCH(QString, lang);
        QFETCH(QString, typed);
        QFETCH(int, problem);
        QVERIFY(await(m_state->setLanguage(lang)));
        RecordList expenses;
        auto* screen = show(new ExpensesScreen(*m_state, expenses, saver()));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QPointer<ExpenseSheet> sheet = topSheet<ExpenseSheet>(screen);
        QVERIFY(sheet);
        QTest::keyClicks(sheet->noteField(), QStringLiteral("Rent"));
        // Blank from the start: the reason shows before Save is pressed.
        QCOMPARE(FieldProblem::shown(sheet->amountField()), numberProblemText(NumberProblem::Blank, lang));
        QVERIFY(!sheet->saveButton()->isEnabled());
        // A valid amount first turns Save on. The refusal checked afterwards is therefore caused
        // by the new input and not left over from the blank start.
        QTest::keyClicks(sheet->amountField(), QStringLiteral("5"));
        QVERIFY(sheet->saveButton()->isEnabled());
        // Selecting everything makes the next key replace the 5. For the blank row, Backspace then
        // empties the field.
        sheet->amountField()->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(sheet->amountField(), Qt::Key_Backspace);
        else
            QTest::keyClicks(sheet->amountField(), typed);
        QCOMPARE(FieldProblem::shown(sheet->amountField()), numberProblemText(NumberProblem(problem), lang));
        QVERIFY(!sheet->saveButton()->isEnabled());
        // Return normally saves this sheet, so it must be blocked along with the button. The
        // QPointer still being set shows the sheet did not close.
        QTest::keyClick(sheet->amountField(), Qt::Key_Return);
        QVERIFY(sheet);
        QVERIFY(expenses.empty());
        QCOMPARE(m_saves, 0);
        sheet->amountField()->selectAll();
        // A correction in the same sheet clears the message and saves. "12.5" is read as twelve
        // and a half in English, French and Arabic alike.
        QTest::keyClicks(sheet->amountField(), QStringLiteral("12.5"));
        QVERIFY(FieldProblem::shown(sheet->amountField()).isEmpty());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(expenses.size(), std::size_t(1));
        QCOMPARE(numberOf(expenses[0], "amount"), 12.5);
    }

    // Pays one supplier more than was owed, then buys from them again, and follows the three cards
    // through it. It ends with the delete question for the other supplier, answered with cancel.
    void suppliers()
    {
        RecordList suppliers = {party("debt", "Acme", "", 50), party("debt", "Bolt", "", 300)};
        auto* screen = show(new SuppliersScreen(*m_state, suppliers, saver(), QStringLiteral("USD")));
        // The debts are 50 and 300. Nothing counts as paid yet, because the paid card is made from
        // payment entries and these records have none.
        QCOMPARE(screen->cardTexts(), (QStringList{"Total Debts|350 USD", "Total Paid|0 USD", "Remaining|350 USD"}));
        clickRow(screen->view(), 0);
        auto* page = qobject_cast<SupplierDetailScreen*>(Navigator::of(screen)->top()->content());
        QVERIFY(page);
        QTest::mouseClick(page->paidButton(), Qt::LeftButton);
        auto* sheet = topSheet<AmountNoteSheet>(page);
        QVERIFY(sheet);
        sheet->amountField()->setText(QStringLiteral("70"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // 50 less 70 leaves -20: the shop has paid 20 ahead, which the page shows as "20 USD"
        // under the caption "Paid to supplier".
        QCOMPARE(SupplierRecord::debtOf(suppliers[0]), -20.0);
        QCOMPARE(page->balanceLabel()->text(), QStringLiteral("20 USD"));
        QCOMPARE(page->balanceCaption()->text(), QStringLiteral("Paid to supplier"));
        QCOMPARE(page->entries()->model()->index(0, 0).data(RowRoles::Badge).toString(), QStringLiteral("✓"));

        QTest::mouseClick(page->owedButton(), Qt::LeftButton);
        // The first sheet was used up by its save, so the pointer is fetched again for the new
        // one.
        sheet = topSheet<AmountNoteSheet>(page);
        QVERIFY(sheet);
        sheet->amountField()->setText(QStringLiteral("50"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(m_saves, 2);
        // Acme is now at -20 + 50 = 30, and with Bolt's 300 that makes 330. The paid card keeps
        // the whole payment of 70, even the part that went beyond the debt.
        QCOMPARE(screen->cardTexts(), (QStringList{"Total Debts|330 USD", "Total Paid|70 USD", "Remaining|330 USD"}));

        // The list behind the supplier's page takes no click until the page is closed.
        Navigator* navigator = Navigator::of(screen);
        // Row clicks are held off by disabling the list view itself, so it has to be enabled again
        // before the delete below can reach it.
        QVERIFY(!screen->view()->isEnabled());
        QVERIFY(Navigator::closeRoute(page));
        QTRY_VERIFY(!navigator->top());
        clickRecordAction(screen->view(), 1, SupplierListModel::ActionsColumn, RecordRowDelegate::Action::Delete);
        auto* dialog = screen->findChild<ConfirmDeleteDialog*>();
        QVERIFY(dialog);
        // The name sits in a U+2068 isolate, which takes its direction from its own first strong
        // letter, and the amount in a U+2066 isolate, which is forced left to right. U+2069 closes
        // both.
        QCOMPARE(dialog->detail(), QStringLiteral("Delete the supplier \u2068Bolt\u2069?\n"
                                                  "Your debt to them of \u2066300 USD\u2069 is deleted with them."));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(suppliers.size(), std::size_t(2));
    }

    // One record on the page of its kind: the two buttons, the caption
    // under the balance, and which way the green button moves what is stored.
    void detailPages_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("afterGreenTen");
        QTest::newRow("customer owes the shop") << true << 5.0 << "Owes Me" << 15.0;
        // Zero has to fall on one side or the other: an even customer is captioned "Owes Me",
        // while an even supplier gets "Paid to supplier".
        QTest::newRow("customer even") << true << 0.0 << "Owes Me" << 10.0;
        QTest::newRow("shop owes the customer") << true << -5.0 << "I Owe" << 5.0;
        QTest::newRow("shop owes the supplier") << false << 5.0 << "Owed to supplier" << -5.0;
        QTest::newRow("supplier even") << false << 0.0 << "Paid to supplier" << -10.0;
        QTest::newRow("supplier paid ahead") << false << -5.0 << "Paid to supplier" << -15.0;
    }
    // Checks the customer and supplier pages through their common base class. The favour button
    // raises a customer's balance by ten but lowers a supplier's debt by ten, as both are good for
    // the shop: 5 becomes 15 for the one and -5 for the other.
    void detailPages()
    {
        QFETCH(bool, customer);
        QFETCH(double, total);
        QFETCH(QString, caption);
        QFETCH(double, afterGreenTen);
        const char* key = customer ? "balance" : "debt";
        // The page changes this record in place, so the result can be read from it after the save
        // without asking the page.
        Record record = party(key, "Ali", "", total);
        PartyDetailScreen* page = nullptr;
        if (customer)
            page = show(new CustomerDetailScreen(*m_state, record, QStringLiteral("USD"), saver()));
        else
            page = show(new SupplierDetailScreen(*m_state, record, QStringLiteral("USD"), saver()));
        QCOMPARE(page->balanceCaption()->text(), caption);
        const QStringList buttons = {page->favourButton()->text(), page->againstButton()->text()};
        const QStringList expected = customer ? QStringList{"They owe me", "I owe them"}
                                              : QStringList{"Paid to supplier", "Owed to supplier"};
        QCOMPARE(buttons, expected);

        QTest::mouseClick(page->favourButton(), Qt::LeftButton);
        auto* sheet = topSheet<AmountNoteSheet>(page);
        QVERIFY(sheet);
        // The sheet's title repeats the text of the button that opened it, so the user can see
        // which direction is being entered.
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("sheetTitle"))->text(), buttons[0]);
        sheet->amountField()->setText(QStringLiteral("10"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(record[key].get<double>(), afterGreenTen);
        QCOMPARE(record["transactions"].size(), std::size_t(1));
        QCOMPARE(m_saves, 1);
    }

    // Takes one expense from the empty list through refused saves to a stored record, then edits
    // it after its category has been set to one the sheet does not offer.
    void expenses()
    {
        RecordList expenses;
        auto* screen = show(new ExpensesScreen(*m_state, expenses, saver()));
        QCOMPARE(screen->totalText(), QStringLiteral("0 USD (0)"));
        QVERIFY(screen->emptyText().contains(QStringLiteral("No expenses")));

        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto* sheet = topSheet<ExpenseSheet>(screen);
        QVERIFY(sheet);
        QCOMPARE(sheet->categoryChoice()->currentData().toString(), QStringLiteral("rent"));
        auto* picker = sheet->openDatePicker();
        auto* calendar = picker->findChild<QCalendarWidget*>();
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        // The last day offered is the pinned clock's today, so an expense cannot be dated in the
        // future.
        QCOMPARE(calendar->maximumDate(), QDate(2025, 5, 14));
        calendar->setSelectedDate(QDate(2024, 3, 5));
        picker->accept();
        QCOMPARE(sheet->dateButton()->text(), QStringLiteral("Date: 05/03/2024"));
        // The spaces around the amount are ignored when it is read, and 12.5 is what gets stored.
        sheet->amountField()->setText(QStringLiteral(" 12.5 "));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);  // no note yet
        QVERIFY(expenses.empty());
        QCOMPARE(FieldProblem::shown(sheet->noteField()), QStringLiteral("Note is required"));
        QTest::keyClicks(sheet->noteField(), QStringLiteral("Power"));
        // An amount that is no finite number is refused, and the sheet stays.
        for (const char* refused : {"inf", "1e400", "12,,5"}) {
            // "1e400" is beyond the range of a double and would turn into infinity if it were
            // simply converted. An infinite amount would spoil every total it was added to.
            sheet->amountField()->setText(QString::fromLatin1(refused));
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            QVERIFY(expenses.empty());
            QCOMPARE(topSheet<ExpenseSheet>(screen), sheet);
            QVERIFY(!FieldProblem::shown(sheet->amountField()).isEmpty());
        }
        sheet->amountField()->setText(QStringLiteral(" 12.5 "));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(expenses.size(), std::size_t(1));
        // The date is stored as midnight of the picked day, not the current time of day, and the
        // title holds what was typed as the note.
        QCOMPARE(dumpJson(expenses[0]),
                 std::string(R"({"title":"Power","amount":12.5,"category":"rent","date":"2024-03-05T00:00:00.000"})"));
        QCOMPARE(screen->totalText(), QStringLiteral("12.50 USD (1)"));

        // The record is changed directly, not through the screen, so refresh() is needed before
        // the row is used again.
        expenses[0]["category"] = "travel";
        screen->refresh();
        clickRecordAction(screen->view(), 0, 4, RecordRowDelegate::Action::Edit);
        sheet = topSheet<ExpenseSheet>(screen);
        QVERIFY(sheet);
        // A category missing from the sheet's choices is shown as "other". Saving then writes
        // "other" to the record, so the old value "travel" is lost even though the user only
        // changed the amount.
        QCOMPARE(sheet->categoryChoice()->currentData().toString(), QStringLiteral("other"));
        // The field holds the plain number for editing, "12.5", while the total on the screen is
        // formatted as "12.50".
        QCOMPARE(sheet->amountField()->text(), QStringLiteral("12.5"));
        // In English a comma before three digits groups thousands.
        sheet->amountField()->selectAll();
        QTest::keyClicks(sheet->amountField(), QStringLiteral("1,500"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(expenses[0]["category"] == Json("other"));
        QCOMPARE(dumpJson(expenses[0]["amount"]), std::string("1500.0"));
        // One save for the new expense and one for the edit. The refused attempts in between added
        // none.
        QCOMPARE(m_saves, 2);
    }

    // A supervisor sees sales, expenses and stock, but the two profit figures are replaced by the
    // locked text. The second half moves the clock to check how the daily period is bounded.
    void reportMasks()
    {
        Record sale = Json::object();
        sale["total"] = 10.0;
        sale["date"] = m_now.toIso();
        Record rent = Json::object();
        rent["amount"] = 40.0;
        rent["date"] = m_now.toIso();
        const RecordList sales = {sale};
        const RecordList expenses = {rent};
        const RecordList products;
        // The session is set before the screen is built, so the figures are masked from the first
        // time they are shown. cleanup() returns to the owner.
        await(m_state->setSupervisorSession(QStringLiteral("Sam"), QStringLiteral("LDG-0000-0001")));
        auto* screen = show(new ReportsScreen(*m_state, sales, expenses, products, QStringLiteral("en"),
                                              QStringLiteral("USD")));
        QCOMPARE(screen->period(), QStringLiteral("all"));
        QCOMPARE(screen->valueText(QStringLiteral("total_sales")), QStringLiteral("10 USD"));
        QCOMPARE(screen->valueText(QStringLiteral("total_expenses")), QStringLiteral("40 USD"));
        QCOMPARE(screen->valueText(QStringLiteral("profits")), PeriodReport::lockedText());
        QCOMPARE(screen->valueText(QStringLiteral("net_profit")), PeriodReport::lockedText());
        QCOMPARE(screen->valueColor(QStringLiteral("net_profit")), LedgioTheme::colour(ColourRole::DangerText));
        // There are no products, and the stock line then reads zero instead of staying blank.
        QCOMPARE(screen->valueText(QStringLiteral("inventory")), QStringLiteral("0 Total Items"));

        // A day later the sale of 14 May no longer belongs to today. The screen already exists, so
        // the zero below shows that choosing a period reads the clock again.
        Clock::setFixed(m_now.addMicros(kDay));
        QTest::mouseClick(screen->periodChip(QStringLiteral("daily")), Qt::LeftButton);
        QCOMPARE(screen->period(), QStringLiteral("daily"));
        QCOMPARE(screen->valueText(QStringLiteral("total_sales")), QStringLiteral("0 USD"));
        QCOMPARE(screen->valueText(QStringLiteral("saved_invoices")), QStringLiteral("0 Invoices"));
    }
};

// Supplies main(), which creates the QApplication and then runs the private slots as tests. The
// moc output is included after it because a class with Q_OBJECT defined in a source file needs its
// generated code in the same file.
QTEST_MAIN(PartyScreensTest)
#include "test_party_screens.moc"
