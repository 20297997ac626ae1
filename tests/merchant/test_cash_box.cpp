// The cash box: the balance rule, the checks of the add sheet and of a
// deletion, and the screen driven through its widgets: what the user sees
// and what lands in the frame's cash list and in the store.
#include "kit/desktop_layout.h"
#include "merchant/cash_transaction.h"
#include "merchant/cash_transaction_list_model.h"
#include "kit/row_roles.h"
#include "core/app_state.h"
#include "merchant/screens/cash_box_screen.h"
#include "merchant/screens/merchant_screen.h"
#include "core/local_db.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"
#include "merchant/screens/cash_movement_sheet.h"
#include "kit/confirm_delete_dialog.h"
#include "kit/navigator.h"
#include "kit/field_problem.h"
#include "kit/record_row_delegate.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Keeps the order of the JSON array, so texts in this file are written newest first, as the cash
// list is kept: an "out" stands before the older "in" that paid for it. The parsed value is held
// in a local so that it outlives the loop over it.
RecordList listOf(const char* json)
{
    RecordList list;
    const Json parsed = parseJson(json).value();
    for (const auto& entry : parsed)
        list.push_back(entry);
    return list;
}

// Starts from an explicit array so that an empty list is still dumped as an array. Comparing the
// dump checks the entries, their order and the order of their fields in one go.
std::string dumpList(const RecordList& list)
{
    Json array = Json::array();
    for (const auto& entry : list)
        array.push_back(entry);
    return dumpJson(array);
}

// The row's buttons are painted by the delegate and are no widgets of their own, so the click is
// aimed at a cell and an action instead of a button object.
void clickDelete(QTableView* view, int row)
{
    clickRecordAction(view, row, CashTransactionListModel::ActionsColumn, RecordRowDelegate::Action::Delete, false);
}

// Reads the display text from the model behind the view, so it tells what a cell says but not
// whether it fits in its column.
QString shownText(QTableView* view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

}  // namespace

// Tests the cash box in three layers. The static rules of CashTransaction and the list model are
// called directly with small JSON lists. Most screen tests then lend lists to a CashBoxScreen
// through show(), move money through openSheet() or clickDelete(), and compare the lent list, the
// shown texts and the number of save calls. The last test takes the screen from a MerchantScreen
// and follows a movement into the store. The clock is fixed before each test, so stored dates can
// be compared exactly.
class CashBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
    // Counts the calls of the save callback that show() hands to the screen. Nothing is written
    // there, so a test can tell "saved once" from "not saved" without the store.
    int m_saves = 0;
    // Has microseconds that are not zero, so the stored text 2026-03-05T09:07:12.345678 shows that
    // none of them are lost.
    const DateTime m_now = DateTime::fromLocalParts(2026, 3, 5, 9, 7, 12, 345678);

    // A member and not a temporary, because the screen is lent its lists and still needs them
    // after show() has returned.
    const RecordList m_none{};

    // The lists are lent to the screen and must outlive it.
    CashBoxScreen* show(RecordList& cash, const RecordList& sales, const RecordList& expenses)
    {
        // Replacing the window destroys the one before it, along with any screen inside.
        m_window = screenWindow({1000, 640});
        auto* screen = new CashBoxScreen(*m_state, cash, sales, expenses, [this] { ++m_saves; },
                                         QStringLiteral("USD"));
        m_window->layout()->addWidget(screen);
        showExposed(m_window.get());
        return screen;
    }
    // For tests where sales and expenses play no part; both totals are then taken over an empty
    // list.
    CashBoxScreen* show(RecordList& cash) { return show(cash, m_none, m_none); }

    // Opens the sheet with one of the two buttons and fills it in.
    CashMovementSheet* openSheet(CashBoxScreen* screen, bool isIn, const QString& amount = {},
                                 const QString& reason = {}, const QString& notes = {})
    {
        QTest::mouseClick(isIn ? screen->cashInButton() : screen->cashOutButton(), Qt::LeftButton);
        auto* sheet = topSheet<CashMovementSheet>(screen);
        // Null tells the caller that no sheet opened, for example because the button was disabled.
        // Callers check it before using the sheet.
        if (!sheet)
            return nullptr;
        // Real key events are sent, so the field reacts as it does to a user. An empty text sends
        // no keys and leaves the field as it opened. The sheet is only filled in here; saving is
        // left to the caller.
        QTest::keyClicks(sheet->amountField(), amount);
        QTest::keyClicks(sheet->reasonField(), reason);
        sheet->notesField()->setPlainText(notes);
        return sheet;
    }

    QString snackText() const { return snackTextIn(m_window.get()); }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
    }
    // Goes backwards through the order of creation, since the screens in the window refer to the
    // state.
    void cleanupTestCase()
    {
        m_window.reset();
        m_state.reset();
        m_platform.reset();
    }
    // The counter and the clock are shared by all tests of the class, so both start afresh. A test
    // that calls Clock::advance() therefore does not shift the dates of the next one.
    void init()
    {
        m_saves = 0;
        Clock::setFixed(m_now);
    }
    // The screen is dropped first, then the clock is released and the stores are emptied, so that
    // nothing stored by one test is loaded by the next.
    void cleanup()
    {
        m_window.reset();
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    // --- rules, without widgets ---

    void balance_data()
    {
        QTest::addColumn<QByteArray>("cash");
        QTest::addColumn<double>("balance");
        QTest::newRow("empty") << QByteArray("[]") << 0.0;
        // The signed sum is 5 - 20 + 50 = 35.
        QTest::newRow("in 50, out 20, in 5")
            << QByteArray(R"([{"type":"in","amount":5.0},{"type":"out","amount":20.0},{"type":"in","amount":50.0}])")
            << 35.0;
        // Only "in" adds, and anything else subtracts: 50 - 8.5 = 41.5.
        QTest::newRow("no type counts as out") << QByteArray(R"([{"type":"in","amount":50},{"amount":8.5}])") << 41.5;
        // The type is compared with its case, so "IN" is not "in": -10 + 15 = 5.
        QTest::newRow("unknown type counts as out")
            << QByteArray(R"([{"type":"IN","amount":10.0},{"type":"in","amount":15}])") << 5.0;
        // The text "40" is not converted to a number. The sum is 0 + 0 + 2.5.
        QTest::newRow("missing or non-number amount counts 0")
            << QByteArray(R"([{"type":"in"},{"type":"in","amount":"40"},{"type":"in","amount":2.5}])") << 2.5;
        QTest::newRow("negative balance") << QByteArray(R"([{"type":"out","amount":10.0}])") << -10.0;
    }
    void balance()
    {
        QFETCH(QByteArray, cash);
        QFETCH(double, balance);
        const RecordList list = listOf(cash.constData());
        QCOMPARE(CashTransaction::balanceOf(list), balance);
        // The frame's cash card reads the same rule.
        QCOMPARE(MerchantLists::cashBalanceOf(list), balance);
    }

    // The amount is passed as typed text, since reading it is part of the check. The refusal is a
    // key, not a translated message.
    void refusals_data()
    {
        QTest::addColumn<bool>("isIn");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("refusal");  // "" when accepted
        // Both fields are wrong here and the amount is the one reported, which fixes the order of
        // the checks.
        QTest::newRow("amount and reason empty") << true << "" << "" << 0.0 << "amount_required";
        // A single comma reads as a decimal mark, so this is 12.5 and not 125.
        QTest::newRow("comma decimal") << true << "12,5" << "float" << 0.0 << "";
        QTest::newRow("Arabic-Indic digits and mark") << true << QString::fromUtf8("١٢٫٥") << "float" << 0.0 << "";
        QTest::newRow("two decimal marks") << true << "12,,5" << "float" << 0.0 << "amount_required";
        QTest::newRow("point decimal") << true << " 12.5 " << "float" << 0.0 << "";
        QTest::newRow("zero") << true << "0" << "float" << 0.0 << "amount_required";
        QTest::newRow("negative") << true << "-5" << "float" << 0.0 << "amount_required";
        // Common number parsers accept "inf" and "nan" as values, so they need a refusal of their
        // own. A NaN in the list would turn the whole balance into NaN.
        QTest::newRow("infinite") << true << "inf" << "float" << 0.0 << "amount_required";
        // A double ends near 1.8e308, so this cannot be held as a finite number.
        QTest::newRow("out of range") << true << "1e400" << "float" << 0.0 << "amount_required";
        QTest::newRow("not a number") << true << "nan" << "float" << 0.0 << "amount_required";
        QTest::newRow("reason of blanks") << true << "5" << "   " << 0.0 << "reason_required";
        // Money coming in is not measured against the balance, even when that is below zero.
        QTest::newRow("in above the balance") << true << "1000" << "float" << -50.0 << "";
        // The limit itself is allowed: 100 out of 100 passes, and 100.01 in the next row does not.
        QTest::newRow("out equal to the balance") << false << "100" << "bank" << 100.0 << "";
        QTest::newRow("out above the balance") << false << "100.01" << "bank" << 100.0 << "insufficient_balance";
        QTest::newRow("out with a negative balance") << false << "1" << "bank" << -3.0 << "insufficient_balance";
        // The reason is empty too, so this row also shows that the amount is reported ahead of the
        // reason.
        QTest::newRow("amount checked before the balance") << false << "abc" << "" << 100.0 << "amount_required";
    }
    void refusals()
    {
        QFETCH(bool, isIn);
        QFETCH(QString, amount);
        QFETCH(QString, reason);
        QFETCH(double, balance);
        QFETCH(QString, refusal);
        // An accepted movement has no refusal at all; value_or() turns that into the empty text
        // used in the table.
        QCOMPARE(CashTransaction::refusalOf(isIn, amount, reason, balance).value_or(QString()), refusal);
    }

    void decimalSumsDoNotRefuseTheWholeBalance()
    {
        // 0.3 - 0.1 is 0.19999999999999998 in binary: taking out the 0.20
        // that the screen shows is allowed, and empties the box.
        RecordList cash = listOf(R"([{"type":"out","amount":0.1},{"type":"in","amount":0.3}])");
        const double balance = CashTransaction::balanceOf(cash);
        QCOMPARE(CashTransaction::refusalOf(false, QStringLiteral("0.2"), QStringLiteral("bank"), balance),
                 std::nullopt);
        // The tolerance has to stay below one cent: 0.21 against a balance of about 0.20 is still
        // too much.
        QVERIFY(CashTransaction::exceeds(0.21, balance));
        // Now 0.3 - 0.1 - 0.2 is summed in binary, which can leave a remainder of about 1e-17 in
        // place of 0. hasMoney() must read that as an empty box.
        CashTransaction::record(cash, CashTransaction::make(false, 0.2, QStringLiteral("bank"), {}, m_now));
        QVERIFY(!CashTransaction::hasMoney(CashTransaction::balanceOf(cash)));
        // record() puts the new entry at the front, so back() is still the 0.3 that came in.
        // Deleting it would take 0.3 out of a box that holds nothing.
        QVERIFY(!CashTransaction::canDelete(cash.back(), CashTransaction::balanceOf(cash)));
    }

    // Deleting an "in" takes its amount out of the balance, so it is allowed only while the
    // balance covers it. Deleting any other entry gives money back and is allowed whatever the
    // balance is.
    void deletion_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("in above the balance") << QByteArray(R"({"type":"in","amount":100.0})") << 70.0 << false;
        QTest::newRow("in equal to the balance") << QByteArray(R"({"type":"in","amount":50.0})") << 50.0 << true;
        QTest::newRow("in with a negative balance") << QByteArray(R"({"type":"in","amount":0.5})") << -1.0 << false;
        // A missing amount counts as 0, and 0 is covered by a balance of 0.
        QTest::newRow("in without amount") << QByteArray(R"({"type":"in"})") << 0.0 << true;
        // Removing this entry raises the balance from -500 to -470, so there is nothing to refuse.
        QTest::newRow("out always") << QByteArray(R"({"type":"out","amount":30.0})") << -500.0 << true;
        QTest::newRow("no type always") << QByteArray(R"({"amount":30.0})") << 0.0 << true;
    }
    void deletion()
    {
        QFETCH(QByteArray, entry);
        QFETCH(double, balance);
        QFETCH(bool, allowed);
        QCOMPARE(CashTransaction::canDelete(*parseJson(entry.constData()), balance), allowed);
    }

    // Covers both ends of an entry's life: how make() and record() store it, and how the list
    // model turns stored entries, including damaged ones, into cell texts.
    void recordAndRows()
    {
        RecordList cash = listOf(R"([{"type":"in","amount":1.0}])");
        // The reason is trimmed to "rent". Notes made of blanks become an empty text, but the
        // field is still written.
        CashTransaction::record(cash, CashTransaction::make(false, 20.0, QStringLiteral("  rent  "),
                                                            QStringLiteral(" \n "), m_now));
        QCOMPARE(dumpJson(cash.front()), std::string(R"({"type":"out","amount":20.0,"reason":"rent","notes":"",)"
                                                     R"("date":"2026-03-05T09:07:12.345678"})"));
        QCOMPARE(cash.size(), std::size_t(2));

        // Three rows: a complete entry, one with an unknown type and an unreadable date, and an
        // empty object. The model must give each of them a row and not drop the bad ones.
        const RecordList rows = listOf(R"([{"type":"in","amount":12.5,"reason":"float","notes":"till",)"
                                       R"("date":"2026-03-05T09:07:00.000"},)"
                                       R"({"type":"weird","date":"yesterday"},{}])");
        CashTransactionListModel model(rows, QStringLiteral("en"), QStringLiteral("USD"));
        QCOMPARE(model.rowCount(), 3);
        auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
            return model.index(row, column).data(role);
        };
        // The reason and the notes are the user's text: isolated.
        QCOMPARE(cell(0, CashTransactionListModel::ReasonColumn).toString(),
                 QChar(0x2068) + QStringLiteral("float") + QChar(0x2069));
        QCOMPARE(cell(0, CashTransactionListModel::ReasonColumn, RowRoles::SubText).toString(),
                 QChar(0x2068) + QStringLiteral("till") + QChar(0x2069));
        QCOMPARE(cell(0, CashTransactionListModel::DateColumn).toString(), QStringLiteral("05/03/2026 09:07"));
        QCOMPARE(cell(0, CashTransactionListModel::AmountColumn).toString(), QStringLiteral("+12.50 USD"));
        // The arrow points down for money in and up for money out, as the second row shows below.
        QCOMPARE(cell(0, CashTransactionListModel::BadgeColumn, RowRoles::Badge).toString(), QStringLiteral("↓"));
        // The drawn row buttons are named for screen readers by their heading and their row.
        const QString actions = cell(0, CashTransactionListModel::ActionsColumn, Qt::AccessibleTextRole).toString();
        // Column 0 provides the name of the row, so the actions cell reads as the column heading,
        // a colon and that name.
        QCOMPARE(actions, model.headerData(CashTransactionListModel::ActionsColumn, Qt::Horizontal).toString()
                              + QStringLiteral(": ") + cell(0, 0, Qt::AccessibleTextRole).toString());
        // Without this the comparison above would also hold if the row had no name at all.
        QVERIFY(!cell(0, 0, Qt::AccessibleTextRole).toString().isEmpty());
        // An unknown type is money out; an unreadable date and a missing
        // reason or amount show empty, 0.
        QCOMPARE(cell(1, CashTransactionListModel::AmountColumn).toString(), QStringLiteral("-0 USD"));
        QCOMPARE(cell(1, CashTransactionListModel::BadgeColumn, RowRoles::Badge).toString(), QStringLiteral("↑"));
        QCOMPARE(cell(1, CashTransactionListModel::DateColumn).toString(), QString());
        QCOMPARE(cell(2, CashTransactionListModel::ReasonColumn).toString(), QString());
        QCOMPARE(cell(2, CashTransactionListModel::DateColumn).toString(), QString());
        // A time with a zone shows in local time.
        const RecordList utc = listOf(R"([{"type":"in","amount":1.0,"date":"2026-03-05T09:07:00Z"}])");
        CashTransactionListModel utcModel(utc, QStringLiteral("en"), QStringLiteral("USD"));
        // The expected text is worked out with Qt's own conversion, so the test holds in whatever
        // time zone the machine is set to.
        QCOMPARE(utcModel.index(0, CashTransactionListModel::DateColumn).data().toString(),
                 QDateTime(QDate(2026, 3, 5), QTime(9, 7), Qt::UTC).toLocalTime().toString("dd/MM/yyyy HH:mm"));
    }

    // In a narrow window an amount still shows whole, currency and all; a
    // long reason gives up the room and tells itself whole in its tooltip.
    void amountsShowWholeInANarrowList()
    {
        // Needs one amount of seven digits and one reason longer than its column, so that the two
        // columns compete for the same room.
        RecordList cash = listOf(R"([{"type":"in","amount":1250.75,"reason":"Opening float","date":"2026-03-05T09:07:00"},)"
                                 R"({"type":"out","amount":1234567.25,"reason":"Supplier payment for the whole month of March","date":"2026-03-05T09:08:00"}])");
        CashBoxScreen* screen = show(cash);
        m_window->resize(780, 640);
        QTableView* view = screen->view();
        const int margins = 16;  // the cell's own, at each side
        for (int row = 0; row < 2; ++row) {
            const QModelIndex amount = view->model()->index(row, CashTransactionListModel::AmountColumn);
            // The amount is measured in bold, and a column wide enough for the regular weight
            // alone could fall short of that.
            QFont bold = view->font();
            bold.setBold(true);
            const QString text = amount.data().toString();
            QVERIFY(text.endsWith(QStringLiteral(" USD")));
            const qreal needed = QFontMetricsF(bold).horizontalAdvance(text) + margins;
            // Column widths may settle only after the resize has gone through the event loop, so
            // the check is repeated until it holds or times out.
            QTRY_VERIFY2(view->visualRect(amount).width() >= needed,
                         qPrintable(QStringLiteral("%1: %2 < %3").arg(text).arg(view->visualRect(amount).width()).arg(needed)));
            // A column can be wide enough and still lie partly outside the visible area, so its
            // place is checked as well as its width.
            QVERIFY(view->viewport()->rect().contains(view->visualRect(amount)));
        }
        const QModelIndex reason = view->model()->index(1, CashTransactionListModel::ReasonColumn);
        // Makes sure that the reason really is cut off here; otherwise the tooltip check would
        // prove nothing.
        QVERIFY(QFontMetricsF(view->font()).horizontalAdvance(reason.data().toString()) > view->visualRect(reason).width());
        const QPoint at = view->visualRect(reason).center();
        // Sends the tooltip request straight to the viewport, which avoids waiting for the hover
        // delay. The event needs the position in the viewport and the same point on the screen.
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        QTRY_VERIFY(QToolTip::text().contains(QStringLiteral("Supplier payment for the whole month of March")));
        // The tooltip belongs to the whole application and not to this window, so it is hidden
        // before other tests run.
        QToolTip::hideText();
    }

    // Sales add up to 100 + 40 = 140: a debt counts in full, the trashed 999 is left out and a
    // missing total is 0. Expenses add up to 12.5 + 0 + 7 = 19.5.
    void totals()
    {
        const RecordList sales = listOf(R"([{"total":100.0,"paymentStatus":"paid"},)"
                                        R"({"total":40,"paymentStatus":"debt"},)"
                                        R"({"total":999.0,"status":"trashed"},)"
                                        R"({"paymentStatus":"partial"}])");
        const RecordList expenses = listOf(R"([{"amount":12.5},{"title":"no amount"},{"amount":7}])");
        QCOMPARE(CashTransaction::salesTotal(sales), 140.0);
        QCOMPARE(CashTransaction::expensesTotal(expenses), 19.5);
    }

    // --- the screen ---

    void emptyBox()
    {
        RecordList cash;
        auto* screen = show(cash);
        QCOMPARE(screen->balanceText(), QStringLiteral("0 USD"));
        // With nothing in the box there is nothing to take out, so only the button for money in
        // can be used.
        QVERIFY(!screen->cashOutButton()->isEnabled());
        QVERIFY(screen->cashInButton()->isEnabled());
        QCOMPARE(screen->emptyText(), QStringLiteral("🧾\nNo transactions"));
        QCOMPARE(screen->countText(), QStringLiteral("0"));
        QCOMPARE(screen->cashInButton()->text(), QStringLiteral("+  Add"));
        QCOMPARE(screen->cashOutButton()->text(), QStringLiteral("−  Deduct"));
    }

    // Runs three movements through one screen, so the list, the balance, the count and the button
    // states have to follow each save without the screen being rebuilt.
    void movementsInAndOut()
    {
        RecordList cash;
        auto* screen = show(cash);
        // The blanks around the reason and the notes are there on purpose: the dump below must
        // hold both texts trimmed.
        auto* sheet = openSheet(screen, true, QStringLiteral("50"), QStringLiteral(" opening float "),
                                QStringLiteral(" from the bank "));
        QVERIFY(sheet);
        QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("Add"));
        QCOMPARE(sheet->errorText(), QString());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(!topSheet<CashMovementSheet>(screen));
        QCOMPARE(dumpList(cash), std::string(R"([{"type":"in","amount":50.0,"reason":"opening float",)"
                                             R"("notes":"from the bank","date":"2026-03-05T09:07:12.345678"}])"));
        QCOMPARE(m_saves, 1);
        // The button was disabled while the box was empty, and the first saved movement must
        // enable it.
        QVERIFY(screen->cashOutButton()->isEnabled());

        sheet = openSheet(screen, false, QStringLiteral("20"), QStringLiteral("supplier"));
        QVERIFY(sheet);
        QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("Deduct"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // 60,000,000 microseconds are one minute, so the third entry is dated 09:08 while the
        // first two have 09:07.
        Clock::advance(60'000'000);
        sheet = openSheet(screen, true, QStringLiteral("5"), QStringLiteral("change"));
        QVERIFY(sheet);
        QTest::keyClick(sheet->reasonField(), Qt::Key_Return);  // Enter saves too

        // 50 - 20 + 5 = 35.
        QCOMPARE(screen->balanceText(), QStringLiteral("35 USD"));
        QCOMPARE(screen->countText(), QStringLiteral("3"));
        QCOMPARE(screen->emptyText(), QString());
        QCOMPARE(m_saves, 3);
        // Newest first, in the list and on screen.
        QCOMPARE(cash.size(), std::size_t(3));
        // Index 0 is the last movement saved, index 1 the 20 taken out and index 2 the opening
        // float.
        QVERIFY(cash[0]["reason"] == Json("change"));
        QVERIFY(cash[1]["type"] == Json("out"));
        QVERIFY(cash[1]["notes"] == Json(""));
        QCOMPARE(shownText(screen->view(), 0, CashTransactionListModel::AmountColumn), QStringLiteral("+5 USD"));
        QCOMPARE(shownText(screen->view(), 1, CashTransactionListModel::AmountColumn), QStringLiteral("-20 USD"));
        QCOMPARE(shownText(screen->view(), 0, CashTransactionListModel::DateColumn), QStringLiteral("05/03/2026 09:08"));
    }

    // Walks one sheet through two stages of checking. Problems in reading the amount show under
    // the field and disable Save at once; a zero, a missing reason or a short balance is reported
    // only when Save is pressed.
    void sheetRefusesAndKeepsWhatWasTyped()
    {
        RecordList cash = listOf(R"([{"type":"in","amount":100.0}])");
        auto* screen = show(cash);
        auto* sheet = openSheet(screen, false);
        QVERIFY(sheet);
        // A blank amount says it is wanted under its field, and Save waits.
        QCOMPARE(FieldProblem::shown(sheet->amountField()), numberProblemText(NumberProblem::Blank, QStringLiteral("en")));
        QVERIFY(!sheet->saveButton()->isEnabled());

        // A typed amount that is no number says why under it as it is typed.
        QTest::keyClicks(sheet->amountField(), QStringLiteral("12,,5"));
        QTest::keyClicks(sheet->reasonField(), QStringLiteral("bank"));
        QCOMPARE(FieldProblem::shown(sheet->amountField()), numberProblemText(NumberProblem::Grouping, QStringLiteral("en")));
        QVERIFY(!sheet->saveButton()->isEnabled());
        // Enter in this field normally saves, so it must do nothing while Save is disabled. The
        // size check further down would show an entry that slipped through.
        QTest::keyClick(sheet->reasonField(), Qt::Key_Return);
        // setText() replaces the whole field, where keyClicks() would add to the text already
        // there. Only the presence of a problem is checked, not which one.
        for (const char* typed : {"-3", "1e13", "abc"}) {
            sheet->amountField()->setText(QString::fromLatin1(typed));
            QVERIFY2(!FieldProblem::shown(sheet->amountField()).isEmpty(), typed);
            QVERIFY2(!sheet->saveButton()->isEnabled(), typed);
        }
        // A 1 followed by 400 zeros is made of digits alone, yet it is beyond the range of a
        // double. It must be called too large and not unreadable.
        sheet->amountField()->setText(QStringLiteral("1") + QString(400, QLatin1Char('0')));
        QVERIFY(FieldProblem::shown(sheet->amountField()).startsWith(QStringLiteral("This figure is too large")));
        QVERIFY(!sheet->saveButton()->isEnabled());
        QCOMPARE(cash.size(), std::size_t(1));

        // 0 reads, but is no amount to move: Save says so.
        sheet->amountField()->setText(QStringLiteral("0"));
        QCOMPARE(FieldProblem::shown(sheet->amountField()), QString());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(sheet->errorText(), QStringLiteral("Amount is required"));

        // One cent above the balance of 100. The amount itself reads well, so the refusal comes
        // from Save and not from the field.
        sheet->amountField()->setText(QStringLiteral("100.01"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(sheet->errorText(), QStringLiteral("Insufficient balance for this transaction"));

        sheet->amountField()->setText(QStringLiteral("100"));
        // The amount is now valid and covered, which leaves the blank reason as the only thing to
        // refuse.
        sheet->reasonField()->setText(QStringLiteral("   "));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(sheet->errorText(), QStringLiteral("Reason is required"));
        // The same sheet is still on top after three refusals and its text is untouched, so the
        // user can correct it without typing it again.
        QCOMPARE(topSheet<CashMovementSheet>(screen), sheet);
        QCOMPARE(sheet->amountField()->text(), QStringLiteral("100"));
        QCOMPARE(cash.size(), std::size_t(1));
        QCOMPARE(m_saves, 0);

        // Cancel closes and changes nothing.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QVERIFY(!topSheet<CashMovementSheet>(screen));
        QCOMPARE(cash.size(), std::size_t(1));
        QCOMPARE(m_saves, 0);

        // Taking out the whole balance is allowed and empties the box.
        sheet = openSheet(screen, false, QStringLiteral("100"), QStringLiteral("bank"));
        QVERIFY(sheet);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(cash.size(), std::size_t(2));
        QCOMPARE(screen->balanceText(), QStringLiteral("0 USD"));
        QVERIFY(!screen->cashOutButton()->isEnabled());
        QCOMPARE(m_saves, 1);
    }

    // The row is the position in the list, newest first. The balance after a refusal repeats the
    // one before it, since nothing may change.
    void deleteFromTheHistory_data()
    {
        QTest::addColumn<QByteArray>("cash");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("balanceBefore");
        QTest::addColumn<QString>("balanceAfter");
        const QByteArray inAndOut = R"([{"type":"out","amount":30.0},{"type":"in","amount":100.0}])";
        // Removing the 100 would leave 70 - 100 = -30, so it is refused.
        QTest::newRow("in 100 with balance 70") << inAndOut << 1 << true << "70 USD" << "70 USD";
        QTest::newRow("out 30") << inAndOut << 0 << false << "70 USD" << "100 USD";
        // The whole 100 has already been taken out; removing its "in" would leave -100.
        QTest::newRow("in 100 with balance 0")
            << QByteArray(R"([{"type":"out","amount":100.0},{"type":"in","amount":100.0}])") << 1 << true
            << "0 USD" << "0 USD";
        QTest::newRow("in 50 alone") << QByteArray(R"([{"type":"in","amount":50.0}])") << 0 << false << "50 USD"
                                     << "0 USD";
        // The balance is 5 - 20 = -15, which cannot cover even a small "in".
        QTest::newRow("in 5 with a negative balance")
            << QByteArray(R"([{"type":"in","amount":5.0},{"type":"out","amount":20.0}])") << 0 << true
            << "-15 USD" << "-15 USD";
    }
    void deleteFromTheHistory()
    {
        QFETCH(QByteArray, cash);
        QFETCH(int, row);
        QFETCH(bool, refused);
        QFETCH(QString, balanceBefore);
        QFETCH(QString, balanceAfter);
        RecordList list = listOf(cash.constData());
        // Taken before the screen is shown, so a refused deletion can be compared with the list
        // exactly as it was.
        const std::string before = dumpList(list);
        auto* screen = show(list);
        QCOMPARE(screen->balanceText(), balanceBefore);
        clickDelete(screen->view(), row);
        // A refusal comes before any question is asked: no dialog opens and the reason appears in
        // the snack bar. An allowed deletion changes nothing until the dialog's delete button is
        // pressed.
        auto* dialog = screen->findChild<ConfirmDeleteDialog*>();
        if (refused) {
            QVERIFY(!dialog);
            QCOMPARE(snackText(), QStringLiteral("Insufficient balance for this transaction"));
            QCOMPARE(dumpList(list), before);
            QCOMPARE(m_saves, 0);
            QCOMPARE(screen->balanceText(), balanceAfter);
            return;
        }
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Confirm Delete"));
        QCOMPARE(dialog->informativeText(), QStringLiteral("Delete this transaction?"));
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        // The original size is read again from the JSON, because the list has already lost its
        // entry.
        QCOMPARE(list.size(), listOf(cash.constData()).size() - 1);
        QCOMPARE(screen->balanceText(), balanceAfter);
        QCOMPARE(m_saves, 1);
        QVERIFY(snackText().isEmpty());
    }

    void cancelledDeletionKeepsTheEntry()
    {
        RecordList list = listOf(R"([{"type":"out","amount":30.0},{"type":"in","amount":100.0}])");
        auto* screen = show(list);
        // Row 0 is the "out" entry, which may be deleted at any balance, so the dialog is certain
        // to be offered.
        clickDelete(screen->view(), 0);
        auto* dialog = screen->findChild<ConfirmDeleteDialog*>();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(list.size(), std::size_t(2));
        QCOMPARE(m_saves, 0);
        QCOMPARE(screen->countText(), QStringLiteral("2"));
    }

    void totalsBesideTheBalance()
    {
        RecordList cash = listOf(R"([{"type":"in","amount":10.0}])");
        const RecordList sales = listOf(R"([{"total":100.0},{"total":50.5,"paymentStatus":"debt"},)"
                                        R"({"total":70.0,"status":"trashed"}])");
        const RecordList expenses = listOf(R"([{"amount":12.0},{"amount":0.125}])");
        auto* screen = show(cash, sales, expenses);
        // 100 + 50.5, with the trashed 70 left out.
        QCOMPARE(screen->salesText(), QStringLiteral("150.50 USD"));
        // 12 + 0.125 = 12.125, which a double holds exactly. It is shown as 12.13, so a half cent
        // rounds up and not to the even digit.
        QCOMPARE(screen->expensesText(), QStringLiteral("12.13 USD"));
        // For reference only: the balance is the cash list's alone.
        QCOMPARE(screen->balanceText(), QStringLiteral("10 USD"));
    }

    void arabicLaysOutRightToLeft()
    {
        // The language is set before the screen is built, so the layout direction is tested from
        // the start and not after a switch.
        await(m_state->setLanguage(QStringLiteral("ar")));
        RecordList cash = listOf(R"([{"type":"in","amount":10.0,"reason":"صندوق"}])");
        auto* screen = show(cash);
        QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(screen->cashInButton()->text(), QStringLiteral("+  إضافة"));
        // The delete button sits where the delegate draws it in this direction.
        clickDelete(screen->view(), 0);
        QVERIFY(screen->findChild<ConfirmDeleteDialog*>());
        // Switching while the screen is open shows that its texts follow the language at once.
        // English also has to come back because the other tests share this state and compare
        // English texts.
        await(m_state->setLanguage(QStringLiteral("en")));
        QCOMPARE(screen->cashInButton()->text(), QStringLiteral("+  Add"));
    }

    // Uses a real MerchantScreen in place of the lent lists and the counting callback, to show
    // that a movement reaches the frame's list, its balance and the store.
    void frameStoresTheCashList()
    {
        // Written before the frame is created, since the frame loads its lists from the store.
        await(LocalDb::instance().setString("ledgio_cash_transactions", R"([{"type":"in","amount":40.0}])"));
        m_window = screenWindow({1000, 640});
        QLayout* layout = m_window->layout();
        auto* frame = new MerchantScreen(*m_state, m_window.get());
        layout->addWidget(frame);
        m_window->show();
        QTRY_VERIFY(!frame->lists().loading());

        // The frame builds the screen over its own cash list and save routine. The cast gives null
        // if "cashbox" leads to another type of screen.
        auto* screen = qobject_cast<CashBoxScreen*>(frame->screenFor(QStringLiteral("cashbox"), QStringLiteral("en"),
                                                                     QStringLiteral("USD")));
        QVERIFY(screen);
        layout->addWidget(screen);
        QCOMPARE(screen->balanceText(), QStringLiteral("40 USD"));
        auto* sheet = openSheet(screen, false, QStringLiteral("15"), QStringLiteral("bank"));
        QVERIFY(sheet);
        // Created before the click, because a spy records only the signals sent after it exists.
        QSignalSpy saved(frame, &MerchantScreen::saveFinished);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(saved.count(), 1);
        // Read back from the store itself, so the check does not rely on what the frame holds in
        // memory.
        const auto stored = await(LocalDb::instance().getString("ledgio_cash_transactions"));
        QVERIFY(stored);
        // The new entry comes first, and the older one is written back as it was, without fields
        // being added to it.
        QCOMPARE(*stored, std::string(R"([{"type":"out","amount":15.0,"reason":"bank","notes":"",)"
                                      R"("date":"2026-03-05T09:07:12.345678"},{"type":"in","amount":40.0}])"));
        // 40 - 15 = 25, read through the frame, so the screen must have changed the frame's own
        // list and not a copy.
        QCOMPARE(frame->lists().cashBalance(), 25.0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(CashBoxTest)
#include "test_cash_box.moc"
