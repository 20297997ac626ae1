// The seller's cashbox page driven through its widgets: what it shows of an
// open box, and what opening and closing store.
#include "core/detached.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/theme.h"
#include "seller/merchant_seller_data_source.h"
#include "seller/screens/seller_cashbox_screen.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QFloat16>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleHints>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Half past midnight, so a sale made at 23:00 falls on the day before: a box that counted from
// midnight and one that counts from its opening give different figures.
const DateTime kNow = DateTime::fromLocalParts(2026, 3, 10, 0, 30);

// Waits until the text is written, so a page opened on the next line already reads it.
void store(const char* key, const std::string& text)
{
    await(LocalDb::instance().setString(key, text));
}

// A key that was never written reads as "<absent>", which tells it apart from a key that holds an
// empty text or an empty list.
std::string stored(const char* key)
{
    return await(LocalDb::instance().getString(key)).value_or("<absent>");
}

// Text that does not parse, "<absent>" included, gives an empty array. A value that parses but is
// no list comes back as it is, so the test with damaged sessions compares stored() instead.
Json sessions()
{
    return parseJson(stored("seller_cash_sessions")).value_or(Json::array());
}

// The id is "s" followed by the date, so two sales at the same moment would share an id. The part
// of the total above the paid amount is what the customer owes: a total of 20 with 0 paid is a
// debt of 20. The seller is always "17", the one open() makes the page for.
std::string sale(const char* date, double total, double paid, const char* method)
{
    return std::string(R"({"id":"s)") + date + R"(","sellerId":"17","date":")" + date + R"(","total":)"
           + std::to_string(total) + R"(,"paidAmount":)" + std::to_string(paid) + R"(,"payMethod":")" + method + "\"}";
}

}  // namespace

// Each test seeds the stores it needs, calls open(), presses the widgets and then checks two
// things: the texts on the page and the JSON left in the store. The seeding has to come before
// open(), except where a test wants the page to hold figures older than the store.
class SellerCashboxScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Owns the page through the parent link, so resetting it in cleanup() destroys the page too.
    std::unique_ptr<QWidget> m_window;
    MerchantSellerDataSource m_source;

    // Builds the page for seller 17 inside a fresh window and returns once it shows either its
    // open or its close button, which stands for the end of the first read.
    SellerCashboxScreen* open(const QString& language = QStringLiteral("en"))
    {
        m_window = screenWindow({800, 640});
        // Set on the window before the page is made; child widgets take the direction of their
        // parent unless they set their own.
        m_window->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        auto* page = new SellerCashboxScreen(m_source, QStringLiteral("17"), QStringLiteral("Sara"), language,
                                            QStringLiteral("USD"), m_window.get());
        m_window->layout()->addWidget(page);
        Navigator::attach(m_window.get());
        showExposed(m_window.get());
        // QTRY_VERIFY returns with no value when it fails, which a function that returns a pointer
        // cannot do, so it sits in a lambda of its own. A timeout is recorded as a failure, but
        // only the lambda ends and open() still returns the page.
        [&] { QTRY_VERIFY(button("openButton")->isVisible() || button("closeButton")->isVisible()); }();
        return page;
    }

    // Finds hidden buttons as well, so the tests ask isVisible() for themselves. The result is
    // null when no button has the name.
    QPushButton* button(const char* name) const { return m_window->findChild<QPushButton*>(QLatin1String(name)); }
    // Reads the text whether or not the label is visible. The direction marks round amounts are
    // taken out, so the expected texts can be written plainly.
    QString shown(const char* name) const
    {
        return withoutBidiControls(m_window->findChild<QLabel*>(QLatin1String(name))->text());
    }

    // Goes through the opening dialog as a seller would and returns right after the last press,
    // without waiting for the result; the caller waits for a button or a message. A failed check
    // in here ends only this helper, not the test that called it.
    void openWithFloat(const QString& typed)
    {
        QTest::mouseClick(button("openButton"), Qt::LeftButton);
        QLineEdit* field = nullptr;
        // The predicate assigns as well as tests, so the field found by the last try is still at
        // hand after the wait.
        QVERIFY(QTest::qWaitFor([&] { return (field = m_window->findChild<QLineEdit*>(QStringLiteral("openingFloat"))); }));
        QCOMPARE(field->text(), QStringLiteral("0"));
        // Drops the 0 the dialog starts with, so the field holds nothing but the typed text.
        field->clear();
        QTest::keyClicks(field, typed);
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("openNowButton")), Qt::LeftButton);
    }

private Q_SLOTS:
    // The database is opened and migrated once for the whole class; cleanup() empties it between
    // tests.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    // With the clock standing still, the opening and closing times in the store can be compared
    // exactly.
    void init() { Clock::setFixed(kNow); }
    void cleanup()
    {
        // The window goes first, so no page is alive while the stores are wiped under it.
        m_window.reset();
        wipeStores();
        Clock::setFixed(std::nullopt);
    }

    // A sale of today is stored on purpose: the missing session hides the figures, not a lack of
    // sales.
    void withoutAnOpenBoxOnlyTheOpenButtonShows()
    {
        store("ledgio_sales", "[" + sale("2026-03-10T00:10:00", 40, 40, "cash") + "]");
        open();
        QVERIFY(button("openButton")->isVisible());
        QVERIFY(!button("closeButton")->isVisible());
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("figures"))->isVisible());
        QCOMPARE(shown("statusText"), QStringLiteral("Open your cashbox to start selling"));
    }

    // A float that does not read is refused under its field and the box
    // waits; a blank one opens the box with none.
    void aTextFloatIsRefusedAndABlankOneOpensWithNone()
    {
        SellerCashboxScreen* page = open();
        openWithFloat(QStringLiteral("abc"));
        // The dialog is still open because the first "abc" was refused; its widgets are looked up
        // here since the helper does not hand them over.
        QLineEdit* field = m_window->findChild<QLineEdit*>(QStringLiteral("openingFloat"));
        auto* openNow = m_window->findChild<QPushButton*>(QStringLiteral("openNowButton"));
        QVERIFY(field && openNow);
        // Plain text, an amount in exponent form, the same amount in digits and a negative number:
        // each has to be refused in the same way.
        for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("1e13"), QStringLiteral("10000000000000"),
                                     QStringLiteral("-5")}) {
            field->clear();
            QTest::keyClicks(field, typed);
            QVERIFY2(!FieldProblem::shown(field).isEmpty(), qPrintable(typed));
            QVERIFY(!openNow->isEnabled());
            // Return is a second way to submit, and it must not get round the disabled button. The
            // field still being found shows that the dialog stayed open.
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY(m_window->findChild<QLineEdit*>(QStringLiteral("openingFloat")));
            QVERIFY(sessions().empty());
        }
        // Blanks the field by keys, which leaves an empty text rather than a 0, and the problem
        // has to go away with it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(FieldProblem::shown(field).isEmpty());
        QVERIFY(openNow->isEnabled());
        QTest::mouseClick(openNow, Qt::LeftButton);
        QTRY_VERIFY(button("closeButton")->isVisible());
        QCOMPARE(sessions().size(), std::size_t(1));
        const Json session = sessions()[0];
        // A blank float is stored as the number 0, not left out of the session.
        QCOMPARE(session["openingFloat"], Json(0.0));
        QCOMPARE(textOf(session, "sellerName"), std::string("Sara"));
        // The missing closedAt is what marks a session as open.
        QVERIFY(!session.contains("closedAt"));
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Cashbox opened"));
        QCOMPARE(shown("statusText"), QStringLiteral("Opened at: 2026-03-10 00:30"));
        Q_UNUSED(page);
    }

    void theFiguresOfAnOpenBoxAndItsClosing()
    {
        // Opened yesterday at 22:00 with a float of 500: after midnight the
        // box still counts yesterday's 23:00 sale, and never the float.
        store("seller_cash_sessions",
              R"([{"id":"1","sellerId":"17","sellerName":"Sara","openedAt":"2026-03-09T22:00:00","openingFloat":500.0}])");
        // Four sales, of which the last, 999 at 21:00, came an hour before the opening and must
        // not show up in any figure.
        store("ledgio_sales", "[" + sale("2026-03-10T00:10:00", 100, 100, "cash") + ","
                                      + sale("2026-03-09T23:00:00", 50, 50, "card") + ","
                                      + sale("2026-03-09T22:30:00", 20, 0, "cash") + ","
                                      + sale("2026-03-09T21:00:00", 999, 999, "cash") + "]");
        store("seller_returns", R"([{"id":"r","sellerId":"17","date":"2026-03-10T00:20:00","total":30.0}])");
        SellerCashboxScreen* page = open();
        QTRY_VERIFY(button("closeButton")->isVisible());
        QVERIFY(!button("openButton")->isVisible());
        // From the seeds: cash 100, card 50, debt 20 - 0 = 20 and returns 30. Net cash is 100 - 30
        // = 70, and gross is 100 + 50 + 20 = 170 over three invoices. The float of 500 is in none
        // of them.
        QCOMPARE(shown("figure_cash"), QStringLiteral("100 USD"));
        QCOMPARE(shown("figure_card"), QStringLiteral("50 USD"));
        QCOMPARE(shown("figure_debt"), QStringLiteral("20 USD"));
        QCOMPARE(shown("figure_returns"), QStringLiteral("30 USD"));
        QCOMPARE(shown("figure_net_cash"), QStringLiteral("70 USD"));
        QCOMPARE(shown("figure_gross"), QStringLiteral("170 USD"));
        QCOMPARE(shown("invoiceCount"), QStringLiteral("Invoices: 3"));

        // Closing asks nothing: the button closes the box with the totals
        // shown, once however often it is pressed.
        QSignalSpy refreshed(page, &SellerCashboxScreen::refreshed);
        QTest::mouseClick(button("closeButton"), Qt::LeftButton);
        // No wait stands between the two presses, so the second one comes while the closing may
        // still be running.
        QTest::mouseClick(button("closeButton"), Qt::LeftButton);
        QTRY_VERIFY(button("openButton")->isVisible());
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("confirmDialog")));
        QVERIFY(!button("closeButton")->isVisible());
        // One signal for two presses: the second press led to no closing and no read of its own.
        QCOMPARE(refreshed.size(), 1);
        const Json closed = sessions()[0];
        QCOMPARE(textOf(closed, "closedAt"), kNow.toIso());
        // The session keeps the takings by way of payment, before returns: 100 in cash, not the
        // net 70 the page showed.
        QCOMPARE(closed["cashTotal"], Json(100.0));
        QCOMPARE(closed["cardTotal"], Json(50.0));
        QCOMPARE(closed["debtTotal"], Json(20.0));
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Cashbox closed"));
        // Moves the clock on, so a late second closing would write another closedAt. With the time
        // standing still it would write the same value and pass unnoticed.
        Clock::advance(1'000'000);
        QVERIFY(neverWithin([&] { return textOf(sessions()[0], "closedAt") != kNow.toIso(); }));
    }

    // The amounts stand at the end edge of the page, the right in English
    // and the left in Arabic, each under the others.
    void theAmountsStandAtTheEndEdge_data()
    {
        // Each row runs the test below once, with the language as its only column.
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ar") << QStringLiteral("ar");
    }
    // Measures where the amounts are painted, not where their labels lie, because a label can be
    // wider than its text and still align it to the wrong side.
    void theAmountsStandAtTheEndEdge()
    {
        QFETCH(QString, language);
        store("seller_cash_sessions",
              R"([{"id":"1","sellerId":"17","sellerName":"Sara","openedAt":"2026-03-10T00:00:00","openingFloat":0.0}])");
        store("ledgio_sales", "[" + sale("2026-03-10T00:10:00", 12345, 12345, "cash") + "]");
        open(language);
        QTRY_COMPARE(shown("figure_cash"), QStringLiteral("12,345 USD"));
        auto* figures = m_window->findChild<QWidget*>(QStringLiteral("figures"));
        const int width = figures->width();
        // Cash and gross hold 12,345 while nothing was paid by card, so texts of different length
        // have to reach the same edge.
        for (const char* name : {"figure_cash", "figure_card", "figure_gross"}) {
            auto* value = m_window->findChild<QLabel*>(QLatin1String(name));
            // Gives the first and last column painted close to the text colour. A negative first
            // column means that no such pixel was found, which the next check refuses before the
            // positions are used.
            const QPair<int, int> ink = columnsNear(value, value->palette().color(QPalette::WindowText), 90);
            QVERIFY2(ink.first >= 0, name);
            // Both ends are turned into the coordinates of the figures panel, so they can be held
            // against its width.
            const int first = value->mapTo(figures, QPoint(ink.first, 0)).x();
            const int last = value->mapTo(figures, QPoint(ink.second, 0)).x();
            // The text has to reach into the outer eighth on its side. In a panel 800 wide, an
            // Arabic amount starts left of 100 and an English one ends right of 700.
            if (language == QLatin1String("ar"))
                QVERIFY2(first < width / 8, qPrintable(QStringLiteral("%1 starts at %2 of %3").arg(name).arg(first).arg(width)));
            else
                QVERIFY2(last > width * 7 / 8, qPrintable(QStringLiteral("%1 ends at %2 of %3").arg(name).arg(last).arg(width)));
        }
    }

    // Builds the double click event by event, because its two presses land on different widgets:
    // the first on the dialog's button, the second on the page's.
    void aDoubleClickOnTheDialogsOpenOpensOneBoxAndClosesNothing()
    {
        open();
        QTest::mouseClick(button("openButton"), Qt::LeftButton);
        QPushButton* openNow = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (openNow = m_window->findChild<QPushButton*>(QStringLiteral("openNowButton"))); }));
        // The first click of the double click opens the box; the page's
        // "Close" takes the place of the dialog's "Open" under the pointer
        // before the second press comes.
        const ulong start = ulong(QTest::lastMouseTimestamp) + 1000;
        // Delivers the event straight to the given widget, with a timestamp chosen by the test.
        // The time between the presses is thus what the events say, however long the test really
        // waits in between. A release carries no held button, as the button is already up by then.
        const auto send = [](QWidget* to, QEvent::Type type, ulong at) {
            const QPointF where = QRectF(to->rect()).center();
            QMouseEvent event(type, where, to->mapToGlobal(where), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            event.setTimestamp(at);
            QApplication::sendEvent(to, &event);
        };
        // A full click, 60 ms from press to release, which is enough to open the box.
        send(openNow, QEvent::MouseButtonPress, start);
        send(openNow, QEvent::MouseButtonRelease, start + 60);
        QTRY_VERIFY(button("closeButton")->isVisible());
        QPushButton* close = button("closeButton");
        // The second press of a double click reaches a widget as a press and a double-click event,
        // then a release. It is stamped 150 ms after the first press, well within what a hand
        // does.
        send(close, QEvent::MouseButtonPress, start + 150);
        send(close, QEvent::MouseButtonDblClick, start + 150);
        send(close, QEvent::MouseButtonRelease, start + 200);
        // Moves the test library's own mouse time past the double-click interval, so the plain
        // click below counts as a new one. With an interval of 400 ms it is set to 600 ms after
        // the start.
        QTest::lastMouseTimestamp = int(start + 200 + QGuiApplication::styleHints()->mouseDoubleClickInterval());
        // Lets anything the stray click may have queued run before the checks that nothing
        // happened.
        QCoreApplication::processEvents();
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("confirmDialog")));
        QVERIFY(close->isEnabled());
        QCOMPARE(sessions().size(), std::size_t(1));
        QVERIFY(!sessions()[0].contains("closedAt"));

        // A click of its own on "Close" closes the box, without a question.
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(button("openButton")->isVisible());
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("confirmDialog")));
        // Closing completes the stored session in place; it does not add another.
        QCOMPARE(sessions().size(), std::size_t(1));
        QVERIFY(sessions()[0].contains("closedAt"));
    }

    void theButtonAndF5ReadTheFiguresAgain()
    {
        store("seller_cash_sessions",
              R"([{"id":"1","sellerId":"17","sellerName":"Sara","openedAt":"2026-03-10T00:00:00","openingFloat":0.0}])");
        store("ledgio_sales", "[" + sale("2026-03-10T00:10:00", 100, 100, "cash") + "]");
        SellerCashboxScreen* page = open();
        QTRY_COMPARE(shown("figure_cash"), QStringLiteral("100 USD"));
        // Written behind the page's back: the label stays at 100 until the page reads again, and
        // then shows 100 + 20 = 120.
        store("ledgio_sales", "[" + sale("2026-03-10T00:10:00", 100, 100, "cash") + ","
                                      + sale("2026-03-10T00:20:00", 20, 20, "cash") + "]");
        QSignalSpy read(page, &SellerCashboxScreen::refreshed);
        // F5 belongs to the page while the focus is in it: the window must
        // be the active one first.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        page->setFocus();
        // The page may pass the focus on to a child, which serves just as well.
        QTRY_VERIFY(page == QApplication::focusWidget() || page->isAncestorOf(QApplication::focusWidget()));
        // A read may end before the key press returns: count the reads
        // rather than wait for one still to come.
        int reads = read.count();
        QTest::keyClick(page, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(read.count() > reads, 20000);
        QCOMPARE(shown("figure_cash"), QStringLiteral("120 USD"));
        // The session stays open, so the figure has to fall to 0 rather than keep its last value.
        store("ledgio_sales", "[]");
        auto* reload = m_window->findChild<QAbstractButton*>(QStringLiteral("refreshButton"));
        QVERIFY(reload);
        QCOMPARE(reload->accessibleName(), QStringLiteral("Refresh"));
        // Counted afresh, so the read caused by F5 cannot pass for the one caused by the button.
        reads = read.count();
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(read.count() > reads, 20000);
        QCOMPARE(shown("figure_cash"), QStringLiteral("0 USD"));
    }

    // No box is open here, so the figures panel is hidden, but its labels are filled all the same
    // and shown() reads them.
    void aFailedReadKeepsTheFiguresAndSaysWhy()
    {
        store("ledgio_sales", "[" + sale("2026-03-10T00:10:00", 100, 100, "cash") + "]");
        SellerCashboxScreen* page = open();
        QTRY_COMPARE(shown("figure_cash"), QStringLiteral("100 USD"));
        // The store now differs from the page, and this has to be written before the file is
        // locked. An unchanged 100 below then proves that the old figures were kept.
        store("ledgio_sales", "[]");
        QSignalSpy read(page, &SellerCashboxScreen::refreshed);
        auto saboteur = std::make_unique<StoreSaboteur>(LocalDb::instance().filePath());
        saboteur->refuseReads();
        QTest::mouseClick(m_window->findChild<QAbstractButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
        // The store gives up on the locked file after its busy wait.
        QTRY_VERIFY_WITH_TIMEOUT(snackTextIn(m_window.get()).startsWith(QStringLiteral("The data could not be read")),
                                 30000);
        QCOMPARE(shown("figure_cash"), QStringLiteral("100 USD"));
        // The signal stands for a read that succeeded; the failed one does not send it.
        QCOMPARE(read.count(), 0);
        // Destroying the saboteur gives the file back, and the same button then reads the new,
        // empty list.
        saboteur.reset();
        QTest::mouseClick(m_window->findChild<QAbstractButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(read.count() > 0, 20000);
        QCOMPARE(shown("figure_cash"), QStringLiteral("0 USD"));
    }

    // The page has already read that no box is open when the session appears in the store, so its
    // open button is out of date by the time it is pressed.
    void aBoxOpenedElsewhereMeanwhileIsShown()
    {
        open();
        store("seller_cash_sessions",
              R"([{"id":"9","sellerId":"17","sellerName":"Sara","openedAt":"2026-03-10T00:05:00","openingFloat":0.0}])");
        const std::string before = stored("seller_cash_sessions");
        openWithFloat(QStringLiteral("10"));
        QTRY_VERIFY(button("closeButton")->isVisible());
        // The time is that of the stored session, 00:05, and not the 00:30 of the press.
        QCOMPARE(shown("statusText"), QStringLiteral("Opened at: 2026-03-10 00:05"));
        // Compared as raw text: the typed 10 is dropped, and the float of the existing session
        // stays 0.
        QCOMPARE(stored("seller_cash_sessions"), before);
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("This cashbox was opened on another computer"));
    }

    void aTypedFloatIsNotLostByAStrayClose()
    {
        open();
        // Its depth counts what lies over the page: 0 for the page alone, 1 with the opening
        // dialog.
        Navigator* navigator = Navigator::find(m_window.get());
        // Returns null on a timeout instead of failing, since QVERIFY cannot be used in a lambda
        // that returns a value; the callers check it.
        auto openDialog = [&] {
            QTest::mouseClick(button("openButton"), Qt::LeftButton);
            QLineEdit* field = nullptr;
            (void)QTest::qWaitFor([&] {
                // A dialog that was just dismissed may still exist, hidden, with a field of the
                // same name. Only the visible one is the new dialog's.
                for (auto* shown : m_window->findChildren<QLineEdit*>(QStringLiteral("openingFloat")))
                    if (shown->isVisible())
                        field = shown;
                return field != nullptr;
            });
            return field;
        };
        QLineEdit* field = openDialog();
        QVERIFY(field);
        detached(Navigator::dismissRoute(field));  // nothing typed: closes at once
        QTRY_COMPARE(navigator->depth(), 0);
        // The second dialog needs the button back; a press on a disabled button would do nothing.
        QTRY_VERIFY(button("openButton")->isEnabled());

        field = openDialog();
        QVERIFY(field);
        QCOMPARE(navigator->depth(), 1);
        // The typed text replaces the selected 0, so the field reads 150.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("150"));
        // Not awaited, because the dismissal now waits for an answer that this same test gives a
        // few lines down.
        detached(Navigator::dismissRoute(field));
        // The question's own buttons: the opening dialog has a cancel button too.
        QWidget* question = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (question = m_window->findChild<QWidget*>(QStringLiteral("confirmDialog"))); }));
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);  // keep it
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("confirmDialog")));
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(field->text(), QStringLiteral("150"));
        // Keeping the text once does not settle the matter: the next dismissal asks again.
        detached(Navigator::dismissRoute(field));
        QVERIFY(answerQuestionIn(m_window.get(), true));  // throw it away
        QTRY_COMPARE(navigator->depth(), 0);
        QVERIFY(sessions().empty());
        QTRY_VERIFY(button("openButton")->isEnabled());
    }

    // A write the store refuses stores nothing and says so; the button
    // comes back and the next press opens, then closes, the box.
    void aRefusedWriteStoresNothingAndTheNextPressDoesIt()
    {
        open();
        auto saboteur = std::make_unique<StoreSaboteur>(LocalDb::instance().filePath());
        saboteur->refuseWrites("seller_cash_sessions");
        openWithFloat(QStringLiteral("10"));
        QTRY_COMPARE(snackTextIn(m_window.get()), QStringLiteral("Could not be saved; try again"));
        QVERIFY(snackStyleIn(m_window.get()).contains(LedgioTheme::colour(ColourRole::Danger).name(QColor::HexArgb)));
        // The key was never created, not even with an empty list.
        QCOMPARE(stored("seller_cash_sessions"), std::string("<absent>"));
        QTRY_VERIFY(button("openButton")->isEnabled());
        QVERIFY(!button("closeButton")->isVisible());

        saboteur.reset();
        openWithFloat(QStringLiteral("10"));
        QTRY_VERIFY(button("closeButton")->isVisible());
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Cashbox opened"));
        QCOMPARE(sessions().size(), std::size_t(1));
        QCOMPARE(sessions()[0]["openingFloat"], Json(10.0));
        // Kept as raw text, so the refused closing can be shown to have changed nothing at all.
        const std::string opened = stored("seller_cash_sessions");

        saboteur = std::make_unique<StoreSaboteur>(LocalDb::instance().filePath());
        saboteur->refuseWrites("seller_cash_sessions");
        QTest::mouseClick(button("closeButton"), Qt::LeftButton);
        // The button coming back stands for the end of the refused attempt, so the message is
        // compared straight after it.
        QTRY_VERIFY(button("closeButton")->isEnabled());
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Could not be saved; try again"));
        QCOMPARE(stored("seller_cash_sessions"), opened);

        saboteur.reset();
        QTest::mouseClick(button("closeButton"), Qt::LeftButton);
        QTRY_VERIFY(button("openButton")->isVisible());
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Cashbox closed"));
        QCOMPARE(textOf(sessions()[0], "closedAt"), kNow.toIso());
    }

    // The stored text is valid JSON but an object, not a list. Opening must not replace it with a
    // new list, as that would destroy whatever it holds.
    void anUnreadableSessionListRefusesTheOpening()
    {
        store("seller_cash_sessions", R"({"broken":true})");
        open();
        openWithFloat(QStringLiteral("10"));
        QTRY_COMPARE(snackTextIn(m_window.get()),
                     QStringLiteral("The stored cashbox sessions cannot be read; nothing was changed"));
        QVERIFY(snackStyleIn(m_window.get()).contains(LedgioTheme::colour(ColourRole::Danger).name(QColor::HexArgb)));
        QCOMPARE(stored("seller_cash_sessions"), std::string(R"({"broken":true})"));
        QVERIFY(button("openButton")->isEnabled());
    }
};

// Makes the application object the widgets need and runs the private slots, with init() and
// cleanup() round each test.
QTEST_MAIN(SellerCashboxScreenTest)
#include "test_seller_cashbox_screen.moc"
