// What lies behind a popup of the kit: it takes no click, key, focus or
// screen reader's press while the popup shows, and is not shown to the
// reader; the popup opens on its first control, one Escape closes one
// popup, and the keyboard goes back where it was.
#include "core/detached.h"
#include "kit/app_dialog.h"
#include "kit/confirm_delete_dialog.h"
#include "kit/desktop_layout.h"
#include "kit/inert_cover.h"
#include "kit/keyboard_habits.h"
#include "kit/navigator.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// A page over the whole window, with nothing in it to take the keyboard yet.
QCoro::Task<Navigator::Result> pushPage(QWidget* context, QWidget* screen)
{
    return Navigator::rootOf(context)->push(screen);
}

// The content of a popup: two buttons, the first where the keyboard starts.
QWidget* twoButtons(QWidget* parent = nullptr)
{
    auto* content = new QWidget(parent);
    content->setAccessibleName(QStringLiteral("Popup"));
    auto* column = new QVBoxLayout(content);
    auto* first = new QPushButton(QStringLiteral("First"), content);
    first->setObjectName(QStringLiteral("popupFirst"));
    auto* second = new QPushButton(QStringLiteral("Second"), content);
    second->setObjectName(QStringLiteral("popupSecond"));
    column->addWidget(first);
    column->addWidget(second);
    return content;
}

// Whether a screen reader finds `widget` showing: it and every part above it
// is told as visible, and each holds the next among its children.
bool readerFinds(QWidget* widget)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    if (!node || node->state().invisible)
        return false;
    for (QAccessibleInterface* parent = node->parent(); parent; node = parent, parent = parent->parent()) {
        if (parent->state().invisible || parent->indexOfChild(node) < 0)
            return false;
        if (parent->object() == widget->window())
            return true;
    }
    return true;
}

void readerPress(QWidget* widget)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    if (node && node->actionInterface())
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

}  // namespace

class PopupInertTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<QWidget> m_window;
    QPointer<QWidget> m_page;
    QPointer<QPushButton> m_behind;
    QPointer<QLineEdit> m_field;
    int m_behindPresses = 0;
    int m_shortcutPresses = 0;

    static QWidget* focused() { return QApplication::focusWidget(); }

    // A window with a page: a field holding the keyboard, a button that
    // counts its presses, and a shortcut of the page.
    void buildPage()
    {
        m_window = exposedWindow({1000, 640});
        QVERIFY(m_window);
        m_page = new QWidget(m_window.get());
        (new QVBoxLayout(m_window.get()))->addWidget(m_page);
        auto* column = new QVBoxLayout(m_page);
        m_field = new QLineEdit(m_page);
        m_field->setObjectName(QStringLiteral("pageField"));
        m_behind = new QPushButton(QStringLiteral("Behind"), m_page);
        m_behind->setObjectName(QStringLiteral("pageButton"));
        column->addWidget(m_field);
        column->addWidget(m_behind);
        column->addStretch();
        m_behindPresses = 0;
        m_shortcutPresses = 0;
        connect(m_behind, &QPushButton::clicked, this, [this] { ++m_behindPresses; });
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), m_page);
        connect(shortcut, &QShortcut::activated, this, [this] { ++m_shortcutPresses; });
        m_page->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_VERIFY(m_behind->isVisible());
        m_field->setFocus();
        QTRY_COMPARE(focused(), m_field.data());
    }

    // Nothing on the page answers: a click, a reader's press, a shortcut,
    // the keyboard given to it; the reader does not find it.
    void checkPageInert()
    {
        readerPress(m_behind);
        QTest::mouseClick(m_behind, Qt::LeftButton);
        QTest::keyClick(m_window.get(), Qt::Key_B, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(m_behindPresses, 0);
        QCOMPARE(m_shortcutPresses, 0);
        m_behind->setFocus();
        QVERIFY(focused() != m_behind.data());
        QVERIFY(!readerFinds(m_behind));
        QVERIFY(!readerFinds(m_field));
        QVERIFY(InertCover::isCovered(m_behind));
    }

    void checkPageLive()
    {
        QVERIFY(!InertCover::isCovered(m_behind));
        QVERIFY(m_behind->isEnabled());
        QVERIFY(readerFinds(m_behind));
        readerPress(m_behind);
        QTRY_COMPARE(m_behindPresses, 1);
        m_behindPresses = 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        KeyboardHabits::install();
    }
    void cleanupTestCase() { m_platform.reset(); }
    void cleanup() { m_window.reset(); }

    // Each popup of the kit over the page: the page is inert while it
    // shows, the keyboard starts on its first control, and one Escape
    // closes it and gives the keyboard back to the field.
    void thePageBehindAPopupIsInert_data()
    {
        QTest::addColumn<int>("kind");
        // A page starts on its way back, the first control of its header.
        QTest::addColumn<QString>("first");
        QTest::newRow("sheet") << 0 << "popupFirst";
        QTest::newRow("dialog") << 1 << "popupFirst";
        QTest::newRow("module popup") << 2 << "popupFirst";
        QTest::newRow("side panel") << 3 << "popupFirst";
        QTest::newRow("page") << 4 << "backButton";
    }
    void thePageBehindAPopupIsInert()
    {
        QFETCH(int, kind);
        QFETCH(QString, first);
        buildPage();
        if (QTest::currentTestFailed())
            return;
        QWidget* context = m_page;
        switch (kind) {
        case 0:
            detached([](QWidget* c) -> QCoro::Task<> {
                co_await showAdaptiveSheet(c, [](QWidget* sheet) { return twoButtons(sheet); });
            }(context));
            break;
        case 1:
            detached([](QWidget* c) -> QCoro::Task<> { co_await AppDialog::show(c, twoButtons()); }(context));
            break;
        case 2:
            detached(
                [](QWidget* c) -> QCoro::Task<> { co_await DesktopLayout::showModulePopup(c, twoButtons()); }(context));
            break;
        case 3:
            detached(
                [](QWidget* c) -> QCoro::Task<> { co_await DesktopLayout::showSidePanel(c, twoButtons()); }(context));
            break;
        case 4:
            detached([](QWidget* c) -> QCoro::Task<> {
                co_await DesktopLayout::showPage(c, twoButtons(), QStringLiteral("Back"));
            }(context));
            break;
        }
        Navigator* root = Navigator::rootOf(m_page);
        QTRY_COMPARE(root->depth(), 1);
        QVERIFY(waitForOpenedRoutes(m_page));
        QTRY_VERIFY(focused() && focused()->objectName() == first);
        QVERIFY(root->top()->isAncestorOf(focused()));
        checkPageInert();
        if (QTest::currentTestFailed())
            return;
        // The popup's own controls answer.
        QVERIFY(readerFinds(root->top()->findChild<QWidget*>(QStringLiteral("popupSecond"))));

        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_COMPARE(root->depth(), 0);
        QTRY_COMPARE(focused(), m_field.data());
        checkPageLive();
        if (QTest::currentTestFailed())
            return;
    }

    // A sheet opened in a module popup: the popup under it is inert too, one
    // Escape closes the sheet alone, with the keyboard back on the popup's
    // control that opened it, and a second one closes the popup.
    void oneEscapeLeavesOneLevel()
    {
        buildPage();
        if (QTest::currentTestFailed())
            return;
        QPointer<QWidget> module = twoButtons();
        detached([](QWidget* c, QWidget* m) -> QCoro::Task<> { co_await DesktopLayout::showModulePopup(c, m); }(
            m_page, module));
        Navigator* root = Navigator::rootOf(m_page);
        QTRY_COMPARE(root->depth(), 1);
        QVERIFY(waitForOpenedRoutes(m_page));
        auto* opener = module->findChild<QPushButton*>(QStringLiteral("popupSecond"));
        opener->setFocus();
        detached([](QWidget* c) -> QCoro::Task<> {
            co_await showAdaptiveSheet(c, [](QWidget* sheet) { return twoButtons(sheet); });
        }(opener));
        Navigator* inner = Navigator::of(opener);
        QVERIFY(inner != root);
        QTRY_COMPARE(inner->depth(), 1);
        QVERIFY(waitForOpenedRoutes(m_page));
        QTRY_VERIFY(focused() && inner->top()->isAncestorOf(focused()));
        QVERIFY(InertCover::isCovered(opener));
        QVERIFY(!readerFinds(opener));
        checkPageInert();
        if (QTest::currentTestFailed())
            return;

        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_COMPARE(inner->depth(), 0);
        QCOMPARE(root->depth(), 1);
        QTRY_COMPARE(focused(), opener);
        QVERIFY(!InertCover::isCovered(opener));
        QVERIFY(InertCover::isCovered(m_behind));

        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_COMPARE(root->depth(), 0);
        QTRY_COMPARE(focused(), m_field.data());
        checkPageLive();
        if (QTest::currentTestFailed())
            return;
    }

    // A page button that opens a popup, pressed by a reader while one
    // shows, opens nothing more: popups never stack under a shade.
    void nothingOpensUnderAShade()
    {
        buildPage();
        if (QTest::currentTestFailed())
            return;
        connect(m_behind, &QPushButton::clicked, m_behind, [this] {
            detached([](QWidget* c) -> QCoro::Task<> { co_await DesktopLayout::showModulePopup(c, twoButtons()); }(
                m_behind.data()));
        });
        readerPress(m_behind);
        Navigator* root = Navigator::rootOf(m_page);
        QTRY_COMPARE(root->depth(), 1);
        for (int i = 0; i < 3; ++i)
            readerPress(m_behind);
        QTest::mouseClick(m_behind, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(root->depth(), 1);
    }

    // A question in a window of its own (the delete question) makes the
    // window under it inert until it is answered.
    void aQuestionWindowCoversItsWindow()
    {
        buildPage();
        if (QTest::currentTestFailed())
            return;
        int deleted = 0;
        QPointer<ConfirmDeleteDialog> question =
            ConfirmDeleteDialog::ask(m_page, QStringLiteral("en"), [&deleted] { ++deleted; });
        QTRY_VERIFY(question && question->isVisible());
        checkPageInert();
        if (QTest::currentTestFailed())
            return;
        question->cancelButton()->click();
        QTRY_VERIFY(!question || !question->isVisible());
        QCOMPARE(deleted, 0);
        checkPageLive();
        if (QTest::currentTestFailed())
            return;
    }

    // A page that builds its controls once its records are read opens with
    // the keyboard on the first of them, not on the page.
    void aPageBuiltLaterStartsOnItsFirstControl()
    {
        buildPage();
        if (QTest::currentTestFailed())
            return;
        auto* screen = new QWidget;
        screen->setAccessibleName(QStringLiteral("Report"));
        auto* column = new QVBoxLayout(screen);
        column->addWidget(new QLabel(QStringLiteral("Reading…"), screen));
        Navigator* root = Navigator::rootOf(m_page);
        detached([](QWidget* c, QWidget* s) -> QCoro::Task<> { co_await pushPage(c, s); }(m_page, screen));
        QTRY_COMPARE(root->depth(), 1);
        QVERIFY(waitForOpenedRoutes(m_page));
        QTRY_VERIFY(focused() && root->top()->isAncestorOf(focused()));
        QTimer::singleShot(50, screen, [screen, column] {
            auto* share = new QPushButton(QStringLiteral("Share"), screen);
            share->setObjectName(QStringLiteral("share"));
            column->addWidget(share);
        });
        QTRY_VERIFY(focused() && focused()->objectName() == QLatin1String("share"));
    }

    // Tab in a sheet whose rows were built after its button: the rows are
    // reached first, in their order, and the scroll area holding them is
    // no stop of its own.
    void tabWalksRowsInReadingOrderWithoutInvisibleStops()
    {
        buildPage();
        if (QTest::currentTestFailed())
            return;
        QPointer<QWidget> content;
        detached([](QWidget* c, QPointer<QWidget>* made) -> QCoro::Task<> {
            co_await showAdaptiveSheet(c, [made](QWidget* sheet) {
                auto* body = new QWidget(sheet);
                body->setProperty("scrollsItself", true);
                auto* column = new QVBoxLayout(body);
                auto* search = new QLineEdit(body);
                search->setObjectName(QStringLiteral("search"));
                auto* scroll = new QScrollArea(body);
                scroll->setObjectName(QStringLiteral("rowsScroll"));
                scroll->setWidgetResizable(true);
                auto* rows = new QWidget(scroll);
                auto* rowColumn = new QVBoxLayout(rows);
                scroll->setWidget(rows);
                auto* done = new QPushButton(QStringLiteral("Done"), body);
                done->setObjectName(QStringLiteral("done"));
                column->addWidget(search);
                column->addWidget(scroll);
                column->addWidget(done);
                // Rows built once the button is there, as a list built again.
                for (int i = 1; i <= 2; ++i) {
                    auto* row = new QPushButton(QStringLiteral("Row %1").arg(i), rows);
                    row->setObjectName(QStringLiteral("row%1").arg(i));
                    rowColumn->addWidget(row);
                }
                KeyboardHabits::tabThrough(search, rows);
                *made = body;
                return body;
            });
        }(m_page, &content));
        QTRY_VERIFY(content);
        QVERIFY(waitForOpenedRoutes(m_page));
        QTRY_VERIFY(focused() && focused()->objectName() == QLatin1String("search"));
        QStringList stops;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            QTRY_VERIFY(focused() && focused()->objectName() != QLatin1String("rowsScroll"));
            stops << focused()->objectName();
        }
        QCOMPARE(stops.mid(0, 3), (QStringList{"row1", "row2", "done"}));
    }
};

QTEST_MAIN(PopupInertTest)
#include "test_popup_inert.moc"
