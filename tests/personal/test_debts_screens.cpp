// The debts list with its rows of cards, the debts trash and the personal portal,
// driven through their widgets over a real personal store.
#include "core/app_state.h"
#include "core/local_db.h"
#include "core/store_events.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/placeholder_page.h"
#include "personal/debts_service.h"
#include "personal/debt_rows_model.h"
#include "personal/debt_trash_rows_model.h"
#include "personal/screens/debts_list_screen.h"
#include "personal/screens/debts_trash_screen.h"
#include "personal/screens/personal_screen.h"
#include "support/form_debt.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/succeeded.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QAccessible>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Looked up by name at each call and not kept in the fixture, so no reference is carried past the
// wipeStores() that ends a test.
LocalDb& personal()
{
    return LocalDb::named(LocalDb::kPersonalStore);
}

// The store's update stamp for `key` as text, or an empty string when it has none. Tests read it
// before and after an action to show that nothing was written. Because init() pins the clock, they
// advance it in between: otherwise a write could leave an equal stamp and pass unseen.
QString updatedAt(const char* key)
{
    const auto text = await(personal().getUpdatedAt(key));
    return text ? toQString(*text) : QString();
}

// Local time, at midnight unless an hour is given. With the clock pinned to 5 March at 10:00, a
// debt due at(2025, 3, 5) is ten hours past its moment but still falls on the current day.
DateTime at(int year, int month, int day, int hour = 0)
{
    return DateTime::fromLocalParts(year, month, day, hour);
}

// The same instance the tests use to prepare data and to read it back, so a change made here and
// one made through a page meet in one service.
DebtsService& book()
{
    return DebtsService::instance();
}

// Stores a debt through the service, as opposed to the tests that write raw JSON under "debts",
// and returns its id for later payments, trashing or lookups. The first date is 1 March 2025 for
// all of them; `due` is what places the card in a section. `personId` has to be one of p1 to p5,
// which init() stores.
std::string addDebt(const char* type, const std::string& personId, double amount, const DateTime& due,
                    const char* offset = "1d")
{
    const Debt debt = succeeded(await(book().addDebtFor(formDebt(type, personId, amount, at(2025, 3, 1), due, offset, std::nullopt, std::nullopt))));
    // The person is one the test stored: a debt made for someone else is the test's own fault.
    if (debt.personId != personId)
        qFatal("the debt went to a person other than %s", personId.c_str());
    return debt.id;
}

QString text(const QWidget* in, const char* name)
{
    // Without the marks that keep user text and amounts in their own direction.
    const auto* label = in->findChild<QLabel*>(name);
    return label ? label->text().remove(QRegularExpression(QStringLiteral("[\x{2066}-\x{2069}]")))
                 : QStringLiteral("<none>");
}

// Strips the same direction marks as text(), for strings that come from a model instead of a
// label. The argument is taken by value because QString::remove() edits in place.
QString plain(QString shown)
{
    return shown.remove(QRegularExpression(QStringLiteral("[\x{2066}-\x{2069}]")));
}

// The cards shown, in the order of the list, as "section:person"; none while
// the list gives way to its empty state.
QStringList cardsIn(const DebtsListScreen* list)
{
    QStringList shown;
    // isHidden() tells whether the list itself was hidden, not whether the user can see it now.
    // That lets a test read the cards of a page lying under another one, where isVisible() could
    // be false.
    if (list->list()->isHidden())
        return shown;
    const DebtRowsModel* rows = list->rows();
    for (int row = 0; row < rows->rowCount(); ++row) {
        // Headings and cards are rows of one flat model, so headings have to be skipped for the
        // result to hold cards alone.
        const QModelIndex index = rows->index(row);
        if (!index.data(CardRoles::HeadingRole).toBool())
            shown << index.data(DebtRowsModel::SectionRole).toString() + QLatin1Char(':')
                         + plain(index.data(Qt::DisplayRole).toString());
    }
    return shown;
}

// The row of the card of `person`; -1 when none shows.
int cardOf(const DebtsListScreen* list, const QString& person)
{
    // The first card with that name wins, so a test that gives one person two debts could not
    // reach the second one this way. Headings are passed over, since they have a display text too.
    const DebtRowsModel* rows = list->rows();
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row);
        if (!index.data(CardRoles::HeadingRole).toBool() && plain(index.data(Qt::DisplayRole).toString()) == person)
            return row;
    }
    return -1;
}

// A text of the card of `person`.
QString cardText(const DebtsListScreen* list, const QString& person, int role)
{
    const int row = cardOf(list, person);
    return row < 0 ? QStringLiteral("<none>") : plain(list->rows()->index(row).data(role).toString());
}

// Both the row's own flag and the view have to be enabled, since either one can block a press. A
// missing card counts as not enabled, so waiting on this also waits for the card to be there.
bool cardEnabled(const DebtsListScreen* list, const QString& person)
{
    const int row = cardOf(list, person);
    return row >= 0 && (list->rows()->index(row).flags() & Qt::ItemIsEnabled) && list->list()->isEnabled();
}

// Asks the delegate which buttons it shows for the row, because the buttons belong to the delegate
// and are not child widgets that findChild() could find. A missing card offers nothing.
bool offers(const DebtsListScreen* list, const QString& person, int action)
{
    const int row = cardOf(list, person);
    return row >= 0 && list->list()->cardDelegate()->shownActions(list->rows()->index(row)).contains(action);
}

// Does not wait for what the press starts; pressAndWait() does. A click that finds no button
// leaves just a warning, and the test fails at its next check.
void press(DebtsListScreen* list, const QString& person, int action)
{
    if (!clickCardAction(list->list(), cardOf(list, person), action))
        qWarning("no such button on the card of %s", qPrintable(person));
}

// The trash's rows as "person amount".
QStringList trashRows(const DebtsTrashScreen* trash)
{
    // Every row of this model is taken as a debt, without the heading test that cardsIn() needs.
    // The order is kept, so comparisons also check the sorting, as in "Omar 70 USD" before "Lina
    // 20 USD".
    QStringList shown;
    const DebtTrashRowsModel* rows = trash->rows();
    for (int row = 0; row < rows->rowCount(); ++row)
        shown << plain(rows->index(row).data(Qt::DisplayRole).toString()) + QLatin1Char(' ')
                     + plain(rows->index(row).data(DebtTrashRowsModel::AmountRole).toString());
    return shown;
}

// Matches on the name alone and gives -1 when the debt has left the trash, which tests use to tell
// a refused deletion from a done one.
int trashRowOf(const DebtsTrashScreen* trash, const QString& person)
{
    for (int row = 0; row < trash->rows()->rowCount(); ++row)
        if (plain(trash->rows()->index(row).data(Qt::DisplayRole).toString()) == person)
            return row;
    return -1;
}

}  // namespace

// Runs the real screens in a shown window over a real store in a test folder. The platform and the
// app state last for the whole run, while the window, the pages, the persons and the debts are
// made anew for each test. A typical test stores debts through the service or as raw JSON, opens a
// page, presses its buttons, waits for the page's own signals and then compares labels, model rows
// and the stored book. Spies are created before the action they watch, and their counts tell one
// load from the next.
class DebtsScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;

    // The database file itself, for StoreSaboteur, which works on the file from outside the page
    // under test. Valid only while m_platform exists.
    QString storePath() const
    {
        return QDir(m_platform->folders->applicationSupport()).filePath(QStringLiteral("personal.db"));
    }

    // The list pushed as a page over the window, once its first load ended.
    DebtsListScreen* openList()
    {
        auto* list = new DebtsListScreen(*m_state);
        // The spy has to exist before the push, which may start the load. QSignalSpy::wait() waits
        // for a further signal, so when the load has already ended the isEmpty() check avoids a
        // full timeout and a false warning.
        QSignalSpy loaded(list, &DebtsListScreen::reloaded);
        m_pages.push_back(Navigator::attach(m_window.get())->push(list));
        // A timeout is only reported and the list is returned all the same; the checks of the
        // calling test then fail on the missing content.
        if (loaded.isEmpty() && !loaded.wait(LEDGIO_TEST_WAIT_MS))
            qWarning("the list did not load");
        return list;
    }

    // Presses a button of a card and waits until the change has ended.
    static void pressAndWait(DebtsListScreen* list, const QString& person, int action)
    {
        // Listening starts before the press, so a change that ends during the click itself is
        // still counted. The signal is expected after a refused write too, which
        // aRefusedWriteSaysNothingChanged() relies on.
        QSignalSpy ended(list, &DebtsListScreen::changeEnded);
        press(list, person, action);
        if (ended.isEmpty() && !ended.wait(LEDGIO_TEST_WAIT_MS))
            qWarning("the change did not end");
    }

    // The results of the pushed pages. No test awaits them; they are held here so that they last
    // until cleanup() has destroyed the window.
    std::vector<QCoro::Task<Navigator::Result>> m_pages;

private Q_SLOTS:
    void initTestCase()
    {
        // The platform comes first: the state is started on it, and storePath() takes its folder
        // from it.
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
    }
    void cleanupTestCase()
    {
        // Reverse of the set-up: the state goes while the platform it was started on still exists.
        m_state.reset();
        m_platform.reset();
    }
    void init()
    {
        // All due texts and sections depend on this moment, 5 March 2025 at 10:00: a debt due on 6
        // March reads "Due in 1 day(s)", and one settled in a test reads "Settled on 05/03/2025".
        Clock::setFixed(at(2025, 3, 5, 10));
        // Written straight to the store before any page or debt exists, because debts refer to
        // persons by these ids and the cards show these names.
        await(personal().setString("persons", R"([{"id":"p1","name":"Ali"},{"id":"p2","name":"Sara"},)"
                                              R"({"id":"p3","name":"Omar"},{"id":"p4","name":"Lina"},)"
                                              R"({"id":"p5","name":"Hadi"}])"));
        m_window = screenWindow(QSize(1000, 700));
        // Visibility checks and simulated clicks need a window that is really shown. Its width of
        // 1000 also matters to the portal test, which expects two cards side by side.
        showExposed(m_window.get());
    }
    void cleanup()
    {
        // The window goes first and takes its pages with it, so none of them reacts to the
        // language change or to the wiping of the stores below.
        m_window.reset();
        m_pages.clear();
        // Some tests end in French or Arabic, and a failed check leaves a test early. Qt Test runs
        // cleanup() in both cases, so the next test finds English texts again.
        await(m_state->setLanguage(QStringLiteral("en")));
        Clock::setFixed(std::nullopt);
        // Last, once no page reads the stores, so that the next test starts with an empty book.
        wipeStores();
    }

    void anEmptyBookIsBalanced()
    {
        DebtsListScreen* list = openList();
        QCOMPARE(text(list, "netLine"), QStringLiteral("Balanced — nothing owed either way"));
        // With nothing on either side the net shows a dash, whereas the two totals below still
        // show a plain "0 USD".
        QCOMPARE(text(list, "netFigure"), QStringLiteral("—"));
        QCOMPARE(text(list, "oweCardTotal"), QStringLiteral("0 USD"));
        QCOMPARE(text(list, "lendCardTotal"), QStringLiteral("0 USD"));
        QCOMPARE(text(list, "oweCardCount"), QStringLiteral("(0)"));
        QCOMPARE(text(list, "lendCardCount"), QStringLiteral("(0)"));
        QCOMPARE(text(list, "emptyTitle"), QStringLiteral("No debts yet"));
        QCOMPARE(text(list, "emptyHint"), QStringLiteral("Press + to add a loan or credit"));
        QVERIFY(!list->findChild<QWidget*>("loadingIndicator")->isVisible());
        QVERIFY(!list->findChild<QLabel*>("urgentBadge")->isVisible());
        QVERIFY(!list->findChild<QLabel*>("trashBadge")->isVisible());
    }

    // The list and the trash, opened over the dashboard, take a new
    // language at once.
    void theListAndTheTrashFollowTheLanguage()
    {
        DebtsListScreen* list = openList();
        await(m_state->setLanguage(QStringLiteral("fr")));
        // Retried, since the page may take the new language a little after setLanguage() has
        // ended.
        QTRY_COMPARE(list->findChild<PageTitleBar*>()->title(), QStringLiteral("Créances"));
        // Only the end is compared, so anything the title puts before the words does not matter.
        QVERIFY(text(list, "netTitle").endsWith(QStringLiteral("Total net")));
        QCOMPARE(list->findChild<QToolButton*>("trashButton")->accessibleName(), QStringLiteral("Corbeille"));

        auto* trash = new DebtsTrashScreen(*m_state);
        QSignalSpy loaded(trash, &DebtsTrashScreen::reloaded);
        // openList() has already attached the navigator, so it is looked up here and the trash
        // lands on top of the list.
        m_pages.push_back(Navigator::find(m_window.get())->push(trash));
        QTRY_VERIFY_WITH_TIMEOUT(loaded.size() > 0, LEDGIO_TEST_WAIT_MS);
        QCOMPARE(text(trash, "trashEmpty"), QStringLiteral("La corbeille est vide"));
        // Both pages are open now. The checks that follow include the list underneath, which has
        // to turn right-to-left and change its title although it is covered.
        await(m_state->setLanguage(QStringLiteral("ar")));
        QTRY_COMPARE(text(trash, "trashEmpty"), QStringLiteral("سلة المحذوفات فارغة"));
        QCOMPARE(trash->findChild<PageTitleBar*>()->title(), QStringLiteral("سلة المحذوفات"));
        QCOMPARE(trash->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(list->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(list->findChild<PageTitleBar*>()->title(), QStringLiteral("الذمم"));
    }

    void aNegativeNetIsWhatTheUserOwes()
    {
        // Net is what is lent less what is owed: 50 - 300 = -250. The sentence puts the direction
        // in words and drops the sign, while the figure keeps it and turns red.
        addDebt("owe", "p1", 300, at(2025, 6, 1));
        addDebt("lend", "p2", 50, at(2025, 6, 1));
        DebtsListScreen* list = openList();
        QCOMPARE(text(list, "netLine"), QStringLiteral("You owe net 250 USD"));
        QCOMPARE(text(list, "netFigure"), QStringLiteral("-250 USD"));
        QVERIFY(list->findChild<QLabel*>("netFigure")->styleSheet().contains(QStringLiteral("#e53935")));
        QCOMPARE(text(list, "oweCardCount"), QStringLiteral("(1)"));
        QCOMPARE(text(list, "lendCardTotal"), QStringLiteral("50 USD"));
    }

    void sectionsAndFilters()
    {
        // With 5 March as today, Omar's 3 March is overdue, and Lina's 5 March and Ali's 6 March
        // are due soon, the earlier one first. Sara's 7 March is too far off for that and stays
        // under what the user owes, as Hadi stays under what is owed to the user. Lina's date is
        // midnight, already past at 10:00, so the comparison goes by day and not by hour.
        addDebt("owe", "p1", 10, at(2025, 3, 6));   // Ali: due tomorrow, urgent
        addDebt("owe", "p2", 20, at(2025, 3, 7));   // Sara: in two days
        addDebt("owe", "p3", 30, at(2025, 3, 3));   // Omar: overdue
        addDebt("lend", "p4", 40, at(2025, 3, 5));  // Lina: due today
        addDebt("lend", "p5", 50, at(2025, 3, 20)); // Hadi: later
        DebtsListScreen* list = openList();
        // The rows are read from the page's own snapshot, not from a copy of the book.
        QVERIFY(list->rows()->snapshot() && list->rows()->snapshot()->sharesBookWith(*list->snapshot()));
        // Omar's debt is past its due date: overdue, never "due soon".
        QCOMPARE(cardsIn(list), (QStringList{"sec_overdue:Omar", "sec_urgent:Lina", "sec_urgent:Ali", "sec_owe:Sara",
                                             "sec_lend:Hadi"}));
        // cardsIn() leaves the headings out, so they are gathered apart. Each section has its
        // heading once, even "Due soon" with its two cards.
        QStringList headers;
        for (int row = 0; row < list->rows()->rowCount(); ++row)
            if (list->rows()->index(row).data(CardRoles::HeadingRole).toBool())
                headers << list->rows()->index(row).data().toString();
        QCOMPARE(headers, (QStringList{"Overdue", "Due soon", "I owe", "Owed to me"}));
        // One overdue debt plus two due soon: Omar, Lina and Ali.
        QCOMPARE(text(list, "urgentBadge"), QStringLiteral("3"));
        QCOMPARE(cardText(list, "Ali", DebtRowsModel::DueTextRole), QStringLiteral("Due in 1 day(s) – 06/03/2025"));
        QCOMPARE(cardText(list, "Omar", DebtRowsModel::DueTextRole), QStringLiteral("Overdue! was due 03/03/2025"));
        QCOMPARE(cardText(list, "Sara", DebtRowsModel::DueTextRole), QStringLiteral("Due 07/03/2025 – 2 day(s)"));
        QCOMPARE(cardText(list, "Sara", DebtRowsModel::PaidTextRole), QStringLiteral("Not paid yet"));
        // The card's detail line must carry the paid text as well, not just the role that holds it
        // alone.
        QVERIFY(cardText(list, "Sara", CardRoles::DetailRole).contains(QStringLiteral("Not paid yet")));

        // The filter goes by the kind of debt and not by section: Omar and Ali stay under overdue
        // and due soon because they are owed by the user, while Lina and Hadi drop out.
        QTest::mouseClick(list->findChild<QPushButton*>("filterTab1"), Qt::LeftButton);
        QTRY_COMPARE(cardsIn(list), (QStringList{"sec_overdue:Omar", "sec_urgent:Ali", "sec_owe:Sara"}));
        // None of the five debts matches this tab. The page then shows the same empty state as a
        // book without debts, and cardsIn() is empty because the list itself is hidden.
        QTest::mouseClick(list->findChild<QPushButton*>("filterTab3"), Qt::LeftButton);
        QTRY_VERIFY(list->findChild<QWidget*>("emptyState")->isVisible());
        QCOMPARE(text(list, "emptyTitle"), QStringLiteral("No debts yet"));
        QVERIFY(cardsIn(list).isEmpty());
        QVERIFY(list->findChild<QPushButton*>("filterTab3")->isChecked());

        // A screen reader's toggle filters as a click does.
        QAccessibleInterface* lend = QAccessible::queryAccessibleInterface(list->findChild<QPushButton*>("filterTab2"));
        QVERIFY(lend && lend->actionInterface());
        // Goes through the accessibility interface without a mouse event, so a filter tied to
        // mouse clicks alone would fail here. It also has to release the tab checked before, as
        // the tabs exclude one another.
        lend->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(cardsIn(list), (QStringList{"sec_urgent:Lina", "sec_lend:Hadi"}));
        QVERIFY(list->findChild<QPushButton*>("filterTab2")->isChecked());
        QVERIFY(!list->findChild<QPushButton*>("filterTab3")->isChecked());
    }

    void remindShowsAMessageAndWritesNothing()
    {
        addDebt("lend", "p4", 40, at(2025, 5, 5));
        // Taken before the press and compared at the end. The clock is moved in between so that a
        // write would show as a different stamp.
        const QString before = updatedAt("debts");
        DebtsListScreen* list = openList();
        Clock::advance(5000000);
        // No changeEnded is awaited, since a reminder changes nothing in the book; its message is
        // expected as soon as the press returns.
        press(list, "Lina", DebtRowsModel::RemindAction);
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Reminder set"));
        QVERIFY(snackStyleIn(m_window.get()).contains(QStringLiteral("#ff00897b")));
        QCOMPARE(updatedAt("debts"), before);
        QVERIFY(!offers(list, "Lina", DebtRowsModel::PartialAction));
    }

    void movingToTrashAsksAndUndoBringsTheDebtBack()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 5, 5));
        // A part payment before the debt is trashed, so that undoing has something to lose: 100 -
        // 30 leaves 70 and makes 30%, the values compared at the end.
        succeeded(await(book().addPayment(id, 30, at(2025, 3, 2), std::nullopt)));
        DebtsListScreen* list = openList();
        // Read after the set-up has written, so a difference could come only from the presses
        // below.
        const QString before = updatedAt("debts");
        Clock::advance(5000000);
        press(list, "Ali", DebtRowsModel::TrashAction);
        // Answering no has to leave the card in place and usable, with the stamp of the book
        // unchanged.
        QVERIFY(answerQuestionIn(m_window.get(), false));
        QTRY_VERIFY(cardEnabled(list, "Ali"));
        QCOMPARE(updatedAt("debts"), before);

        // Created after the refused attempt, so nothing that attempt may have signalled is
        // mistaken for the end of this one.
        QSignalSpy ended(list, &DebtsListScreen::changeEnded);
        press(list, "Ali", DebtRowsModel::TrashAction);
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() > 0, LEDGIO_TEST_WAIT_MS);
        QCOMPARE(cardOf(list, "Ali"), -1);
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Moved to trash"));
        QCOMPARE(text(list, "trashBadge"), QStringLiteral("1"));
        // Found inside the message bar, since the page has other push buttons. The press has to
        // come while the message is still up.
        auto* undo = m_window->findChild<QFrame*>("appSnack")->findChild<QPushButton*>();
        QVERIFY(undo);
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        QTest::mouseClick(undo, Qt::LeftButton);
        // Waits for the card itself to come back, then checks that the payment came back with the
        // debt.
        QTRY_VERIFY(cardOf(list, "Ali") >= 0);
        QCOMPARE(cardText(list, "Ali", DebtRowsModel::RemainingRole), QStringLiteral("70 USD"));
        QCOMPARE(cardText(list, "Ali", CardRoles::TrailingRole), QStringLiteral("70 USD"));
        QCOMPARE(cardText(list, "Ali", DebtRowsModel::PaidTextRole), QStringLiteral("Paid: 30 USD"));
        QCOMPARE(cardText(list, "Ali", DebtRowsModel::PercentRole), QStringLiteral("30%"));
    }

    void settlingMovesTheCardToDone()
    {
        addDebt("owe", "p1", 100, at(2025, 5, 5));
        DebtsListScreen* list = openList();
        pressAndWait(list, "Ali", DebtRowsModel::SettleAction);
        QCOMPARE(cardText(list, "Ali", DebtRowsModel::SectionRole), QStringLiteral("sec_done"));
        // The settling date is the pinned day of the clock, not the due date of 5 May.
        QCOMPARE(cardText(list, "Ali", DebtRowsModel::DueTextRole), QStringLiteral("Settled on 05/03/2025"));
        QCOMPARE(cardText(list, "Ali", DebtRowsModel::TypeTextRole), QStringLiteral("Done"));
        QVERIFY(!offers(list, "Ali", DebtRowsModel::SettleAction));
        QVERIFY(list->rows()->index(cardOf(list, "Ali")).data(CardRoles::FadedRole).toBool());
        // A settled debt stays in the list but no longer counts among those the user owes.
        QCOMPARE(text(list, "oweCardCount"), QStringLiteral("(0)"));
    }

    void aRefusedWriteSaysNothingChanged()
    {
        addDebt("owe", "p1", 100, at(2025, 5, 5));
        DebtsListScreen* list = openList();
        // Put in place after the list has loaded, so the read succeeds and only the write is
        // refused. It is a local, so its hold ends with the test, before cleanup() writes to the
        // stores.
        StoreSaboteur saboteur(storePath());
        saboteur.refuseWrites("debts");
        pressAndWait(list, "Ali", DebtRowsModel::SettleAction);
        QVERIFY(snackTextIn(m_window.get()).startsWith(QStringLiteral("Nothing was changed")));
        QVERIFY(snackStyleIn(m_window.get()).contains(QStringLiteral("#fff44336")));
        // The card must not move ahead of the store: after the refusal it is still in its old
        // section and can be pressed again.
        QCOMPARE(cardText(list, "Ali", DebtRowsModel::SectionRole), QStringLiteral("sec_owe"));
        QVERIFY(cardEnabled(list, "Ali"));
    }

    void aPulledBookShowsAtOnce()
    {
        DebtsListScreen* list = openList();
        // Created after openList(), so the first load is not counted and one entry means one
        // reload caused by the pull.
        QSignalSpy reloads(list, &DebtsListScreen::reloaded);
        // Written past the service, as a pull would do; the page learns of it through the
        // notification that follows.
        await(personal().setString("debts", R"([{"id":"x","type":"lend","personId":"p2","amount":70.0,)"
                                            R"("dueDate":"2025-06-01T00:00:00.000","status":"active"}])"));
        StoreEvents::instance().notifyServerWrite(QStringLiteral("personal"), QStringLiteral("debts"));
        QTRY_VERIFY_WITH_TIMEOUT(reloads.size() > 0, LEDGIO_TEST_WAIT_MS);
        QCOMPARE(cardsIn(list), QStringList{"sec_lend:Sara"});
        // The same key but another store: this must not touch the personal page, so the store's
        // name has to be compared along with the key.
        StoreEvents::instance().notifyServerWrite(QStringLiteral("ledgio"), QStringLiteral("debts"));
        // The absence of a signal cannot be waited for, so the count is watched for a while and
        // has to stay at one.
        QVERIFY(neverWithin([&] { return reloads.size() > 1; }));
    }

    // Two pages over the book hold one copy of it: a page opened after a
    // save reads the book the save left, and a pull reaches both.
    void pagesShareOneBookThroughASaveAndAPull()
    {
        const std::string owed = addDebt("owe", "p1", 100, at(2025, 6, 1));
        addDebt("lend", "p2", 50, at(2025, 6, 1));
        DebtsListScreen* list = openList();
        pressAndWait(list, "Ali", DebtRowsModel::SettleAction);
        QCOMPARE(cardText(list, "Ali", DebtRowsModel::SectionRole), QStringLiteral("sec_done"));
        auto* trash = new DebtsTrashScreen(*m_state);
        QSignalSpy trashReads(trash, &DebtsTrashScreen::reloaded);
        m_pages.push_back(Navigator::attach(m_window.get())->push(trash));
        QTRY_VERIFY_WITH_TIMEOUT(trashReads.size() > 0, LEDGIO_TEST_WAIT_MS);
        // Checks that both snapshots hold the very same book, which equal contents alone would not
        // show.
        QVERIFY(trash->snapshot()->sharesBookWith(*list->snapshot()));
        // The settled debt is not in the trash, yet the trash page can look it up, because its
        // snapshot covers the whole book and not just the rows it shows.
        QVERIFY(trash->snapshot()->debtById(owed)->isDone());

        QSignalSpy listReads(list, &DebtsListScreen::reloaded);
        // Replaces both earlier debts. The one with a "trashedAt" belongs to the trash page and
        // the other to the list, so one write gives each page something new.
        await(personal().setString("debts", R"([{"id":"x","type":"lend","personId":"p3","amount":70.0,)"
                                            R"("dueDate":"2025-06-01T00:00:00.000","status":"active",)"
                                            R"("trashedAt":"2025-03-04T00:00:00.000"},)"
                                            R"({"id":"y","type":"owe","personId":"p4","amount":20.0,)"
                                            R"("dueDate":"2025-06-01T00:00:00.000","status":"active"}])"));
        StoreEvents::instance().notifyServerWrite(QStringLiteral("personal"), QStringLiteral("debts"));
        // The two limits differ because listReads was created after the list had loaded, whereas
        // trashReads already holds the trash's first load.
        QTRY_VERIFY_WITH_TIMEOUT(listReads.size() > 0 && trashReads.size() > 1, LEDGIO_TEST_WAIT_MS);
        QTRY_COMPARE(cardsIn(list), QStringList{"sec_owe:Lina"});
        QTRY_COMPARE(trashRows(trash), QStringList{"Omar 70 USD"});
        // After the pull the two pages must again share one book, not hold two equal ones read
        // separately.
        QVERIFY(trash->snapshot()->sharesBookWith(*list->snapshot()));
    }

    // The trash shows at once, its loading line under its title, and its
    // rows follow; a pull that lands before they do shows each row once,
    // as the pull left it.
    void aPullLandingAsTheTrashOpensShowsEachRowOnce()
    {
        // Gives the service a book with Ali's debt in the trash. The raw write below replaces it,
        // so a row for Ali at the end would mean that an outdated book was shown.
        const std::string first = addDebt("owe", "p1", 100, at(2025, 6, 1));
        succeeded(await(book().trashDebt(first)));
        // What a pull wrote, told once the trash has opened.
        await(personal().setString("debts", R"([{"id":"x","type":"lend","personId":"p3","amount":70.0,)"
                                            R"("dueDate":"2025-06-01T00:00:00.000","status":"active",)"
                                            R"("trashedAt":"2025-03-04T00:00:00.000"},)"
                                            R"({"id":"y","type":"owe","personId":"p4","amount":20.0,)"
                                            R"("dueDate":"2025-06-01T00:00:00.000","status":"active",)"
                                            R"("trashedAt":"2025-03-03T00:00:00.000"}])"));
        auto* trash = new DebtsTrashScreen(*m_state);
        QSignalSpy reads(trash, &DebtsTrashScreen::reloaded);
        m_pages.push_back(Navigator::attach(m_window.get())->push(trash));
        // There is deliberately no wait between the push and these checks: they describe the page
        // before its rows arrive, and the missing snapshot proves that the load has not ended.
        QVERIFY(trash->isVisible());
        QVERIFY(trash->findChild<PageTitleBar*>()->isVisible());
        QVERIFY(trash->findChild<QWidget*>("loadingIndicator")->isVisible());
        QVERIFY(!trash->snapshot());
        // Told while the first load is still under way, so two reads can overlap.
        StoreEvents::instance().notifyServerWrite(QStringLiteral("personal"), QStringLiteral("debts"));

        QTRY_VERIFY_WITH_TIMEOUT(!reads.isEmpty(), LEDGIO_TEST_WAIT_MS);
        // The most recently trashed debt comes first: Omar's of 4 March before Lina's of 3 March.
        QCOMPARE(trashRows(trash), (QStringList{"Omar 70 USD", "Lina 20 USD"}));
        QVERIFY(!trash->findChild<QWidget*>("loadingIndicator")->isVisible());
        QVERIFY(trash->list()->isVisible());
        // A late second read could still add the rows again or reorder them, so the result is
        // watched a while longer instead of being compared once.
        QVERIFY(neverWithin([&] { return trashRows(trash) != QStringList{"Omar 70 USD", "Lina 20 USD"}; }));
    }

    void aFailedLoadShowsWhyAndALanguageChangeTriesAgain()
    {
        // Held by pointer so that it can be let go in the middle of the test. It has to block the
        // file before the list is made, or the first load would succeed.
        auto saboteur = std::make_unique<StoreSaboteur>(storePath());
        saboteur->refuseReads();
        auto* list = new DebtsListScreen(*m_state);
        // Pushed by hand, because openList() waits for a finished load within the usual time, and
        // this one fails only after the longer busy wait.
        m_pages.push_back(Navigator::attach(m_window.get())->push(list));
        // The store gives up on the locked file after its busy wait.
        QTRY_VERIFY_WITH_TIMEOUT(list->findChild<QLabel*>("loadError")->isVisible(), 20000);
        // Only the fixed opening is compared, as the reason behind it comes from the store.
        QVERIFY(text(list, "loadError").startsWith(QStringLiteral("The debts could not be read:")));
        QVERIFY(!list->findChild<QWidget*>("loadingIndicator")->isVisible());
        // Once the store reads again, a language change reads the book
        // again instead of keeping the old language's failure.
        saboteur.reset();
        await(m_state->setLanguage(QStringLiteral("fr")));
        QTRY_VERIFY_WITH_TIMEOUT(!list->findChild<QLabel*>("loadError")->isVisible(), 20000);
        await(m_state->setLanguage(QStringLiteral("en")));
    }

    void theTrashRestoresDeletesAndEmpties()
    {
        // Three of these debts go to the trash and `kept` stays out. There are three payments, one
        // each for `partly`, `kept` and `other`, and the counts further down are taken from them.
        const std::string partly = addDebt("owe", "p1", 100, at(2025, 5, 5));
        const std::string done = addDebt("lend", "p2", 60, at(2025, 5, 5));
        const std::string kept = addDebt("owe", "p3", 10, at(2025, 5, 5));
        const std::string other = addDebt("lend", "p4", 20, at(2025, 5, 5));
        succeeded(await(book().addPayment(partly, 40, at(2025, 3, 2), std::nullopt)));
        succeeded(await(book().addPayment(kept, 5, at(2025, 3, 2), std::nullopt)));
        succeeded(await(book().addPayment(other, 5, at(2025, 3, 2), std::nullopt)));
        succeeded(await(book().markDone(done)));
        succeeded(await(book().trashDebt(partly)));
        // Moving the clock gives each trashing its own time, which fixes the order of the rows,
        // newest first: Lina, Sara, Ali.
        Clock::advance(1000000);
        succeeded(await(book().trashDebt(done)));
        Clock::advance(1000000);
        succeeded(await(book().trashDebt(other)));
        DebtsListScreen* list = openList();
        QCOMPARE(text(list, "trashBadge"), QStringLiteral("3"));
        // Watches the list from before the trash opens; it is checked only after the trash has
        // been left.
        QSignalSpy reloads(list, &DebtsListScreen::reloaded);

        QTest::mouseClick(list->findChild<QToolButton*>("trashButton"), Qt::LeftButton);
        DebtsTrashScreen* trash = nullptr;
        // The pointer is assigned inside the condition, so each retry searches again. The page may
        // not exist at first, and its snapshot is null until the load has ended.
        QTRY_VERIFY((trash = m_window->findChild<DebtsTrashScreen*>()) && trash->snapshot());
        // The amounts are the full ones: Ali shows 100 although 40 are already paid.
        QCOMPARE(trashRows(trash), (QStringList{"Lina 20 USD", "Sara 60 USD", "Ali 100 USD"}));

        // Restoring the done debt brings it back done.
        const auto pressIn = [&](const char* person, int action) {
            // A failed QVERIFY leaves only this lambda. The failure is recorded, but the test runs
            // on to its next check.
            QVERIFY(clickCardAction(trash->list(), trashRowOf(trash, QLatin1String(person)), action));
        };
        {
            // Has a scope of its own, so the restore is not counted by the later spy, whose totals
            // matter.
            QSignalSpy restored(trash, &DebtsTrashScreen::changeEnded);
            pressIn("Sara", DebtTrashRowsModel::RestoreAction);
            QTRY_VERIFY_WITH_TIMEOUT(restored.size() > 0, LEDGIO_TEST_WAIT_MS);
        }
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Restored"));
        // Read back through the service, so the check concerns the book itself and not what the
        // page shows.
        const DebtsData afterRestore = succeeded(await(book().load()));
        QVERIFY(afterRestore.debtById(done)->isDone());
        QVERIFY(afterRestore.debtById(done)->doneDate.has_value());

        // Deleting one for good removes its own payments only.
        pressIn("Ali", DebtTrashRowsModel::DeleteAction);
        QVERIFY(answerQuestionIn(m_window.get(), false));
        // Waits until the list takes input again after the refusal, since the key press below
        // needs an enabled view.
        QTRY_VERIFY(trashRowOf(trash, "Ali") >= 0 && trash->list()->isEnabled());
        // Delete on the current card asks the same question.
        trash->list()->setCurrentIndex(trash->rows()->index(trashRowOf(trash, "Ali")));
        // The key goes to the view and acts on its current card, so both the current index and the
        // focus have to be set first.
        trash->list()->setFocus();
        QTest::keyClick(trash->list(), Qt::Key_Delete);
        // Created after the key but before the answer, which is early enough: the deletion starts
        // only once the question is answered with yes.
        QSignalSpy ended(trash, &DebtsTrashScreen::changeEnded);
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() > 0, LEDGIO_TEST_WAIT_MS);
        DebtsData data = succeeded(await(book().load()));
        QVERIFY(!data.debtById(partly));
        // Of the three payments Ali's is gone; those of Omar and Lina remain.
        QCOMPARE(data.payments().size(), std::size_t(2));

        // Emptying removes the rest and their payments.
        QTest::mouseClick(trash->findChild<QToolButton*>("emptyTrashButton"), Qt::LeftButton);
        QVERIFY(answerQuestionIn(m_window.get(), true));
        // The same spy already holds the single deletion, so the emptying is the second entry.
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() > 1, LEDGIO_TEST_WAIT_MS);
        data = succeeded(await(book().load()));
        QCOMPARE(data.trashedCount(), 0);
        // Lina's payment went with her debt. The one left is Omar's, whose debt was never in the
        // trash.
        QCOMPARE(data.payments().size(), std::size_t(1));
        QCOMPARE(text(trash, "trashEmpty"), QStringLiteral("Trash is empty"));
        QVERIFY(!trash->findChild<QToolButton*>("emptyTrashButton")->isVisible());

        // Leaving reloads the list, where the restored debt is done.
        QTest::mouseClick(trash->findChild<PageTitleBar*>()->backButton(), Qt::LeftButton);
        // The trash was changed, so going back must reload; leavingAnUnchangedTrashDoesNotReload()
        // covers the opposite case.
        QTRY_VERIFY_WITH_TIMEOUT(reloads.size() > 0, LEDGIO_TEST_WAIT_MS);
        QCOMPARE(cardText(list, "Sara", DebtRowsModel::SectionRole), QStringLiteral("sec_done"));
        QVERIFY(!list->findChild<QLabel*>("trashBadge")->isVisible());
    }

    void leavingAnUnchangedTrashDoesNotReload()
    {
        // The trash holds a debt, so its page opens with a row and the test leaves it untouched.
        const std::string id = addDebt("owe", "p1", 100, at(2025, 5, 5));
        succeeded(await(book().trashDebt(id)));
        DebtsListScreen* list = openList();
        QSignalSpy reloads(list, &DebtsListScreen::reloaded);
        QTest::mouseClick(list->findChild<QToolButton*>("trashButton"), Qt::LeftButton);
        DebtsTrashScreen* trash = nullptr;
        QTRY_VERIFY((trash = m_window->findChild<DebtsTrashScreen*>()) && trash->snapshot());
        QTest::mouseClick(trash->findChild<PageTitleBar*>()->backButton(), Qt::LeftButton);
        // The page has to be gone before the watch below begins, or it could end before the return
        // to the list had a chance to cause a reload.
        QTRY_VERIFY(!m_window->findChild<DebtsTrashScreen*>());
        QVERIFY(neverWithin([&] { return !reloads.isEmpty(); }));
    }

    void thePortalCountsUrgentDebtsAgainWhenTheListCloses()
    {
        // The badge adds overdue and due-soon debts: 2 + 1 = 3. The one due on 6 April is left
        // out.
        addDebt("owe", "p1", 10, at(2025, 3, 1));   // overdue
        addDebt("lend", "p2", 10, at(2025, 3, 2));  // overdue
        addDebt("owe", "p3", 10, at(2025, 3, 6));   // urgent
        addDebt("owe", "p4", 10, at(2025, 4, 6));   // upcoming
        auto* portal = new PersonalScreen(*m_state);
        QSignalSpy badge(portal, &PersonalScreen::badgeLoaded);
        // The portal is the window's own content and not a pushed page, so a navigator is attached
        // separately for the pages its cards open.
        m_window->layout()->addWidget(portal);
        Navigator::attach(m_window.get());
        QTRY_VERIFY_WITH_TIMEOUT(badge.size() > 0, LEDGIO_TEST_WAIT_MS);
        QCOMPARE(text(portal, "debtsBadge"), QStringLiteral("3"));
        QVERIFY(portal->findChild<QLabel*>("debtsBadge")->isVisible());
        // Searched within the one card, because a search from the portal could return another
        // card's subtitle.
        QCOMPARE(text(portal->findChild<QWidget*>("debtsCard"), "cardSubtitle"), QStringLiteral("Loans & Credits"));
        // Equal heights mean that the cards stand side by side at a width of 1000; the resize to
        // 600 further down expects them stacked, accounts on top.
        QCOMPARE(portal->findChild<QWidget*>("accountsCard")->y(), portal->findChild<QWidget*>("debtsCard")->y());

        QTest::mouseClick(portal->findChild<QWidget*>("debtsCard"), Qt::LeftButton);
        DebtsListScreen* list = nullptr;
        QTRY_VERIFY((list = m_window->findChild<DebtsListScreen*>()) && list->snapshot());
        // The list shows the book the portal counted in: the book is held once.
        QVERIFY(portal->book() && list->snapshot()->sharesBookWith(*portal->book()));
        // Settling Omar's debt, the one due soon, takes the count from 3 to 2.
        pressAndWait(list, "Omar", DebtRowsModel::SettleAction);
        QTest::mouseClick(list->findChild<PageTitleBar*>()->backButton(), Qt::LeftButton);
        // The first entry is the load at opening, so a second one shows that closing the list made
        // the portal count again.
        QTRY_VERIFY_WITH_TIMEOUT(badge.size() > 1, LEDGIO_TEST_WAIT_MS);
        QCOMPARE(text(portal, "debtsBadge"), QStringLiteral("2"));

        m_window->resize(600, 700);
        QTRY_VERIFY(portal->findChild<QWidget*>("accountsCard")->y() < portal->findChild<QWidget*>("debtsCard")->y());

        QTest::mouseClick(portal->findChild<QWidget*>("accountsCard"), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<QWidget*>("PersonalDashboard"));
    }

    void aNewUserSeesNoBadge()
    {
        auto* portal = new PersonalScreen(*m_state);
        QSignalSpy badge(portal, &PersonalScreen::badgeLoaded);
        m_window->layout()->addWidget(portal);
        QTRY_VERIFY_WITH_TIMEOUT(badge.size() > 0, LEDGIO_TEST_WAIT_MS);
        // A count of zero hides the badge instead of showing "0".
        QVERIFY(!portal->findChild<QLabel*>("debtsBadge")->isVisible());
        QCOMPARE(text(portal, "portalTitle"), QStringLiteral("Personal Account"));
        QCOMPARE(text(portal, "portalLine"), QStringLiteral("Choose a service"));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots in the
// order they are declared, each test between init() and cleanup().
QTEST_MAIN(DebtsScreensTest)
#include "test_debts_screens.moc"
