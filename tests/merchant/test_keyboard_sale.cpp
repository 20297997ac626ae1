// A sale and its invoice PDF done with the keyboard alone, in Arabic, from
// the dashboard: every step is a key press sent to whatever holds the
// keyboard, and the keyboard never leaves the topmost popup or sheet.
#include "core/local_db.h"
#include "kit/navigator.h"
#include "l10n/app_localizations.h"
#include "merchant/screens/merchant_screen.h"
#include "support/fake_document_services.h"
#include "support/keyboard.h"
#include "support/screen_test_kit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

// Drives one sale of a seeded product through MerchantScreen in a right-to-left window and ends by
// reading back the exported file. KeyboardFixture supplies the window, the state, the fake
// services and the key helpers. Each popup opens and closes through the event loop, so the steps
// alternate between a wait for the new focus and the next key. The steps build on each other: the
// list at the end has a row only because the sale before it was saved.
class KeyboardSaleTest : public QObject, protected KeyboardFixture
{
    Q_OBJECT

    static QString ar(const char* key) { return LedgioLocalizations::t(QStringLiteral("ar"), QLatin1String(key)); }

private Q_SLOTS:
    void initTestCase()
    {
        startKeys({.documentServices = true, .owner = true, .language = QStringLiteral("ar")});
        // The product must be in the store before the screen is built, since the screen loads its
        // lists from there. The price of 2.5 and the stock of 10 leave room for the three pieces
        // sold below.
        await(LocalDb::instance().setString(
                "ledgio_inventory",
                R"([{"id":"p1","name":"Tea","quantity":10,"sold":0,"buyPrice":1,"sellPrice":2.5}])"));
    }
    void cleanupTestCase() { stopKeys(); }

    void aSaleAndItsInvoicePdfByKeyboardAlone()
    {
        m_window = screenWindow({1280, 800});
        m_window->setLayoutDirection(Qt::RightToLeft);
        auto* screen = new MerchantScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(screen);
        QVERIFY(showActive());
        // Keys sent while the lists still load could meet a screen without its product, so the
        // test waits here first.
        QTRY_VERIFY(!screen->lists().loading());
        screen->setFocus();

        // The dashboard's new sale.
        QVERIFY(tabTo(nameStarts(LedgioLocalizations::t(QStringLiteral("ar"), QStringLiteral("dashboard.new_sale")))));
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(screen->openScreens(), 1);

        // Search, and pick the one product found.
        QTRY_VERIFY(focused() && topRoute()->isAncestorOf(focused()));
        QVERIFY(tabTo(named(ar("search_product"))));
        QVERIFY(qobject_cast<QLineEdit*>(focused()));
        // The lower case "te" is enough to find "Tea", the one product in the store.
        QVERIFY(type(QStringLiteral("te")));
        QVERIFY(tabTo(isA<QListView>()));
        QTRY_VERIFY(focused()->isVisible());
        QVERIFY(press(Qt::Key_Return));

        // The quantity, then Return adds the line.
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("addToInvoiceSheet")));
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("quantityInput"));
        QVERIFY(type(QStringLiteral("3")));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("addToInvoiceSheet")));

        // Save, from the tool bar.
        QTRY_VERIFY(focused() && topRoute()->isAncestorOf(focused()));
        QVERIFY(tabTo([](QWidget* w) { return w->objectName() == QLatin1String("toolAction") && w->accessibleName() == ar("save"); }));
        QVERIFY(press(Qt::Key_Return));

        // The payment sheet: name, status, save.
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("paymentDialog")));
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("invoiceNameInput"));
        QVERIFY(type(QStringLiteral("علي")));
        QVERIFY(press(Qt::Key_Tab));
        // A single Tab has to land here, which pins the tab order of the sheet; tabTo would accept
        // a longer way round.
        QCOMPARE(focused()->objectName(), QStringLiteral("status_paid"));
        QVERIFY(press(Qt::Key_Space));
        QVERIFY(tabTo(isA<QAbstractButton>("saveButton")));
        QVERIFY(press(Qt::Key_Return));

        // Saved: the question of what next is closed by Escape, then the sale popup.
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("postSaveDialog")));
        QCOMPARE(screen->lists().sales.size(), 1u);
        // Three pieces at a sell price of 2.5 make 7.5.
        QCOMPARE(screen->lists().sales[0]["total"].get<double>(), 7.5);
        QTRY_VERIFY(focused() && topRoute()->isAncestorOf(focused()));
        QVERIFY(press(Qt::Key_Escape));
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("postSaveDialog")));
        // The second Escape may go out only once the keyboard is back in the sale popup, or it
        // would not be that popup that closes.
        QTRY_VERIFY(focused() && topRoute()->isAncestorOf(focused()));
        QVERIFY(press(Qt::Key_Escape));
        QTRY_COMPARE(screen->openScreens(), 0);

        // The saved invoices: select the row and save its PDF.
        QTRY_VERIFY(focused() && m_window->isAncestorOf(focused()));
        QVERIFY(tabTo(named(LedgioLocalizations::t(QStringLiteral("ar"), QStringLiteral("dashboard.view_all")))));
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(screen->openScreens(), 1);
        QTRY_VERIFY(focused() && topRoute()->isAncestorOf(focused()));
        QVERIFY(tabTo(isA<QTableView>()));
        auto* rows = qobject_cast<QTableView*>(focused());
        QVERIFY(press(Qt::Key_Down));
        // No row is chosen when the table gets the keyboard, so the first Down goes to row 0.
        QTRY_COMPARE(rows->currentIndex().row(), 0);
        // Emptied so that the one file counted below can come only from Ctrl+S.
        m_services->share->files.clear();
        QVERIFY(press(Qt::Key_S, Qt::ControlModifier));
        QTRY_COMPARE(m_services->share->files.size(), 1);
        QFile pdf(m_services->share->files[0].first);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file begins with these four bytes, so an empty or foreign file fails here.
        QVERIFY(pdf.read(4) == "%PDF");
        QVERIFY(press(Qt::Key_Escape));
        QTRY_COMPARE(screen->openScreens(), 0);
    }
};

QTEST_MAIN(KeyboardSaleTest)
#include "test_keyboard_sale.moc"
