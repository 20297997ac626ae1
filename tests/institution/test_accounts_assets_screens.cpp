// The accounts popup with an account's page, and the fixed assets popup,
// driven through their widgets: what the user sees, and what lands in the
// "institution" store.
#include "institution/inst_data_manager.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/asset_list_model.h"
#include "institution/asset_register.h"
#include "institution/bank_account_list_model.h"
#include "institution/bank_movement_model.h"
#include "institution/inst_fields.h"
#include "institution/screens/asset_sheet.h"
#include "institution/screens/bank_account_sheet.h"
#include "institution/screens/bank_movement_sheet.h"
#include "institution/screens/inst_assets_screen.h"
#include "institution/screens/inst_bank_detail_screen.h"
#include "institution/screens/inst_banks_screen.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/theme.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"

#include <QComboBox>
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

// A day in microseconds, for DateTime::addMicros.
constexpr std::int64_t kDay = 86'400'000'000LL;

// Dereferences without a check, so it takes valid JSON only.
Json parsed(const std::string& text)
{
    return *parseJson(text);
}

// Reads the database itself and not m_lists, so a test sees what was really saved. A key that was
// never written reads as an empty array.
Json stored(const char* key)
{
    const std::optional<std::string> text = await(LocalDb::named(LocalDb::kInstitutionStore).getString(key));
    return text ? parsed(*text) : Json::array();
}

// Asks the view's model and not the painted pixels, so the cell need not be scrolled into sight.
QString cellText(QTableView* view, int row, int column, int role = Qt::DisplayRole)
{
    return view->model()->index(row, column).data(role).toString();
}

// An English figure as a screen shows it ("1,234.56 USD"), in whole cents.
std::int64_t shownCents(const QString& shown)
{
    // The thousands commas and the currency have to go before parsing: "1,234.56 USD" becomes
    // "1234.56" and then 123456 cents. Text that still does not parse ends the run, as a helper
    // that returns a value cannot fail a test by itself.
    QString figure = shown;
    figure.remove(QLatin1Char(',')).remove(QStringLiteral(" USD"));
    const std::optional<double> value = parseNumber(figure);
    if (!value)
        qFatal("not a shown amount: %s", qPrintable(shown));
    // -1 stands for a figure that toCents cannot hold.
    return toCents(*value).value_or(-1);
}

}  // namespace

// Each test puts a list into the store with start(), builds a screen over it with show(), works
// the widgets as a user would, and then compares the shown texts with the stored JSON. Sheets
// close and delete themselves after a save, so they are held by QPointer and their end is waited
// for with QTRY_VERIFY. The clock is fixed before each test, which makes ids, dates and wear
// predictable.
class AccountsAssetsScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Owns the screen through its layout; a further show() deletes the earlier window and its
    // screen.
    std::unique_ptr<QWidget> m_window;
    // Screens are built on a reference to these lists.
    std::unique_ptr<RecordLists> m_lists;
    // Counts the calls of the callback handed to the screen. init() sets it to zero and start()
    // does not, so it adds up over a whole test.
    int m_changes = 0;
    const DateTime m_now = DateTime::fromLocalParts(2025, 12, 20, 10, 0);

    // The text goes into the store before the lists are made and loaded, so a test begins as the
    // program would with data from an earlier run. Both steps are awaited; otherwise the screen
    // could be built over lists that are still empty.
    void start(const char* key, const std::string& list)
    {
        await(LocalDb::named(LocalDb::kInstitutionStore).setString(key, list));
        m_lists.reset(InstitutionDataManager::makeLists());
        await(m_lists->load());
    }

    // Language and currency are fixed to English and USD, which the expected texts rely on. The
    // window is shown and exposed before returning, since clicks need widgets that are laid out
    // and visible.
    template <typename Screen>
    Screen* show()
    {
        auto* screen = new Screen(*m_lists, QStringLiteral("en"), QStringLiteral("USD"), [this] { ++m_changes; });
        m_window = screenWindow({1100, 700});
        // Adding to the layout makes the window the screen's parent, so the screen needs no owner
        // of its own.
        m_window->layout()->addWidget(screen);
        showExposed(m_window.get());
        return screen;
    }

    // Opens an account by a click on its name. The result is null when no page came up or the top
    // one is something else, so a caller checks it before use.
    InstBankDetailScreen* openAccount(InstBanksScreen* screen, int row)
    {
        QTableView* view = screen->view();
        // visualRect answers in viewport coordinates, so the click goes to the viewport and not to
        // the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, BankAccountListModel::NameColumn)).center());
        RouteFrame* top = Navigator::of(screen)->top();
        return top ? qobject_cast<InstBankDetailScreen*>(top->content()) : nullptr;
    }

    // Opens the movement sheet of `type`, types the amount and picks the
    // target at `target` (-1: none), then presses Save.
    QPointer<BankMovementSheet> move(InstBankDetailScreen* page, const QString& type, const QString& amount,
                                     int target = -1, const QString& note = QString())
    {
        // The button is looked up by the movement's stored type, the same word that the checks and
        // the records use.
        QTest::mouseClick(page->actionButton(type), Qt::LeftButton);
        QPointer<BankMovementSheet> sheet = topSheet<BankMovementSheet>(page);
        // With no sheet open the null pointer goes back, and the caller's own check fails instead
        // of a crash here.
        if (!sheet)
            return sheet;
        sheet->amountField()->setText(amount);
        sheet->noteField()->setText(note);
        // A sheet can come without a target choice, so it is tested first. An index of -1 leaves
        // the combo box with nothing chosen, the case of a transfer without a target.
        if (sheet->targetChoice())
            sheet->targetChoice()->setCurrentIndex(target);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The pointer tells the outcome: it turns null once an accepted movement has closed the
        // sheet, and stays set while a refused one waits with its error.
        return sheet;
    }

private Q_SLOTS:
    // Runs once. The test platform is set up before the database is opened, and the database is
    // migrated before the first test touches it.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void init()
    {
        m_changes = 0;
        // Ids, movement dates and the age of assets all come from the clock, so it is held at one
        // moment until a test moves it.
        Clock::setFixed(m_now);
    }
    void cleanup()
    {
        // The window goes before the lists, because the screen inside was built on them.
        m_window.reset();
        m_lists.reset();
        // An empty value lifts the fixed time, so it does not outlast the test.
        Clock::setFixed(std::nullopt);
    }

    void aNewAccountAndAnEditThatRaisesTheOpening()
    {
        start("banks", "[]");
        auto* screen = show<InstBanksScreen>();
        QCOMPARE(screen->emptyText(), QStringLiteral("No accounts"));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QPointer<BankAccountSheet> sheet = topSheet<BankAccountSheet>(screen);
        QVERIFY(sheet);
        QCOMPARE(sheet->openingField()->text(), QStringLiteral("0"));
        QCOMPARE(sheet->typeChoice()->currentData().toString(), QStringLiteral("bank"));
        sheet->nameField()->setText(QStringLiteral("Main"));
        // Letters for the opening are refused under the field, never kept as 0.
        sheet->openingField()->setText(QStringLiteral("abc"));
        // The message is there as soon as the text changes, before any attempt to save.
        QCOMPARE(FieldProblem::shown(sheet->openingField()),
                 numberProblemText(NumberProblem::NotANumber, QStringLiteral("en")));
        QVERIFY(!sheet->saveButton()->isEnabled());
        // Return in the field is a second way to save. It must not get past the disabled button:
        // the sheet stays open and no change is counted.
        QTest::keyClick(sheet->openingField(), Qt::Key_Return);
        QVERIFY(sheet);
        QCOMPARE(m_changes, 0);
        sheet->openingField()->setText(QStringLiteral("0"));
        QVERIFY(FieldProblem::shown(sheet->openingField()).isEmpty());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The save and the sheet's deletion go through the event loop, so the end is waited for
        // and not checked at once.
        QTRY_VERIFY(!sheet);
        // The whole list is compared, so a second account or an extra member would show up too.
        QCOMPARE(dumpJson(stored("banks")),
                 dumpJson(parsed(R"([{"id":")" + std::to_string(m_now.millisSinceEpoch())
                                 + R"(","name":"Main","type":"bank","opening":0.0,"transactions":[]}])")));
        QCOMPARE(m_changes, 1);
        QCOMPARE(screen->totalText(), QStringLiteral("0 USD"));

        // A deposit, then an edit of the opening: the movements and the id stay.
        InstBankDetailScreen* page = openAccount(screen, 0);
        QVERIFY(page);
        QPointer<BankMovementSheet> deposit = move(page, QStringLiteral("deposit"), QStringLiteral("20"));
        QTRY_VERIFY(!deposit);
        // The account's page lies over the list, so it has to be closed, and the navigator back at
        // depth 0, before the row's edit action can be clicked.
        Navigator::closeRoute(page);
        QTRY_COMPARE(Navigator::of(screen)->depth(), 0);
        clickRecordAction(screen->view(), 0, BankAccountListModel::ActionsColumn, RecordRowDelegate::Action::Edit);
        sheet = topSheet<BankAccountSheet>(screen);
        QVERIFY(sheet);
        // The field shows the stored opening of 0 and not the balance, which is 20 by now. Showing
        // the balance would count the deposit twice on the next save.
        QCOMPARE(sheet->openingField()->text(), QStringLiteral("0"));
        sheet->openingField()->setText(QStringLiteral("50"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        const Json after = stored("banks");
        QCOMPARE(after[0]["id"].get<std::string>(), std::to_string(m_now.millisSinceEpoch()));
        QCOMPARE(after[0]["transactions"].size(), std::size_t(1));
        // The new opening of 50 plus the deposit of 20, in the total as well as in the row.
        QCOMPARE(screen->totalText(), QStringLiteral("70 USD"));
        QCOMPARE(cellText(screen->view(), 0, BankAccountListModel::BalanceColumn), QStringLiteral("70 USD"));
    }

    void withdrawalsUpToTheBalance()
    {
        start("banks", R"([{"id":"A","name":"A","type":"cash","opening":250.0,"transactions":[]}])");
        auto* screen = show<InstBanksScreen>();
        InstBankDetailScreen* page = openAccount(screen, 0);
        QVERIFY(page);
        QCOMPARE(page->balanceLabel()->text(), QStringLiteral("250 USD"));
        // Kept as text, so the refused withdrawal can be shown to have changed nothing in the
        // store.
        const std::string before = dumpJson(stored("banks"));
        QPointer<BankMovementSheet> sheet = move(page, QStringLiteral("withdraw"), QStringLiteral("250.5"));
        QVERIFY(sheet);
        QCOMPARE(sheet->errorText(), QStringLiteral("Withdrawal exceeds available balance"));
        QCOMPARE(dumpJson(stored("banks")), before);
        // A figure that is no amount says so under the field.
        sheet->amountField()->setText(QStringLiteral("-5"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(!FieldProblem::shown(sheet->amountField()).isEmpty());
        // The same sheet is used again after two refusals: an error must not block a later, valid
        // amount. Taking exactly the balance is allowed and leaves 0.
        sheet->amountField()->setText(QStringLiteral("250"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(page->balanceLabel()->text(), QStringLiteral("0 USD"));
        // The stored amount is positive; the minus comes from the type of the movement.
        QCOMPARE(cellText(page->movements(), 0, BankMovementModel::AmountColumn), QStringLiteral("-250 USD"));
    }

    void belowZeroOnlyDepositsAreTaken()
    {
        start("banks", R"([{"id":"A","name":"A","type":"bank","opening":-10.0,"transactions":[]},)"
                       R"({"id":"B","name":"B","type":"bank","opening":0.0,"transactions":[]}])");
        auto* screen = show<InstBanksScreen>();
        // The mark belongs to the single row: -10 carries it, and a balance of exactly 0 does not.
        QVERIFY(screen->view()->model()->index(0, 0).data(BankAccountListModel::BelowZeroRole).toBool());
        QVERIFY(!screen->view()->model()->index(1, 0).data(BankAccountListModel::BelowZeroRole).toBool());
        // The colour is a second sign of the same state, taken from the theme so that the test
        // does not fix a shade.
        QCOMPARE(screen->view()->model()->index(0, BankAccountListModel::BalanceColumn).data(Qt::ForegroundRole).value<QColor>(),
                 LedgioTheme::colour(ColourRole::DangerText));
        InstBankDetailScreen* page = openAccount(screen, 0);
        QVERIFY(page);
        QPointer<BankMovementSheet> sheet = move(page, QStringLiteral("withdraw"), QStringLiteral("1"));
        QCOMPARE(sheet->errorText(), QStringLiteral("Withdrawal exceeds available balance"));
        // Cancel over the typed amount asks before it is thrown away.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        // The sheet has a typed amount, so closing it takes a confirmed question. Without the
        // answer it would stay open and be in the way of the next movement.
        QVERIFY(answerQuestionIn(page->window(), true));
        QTRY_VERIFY(!sheet);
        // Index 0 is B, a valid target, so the refusal can only come from the balance.
        sheet = move(page, QStringLiteral("transfer"), QStringLiteral("1"), 0);
        QCOMPARE(sheet->errorText(), QStringLiteral("Withdrawal exceeds available balance"));
        // Cancel over the typed amount asks before it is thrown away.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QVERIFY(answerQuestionIn(page->window(), true));
        QTRY_VERIFY(!sheet);
        // -10 + 1 = -9: a deposit is taken although the balance stays below zero afterwards.
        sheet = move(page, QStringLiteral("deposit"), QStringLiteral("1"));
        QTRY_VERIFY(!sheet);
        QCOMPARE(page->balanceLabel()->text(), QStringLiteral("-9 USD"));
    }

    void aTransferWritesBothEntriesInOneSave()
    {
        start("banks", R"([{"id":"A","name":"A","type":"bank","opening":300.0,"transactions":[]},)"
                       R"({"id":"B","name":"B","type":"cash","opening":0.0,"transactions":[]}])");
        auto* screen = show<InstBanksScreen>();
        QCOMPARE(screen->totalText(), QStringLiteral("300 USD"));
        InstBankDetailScreen* page = openAccount(screen, 0);
        QVERIFY(page);
        // No target and too much: the balance is what is said.
        QPointer<BankMovementSheet> sheet = move(page, QStringLiteral("transfer"), QStringLiteral("500"));
        QCOMPARE(sheet->errorText(), QStringLiteral("Withdrawal exceeds available balance"));
        // 100 fits into the balance of 300, so now the missing target is what is reported.
        sheet->amountField()->setText(QStringLiteral("100"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(sheet->errorText(), QStringLiteral("Cannot transfer to the same account"));
        // Two accounts exist and one target is offered: the open account is not in the list.
        QCOMPARE(sheet->targetChoice()->count(), 1);
        sheet->targetChoice()->setCurrentIndex(0);
        sheet->noteField()->setText(QStringLiteral("n"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        const Json banks = stored("banks");
        const std::string date = m_now.toIso();
        // Both halves are read from one stored list and have the same date, amount and note; each
        // names the other account in "linkedAccountId".
        QCOMPARE(dumpJson(banks[0]["transactions"][0]),
                 dumpJson(parsed(R"({"type":"transfer_out","amount":100.0,"note":"n","date":")" + date
                                 + R"(","linkedAccountId":"B"})")));
        QCOMPARE(dumpJson(banks[1]["transactions"][0]),
                 dumpJson(parsed(R"({"type":"transfer_in","amount":100.0,"note":"n","date":")" + date
                                 + R"(","linkedAccountId":"A"})")));
        // One change for two entries: they were saved together, and the two refused attempts
        // counted for nothing. Two separate saves could leave money missing if the second one
        // failed.
        QCOMPARE(m_changes, 1);
        // 200 in A and 100 in B; moving money between accounts does not alter the sum.
        QCOMPARE(screen->totalText(), QStringLiteral("300 USD"));
        QCOMPARE(cellText(page->movements(), 0, BankMovementModel::TypeColumn), QStringLiteral("Transfer"));
    }

    void aSingleAccountCannotTransfer()
    {
        start("banks", R"([{"id":"A","name":"A","type":"bank","opening":300.0,"transactions":[]}])");
        auto* screen = show<InstBanksScreen>();
        InstBankDetailScreen* page = openAccount(screen, 0);
        QPointer<BankMovementSheet> sheet = move(page, QStringLiteral("transfer"), QStringLiteral("10"));
        QVERIFY(sheet);
        // The choice is there but empty, as there is no other account. Save is then refused with
        // the message used for a missing target.
        QCOMPARE(sheet->targetChoice()->count(), 0);
        QCOMPARE(sheet->errorText(), QStringLiteral("Cannot transfer to the same account"));
    }

    void movementRows()
    {
        // Records with gaps: the account has no type, and the second movement has no note and a
        // date that cannot be read. The page has to show them all the same.
        start("banks", R"([{"id":"A","name":"A","opening":0.0,"transactions":[)"
                       R"({"type":"deposit","amount":50.0,"note":"x","date":"2025-12-01T09:00:00.000"},)"
                       R"({"type":"transfer_out","amount":30.0,"date":"soon","linkedAccountId":"B"},)"
                       R"({"type":"transfer_in","amount":5.0,"note":"","date":"2025-11-01T09:00:00.000","linkedAccountId":"B"}]}])");
        auto* screen = show<InstBanksScreen>();
        // A missing type is shown as Bank.
        QCOMPARE(cellText(screen->view(), 0, BankAccountListModel::TypeColumn), QStringLiteral("Bank"));
        InstBankDetailScreen* page = openAccount(screen, 0);
        QTableView* rows = page->movements();
        // Incoming movements get a plus sign and the success colour, outgoing ones a minus and the
        // danger colour.
        QCOMPARE(cellText(rows, 0, BankMovementModel::AmountColumn), QStringLiteral("+50 USD"));
        QCOMPARE(rows->model()->index(0, BankMovementModel::AmountColumn).data(Qt::ForegroundRole).value<QColor>(),
                 LedgioTheme::colour(ColourRole::SuccessText));
        QCOMPARE(cellText(rows, 0, BankMovementModel::TypeColumn), QStringLiteral("Deposit"));
        QCOMPARE(cellText(rows, 1, BankMovementModel::AmountColumn), QStringLiteral("-30 USD"));
        QCOMPARE(rows->model()->index(1, BankMovementModel::AmountColumn).data(Qt::ForegroundRole).value<QColor>(),
                 LedgioTheme::colour(ColourRole::DangerText));
        // Both directions of a transfer have the same label; the sign of the amount tells them
        // apart.
        QCOMPARE(cellText(rows, 1, BankMovementModel::TypeColumn), QStringLiteral("Transfer"));
        QCOMPARE(cellText(rows, 2, BankMovementModel::TypeColumn), QStringLiteral("Transfer"));
        QCOMPARE(cellText(rows, 1, BankMovementModel::DateColumn), QStringLiteral("20/12/2025"));  // unreadable: today
        // A note that is missing shows a dash, one that is stored empty shows nothing.
        QCOMPARE(cellText(rows, 1, BankMovementModel::NoteColumn), QStringLiteral("—"));
        QCOMPARE(cellText(rows, 2, BankMovementModel::NoteColumn), QString());
    }

    void deletingAnAccountAsksNothing()
    {
        start("banks", R"([{"id":"A","name":"A","opening":100.0,"transactions":[]},)"
                       R"({"id":"B","name":"B","opening":20.0,"transactions":[]}])");
        auto* screen = show<InstBanksScreen>();
        QCOMPARE(screen->totalText(), QStringLiteral("120 USD"));
        // The first account is deleted by its row action, with no question to answer.
        clickRecordAction(screen->view(), 0, BankAccountListModel::ActionsColumn, RecordRowDelegate::Action::Delete);
        // A second click before the first delete is stored removes nothing more.
        clickRecordAction(screen->view(), 0, BankAccountListModel::ActionsColumn, RecordRowDelegate::Action::Delete);
        // The total is checked at once, 120 - 100 = 20, while the save is waited for in the next
        // line. One change is expected although there were two clicks.
        QCOMPARE(screen->totalText(), QStringLiteral("20 USD"));
        QTRY_COMPARE(m_changes, 1);
        QCOMPARE(stored("banks").size(), std::size_t(1));
        // The size alone would not tell which account was removed.
        QCOMPARE(stored("banks")[0]["id"].get<std::string>(), std::string("B"));
    }

    void aVanDepreciatesOverFiveYears()
    {
        start("assets", "[]");
        auto* screen = show<InstAssetsScreen>();
        QCOMPARE(screen->emptyText(), QStringLiteral("No assets"));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QPointer<AssetSheet> sheet = topSheet<AssetSheet>(screen);
        QVERIFY(sheet);
        // A new asset starts with a life of five years and the category equipment.
        QCOMPARE(sheet->lifeField()->text(), QStringLiteral("5"));
        QCOMPARE(sheet->categoryChoice()->currentData().toString(), QStringLiteral("equipment"));
        sheet->nameField()->setText(QStringLiteral("Van"));
        // The entry is found by its stored word and not by position, so the order of the
        // categories may change.
        sheet->categoryChoice()->setCurrentIndex(sheet->categoryChoice()->findData(QStringLiteral("vehicle")));
        sheet->costField()->setText(QStringLiteral("10000"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        Json assets = stored("assets");
        // The new asset's id is not foretold here, so it is taken out and the remaining members
        // are compared as a whole.
        assets[0].erase("id");
        QCOMPARE(dumpJson(assets), dumpJson(parsed(R"([{"name":"Van","category":"vehicle","cost":10000.0,)"
                                                   R"("usefulLifeYears":5,"purchaseDate":")" + m_now.toIso() + R"("}])")));
        // 10000 / 5.
        QCOMPARE(cellText(screen->view(), 0, AssetListModel::AnnualColumn), QStringLiteral("2,000 USD"));
        QCOMPARE(cellText(screen->view(), 0, AssetListModel::CategoryColumn), QStringLiteral("Vehicle"));
        QCOMPARE(m_changes, 1);

        // 730 days are two years of 365, so 2 x 2000 is gone and 6000 is left.
        Clock::setFixed(m_now.addMicros(730 * kDay));
        // Moving the fixed clock tells the screen nothing, so it has to be asked to work out the
        // values again.
        screen->refresh();
        QCOMPARE(cellText(screen->view(), 0, AssetListModel::CurrentColumn), QStringLiteral("6,000 USD"));
        // 1825 days are five such years, the whole life: the value is 0 and the wear equals the
        // cost.
        Clock::setFixed(m_now.addMicros(1825 * kDay));
        screen->refresh();
        QCOMPARE(cellText(screen->view(), 0, AssetListModel::CurrentColumn), QStringLiteral("0 USD"));
        QCOMPARE(screen->cardValue(1), QStringLiteral("10,000 USD"));
        // Well past the end of life the wear stops at the cost and the value does not fall below
        // 0. The cards are the value left, the wear so far and the cost, in that order.
        Clock::setFixed(m_now.addMicros(3000 * kDay));
        screen->refresh();
        QCOMPARE(screen->cardValue(0), QStringLiteral("0 USD"));
        QCOMPARE(screen->cardValue(1), QStringLiteral("10,000 USD"));
        QCOMPARE(screen->cardValue(2), QStringLiteral("10,000 USD"));
    }

    void usefulLivesAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        // The life expected in the store afterwards: the old 3 where the text is refused, the
        // typed figure where it is taken.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("annual");
        QTest::addColumn<QString>("current");
        // The stored 3 stays: refused, with the reason by the field.
        QTest::newRow("a fraction") << "2.5" << 3 << QString() << QString();
        QTest::newRow("blank") << "" << 3 << QString() << QString();
        QTest::newRow("words") << "abc" << 3 << QString() << QString();
        // With a life of zero or less nothing wears off: the yearly figure is 0 and the value
        // stays at the full cost.
        QTest::newRow("zero") << "0" << 0 << "0 USD" << "1,000 USD";
        QTest::newRow("negative") << "-2" << -2 << "0 USD" << "1,000 USD";
    }

    void usefulLivesAsTyped()
    {
        QFETCH(QString, typed);
        // This local hides the function of the same name, which is why the function is called as
        // ::stored below.
        QFETCH(int, stored);
        QFETCH(QString, annual);
        QFETCH(QString, current);
        start("assets", R"([{"name":"Desk","category":"furniture","cost":1000.0,"usefulLifeYears":3,)"
                        R"("purchaseDate":"2024-01-01T00:00:00.000"}])");
        auto* screen = show<InstAssetsScreen>();
        clickRecordAction(screen->view(), 0, AssetListModel::ActionsColumn, RecordRowDelegate::Action::Edit);
        QPointer<AssetSheet> sheet = topSheet<AssetSheet>(screen);
        QVERIFY(sheet);
        // The field gives the bare number, without the thousands comma and currency of the table,
        // so that it can be edited.
        QCOMPARE(sheet->costField()->text(), QStringLiteral("1000"));
        sheet->lifeField()->setText(typed);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // An empty yearly text in the row marks a refused life: the sheet stays open with a reason
        // and the store keeps its 3.
        if (annual.isEmpty()) {
            QVERIFY(sheet);
            QVERIFY(!FieldProblem::shown(sheet->lifeField()).isEmpty());
            QCOMPARE(m_changes, 0);
            QCOMPARE(::stored("assets")[0]["usefulLifeYears"].get<int>(), stored);
            return;
        }
        QTRY_VERIFY(!sheet);
        QCOMPARE(::stored("assets")[0]["usefulLifeYears"].get<int>(), stored);
        // An edit keeps the purchase date. Had it taken the clock's date, the asset would start a
        // new life with every edit.
        QCOMPARE(::stored("assets")[0]["purchaseDate"].get<std::string>(), std::string("2024-01-01T00:00:00.000"));
        QCOMPARE(cellText(screen->view(), 0, AssetListModel::AnnualColumn), annual);
        QCOMPARE(cellText(screen->view(), 0, AssetListModel::CurrentColumn), current);
    }

    // The accounts' total is the sum, in whole cents, of the balances their
    // rows show; the assets' cards of the costs, and of the annual wear and
    // values their rows show, the value left being the cost less the wear to
    // the cent. However the amounts add as binary fractions.
    void totalsAreTheSumOfTheShownRows_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("balance");  // of each account
        QTest::addColumn<QString>("total");    // of both accounts
        QTest::addColumn<QString>("cost");     // of the assets, one per amount
        // Amounts that have no exact binary form.
        QTest::newRow("0.30 and 2.01") << QStringList{"0.30", "2.01"} << "2.31 USD" << "4.62 USD" << "2.31 USD";
        // Ten times 0.1 added as doubles gives 0.9999999999999999, not 1.
        QTest::newRow("ten times 0.1") << QStringList(10, QStringLiteral("0.1")) << "1 USD" << "2 USD" << "1 USD";
        // Each amount is rounded before the sum: 1.01 + 1.01 + 0.13 = 2.15. Adding first would
        // give 2.135 and show 2.14, which does not match the rows.
        QTest::newRow("half cents shown rounded") << QStringList{"1.005", "1.005", "0.125"} << "2.15 USD"
                                                  << "4.30 USD" << "2.15 USD";
        // Large sums must still be right to the cent: each account holds 499,999,999,999.99, and
        // both together one cent less than twice 500,000,000,000.
        QTest::newRow("near the limit") << QStringList{"499999999998.99", "0.99", "0.01"} << "499,999,999,999.99 USD"
                                        << "999,999,999,999.98 USD" << "499,999,999,999.99 USD";
    }
    void totalsAreTheSumOfTheShownRows()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, balance);
        QFETCH(QString, total);
        QFETCH(QString, cost);
        start("banks", "[]");
        auto* banks = show<InstBanksScreen>();
        // The clock stands still, so both accounts are made in the same millisecond, and the
        // second has to get an id of its own. The opening is left at its default of 0, so the
        // balances come from the deposits alone.
        for (const char* name : {"Main", "Till"}) {
            QTest::mouseClick(banks->addButton(), Qt::LeftButton);
            QPointer<BankAccountSheet> sheet = topSheet<BankAccountSheet>(banks);
            QVERIFY(sheet);
            sheet->nameField()->setText(QString::fromLatin1(name));
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            QTRY_VERIFY(!sheet);
        }
        // The same deposits go into both accounts, which makes the total twice the balance.
        for (int row = 0; row < 2; ++row) {
            InstBankDetailScreen* page = openAccount(banks, row);
            QVERIFY(page);
            for (const QString& amount : amounts) {
                QPointer<BankMovementSheet> deposit = move(page, QStringLiteral("deposit"), amount);
                QTRY_VERIFY(!deposit);
            }
            QCOMPARE(page->balanceLabel()->text(), balance);
            // The page must be gone before the next row can be clicked, and before the list's own
            // cell is compared with what the page showed.
            Navigator::closeRoute(page);
            QTRY_COMPARE(Navigator::of(banks)->depth(), 0);
            QCOMPARE(cellText(banks->view(), row, BankAccountListModel::BalanceColumn), balance);
        }
        QCOMPARE(banks->totalText(), total);

        // The second half works on a fresh set of lists.
        start("assets", "[]");
        // This show() replaces the window, and the accounts screen is deleted with it, so `banks`
        // must not be used from here on.
        auto* assets = show<InstAssetsScreen>();
        for (const QString& amount : amounts) {
            QTest::mouseClick(assets->addButton(), Qt::LeftButton);
            QPointer<AssetSheet> sheet = topSheet<AssetSheet>(assets);
            QVERIFY(sheet);
            sheet->nameField()->setText(QStringLiteral("Desk"));
            sheet->costField()->setText(amount);
            // A third of these costs is mostly no whole number of cents, so the yearly figures
            // have to be rounded as well.
            sheet->lifeField()->setText(QStringLiteral("3"));
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            QTRY_VERIFY(!sheet);
        }
        // A hundred days on, the wear of each is no whole number of cents.
        Clock::setFixed(m_now.addMicros(100 * kDay));
        assets->refresh();
        // The cost does not depend on time, so this card still shows the plain sum.
        QCOMPARE(assets->cardValue(2), cost);
        std::int64_t annual = 0;
        std::int64_t left = 0;
        for (int row = 0; row < amounts.size(); ++row) {
            // The sums are built from the shown texts, after rounding, as a user adding up the
            // column would do. For 0.30 and 2.01 the yearly column gives 0.10 + 0.67 = 0.77 and
            // the values left 0.27 + 1.83 = 2.10.
            annual += shownCents(cellText(assets->view(), row, AssetListModel::AnnualColumn));
            left += shownCents(cellText(assets->view(), row, AssetListModel::CurrentColumn));
        }
        QCOMPARE(shownCents(assets->cardValue(0)), left);
        // None of the three cards shows the yearly wear, so its total is taken from the register,
        // over the same lists and at the same fixed time.
        QCOMPARE(toCents(AssetRegister::totals(m_lists->list(QStringLiteral("assets")), Clock::now()).annual).value_or(-1),
                 annual);
        // Value left plus wear must equal the cost to the cent. In the first row of the table that
        // is 2.10 + 0.21 = 2.31; rounding the cards independently could leave them a cent apart.
        QCOMPARE(shownCents(assets->cardValue(0)) + shownCents(assets->cardValue(1)), shownCents(assets->cardValue(2)));
    }

    void aMissingPurchaseDateAndANegativeCostKeepTheScreenUsable()
    {
        // The first asset has no purchase date. The second has a category outside the known ones
        // and a cost below zero.
        start("assets", R"([{"name":"Chair","category":"furniture","cost":500.0,"usefulLifeYears":2},)"
                        R"({"name":"Odd","category":"boat","cost":-300.0,"usefulLifeYears":2,"purchaseDate":"2020-01-01T00:00:00.000"}])");
        auto* screen = show<InstAssetsScreen>();
        QTableView* view = screen->view();
        QCOMPARE(cellText(view, 0, AssetListModel::PurchaseDateColumn), QStringLiteral("—"));
        // Without a date there is no age to count from, so nothing has worn off and the full 500
        // is left.
        QCOMPARE(cellText(view, 0, AssetListModel::CurrentColumn), QStringLiteral("500 USD"));
        QCOMPARE(cellText(view, 1, AssetListModel::CategoryColumn), QStringLiteral("Other"));
        // A negative cost does not wear either, although its two years are long over.
        QCOMPARE(cellText(view, 1, AssetListModel::CurrentColumn), QStringLiteral("-300 USD"));
        // 500 - 300 = 200, with no wear on either asset.
        QCOMPARE(screen->cardValue(0), QStringLiteral("200 USD"));
        QCOMPARE(screen->cardValue(1), QStringLiteral("0 USD"));
        // Deleting asks nothing; the cards drop by the asset's figures.
        clickRecordAction(view, 1, AssetListModel::ActionsColumn, RecordRowDelegate::Action::Delete);
        // The cards are checked right after the click, while the store is given time in the last
        // line. Removing -300 raises the value from 200 to 500.
        QCOMPARE(screen->cardValue(0), QStringLiteral("500 USD"));
        QCOMPARE(screen->cardValue(2), QStringLiteral("500 USD"));
        QTRY_COMPARE(stored("assets").size(), std::size_t(1));
    }
};

// Widgets need a full QApplication, so the main with a GUI is used.
QTEST_MAIN(AccountsAssetsScreensTest)
#include "test_accounts_assets_screens.moc"
