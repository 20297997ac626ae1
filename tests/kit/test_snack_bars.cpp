// Short messages (showAppSnack) over the kit's sheets, dialogs, popups, panels
// and pages: where they show, what they leave in sight and in reach.
#include "kit/app_dialog.h"
#include "kit/desktop_layout.h"
#include "kit/field_problem.h"
#include "kit/form_sheet.h"
#include "kit/navigator.h"
#include "kit/snack.h"
#include "support/screen_test_kit.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace ledgio;
using namespace ledgio::test;

namespace {

QCoro::Task<> keep(QCoro::Task<Navigator::Result> task)
{
    co_await std::move(task);
}

QRect rectIn(const QWidget* widget, const QWidget* window)
{
    return {widget->mapTo(window, QPoint()), widget->size()};
}

// A list of `rows` rows filling its screen, as the modules' lists do.
QTableView* longList(QWidget* parent, int rows)
{
    auto* model = new QStandardItemModel(rows, 2, parent);
    for (int row = 0; row < rows; ++row) {
        model->setItem(row, 0, new QStandardItem(QStringLiteral("Row %1").arg(row)));
        model->setItem(row, 1, new QStandardItem(QStringLiteral("%1 SAR").arg(row * 10)));
    }
    auto* view = new QTableView(parent);
    view->setObjectName(QStringLiteral("list"));
    view->setModel(model);
    return view;
}

// A module's screen: a list down to its bottom, then a row of buttons.
QWidget* listScreen()
{
    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("listScreen"));
    auto* column = new QVBoxLayout(screen);
    column->addWidget(longList(screen, 60), 1);
    auto* save = new QPushButton(QStringLiteral("Save"), screen);
    save->setObjectName(QStringLiteral("bottomSave"));
    column->addWidget(save, 0, Qt::AlignRight);
    return screen;
}

// A form of many fields, tall enough to reach the bottom of a small window.
class TallForm : public FormSheet
{
public:
    explicit TallForm(QWidget* parent)
        : FormSheet(QStringLiteral("en"), QStringLiteral("Supplier"), parent)
    {
        for (int i = 0; i < 9; ++i) {
            auto* field = new QLineEdit(this);
            field->setObjectName(QStringLiteral("field%1").arg(i));
            form()->addRow(QStringLiteral("Field %1").arg(i), FieldProblem::wrap(field));
        }
    }
    bool save() override { return false; }
};

// The bar on show and the label of its text.
QFrame* shownBar(QWidget* window)
{
    for (auto* bar : window->findChildren<QFrame*>(QStringLiteral("appSnack"))) {
        if (bar->isVisible())
            return bar;
    }
    return nullptr;
}

// The controls of `surface` the bar lies over: buttons, fields and the
// rows a list shows.
QStringList controlsUnder(QWidget* surface, QFrame* bar)
{
    QWidget* window = surface->window();
    const QRect covered = rectIn(bar, window);
    QStringList under;
    for (QWidget* widget : surface->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget == bar || bar->isAncestorOf(widget))
            continue;
        QWidget* control = nullptr;
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget))
            control = widget;
        else if (auto* view = qobject_cast<QAbstractItemView*>(widget))
            control = view->viewport();
        // The part of it in sight: a field scrolled half out of its area
        // shows no more than that.
        const QRect shown = control ? control->visibleRegion().boundingRect() : QRect();
        if (control && QRect(control->mapTo(window, shown.topLeft()), shown.size()).intersects(covered))
            under << widget->objectName() + QLatin1Char(' ') + QString::fromLatin1(widget->metaObject()->className());
    }
    return under;
}

}  // namespace

class SnackBarsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    QWidget* window(const QSize& size, Qt::LayoutDirection direction)
    {
        m_window = exposedWindow(size, direction);
        return m_window.get();
    }

    // The bar shown whole in the window, its text in one piece and drawn
    // from the start side of the page.
    static bool readable(QFrame* bar, Qt::LayoutDirection direction)
    {
        auto* text = bar->findChild<QLabel*>(QStringLiteral("appSnackText"));
        QWidget* window = bar->window();
        if (!window->rect().contains(rectIn(bar, window)) || !text->isVisible()
            || text->fontMetrics().horizontalAdvance(text->text()) > text->width())
            return false;
        // The white of the text on the bar's colour.
        const QImage drawn = bar->grab().toImage();
        const QRect area = text->geometry();
        int left = area.right(), right = area.left();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (QColor(drawn.pixel(x, y)).lightness() > 220) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        return direction == Qt::RightToLeft ? area.right() - right < 12 : left - area.left() < 12;
    }

private Q_SLOTS:
    void cleanup() { m_window.reset(); }

    // Wherever a screen shows a message, the bar covers none of its
    // controls: in a popup, a pushed page, a page, a side panel, a sheet or
    // a dialog it takes a band of its own at the bottom (a form's above its
    // buttons), and the screen's list scrolls its last rows into sight above
    // it; the buttons still take their clicks. In both reading directions,
    // on a large window and the smallest.
    void aBarCoversNoControl_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("rtl");
        for (const char* surface : {"popup", "pushed page", "page", "side panel", "sheet", "dialog"}) {
            for (const QSize& size : {QSize(1280, 800), QSize(1000, 640)}) {
                for (const bool rtl : {false, true}) {
                    QTest::addRow("%s, %dx%d, %s", surface, size.width(), size.height(), rtl ? "ar" : "en")
                            << QString::fromLatin1(surface) << size << rtl;
                }
            }
        }
    }
    void aBarCoversNoControl()
    {
        QFETCH(QString, surface);
        QFETCH(QSize, size);
        QFETCH(bool, rtl);
        const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        QWidget* host = window(size, direction);
        QVERIFY(host);
        QWidget* context = nullptr;
        if (surface == QLatin1String("sheet")) {
            // A form opened from inside a module's popup, as the modules do.
            QWidget* module = listScreen();
            keep(DesktopLayout::showModulePopup(host, module));
            QVERIFY(waitForOpenedRoutes(host));
            QPointer<TallForm> form;
            [](QWidget* from, QPointer<TallForm>* made) -> QCoro::Task<> {
                co_await showAdaptiveSheet<QVariant>(from, [made](QWidget* sheet) {
                    auto* built = new TallForm(sheet);
                    *made = built;
                    return built;
                });
            }(module, &form);
            QTRY_VERIFY(form && form->isVisible());
            context = form;
        } else if (surface == QLatin1String("dialog")) {
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            column->addWidget(new QLineEdit(content));
            auto* ok = new QPushButton(QStringLiteral("OK"), content);
            ok->setObjectName(QStringLiteral("dialogOk"));
            column->addWidget(ok);
            keep(AppDialog::show(host, content));
            context = content;
        } else {
            context = listScreen();
            if (surface == QLatin1String("popup"))
                keep(DesktopLayout::showModulePopup(host, context));
            else if (surface == QLatin1String("page"))
                keep(DesktopLayout::showPage(host, context, QStringLiteral("Back")));
            else if (surface == QLatin1String("side panel"))
                keep(DesktopLayout::showSidePanel(host, context));
            else
                keep(Navigator::attach(host)->push(context));
        }
        QVERIFY(waitForOpenedRoutes(host));
        RouteFrame* route = nullptr;
        for (QWidget* w = context; w && !route; w = w->parentWidget())
            route = qobject_cast<RouteFrame*>(w);
        QVERIFY(route);
        auto* save = context->findChild<QPushButton*>(QStringLiteral("saveButton"));
        const QPoint saveAt = save ? save->mapTo(host, save->rect().center()) : QPoint();

        SnackBar bar = SnackBar::coloured(rtl ? QStringLiteral("نُقل إلى سلة المحذوفات") : QStringLiteral("Moved to trash"),
                                          SnackBar::kTrash);
        bar.durationMs = 60000;
        showAppSnack(context, bar);
        QFrame* shown = nullptr;
        QTRY_VERIFY((shown = shownBar(host)));
        QVERIFY(waitForOpenedRoutes(host));
        QVERIFY2(readable(shown, direction), qPrintable(surface));
        const QStringList under = controlsUnder(route, shown);
        QVERIFY2(under.isEmpty(), qPrintable(under.join(QStringLiteral(", "))));

        // The list's last row scrolls into sight above the bar.
        if (auto* list = context->findChild<QTableView*>(QStringLiteral("list"))) {
            list->scrollToBottom();
            const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
            QTRY_VERIFY(list->viewport()->rect().contains(list->visualRect(last)));
            const QRect lastRow(list->viewport()->mapTo(host, list->visualRect(last).topLeft()), list->visualRect(last).size());
            QVERIFY(!lastRow.intersects(rectIn(shown, host)));
        }
        // The bottom buttons still take their clicks: the form's Save where it was.
        for (auto* button : context->findChildren<QPushButton*>()) {
            if (!button->isVisible() || shown->isAncestorOf(button))
                continue;
            const QPoint middle = button->mapTo(host, button->rect().center());
            QCOMPARE(host->childAt(middle), static_cast<QWidget*>(button));
        }
        if (save)
            QCOMPARE(save->mapTo(host, save->rect().center()), saveAt);
    }

    // A screen that keeps a place of its own for its messages (the home
    // window, beside its sidebar) shows them there: the sidebar's last
    // entry and the frame's last row stay in sight and in reach.
    void aScreenWithAPlaceShowsItsMessagesThere_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("en") << false;
        QTest::newRow("ar") << true;
    }
    void aScreenWithAPlaceShowsItsMessagesThere()
    {
        QFETCH(bool, rtl);
        QWidget* host = window(QSize(1000, 640), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        auto* row = new QHBoxLayout(host);
        row->setContentsMargins(0, 0, 0, 0);
        auto* sidebar = new QWidget(host);
        sidebar->setFixedWidth(220);
        auto* entries = new QVBoxLayout(sidebar);
        entries->addStretch(1);
        auto* sync = new QPushButton(QStringLiteral("Sync"), sidebar);
        entries->addWidget(sync);
        row->addWidget(sidebar);
        auto* side = new QWidget(host);
        auto* column = new QVBoxLayout(side);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(listScreen(), 1);
        auto* place = new QWidget(side);
        keepSnacksIn(host, place);
        column->addWidget(place);
        row->addWidget(side, 1);
        QTRY_VERIFY(sync->isVisible());

        // Said for the window, as a sync does from the sidebar.
        showAppSnack(sync, SnackBar::coloured(QStringLiteral("Synced"), SnackBar::kSuccess));
        QFrame* shown = nullptr;
        QTRY_VERIFY((shown = shownBar(host)));
        QVERIFY(place->isAncestorOf(shown));
        QVERIFY(readable(shown, host->layoutDirection()));
        const QStringList under = controlsUnder(host, shown);
        QVERIFY2(under.isEmpty(), qPrintable(under.join(QStringLiteral(", "))));
        QCOMPARE(host->childAt(sync->mapTo(host, sync->rect().center())), static_cast<QWidget*>(sync));
    }

    // A bar shown in a page that closes right after (a deletion says so and
    // goes back) stays for the rest of its time in what the user is back to.
    void aBarOutlivesThePageItWasShownIn()
    {
        QWidget* host = window(QSize(1000, 640), Qt::LeftToRight);
        auto* column = new QVBoxLayout(host);
        QWidget* below = listScreen();
        column->addWidget(below, 1);
        auto* place = new QWidget(host);
        keepSnacksIn(host, place);
        column->addWidget(place);
        below->findChild<QTableView*>()->setFocus();
        QWidget* page = listScreen();
        keep(Navigator::attach(host)->push(page));
        QVERIFY(waitForOpenedRoutes(host));

        SnackBar moved = SnackBar::coloured(QStringLiteral("Moved to trash"), SnackBar::kTrash);
        moved.durationMs = 60000;
        showAppSnack(page, moved);
        QVERIFY(Navigator::closeRoute(page));
        QTRY_VERIFY(shownBar(host) && place->isAncestorOf(shownBar(host)));
        QCOMPARE(snackTextIn(host), QStringLiteral("Moved to trash"));
        QCOMPARE(host->findChildren<QFrame*>(QStringLiteral("appSnack")).size(), 1);
    }

    // In a window that keeps no place, the bar floats over the bottom, and
    // a click on what lies under it reaches that control: only the bar's
    // action button takes a click of its own.
    void aFloatingBarLetsClicksThrough_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::newRow("a message") << false;
        QTest::newRow("a message with an action") << true;
    }
    void aFloatingBarLetsClicksThrough()
    {
        QFETCH(bool, withAction);
        QWidget* host = window(QSize(1000, 640), Qt::LeftToRight);
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        auto* under = new QPushButton(QStringLiteral("Continue"), host);
        under->setMinimumHeight(56);
        column->addWidget(under);
        int pressed = 0;
        connect(under, &QPushButton::clicked, host, [&pressed] { ++pressed; });
        QTRY_VERIFY(under->isVisible());

        SnackBar bar = SnackBar::coloured(QStringLiteral("Link failed"), SnackBar::kFailure);
        bar.durationMs = 60000;
        int acted = 0;
        if (withAction) {
            bar.actionLabel = QStringLiteral("Copy");
            bar.action = [&acted] { ++acted; };
        }
        showAppSnack(host, bar);
        QFrame* shown = nullptr;
        QTRY_VERIFY((shown = shownBar(host)));
        const QRect covered = rectIn(shown, host);
        QVERIFY(covered.intersects(rectIn(under, host)));
        // Beside the bar's text, within the bar, over the button.
        const QPoint through(covered.left() + 30, covered.center().y());
        QVERIFY(rectIn(under, host).contains(through));
        // Clicked as the window system delivers it: to what lies at that point.
        QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, through);
        QTRY_COMPARE(pressed, 1);
        if (withAction) {
            auto* action = shown->findChild<QPushButton*>();
            QVERIFY(action);
            QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, action->mapTo(host, action->rect().center()));
            QTRY_COMPARE(acted, 1);
            QCOMPARE(pressed, 1);
            QTRY_VERIFY(!shownBar(host));
        }
    }
};

QTEST_MAIN(SnackBarsTest)
#include "test_snack_bars.moc"
