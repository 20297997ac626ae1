// One Escape leaves one level: a popup opened over a page closes alone, the
// page stays, and the keyboard goes back to the control that opened the
// popup. Driven by keys on the real screens: the share sheet of the desktop
// over the deal report, and the attachment's source sheet over the debt form.
#include "core/local_db.h"
#include "core/platform/platform_registry.h"
#include "institution/inst_data_manager.h"
#include "institution/screens/contract_deal_report_screen.h"
#include "kit/desktop_layout.h"
#include "kit/navigator.h"
#include "kit/route_frame.h"
#include "personal/screens/add_debt_screen.h"
#include "share_choices_dialog.h"
#include "share_dialog.h"
#include "support/keyboard.h"
#include "support/screen_test_kit.h"

#include <QApplication>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The content of the route on top of the innermost navigator that shows one.
QWidget* topPage(QWidget* window)
{
    Navigator* navigator = Navigator::find(window);
    QWidget* top = navigator && navigator->top() ? navigator->top()->content() : nullptr;
    for (bool deeper = top != nullptr; deeper;) {
        deeper = false;
        for (QWidget* host : top->findChildren<QWidget*>()) {
            Navigator* inner = Navigator::find(host);
            if (inner && inner != navigator && inner->top() && inner->top()->isVisible()) {
                navigator = inner;
                top = inner->top()->content();
                deeper = true;
                break;
            }
        }
    }
    return top;
}

}  // namespace

class PopupEscapeTest : public QObject, protected KeyboardFixture
{
    Q_OBJECT

    std::unique_ptr<RecordLists> m_lists;
    std::vector<QCoro::Task<Navigator::Result>> m_pages;

private Q_SLOTS:
    void initTestCase() { startKeys({.documentServices = true, .owner = true}); }
    void cleanup()
    {
        m_pages.clear();
        m_window.reset();
        m_lists.reset();
    }
    void cleanupTestCase() { stopKeys(); }

    // The desktop's share sheet is a window of its own over the program's:
    // Escape closes it and nothing under it, and the share button has the
    // keyboard again.
    void escapeClosesTheShareSheetAloneOverTheDealReport()
    {
        await(LocalDb::named(LocalDb::kInstitutionStore)
                      .setString(InstitutionDataManager::kContracts,
                                 R"([{"client":"Omar","title":"Villa","value":12000.0,"id":"c"}])"));
        PlatformRegistry::instance().registerPlugin(PluginKind::Share, std::make_shared<ShareDialog>());
        const auto fakeShareBack = qScopeGuard([this] {
            PlatformRegistry::instance().registerPlugin(PluginKind::Share, m_services->share);
        });
        QVERIFY(openWindow({1000, 640}));
        m_lists.reset(InstitutionDataManager::makeLists());
        await(m_lists->load());
        auto* report = new ContractDealReportScreen(*m_lists, "c", QStringLiteral("en"), QStringLiteral("USD"));
        m_pages.push_back(DesktopLayout::showPage(m_window.get(), report, QStringLiteral("Back")));
        QTRY_VERIFY(!report->loading() && report->shareButton()->isEnabled() && report->shareButton()->isVisible());
        report->shareButton()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), report->shareButton());

        // The sheet runs while Return is being answered: it is closed by
        // Escape from inside, once it shows with the keyboard in it.
        bool sheetShown = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            auto* sheet = qobject_cast<ShareChoicesDialog*>(QApplication::activeModalWidget());
            if (!sheet || !sheet->isVisible())
                return;
            sheetShown = true;
            closer.stop();
            QWidget* inSheet = QApplication::focusWidget();
            QTest::keyClick(inSheet && sheet->isAncestorOf(inSheet) ? inSheet : sheet, Qt::Key_Escape);
        });
        closer.start(20);
        QTest::keyClick(report->shareButton(), Qt::Key_Return);
        QTRY_VERIFY(sheetShown);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        QCOMPARE(topPage(m_window.get()), report->parentWidget());
        QVERIFY(report->isVisible());
        // The window's own keyboard, which it has as soon as it is active again.
        QTRY_COMPARE(m_window->focusWidget(), report->shareButton());
    }

    // The attachment's source sheet is a popup over the debt form: Escape
    // closes it, and the attach button has the keyboard, not the way back.
    void escapeClosesTheAttachSheetAloneOverTheDebtForm()
    {
        QVERIFY(openWindow({1000, 640}));
        auto* form = new AddDebtScreen(*m_state, std::nullopt);
        QSignalSpy loaded(form, &AddDebtScreen::personsLoaded);
        m_pages.push_back(Navigator::of(m_window.get())->push(form));
        QVERIFY(!loaded.isEmpty() || loaded.wait(LEDGIO_TEST_WAIT_MS));
        QPushButton* attach = nullptr;
        QTRY_VERIFY((attach = form->findChild<QPushButton*>(QStringLiteral("attachButton"))) && attach->isVisible());
        QVERIFY(waitForOpenedRoutes(m_window.get()));
        attach->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), attach);

        QTest::keyClick(attach, Qt::Key_Return);
        QWidget* sheet = nullptr;
        QTRY_VERIFY((sheet = m_window->findChild<QWidget*>(QStringLiteral("attachSourceSheet"))) && sheet->isVisible());
        QVERIFY(waitForOpenedRoutes(m_window.get()));
        QTRY_VERIFY(QApplication::focusWidget() && sheet->isAncestorOf(QApplication::focusWidget()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("attachSourceSheet"))
                    || !m_window->findChild<QWidget*>(QStringLiteral("attachSourceSheet"))->isVisible());
        QCOMPARE(topPage(m_window.get()), form);
        // The form may build its attachment row again: the button by its name.
        QTRY_VERIFY2(QApplication::focusWidget()
                             && QApplication::focusWidget() == form->findChild<QPushButton*>(QStringLiteral("attachButton")),
                     qPrintable(QDebug::toString(QApplication::focusWidget())));
    }
};

QTEST_MAIN(PopupEscapeTest)
#include "test_popup_escape.moc"
