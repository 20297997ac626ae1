// A sale and its invoice PDF done with the keyboard alone, in Arabic, from
// the dashboard: every step is a key press sent to whatever holds the
// keyboard, and the keyboard never leaves the topmost popup or sheet.
#include "core/app_state.h"
#include "core/local_db.h"
#include "kit/keyboard_habits.h"
#include "kit/navigator.h"
#include "l10n/app_localizations.h"
#include "merchant/screens/merchant_screen.h"
#include "support/fake_document_services.h"
#include "support/keyboard_driver.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"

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

class KeyboardSaleTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<FakeDocumentServices> m_services;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;

    static QString ar(const char* key) { return LedgioLocalizations::t(QStringLiteral("ar"), QLatin1String(key)); }
    KeyboardDriver m_keys{[this] { return m_window.get(); }};

    static QWidget* focused() { return KeyboardDriver::focused(); }
    QWidget* topRoute() const { return m_keys.topRoute(); }
    // A key to whatever holds the keyboard, which must lie in the topmost
    // route before and after.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return m_keys.press(key, modifiers); }
    bool type(const QString& text)
    {
        if (!m_keys.keyboardOnTop())
            return false;
        QWidget* target = focused();
        // Key by key with its text, as a keyboard of any layout sends it.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &release);
        }
        return true;
    }
    // Tab until the focused control is the one `wanted` tells, at most a round.
    bool tabTo(const std::function<bool(QWidget*)>& wanted)
    {
        for (int i = 0; i < 60; ++i) {
            if (focused() && wanted(focused()))
                return true;
            if (!press(Qt::Key_Tab))
                return false;
        }
        qWarning() << "not reached by Tab; last:" << focused();
        return false;
    }
    // A control a screen reader names `name`: by its own name, or a button by its text.
    static auto named(const QString& name)
    {
        return [name](QWidget* w) {
            const auto* button = qobject_cast<QAbstractButton*>(w);
            return w->accessibleName() == name || (w->accessibleName().isEmpty() && button && button->text() == name);
        };
    }
    static auto nameStarts(const QString& start)
    {
        return [start](QWidget* w) { return w->accessibleName().startsWith(start); };
    }
    template <typename T>
    static auto isA(const char* objectName = nullptr)
    {
        return [objectName](QWidget* w) {
            return qobject_cast<T*>(w) && (!objectName || w->objectName() == QLatin1String(objectName));
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_services = std::make_unique<FakeDocumentServices>();
        m_state = startEnglishState();
        await(m_state->setLanguage(QStringLiteral("ar")));
        await(m_state->setOwnerSession());
        KeyboardHabits::install();
        await(LocalDb::instance().setString(
                "ledgio_inventory",
                R"([{"id":"p1","name":"Tea","quantity":10,"sold":0,"buyPrice":1,"sellPrice":2.5}])"));
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_state.reset();
        m_platform.reset();
    }

    void aSaleAndItsInvoicePdfByKeyboardAlone()
    {
        m_window = screenWindow({1280, 800});
        m_window->setLayoutDirection(Qt::RightToLeft);
        auto* screen = new MerchantScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(screen);
        showExposed(m_window.get());
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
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
        QCOMPARE(focused()->objectName(), QStringLiteral("status_paid"));
        QVERIFY(press(Qt::Key_Space));
        QVERIFY(tabTo(isA<QAbstractButton>("saveButton")));
        QVERIFY(press(Qt::Key_Return));

        // Saved: the question of what next is closed by Escape, then the sale popup.
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("postSaveDialog")));
        QCOMPARE(screen->lists().sales.size(), 1u);
        QCOMPARE(screen->lists().sales[0]["total"].get<double>(), 7.5);
        QTRY_VERIFY(focused() && topRoute()->isAncestorOf(focused()));
        QVERIFY(press(Qt::Key_Escape));
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("postSaveDialog")));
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
        QTRY_COMPARE(rows->currentIndex().row(), 0);
        m_services->share->files.clear();
        QVERIFY(press(Qt::Key_S, Qt::ControlModifier));
        QTRY_COMPARE(m_services->share->files.size(), 1);
        QFile pdf(m_services->share->files[0].first);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(4) == "%PDF");
        QVERIFY(press(Qt::Key_Escape));
        QTRY_COMPARE(screen->openScreens(), 0);
    }
};

QTEST_MAIN(KeyboardSaleTest)
#include "test_keyboard_sale.moc"
