// The debt detail page with its payments and the person profile, driven
// through their widgets over a real personal store, and the profile's
// figures worked out without widgets.
#include "core/app_state.h"
#include "core/local_db.h"
#include "core/store_events.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/snack.h"
#include "personal/debts_service.h"
#include "personal/person_profile_model.h"
#include "personal/screens/add_debt_screen.h"
#include "personal/debt_rows_model.h"
#include "personal/person_timeline_model.h"
#include "personal/screens/debt_detail_screen.h"
#include "personal/screens/debts_list_screen.h"
#include "personal/screens/person_profile_screen.h"
#include "support/form_debt.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/succeeded.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Looks the store up by name at each use, so no test keeps a reference to it from one test to the
// next.
LocalDb& personal()
{
    return LocalDb::named(LocalDb::kPersonalStore);
}

// Reads the raw text under a key, past the service and its parsing. A key that was never written
// gives "<absent>", which a comparison can tell from an empty string or an empty list.
QString stored(const char* key)
{
    const auto text = await(personal().getString(key));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

// Builds a moment from local calendar parts, midnight unless an hour is given. Midnight is also
// what the page's date button yields for a picked day, so the two compare equal.
DateTime at(int year, int month, int day, int hour = 0)
{
    return DateTime::fromLocalParts(year, month, day, hour);
}

DebtsService& book()
{
    return DebtsService::instance();
}

// Stores a debt through the service, without a page, and returns its id. By default it starts on 1
// March 2025, four days before the fixed clock, and has the offset "1d"; tests that check due
// dates or ordering pass their own values.
std::string addDebt(const char* type, const std::string& personId, double amount, const DateTime& due,
                    const char* offset = "1d", const DateTime& start = at(2025, 3, 1))
{
    // The argument after the offset is the note; nullopt leaves the debt without one.
    const Debt debt = succeeded(await(book().addDebtFor(formDebt(type, personId, amount, start, due, offset, std::nullopt, std::nullopt))));
    // The person is one the test stored: a debt made for someone else is the test's own fault.
    if (debt.personId != personId)
        qFatal("the debt went to a person other than %s", personId.c_str());
    return debt.id;
}

// Records a payment through the service with a date of the test's choosing, so history can be
// prepared in any order before a page opens. A failed write is caught here by succeeded and not by
// a later comparison.
void pay(const std::string& debtId, double amount, const DateTime& when)
{
    succeeded(await(book().addPayment(debtId, amount, when, std::nullopt)));
}

QString text(const QWidget* in, const char* name)
{
    // Without the marks that keep user text and amounts in their own direction.
    const auto* label = in ? in->findChild<QLabel*>(name) : nullptr;
    // The marks are removed from the copy that text() returns; the label on the page keeps them.
    return label ? label->text().remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")))
                 : QStringLiteral("<none>");
}

QStringList texts(const QWidget* in, const char* row, const char* name)
{
    QStringList found;
    for (const QWidget* each : in->findChildren<QFrame*>(row))
        found << text(each, name);
    return found;
}

// One text of each row of the person's timeline, in order.
QStringList timelineTexts(const PersonProfileScreen* profile, int role)
{
    // Reads the rows from the model and not from child labels, so the result covers the whole
    // timeline whatever part of the list is scrolled into view.
    QStringList found;
    const PersonTimelineModel* rows = profile->timelineRows();
    for (int row = 0; row < rows->rowCount(); ++row)
        found << rows->index(row).data(role).toString().remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
    return found;
}

using Closed = std::shared_ptr<std::optional<Navigator::Result>>;

// Waits for a pushed page to close and puts its answer into the shared slot. Both parameters are
// taken by value, so they live in the coroutine's frame: the page may close after the caller's own
// copies are gone.
QCoro::Task<> keepResult(QCoro::Task<Navigator::Result> page, Closed into)
{
    *into = co_await std::move(page);
}

}  // namespace

// Every test starts from the same ground: the clock fixed at 5 March 2025, 10:00, the persons p1
// "Ali" and p2 "Sara", and a new window. The platform and the app state are built once and shared,
// so a test that changes the state relies on cleanup to put it back.
class DebtPagesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Shared by all tests of the run and handed to each page. It has to be gone before the
    // platform it was started on.
    std::unique_ptr<AppState> m_state;
    // Made anew for each test; the navigator that carries the pages is attached to it.
    std::unique_ptr<QWidget> m_window;
    // Holds the tasks of the pushed pages until cleanup, so that they are still there to take a
    // page's answer however late in the test it closes.
    std::vector<QCoro::Task<>> m_pages;

    // The file behind the personal store, for the saboteur, which works on the path and not on the
    // LocalDb object.
    QString storePath() const
    {
        return QDir(m_platform->folders->applicationSupport()).filePath(QStringLiteral("personal.db"));
    }

    // A page pushed over the window; `closed` receives what it closed with.
    template <typename Page>
    Page* open(Page* page, Closed closed = std::make_shared<std::optional<Navigator::Result>>())
    {
        // The spy exists before the push, so a load that finishes during the push is counted too.
        QSignalSpy loaded(page, &Page::reloaded);
        m_pages.push_back(keepResult(Navigator::attach(m_window.get())->push(page), closed));
        // wait() only notices signals that arrive after it is called, so an earlier one is checked
        // for first. A timeout only warns: QVERIFY returns without a value and cannot be used in a
        // function that returns the page. The test's next comparison then fails.
        if (loaded.isEmpty() && !loaded.wait(LEDGIO_TEST_WAIT_MS))
            qWarning("the page did not load");
        return page;
    }

    DebtDetailScreen* openDetail(const std::string& id, Closed closed = std::make_shared<std::optional<Navigator::Result>>())
    {
        return open(new DebtDetailScreen(*m_state, id), closed);
    }

    PersonProfileScreen* openProfile(const std::string& id,
                                     Closed closed = std::make_shared<std::optional<Navigator::Result>>())
    {
        return open(new PersonProfileScreen(*m_state, id), closed);
    }

    // Replaces the field's content by key events, as a user would, so the field's own input
    // handling runs. setText would go round it.
    static void typeAmount(DebtDetailScreen* page, const QString& typed)
    {
        auto* edit = page->findChild<QLineEdit*>("paymentAmount");
        edit->selectAll();
        // Delete removes the selected text, so typing begins in an empty field even when an
        // earlier step left an amount there.
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : typed) {
            // keyClick takes only plain ASCII characters. Others, such as the Arabic-Indic digits,
            // are sent as the text of an unknown key.
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Clicks and waits until the screen emits the given signal, which is passed in the SIGNAL()
    // form. The spy is set up before the click, so a change that ends within the click itself is
    // not missed. Running out of time warns and leaves the verdict to the checks that follow.
    static void clickAndWait(QWidget* button, QObject* screen, const char* signal)
    {
        QSignalSpy ended(screen, signal);
        QTest::mouseClick(button, Qt::LeftButton);
        if (ended.isEmpty() && !ended.wait(LEDGIO_TEST_WAIT_MS))
            qWarning("the change did not end");
    }

    // Gives the content of the top route if it is of the asked type, and null when there is no
    // navigator, no route or a page of another type. The null makes it fit for polling inside
    // QTRY_VERIFY while a page is still being opened.
    template <typename Page>
    Page* pageOnTop()
    {
        Navigator* navigator = Navigator::find(m_window.get());
        RouteFrame* top = navigator ? navigator->top() : nullptr;
        return top ? qobject_cast<Page*>(top->content()) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The platform comes first because the state is started on top of it.
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
    }
    void cleanupTestCase()
    {
        // Taken down in the reverse order of initTestCase.
        m_state.reset();
        m_platform.reset();
    }
    void init()
    {
        // Badges, "today" and creation times depend on the clock, so it is fixed before anything
        // is stored. The hour is 10 and not 0 so that day counts are also tested in the middle of
        // a day.
        Clock::setFixed(at(2025, 3, 5, 10));
        // Written as raw JSON in the store's own form. Later tests compare the stored text with
        // this string character by character, so key order and spacing matter.
        await(personal().setString("persons", R"([{"id":"p1","name":"Ali"},{"id":"p2","name":"Sara"}])"));
        m_window = screenWindow(QSize(1000, 700));
        showExposed(m_window.get());
    }
    void cleanup()
    {
        // The window goes before the language change and the wipe, so neither of them reaches a
        // page of the finished test.
        m_window.reset();
        m_pages.clear();
        // The state outlives the test and most expected texts are English, so a test that switched
        // to French or Arabic must not pass its language on.
        await(m_state->setLanguage(QStringLiteral("en")));
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    // --- the detail page ---------------------------------------------------

    void aPaymentAboveTheRestIsRecordedOnceAndTheListShowsItPaid()
    {
        // A debt of 100 gets a payment of 150. The payment is stored in full, while the list
        // limits what it shows to nothing remaining and 100%.
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        auto* list = new DebtsListScreen(*m_state);
        QSignalSpy listLoaded(list, &DebtsListScreen::reloaded);
        m_pages.push_back(keepResult(Navigator::attach(m_window.get())->push(list),
                                     std::make_shared<std::optional<Navigator::Result>>()));
        QTRY_VERIFY_WITH_TIMEOUT(listLoaded.size() > 0, LEDGIO_TEST_WAIT_MS);
        // Reads one role of the debt's card from the list's model. The only debt sits at row 1,
        // not row 0.
        const auto card = [&](int role) {
            return list->rows()->index(1).data(role).toString().remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
        };
        QVERIFY(clickCardAction(list->list(), 1, DebtRowsModel::PartialAction));
        DebtDetailScreen* page = nullptr;
        // The inner parentheses hold an assignment, so each poll looks the page up again. The
        // snapshot is null until the page has loaded, and the test must not type before that.
        QTRY_VERIFY((page = pageOnTop<DebtDetailScreen>()) && page->snapshot());
        QCOMPARE(page->debtId(), id);
        QCOMPARE(text(page, "personName"), QStringLiteral("Ali"));

        typeAmount(page, QStringLiteral("150"));
        auto* record = page->findChild<QPushButton*>("recordButton");
        QVERIFY(record->isEnabled());
        // Becomes null when the page is deleted, so the test can ask whether the page is gone
        // without touching a dead pointer.
        QPointer<DebtDetailScreen> guard(page);
        QTest::mouseClick(record, Qt::LeftButton);
        // The click only starts the write: the page is still there afterwards and its button is
        // already disabled.
        QVERIFY(guard);
        QVERIFY(!record->isEnabled());
        // The second click falls on the disabled button. The stored text below, with exactly one
        // payment in it, proves that it recorded nothing.
        QTest::mouseClick(record, Qt::LeftButton);
        // The first load was counted when the list opened, so a second one means the list has
        // reloaded after the payment.
        QTRY_VERIFY_WITH_TIMEOUT(listLoaded.size() > 1, LEDGIO_TEST_WAIT_MS);
        QTRY_VERIFY(!guard || !guard->isVisible());

        // [{"id":…,"debtId":…,"amount":150.0,"paymentDate":…,"createdAt":…}]
        const QString anyText = QStringLiteral("\"[^\"]+\"");
        // The anchors and the single pair of braces allow one payment and no further keys. Both
        // values go into one arg() call, so %1 is filled at all three places and the id is not
        // searched for placeholders again.
        const QRegularExpression shape(QStringLiteral("^\\[\\{\"id\":%1,\"debtId\":\"%2\",\"amount\":150\\.0,"
                                                      "\"paymentDate\":%1,\"createdAt\":%1\\}\\]$")
                                           .arg(anyText, QString::fromStdString(id)));
        QVERIFY2(shape.match(stored("debt_payments")).hasMatch(), qPrintable(stored("debt_payments")));
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Payment recorded"));
        QVERIFY(snackStyleIn(m_window.get()).contains(QStringLiteral("#ff43a047")));
        // 100 - 150 would be -50; the card shows 0 instead, and 100% instead of 150%.
        QCOMPARE(card(DebtRowsModel::RemainingRole), QStringLiteral("0 USD"));
        QCOMPARE(card(DebtRowsModel::PercentRole), QStringLiteral("100%"));
        // Paying a debt off does not settle it. It stays active until it is marked done.
        QVERIFY(succeeded(await(book().load())).debtById(id)->isActive());
    }

    void paymentsAreNumberedByTheirDate()
    {
        const std::string id = addDebt("lend", "p1", 100, at(2025, 6, 1));
        // The payment of 4 March is stored first and the one of 2 March is added later through the
        // page, so the order of storing and the order of dates differ.
        pay(id, 30, at(2025, 3, 4));
        DebtDetailScreen* page = openDetail(id);
        // The label for an empty history must not exist once there is a payment.
        QCOMPARE(text(page, "noPayments"), QStringLiteral("<none>"));
        // The calendar offers 2020 to 2100.
        QTest::mouseClick(page->findChild<QPushButton*>("paymentDateButton"), Qt::LeftButton);
        QCalendarWidget* calendar = nullptr;
        QTRY_VERIFY((calendar = m_window->findChild<QCalendarWidget*>("calendar")));
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        // The signal is emitted directly, which spares the test from finding the day's cell in the
        // calendar's grid.
        Q_EMIT calendar->clicked(QDate(2025, 3, 2));
        QTRY_COMPARE(page->findChild<QPushButton*>("paymentDateButton")->text(),
                     QStringLiteral("Payment date: 02/03/2025"));
        // A picked day becomes its local midnight, without the 10:00 of the fixed clock.
        QCOMPARE(page->paymentDate(), at(2025, 3, 2));
        typeAmount(page, QStringLiteral("20"));
        QPointer<DebtDetailScreen> guard(page);
        QTest::mouseClick(page->findChild<QPushButton*>("recordButton"), Qt::LeftButton);
        // The page closes itself after a recorded payment, so the result is checked on a newly
        // opened page.
        QTRY_VERIFY(!guard);

        DebtDetailScreen* again = openDetail(id);
        // The payment of 2 March was added second but is numbered 1: the numbers follow the date,
        // not the order of entry.
        QCOMPARE(texts(again, "paymentRow", "paymentTitle"), (QStringList{"Payment 1", "Payment 2"}));
        QCOMPARE(texts(again, "paymentRow", "paymentDate"), (QStringList{"02/03/2025", "04/03/2025"}));
        QCOMPARE(texts(again, "paymentRow", "paymentAmount"), (QStringList{"+ 20 USD", "+ 30 USD"}));
        QCOMPARE(text(again, "paidLine"), QStringLiteral("Recovered: 50 USD"));
        QCOMPARE(text(again, "remainingLine"), QStringLiteral("Remaining: 50 USD"));
        QCOMPARE(text(again, "logRemaining"), QStringLiteral("Remaining: 50 USD"));
        // 50 of 100 is one half and the bar stands at 500, so it counts in thousandths.
        QCOMPARE(again->findChild<QProgressBar*>("progress")->value(), 500);
    }

    // The figures shown are the stored ones, cents included.
    void thePageShowsTheCentsItHolds()
    {
        const std::string id = addDebt("lend", "p1", 350, at(2025, 6, 1));
        pay(id, 100.5, at(2025, 3, 4));
        DebtDetailScreen* page = openDetail(id);
        // Two decimals appear as soon as there are cents, while whole amounts in the other tests
        // have none. Here 350 - 100.5 leaves 249.50.
        QCOMPARE(text(page, "paidLine"), QStringLiteral("Recovered: 100.50 USD"));
        QCOMPARE(text(page, "remainingLine"), QStringLiteral("Remaining: 249.50 USD"));
        QCOMPARE(texts(page, "paymentRow", "paymentAmount"), (QStringList{"+ 100.50 USD"}));
    }

    void onlyFinitePositiveAmountsRecord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("records");
        // A number parser may accept "inf" and "nan" as valid doubles, and infinity is above 0, so
        // checking for a parsed positive number would not be enough.
        QTest::newRow("infinity") << "inf" << false;
        // The value is beyond the range of a double, which ends near 1.8e308.
        QTest::newRow("beyond doubles") << "1e400" << false;
        QTest::newRow("not a number") << "nan" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("letters") << "abc" << false;
        // The comma counts as a decimal separator, so this is 12.5 and not 125.
        QTest::newRow("decimal comma") << "12,5" << true;
        // Arabic-Indic digits with the Arabic decimal separator, again 12.5.
        QTest::newRow("arabic-indic and separator") << "١٢٫٥" << true;
        QTest::newRow("blanks around") << " 7 " << true;
    }
    void onlyFinitePositiveAmountsRecord()
    {
        QFETCH(QString, typed);
        QFETCH(bool, records);
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        DebtDetailScreen* page = openDetail(id);
        auto* record = page->findChild<QPushButton*>("recordButton");
        // An empty field does not record either, so the button starts disabled before anything is
        // typed.
        QVERIFY(!record->isEnabled());
        // The greyed button says what it waits for, under it and in its tooltip.
        const QString waiting = QStringLiteral("Type the amount paid, above 0, to record the payment.");
        QCOMPARE(FieldProblem::shown(record), waiting);
        QCOMPARE(record->toolTip(), waiting);
        typeAmount(page, typed);
        // The button, the message under the field, the explanation under the button and its
        // tooltip must agree for each input: either all of them object or none does.
        QCOMPARE(record->isEnabled(), records);
        QCOMPARE(page->findChild<QLabel*>("amountProblem")->isVisible(), !records);
        QCOMPARE(FieldProblem::shown(record), records ? QString() : waiting);
        QCOMPARE(record->toolTip(), records ? QString() : waiting);
    }

    void aCommaAmountIsStoredAsItsValue()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        DebtDetailScreen* page = openDetail(id);
        // Arabic-Indic digits around a Latin comma: the digits and the separator may come from
        // different scripts.
        typeAmount(page, QStringLiteral("١٢,٥"));
        QPointer<DebtDetailScreen> guard(page);
        QTest::mouseClick(page->findChild<QPushButton*>("recordButton"), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        // The comma after 12.5 is part of the searched text and marks the end of the number, so
        // 12.55 would not match.
        QVERIFY(stored("debt_payments").contains(QStringLiteral(R"("amount":12.5,)")));
    }

    void settlingKeepsThePageOnTheDoneDebt()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        auto closed = std::make_shared<std::optional<Navigator::Result>>();
        DebtDetailScreen* page = openDetail(id, closed);
        // Settling ends with changeEnded and leaves the page open, unlike recording a payment,
        // which closes it.
        clickAndWait(page->findChild<QPushButton*>("settleButton"), page, SIGNAL(changeEnded()));
        QVERIFY(page->isVisible());
        QCOMPARE(page->findChild<QFrame*>("mainCard")->property("colour").toString(), QStringLiteral("#9e9e9e"));
        QCOMPARE(text(page, "typeBadge"), QStringLiteral("Done"));
        // The settling date is that of the fixed clock.
        QCOMPARE(text(page, "dueBadge"), QStringLiteral("Settled on 05/03/2025"));
        QVERIFY(!page->findChild<QWidget*>("newPaymentCard")->isVisible());
        QVERIFY(!page->findChild<QPushButton*>("settleButton")->isVisible());
        QVERIFY(page->findChild<QPushButton*>("deleteButton")->isVisible());
        // Settling is not a payment: nothing counts as paid, the full 100 still shows as remaining
        // and the progress stays at 0.
        QCOMPARE(text(page, "paidLine"), QStringLiteral("Paid: 0 USD"));
        QCOMPARE(text(page, "remainingLine"), QStringLiteral("Remaining: 100 USD"));
        QCOMPARE(page->findChild<QProgressBar*>("progress")->value(), 0);
        QTest::mouseClick(page->findChild<PageTitleBar*>()->backButton(), Qt::LeftButton);
        QTRY_VERIFY(closed->has_value());
        // The first star goes through the shared pointer, the second through the optional. The
        // answer true tells the opener that something changed.
        QCOMPARE(**closed, Navigator::Result(QVariant(true)));

        // Back after no change answers false.
        auto unchanged = std::make_shared<std::optional<Navigator::Result>>();
        DebtDetailScreen* second = openDetail(id, unchanged);
        QTest::mouseClick(second->findChild<PageTitleBar*>()->backButton(), Qt::LeftButton);
        QTRY_VERIFY(unchanged->has_value());
        QCOMPARE(**unchanged, Navigator::Result(QVariant(false)));
    }

    // The days count from 5 March 2025, and each row gives the offset stored with the debt and the
    // exact badge expected.
    void dueBadges_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("badge");
        // Midnight of 5 March is already ten hours past at the fixed time, yet the debt is not
        // overdue: calendar days are compared, not hours.
        QTest::newRow("due today") << 0 << "1d" << "Due in 0 day(s) – 05/03/2025";
        QTest::newRow("tomorrow") << 1 << "1d" << "Due in 1 day(s) – 06/03/2025";
        // Eight days are more than the week of the offset, so the badge only names the date.
        // Within the offset it would use the "Due in" form, as in the rows above.
        QTest::newRow("in 8 days, a week before") << 8 << "1w" << "Due 13/03/2025 – 8 day(s)";
        QTest::newRow("overdue") << -2 << "1d" << "Overdue! was due 03/03/2025";
    }
    void dueBadges()
    {
        QFETCH(int, days);
        QFETCH(QString, offset);
        QFETCH(QString, badge);
        const QDate due = QDate(2025, 3, 5).addDays(days);
        // The array made by toLatin1() lives until the end of this whole statement, so the pointer
        // taken from it stays valid during the call.
        const std::string id =
            addDebt("owe", "p1", 100, at(due.year(), due.month(), due.day()), offset.toLatin1().constData());
        QCOMPARE(text(openDetail(id), "dueBadge"), badge);
    }

    void aRefusedWriteLeavesThePageAsItWas()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        DebtDetailScreen* page = openDetail(id);
        auto saboteur = std::make_unique<StoreSaboteur>(storePath());
        // Only the payments key is refused, so the debt itself still loads and the failure comes
        // from the write alone.
        saboteur->refuseWrites("debt_payments");
        typeAmount(page, QStringLiteral("40"));
        clickAndWait(page->findChild<QPushButton*>("recordButton"), page, SIGNAL(changeEnded()));
        QVERIFY(page->isVisible());
        QVERIFY(snackTextIn(m_window.get()).startsWith(QStringLiteral("Nothing was changed")));
        QVERIFY(snackStyleIn(m_window.get()).contains(QStringLiteral("#fff44336")));
        // After a refusal the typed amount stays and the button works again, so the user can retry
        // without typing.
        QCOMPARE(page->findChild<QLineEdit*>("paymentAmount")->text(), QStringLiteral("40"));
        QVERIFY(page->findChild<QPushButton*>("recordButton")->isEnabled());
        // The key was never written before, so even an empty list here would mean that the failed
        // attempt left a trace.
        QCOMPARE(stored("debt_payments"), QStringLiteral("<absent>"));

        // The new saboteur is built before the assignment destroys the old one, so for a moment
        // both exist on the same file.
        saboteur = std::make_unique<StoreSaboteur>(storePath());
        saboteur->refuseWrites("debts");
        // Replaces the message of the first refusal. Without this the next check could pass on the
        // old text even if settling showed nothing.
        showAppSnack(m_window.get(), SnackBar{});
        clickAndWait(page->findChild<QPushButton*>("settleButton"), page, SIGNAL(changeEnded()));
        QVERIFY(snackTextIn(m_window.get()).startsWith(QStringLiteral("Nothing was changed")));
        QCOMPARE(text(page, "typeBadge"), QStringLiteral("I owe"));
        QVERIFY(page->findChild<QPushButton*>("settleButton")->isEnabled());
        // Neither refused write may mark the page as changed, since that is what decides its
        // answer on closing.
        QVERIFY(!page->changed());
    }

    void deleteAsksThenMovesToTheTrashAndCloses()
    {
        const std::string id = addDebt("lend", "p1", 100, at(2025, 6, 1));
        // A done debt has no payment card and no settle button any more, but it can still be
        // deleted.
        succeeded(await(book().markDone(id)));
        auto closed = std::make_shared<std::optional<Navigator::Result>>();
        DebtDetailScreen* page = openDetail(id, closed);
        QVERIFY(!page->findChild<QWidget*>("newPaymentCard")->isVisible());
        QVERIFY(!page->findChild<QPushButton*>("settleButton")->isVisible());
        QTest::mouseClick(page->findChild<QPushButton*>("deleteButton"), Qt::LeftButton);
        QVERIFY(answerQuestionIn(m_window.get(), false));
        // Answering no enables the button again and leaves the debt out of the trash.
        QTRY_VERIFY(page->findChild<QPushButton*>("deleteButton")->isEnabled());
        QVERIFY(!succeeded(await(book().load())).debtById(id)->isTrashed());

        QTest::mouseClick(page->findChild<QPushButton*>("deleteButton"), Qt::LeftButton);
        // The button is disabled while the question is open, so a second click cannot ask twice.
        QVERIFY(!page->findChild<QPushButton*>("deleteButton")->isEnabled());
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_VERIFY(closed->has_value());
        QCOMPARE(**closed, Navigator::Result(QVariant(true)));
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Moved to trash"));
        // The message comes without any button to act on.
        QVERIFY(!m_window->findChild<QFrame*>("appSnack")->findChild<QPushButton*>());
        // The debt is still in the store and can be found by its id; it is only marked as trashed.
        QVERIFY(succeeded(await(book().load())).debtById(id)->isTrashed());
    }

    void theMainCardShowsTheNoteOnlyWhenThereIsOne()
    {
        const std::string noted =
            succeeded(await(book().addDebtFor(formDebt("lend", "p2", 60, at(2025, 3, 1), at(2025, 6, 1), "1d", "for the car", std::nullopt)))).id;
        // This note is present but empty, unlike the nullopt of addDebt. It must not produce an
        // empty label either.
        const std::string blank = succeeded(await(book().addDebtFor(formDebt("owe", "p2", 60, at(2025, 3, 1), at(2025, 6, 1), "1d",
                                                       std::string(), std::nullopt))))
                                      .id;
        DebtDetailScreen* page = openDetail(noted);
        QCOMPARE(text(page, "note"), QStringLiteral("for the car"));
        QCOMPARE(text(page, "typeBadge"), QStringLiteral("Owed to me"));
        QCOMPARE(text(page, "avatar"), QStringLiteral("S"));
        QCOMPARE(text(openDetail(blank), "note"), QStringLiteral("<none>"));
    }

    void backAsksBeforeATypedPaymentIsThrownAway()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        auto closed = std::make_shared<std::optional<Navigator::Result>>();
        DebtDetailScreen* page = openDetail(id, closed);
        typeAmount(page, QStringLiteral("5"));
        QTest::mouseClick(page->findChild<PageTitleBar*>()->backButton(), Qt::LeftButton);
        // Answering no keeps both the page and the typed amount.
        QVERIFY(answerQuestionIn(m_window.get(), false));
        QVERIFY(!closed->has_value());
        QCOMPARE(page->findChild<QLineEdit*>("paymentAmount")->text(), QStringLiteral("5"));
        // The link is a second way out of the page and has to ask the same question as the back
        // button.
        QTest::mouseClick(page->findChild<QPushButton*>("viewAllLink"), Qt::LeftButton);
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_VERIFY(closed->has_value());
        // A typed amount that was thrown away is no change, so the page answers false.
        QCOMPARE(**closed, Navigator::Result(QVariant(false)));
        QCOMPARE(stored("debt_payments"), QStringLiteral("<absent>"));
    }

    // Escape leaves a page as its back arrow does: the typed payment is
    // asked about first, and the page closes with its own answer.
    void escapeLeavesThePageThroughItsBackArrow()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        auto closed = std::make_shared<std::optional<Navigator::Result>>();
        DebtDetailScreen* page = openDetail(id, closed);
        typeAmount(page, QStringLiteral("5"));
        // The key goes to the field that has the typed text, so Escape must work from inside the
        // input and not only when the page itself has the focus.
        QTest::keyClick(page->findChild<QLineEdit*>("paymentAmount"), Qt::Key_Escape);
        QVERIFY(answerQuestionIn(m_window.get(), false));
        QVERIFY(!closed->has_value());
        QCOMPARE(page->findChild<QLineEdit*>("paymentAmount")->text(), QStringLiteral("5"));
        QTest::keyClick(page->findChild<QLineEdit*>("paymentAmount"), Qt::Key_Escape);
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_VERIFY(closed->has_value());
        QCOMPARE(**closed, Navigator::Result(QVariant(false)));
    }

    void aPulledPaymentShowsAndTheTypedAmountStays()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        DebtDetailScreen* page = openDetail(id);
        typeAmount(page, QStringLiteral("40"));
        // Created after the page has loaded, so the first load is not counted and any reload comes
        // from the event below.
        QSignalSpy reloads(page, &DebtDetailScreen::reloaded);
        // Writes the payment straight into the store, as a pull from the server would, past the
        // service. The page learns of it only through the event that follows.
        await(personal().setString("debt_payments", "[{\"id\":\"x1\",\"debtId\":\"" + id
                                                        + "\",\"amount\":30.0,\"paymentDate\":\"2025-03-03T00:00:00.000\"}]"));
        StoreEvents::instance().notifyServerWrite(QStringLiteral("personal"), QStringLiteral("debt_payments"));
        QTRY_VERIFY_WITH_TIMEOUT(reloads.size() > 0, LEDGIO_TEST_WAIT_MS);
        QTRY_COMPARE(texts(page, "paymentRow", "paymentAmount"), QStringList{"+ 30 USD"});
        // 100 - 30 leaves 70. The 40 in the field is not recorded yet and does not count.
        QCOMPARE(text(page, "remainingLine"), QStringLiteral("Remaining: 70 USD"));
        QCOMPARE(page->findChild<QLineEdit*>("paymentAmount")->text(), QStringLiteral("40"));
        QVERIFY(page->findChild<QPushButton*>("recordButton")->isEnabled());
    }

    // Opened over the dashboard, the detail page takes a new language at
    // once and keeps the typed payment.
    void theDetailPageFollowsTheLanguage()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        DebtDetailScreen* page = openDetail(id);
        typeAmount(page, QStringLiteral("40"));
        // The open page changes its texts in place. The amount checked further down shows that it
        // is not rebuilt with an empty field.
        await(m_state->setLanguage(QStringLiteral("fr")));
        QTRY_COMPARE(page->findChild<PageTitleBar*>()->title(), QStringLiteral("Détails de la créance"));
        QCOMPARE(page->findChild<PageTitleBar*>()->backButton()->accessibleName(), QStringLiteral("Retour"));
        QCOMPARE(text(page, "remainingLine"), QStringLiteral("Restant: 100 USD"));
        // The accessible name is translated too, so a screen reader follows the language along
        // with the visible texts.
        QCOMPARE(page->findChild<QLineEdit*>("paymentAmount")->accessibleName(), QStringLiteral("Montant payé (USD)"));
        QCOMPARE(page->findChild<QLineEdit*>("paymentAmount")->text(), QStringLiteral("40"));
        QCOMPARE(page->layoutDirection(), Qt::LeftToRight);
        await(m_state->setLanguage(QStringLiteral("ar")));
        QTRY_COMPARE(page->layoutDirection(), Qt::RightToLeft);
        // In a right-to-left layout, back points to the right.
        QCOMPARE(page->findChild<PageTitleBar*>()->backArrow(), QStringLiteral("→"));
        QVERIFY(!page->findChild<PageTitleBar*>()->backButton()->icon().isNull());
        QCOMPARE(page->findChild<PageTitleBar*>()->title(), QStringLiteral("تفاصيل الذمة"));
    }

    // --- the profile -------------------------------------------------------

    void theProfileFollowsTheLanguage()
    {
        addDebt("lend", "p1", 1000, at(2025, 6, 1));
        PersonProfileScreen* profile = openProfile("p1");
        await(m_state->setLanguage(QStringLiteral("fr")));
        QTRY_COMPARE(profile->findChild<PageTitleBar*>()->title(), QStringLiteral("Profil de la personne"));
        QCOMPARE(profile->findChild<QPushButton*>("quickPaymentButton")->text(),
                 QStringLiteral("Enregistrer un paiement"));
        QCOMPARE(text(profile, "personName"), QStringLiteral("Ali"));
        // Only checks that the caption is no longer the English one.
        QVERIFY(text(profile, "firstStatCaption") != QStringLiteral("Remaining owed to you"));
    }

    void aLendingPersonsFiguresAndTimeline()
    {
        const std::string active = addDebt("lend", "p1", 1000, at(2025, 6, 1));
        // Starts on 20 February, before the other debt, although it is stored after it. That puts
        // it last in the timeline.
        const std::string done = addDebt("lend", "p1", 500, at(2025, 6, 1), "1d", at(2025, 2, 20));
        pay(active, 300, at(2025, 3, 2));
        pay(active, 200, at(2025, 3, 3));
        pay(done, 500, at(2025, 3, 4));
        succeeded(await(book().markDone(done)));
        // A debt of the other person, which must not show up in p1's net, figures or timeline.
        addDebt("owe", "p2", 40, at(2025, 6, 1));

        // The list's card opens the profile.
        auto* list = new DebtsListScreen(*m_state);
        QSignalSpy listLoaded(list, &DebtsListScreen::reloaded);
        m_pages.push_back(keepResult(Navigator::attach(m_window.get())->push(list),
                                     std::make_shared<std::optional<Navigator::Result>>()));
        QTRY_VERIFY_WITH_TIMEOUT(listLoaded.size() > 0, LEDGIO_TEST_WAIT_MS);
        // The row is looked up by the debt's id, so the test does not depend on how the list sorts
        // or groups its cards.
        QVERIFY(clickCard(list->list(), list->rows()->rowOfDebt(active)));
        PersonProfileScreen* profile = nullptr;
        QTRY_VERIFY((profile = pageOnTop<PersonProfileScreen>()) && profile->snapshot());
        QCOMPARE(profile->personId(), std::string("p1"));

        QCOMPARE(text(profile, "personName"), QStringLiteral("Ali"));
        QCOMPARE(text(profile, "avatar"), QStringLiteral("A"));
        // 1,000 - 300 - 200 leaves 500 open. The done debt adds nothing to the net.
        QCOMPARE(text(profile, "netChip"), QStringLiteral("Net with them: owed to you 500 USD"));
        QCOMPARE(profile->findChild<QLabel*>("netChip")->property("colour").toString(), QStringLiteral("#43a047"));
        QCOMPARE(text(profile, "firstStatCaption"), QStringLiteral("Remaining owed to you"));
        QCOMPARE(text(profile, "firstStatAmount"), QStringLiteral("500 USD"));
        QCOMPARE(text(profile, "secondStatCaption"), QStringLiteral("Recovered"));
        // The recovered sum does include the done debt: 300 + 200 + 500 = 1,000.
        QCOMPARE(text(profile, "secondStatAmount"), QStringLiteral("1,000 USD"));
        // The newest payment is dated 4 March, but the debts were entered under the fixed clock of
        // 5 March. The line therefore does not simply repeat the first date of the timeline.
        QCOMPARE(text(profile, "lastTransaction"), QStringLiteral("Last transaction: 05/03/2025"));
        // Newest first, with the payments of both debts mixed into one order by date.
        QCOMPARE(timelineTexts(profile, PersonTimelineModel::DateTextRole),
                 (QStringList{"04/03/2025", "03/03/2025", "02/03/2025", "01/03/2025", "20/02/2025"}));
        QCOMPARE(timelineTexts(profile, PersonTimelineModel::LabelRole),
                 (QStringList{"Payment (recovery)", "Payment (recovery)", "Payment (recovery)", "New lending",
                              "New lending"}));
        // Payments carry a plus sign; a new lending shows the full amount of the debt, whatever
        // has been paid back since.
        QCOMPARE(timelineTexts(profile, PersonTimelineModel::AmountTextRole),
                 (QStringList{"+ 500 USD", "+ 200 USD", "+ 300 USD", "1,000 USD", "500 USD"}));
        QVERIFY(!profile->findChild<QLabel*>("pressingBanner"));
    }

    void bothSidesShowTheOweFigures()
    {
        addDebt("owe", "p1", 200, at(2025, 6, 1));
        addDebt("lend", "p1", 900, at(2025, 6, 1));
        PersonProfileScreen* profile = openProfile("p1");
        // The net takes both sides together, 900 - 200 = 700.
        QCOMPARE(text(profile, "netChip"), QStringLiteral("Net with them: owed to you 700 USD"));
        QCOMPARE(profile->findChild<QLabel*>("netChip")->property("colour").toString(), QStringLiteral("#43a047"));
        // Although the net is in the user's favour, one open borrowing is enough to make both
        // figures those of the owing side: 200 remaining and 0 paid.
        QCOMPARE(text(profile, "firstStatCaption"), QStringLiteral("Remaining you owe"));
        QCOMPARE(text(profile, "firstStatAmount"), QStringLiteral("200 USD"));
        QCOMPARE(text(profile, "secondStatAmount"), QStringLiteral("0 USD"));
    }

    void theBannerShowsTheFirstPressingDebt()
    {
        // Due in two days with an offset of three, so it is already pressing. The next debt is due
        // a day earlier but was stored later; the banner takes the first stored one, not the
        // nearest.
        addDebt("owe", "p1", 10, at(2025, 3, 7), "3d");
        addDebt("owe", "p1", 20, at(2025, 3, 6), "1d");
        PersonProfileScreen* profile = openProfile("p1");
        QCOMPARE(text(profile, "pressingBanner"), QStringLiteral("Due in 2 day(s) – 07/03/2025"));
        QVERIFY(profile->findChild<QLabel*>("pressingBanner")->styleSheet().contains(QStringLiteral("#fb8c00")));
        QCOMPARE(profile->findChildren<QLabel*>("pressingBanner").size(), 1);
    }

    void aPersonWithDebtsOutsideTheTrashStays()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        pay(id, 40, at(2025, 3, 2));
        // Neither an active nor a trashed debt: it no longer counts towards the net, yet it still
        // keeps the person from being removed.
        succeeded(await(book().markDone(id)));
        const QString before = stored("persons");
        PersonProfileScreen* profile = openProfile("p1");
        QCOMPARE(text(profile, "netChip"), QStringLiteral("Balanced — nothing owed either way"));
        // Without an active borrowing the profile falls back to the lending side, where this
        // person has nothing. The 40 paid on the done borrowing therefore does not appear.
        QCOMPARE(text(profile, "firstStatCaption"), QStringLiteral("Remaining owed to you"));
        QCOMPARE(text(profile, "firstStatAmount"), QStringLiteral("0 USD"));
        QCOMPARE(text(profile, "secondStatAmount"), QStringLiteral("0 USD"));
        // The refusal comes at once, without a question, and still ends with changeEnded.
        clickAndWait(profile->findChild<QToolButton*>("deletePersonButton"), profile, SIGNAL(changeEnded()));
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("This person has active debts — cannot delete"));
        QVERIFY(snackStyleIn(m_window.get()).contains(QStringLiteral("#fff44336")));
        QCOMPARE(stored("persons"), before);
    }

    void aPersonWithOnlyTrashedDebtsIsRemovedAfterTheQuestion()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        succeeded(await(book().trashDebt(id)));
        auto closed = std::make_shared<std::optional<Navigator::Result>>();
        PersonProfileScreen* profile = openProfile("p1", closed);
        QCOMPARE(text(profile, "noDebts"), QStringLiteral("No debts yet"));
        // With only a trashed debt there is no transaction to date, so the label is missing
        // altogether.
        QVERIFY(!profile->findChild<QLabel*>("lastTransaction"));
        QTest::mouseClick(profile->findChild<QToolButton*>("deletePersonButton"), Qt::LeftButton);
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_VERIFY(closed->has_value());
        QCOMPARE(**closed, Navigator::Result(QVariant(true)));
        // Only p1 is taken out; the entry of p2 stays as it was written.
        QCOMPARE(stored("persons"), QStringLiteral(R"([{"id":"p2","name":"Sara"}])"));
        // The debt outlives its person and remains in the trash.
        QVERIFY(succeeded(await(book().load())).debtById(id)->isTrashed());
    }

    void renamingTrimsAndIgnoresABlankName()
    {
        auto closed = std::make_shared<std::optional<Navigator::Result>>();
        PersonProfileScreen* profile = openProfile("p1", closed);
        // Opens the rename dialog, fills it and saves. A failing QTRY_VERIFY in here returns from
        // the lambda only, so the test itself goes on to its next check.
        const auto rename = [&](const QString& name) {
            QTest::mouseClick(profile->findChild<QToolButton*>("editPersonButton"), Qt::LeftButton);
            QLineEdit* field = nullptr;
            QTRY_VERIFY((field = m_window->findChild<QLineEdit*>("renameField")));
            field->setText(name);
            QTest::mouseClick(m_window->findChild<QPushButton*>("renameSave"), Qt::LeftButton);
        };
        QSignalSpy ended(profile, &PersonProfileScreen::changeEnded);
        rename(QStringLiteral("  Sam  "));
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() > 0, LEDGIO_TEST_WAIT_MS);
        // The spaces around the name are gone in the stored text, not just in the label.
        QCOMPARE(stored("persons"), QStringLiteral(R"([{"id":"p1","name":"Sam"},{"id":"p2","name":"Sara"}])"));
        QCOMPARE(text(profile, "personName"), QStringLiteral("Sam"));
        // The first dialog must be gone before the next rename, or the search by name could find
        // its old field.
        QTRY_VERIFY(!m_window->findChild<QLineEdit*>("renameField"));
        rename(QStringLiteral("   "));
        QTRY_VERIFY(!m_window->findChild<QLineEdit*>("renameField"));
        QVERIFY(neverWithin([&] { return ended.size() > 1; }));  // a blank name starts no change
        QCOMPARE(stored("persons"), QStringLiteral(R"([{"id":"p1","name":"Sam"},{"id":"p2","name":"Sara"}])"));
        QTest::mouseClick(profile->findChild<PageTitleBar*>()->backButton(), Qt::LeftButton);
        QTRY_VERIFY(closed->has_value());
        // The blank rename does not undo the earlier change, so the page still answers true.
        QCOMPARE(**closed, Navigator::Result(QVariant(true)));
    }

    void aRefusedRenameOrDeleteChangesNothing()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        // With its only debt in the trash the person may be removed, so the delete below gets as
        // far as the refused write and is not stopped earlier.
        succeeded(await(book().trashDebt(id)));
        auto closed = std::make_shared<std::optional<Navigator::Result>>();
        PersonProfileScreen* profile = openProfile("p1", closed);
        const QString before = stored("persons");
        StoreSaboteur saboteur(storePath());
        saboteur.refuseWrites("persons");

        QSignalSpy ended(profile, &PersonProfileScreen::changeEnded);
        QTest::mouseClick(profile->findChild<QToolButton*>("editPersonButton"), Qt::LeftButton);
        QLineEdit* field = nullptr;
        QTRY_VERIFY((field = m_window->findChild<QLineEdit*>("renameField")));
        field->setText(QStringLiteral("Sam"));
        QTest::mouseClick(m_window->findChild<QPushButton*>("renameSave"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() > 0, LEDGIO_TEST_WAIT_MS);
        QVERIFY(snackTextIn(m_window.get()).startsWith(QStringLiteral("Nothing was changed")));
        QVERIFY(snackStyleIn(m_window.get()).contains(QStringLiteral("#fff44336")));
        // The page keeps showing the stored name, not the one that could not be saved.
        QCOMPARE(text(profile, "personName"), QStringLiteral("Ali"));
        QVERIFY(profile->findChild<QToolButton*>("editPersonButton")->isEnabled());

        // Clears the message of the refused rename, which begins with the same words as the one
        // expected next.
        showAppSnack(m_window.get(), SnackBar{});
        QTest::mouseClick(profile->findChild<QToolButton*>("deletePersonButton"), Qt::LeftButton);
        QVERIFY(answerQuestionIn(m_window.get(), true));
        // The same spy counts both attempts, so the end of the delete is the second signal.
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() > 1, LEDGIO_TEST_WAIT_MS);
        QVERIFY(snackTextIn(m_window.get()).startsWith(QStringLiteral("Nothing was changed")));
        QVERIFY(profile->isVisible());
        QVERIFY(!closed->has_value());
        QCOMPARE(stored("persons"), before);
        QVERIFY(!profile->changed());
    }

    void recordPaymentOpensTheNewestActiveDebt()
    {
        const std::string older = addDebt("owe", "p1", 100, at(2025, 6, 1));
        // The clock counts in microseconds: 86,400 seconds times 1,000,000 is one day. The LL
        // suffix keeps the product, 86,400,000,000, out of 32-bit arithmetic. Each debt gets its
        // own creation time this way.
        Clock::advance(86400LL * 1000000);
        const std::string newer = addDebt("owe", "p1", 50, at(2025, 6, 1));
        Clock::advance(86400LL * 1000000);
        // Created last of all but done, so it must be passed over in favour of the newest one that
        // is still active.
        succeeded(await(book().markDone(addDebt("owe", "p1", 70, at(2025, 6, 1)))));
        PersonProfileScreen* profile = openProfile("p1");
        QSignalSpy reloads(profile, &PersonProfileScreen::reloaded);
        QTest::mouseClick(profile->findChild<QPushButton*>("quickPaymentButton"), Qt::LeftButton);
        DebtDetailScreen* detail = nullptr;
        QTRY_VERIFY((detail = pageOnTop<DebtDetailScreen>()) && detail->snapshot());
        QCOMPARE(detail->debtId(), newer);
        QVERIFY(detail->debtId() != older);

        // Closed without a change: nothing reloads and nothing changed.
        QTest::mouseClick(detail->findChild<PageTitleBar*>()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(pageOnTop<PersonProfileScreen>(), profile);
        // Waits a while for a reload that must not come, since a single look right after closing
        // could be too early to see it.
        QVERIFY(neverWithin([&] { return !reloads.isEmpty(); }));
        QVERIFY(!profile->changed());
    }

    void recordPaymentWithoutAnActiveDebtOpensTheAddForm()
    {
        // p2 has no debts in this test, so there is none to pay on.
        PersonProfileScreen* profile = openProfile("p2");
        QTest::mouseClick(profile->findChild<QPushButton*>("quickPaymentButton"), Qt::LeftButton);
        AddDebtScreen* form = nullptr;
        QTRY_VERIFY((form = pageOnTop<AddDebtScreen>()) && !form->loading());
        // The form opens with the person already selected and not only with the name filled in, so
        // a new debt would go to p2 itself.
        QCOMPARE(form->selectedPersonId(), std::optional<std::string>("p2"));
        QCOMPARE(form->findChild<QLineEdit*>("nameField")->text(), QStringLiteral("Sara"));
    }

    void aTimelineRowOpensItsDebtAndAChangeReloads()
    {
        const std::string id = addDebt("owe", "p1", 100, at(2025, 6, 1));
        PersonProfileScreen* profile = openProfile("p1");
        QSignalSpy reloads(profile, &PersonProfileScreen::reloaded);
        // Without payments the timeline has a single row, the borrowing itself.
        QVERIFY(clickCard(profile->timelineList(), 0));
        DebtDetailScreen* detail = nullptr;
        QTRY_VERIFY((detail = pageOnTop<DebtDetailScreen>()) && detail->snapshot());
        QCOMPARE(detail->debtId(), id);
        typeAmount(detail, QStringLiteral("25"));
        QTest::mouseClick(detail->findChild<QPushButton*>("recordButton"), Qt::LeftButton);
        // The closed detail page answers that it changed something, and the profile reloads
        // because of it.
        QTRY_VERIFY_WITH_TIMEOUT(reloads.size() > 0, LEDGIO_TEST_WAIT_MS);
        QVERIFY(profile->changed());
        QCOMPARE(timelineTexts(profile, PersonTimelineModel::LabelRole), (QStringList{"Payment (partial)", "New borrowing"}));
        // 100 - 25 leaves 75 to pay, and the second figure shows the 25 already paid.
        QCOMPARE(text(profile, "firstStatAmount"), QStringLiteral("75 USD"));
        QCOMPARE(text(profile, "secondStatAmount"), QStringLiteral("25 USD"));
    }

    // --- the profile's rules, without widgets ------------------------------

    void theModelLeavesTrashedDebtsOut()
    {
        // Chosen to disturb every result if it were counted: it is stored first, due tomorrow,
        // large and on the owing side.
        const std::string trashed = addDebt("owe", "p1", 999, at(2025, 3, 6));
        const std::string first = addDebt("lend", "p1", 100, at(2025, 3, 7), "3d");
        // One second in microseconds, enough to make the next debt clearly newer.
        Clock::advance(1000000);
        const std::string second = addDebt("lend", "p1", 100, at(2025, 3, 6), "1d");
        Clock::advance(1000000);
        const std::string otherPerson = addDebt("lend", "p2", 100, at(2025, 3, 6), "1d");
        succeeded(await(book().trashDebt(trashed)));
        const DebtsData data = succeeded(await(book().load()));

        // Two rules that pick different debts from the same data: the pressing one is the first
        // stored, the one for a quick payment is the newest.
        QCOMPARE(PersonProfileModel::pressingDebt(data, "p1")->id, first);
        QCOMPARE(PersonProfileModel::quickPaymentDebt(data, "p1"), std::optional<std::string>(second));
        // One row for each of the two lendings; neither has payments, and the trashed debt adds no
        // row.
        QCOMPARE(PersonProfileModel::timeline(data, "p1").size(), std::size_t(2));
        QVERIFY(!PersonProfileModel::canRemove(data, "p1"));
        const PersonProfileModel::Figures figures = PersonProfileModel::figures(data, "p1");
        QVERIFY(!figures.oweSide);
        // 100 + 100. Neither the trashed 999 nor the 100 of p2 is part of it.
        QCOMPARE(figures.remainingLend, 200.0);
        QCOMPARE(figures.remainingOwe, 0.0);
        // An unknown person is no error: the lookups come back empty, and with no debts outside
        // the trash the removal is allowed.
        QVERIFY(!PersonProfileModel::lastTransaction(data, "nobody"));
        QVERIFY(!PersonProfileModel::quickPaymentDebt(data, "nobody"));
        QVERIFY(PersonProfileModel::canRemove(data, "nobody"));
        Q_UNUSED(otherPerson);
    }
};

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so its generated meta-object code has to be included after it.
QTEST_MAIN(DebtPagesTest)
#include "test_debt_pages.moc"
