/*
 * Gives screen tests their starting state and windows, waits for the interface to settle, and
 * clicks or inspects what is drawn. Many helpers poll while events are processed, because routes,
 * questions and scrolled rows appear only after the event loop has run. Buttons inside record
 * lists are clicked by computed rectangles in viewport coordinates, and the colour helpers read a
 * fresh image of the widget. Failures come back mostly as false, null or a describing text, so
 * callers must check the results.
 */
#include "support/screen_test_kit.h"
#include <QContextMenuEvent>
#include <QApplication>
#include <QToolButton>
#include "l10n/app_localizations.h"
#include "kit/page_title_bar.h"

#include "core/app_state.h"
#include "core/local_db.h"
#include "support/test_platform.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QCoreApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace ledgio::test {

std::unique_ptr<AppState> startEnglishState()
{
    await(LocalDb::instance().initAndMigrate());
    auto state = std::make_unique<AppState>();
    await(state->loadPreferences());
    // Comes after the preferences are loaded, so that a stored language gives way to English.
    await(state->setLanguage(QStringLiteral("en")));
    // As the program's start does: the kit's own words follow the default locale.
    QLocale::setDefault(QLocale(QStringLiteral("en")));
    return state;
}

std::unique_ptr<QWidget> screenWindow(const QSize& size)
{
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    auto* layout = new QVBoxLayout(window.get());
    // The style's default margins would otherwise leave a gap around the screen.
    layout->setContentsMargins(0, 0, 0, 0);
    return window;
}

void showExposed(QWidget* window)
{
    window->show();
    // Only warns: the caller goes on with a window that may not be drawn yet.
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("window not exposed");
}

std::unique_ptr<QWidget> exposedWindow(const QSize& size, Qt::LayoutDirection direction)
{
    auto window = std::make_unique<QWidget>();
    window->setLayoutDirection(direction);
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

QString snackTextIn(const QWidget* window)
{
    const auto texts = window->findChildren<QLabel*>(QStringLiteral("appSnackText"));
    // Bars may overlap in time; a new child goes to the end of its parent's list, so the last one
    // is the newest.
    return texts.isEmpty() ? QString() : texts.last()->text();
}

QString snackStyleIn(const QWidget* window)
{
    const auto bars = window->findChildren<QFrame*>(QStringLiteral("appSnack"));
    return bars.isEmpty() ? QString() : bars.last()->styleSheet();
}

bool waitForOpenedRoutes(QWidget* context, int timeoutMs)
{
    QWidget* window = context->window();
    const bool entered = QTest::qWaitFor(
        [window] {
            // Listed anew on each poll, so routes opened or deleted meanwhile are seen. An empty
            // list passes at once, so the route must already be open when the wait begins.
            const auto routes = window->findChildren<RouteFrame*>();
            return std::all_of(routes.begin(), routes.end(), [](RouteFrame* route) {
                // A route plays its transitions as animations of its own.
                const auto playing = route->findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly);
                // A route on its way out does not hold the wait. Only direct children are
                // searched, so an endless animation deeper in the page does not hold it either.
                return route->leaving() || std::none_of(playing.begin(), playing.end(), [](QAbstractAnimation* a) {
                           return a->state() == QAbstractAnimation::Running;
                       });
            });
        },
        timeoutMs);
    // The layouts asked for by the last steps of the transitions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Delivers what the layout pass itself posted, before the caller measures or clicks.
    QCoreApplication::processEvents();
    return entered;
}

bool answerQuestionIn(QWidget* window, bool yes)
{
    QPushButton* button = nullptr;
    const QString name = yes ? QStringLiteral("confirmButton") : QStringLiteral("cancelButton");
    if (!QTest::qWaitFor([&] { return (button = window->findChild<QPushButton*>(name)) != nullptr; }))
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    // Searches by name again instead of using the pointer, since the click may have deleted the
    // button.
    return QTest::qWaitFor([&] { return window->findChild<QPushButton*>(name) == nullptr; });
}

QMenu* contextMenuAt(QAbstractScrollArea* view, const QPoint& at)
{
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    // Delivered before the call returns, so a menu opened with popup() is already the active popup
    // below. A menu run with exec() would block here until it closes.
    QApplication::sendEvent(view->viewport(), &click);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    // Separators are actions too and take a place in the list, so they count in the positions.
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

QString backControlProblem(QWidget* page, const QString& language)
{
    // The checks run in order and the first problem found is the one returned; later ones stay
    // untested.
    auto* bar = page->findChild<PageTitleBar*>();
    QToolButton* back = bar ? bar->backButton() : nullptr;
    if (!back)
        return QStringLiteral("no back control");
    // Looked up in the program's own translations, so a changed wording needs no change here.
    const QString backText = LedgioLocalizations::t(language, QStringLiteral("nav.back"));
    if (back->accessibleName() != backText || back->toolTip() != backText)
        return QStringLiteral("named \"%1\", told \"%2\"").arg(back->accessibleName(), back->toolTip());
    const bool rtl = language == QLatin1String("ar");
    if (bar->backArrow() != (rtl ? QStringLiteral("→") : QStringLiteral("←")) || back->icon().isNull())
        return QStringLiteral("the arrow %1").arg(bar->backArrow());
    if (!QTest::qWaitFor([back] { return back->isVisible(); }))
        return QStringLiteral("not shown");
    const int middle = back->mapTo(page, back->rect().center()).x();
    // The centre must lie in the outer quarter on the start side: on a page 1280 wide, below 320
    // from left to right and above 960 in Arabic.
    if (rtl ? middle <= page->width() * 3 / 4 : middle >= page->width() / 4)
        return QStringLiteral("at %1 of %2").arg(middle).arg(page->width());
    // Waited for, since the focus may arrive after the page shows; it also needs an active window,
    // without which there is no focus widget.
    if (!QTest::qWaitFor([back] { return QApplication::focusWidget() == back; }))
        return QStringLiteral("without the keyboard");
    return {};
}

void clickRecordAction(QTableView* view, int row, int column, RecordRowDelegate::Action action, bool withEdit)
{
    QCoreApplication::processEvents();  // let the layout settle first
    const QRect cell = view->visualRect(view->model()->index(row, column));
    // Must be given the same direction and edit setting as the cell is drawn with, or the click
    // lands beside the button.
    const QRect button = RecordRowDelegate::actionRect(cell, action, view->layoutDirection(), withEdit);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
}

namespace {

// The row of `list` scrolled into view and laid out: its rectangle.
QRect shownRow(RecordCardList* list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    QRect rect;
    const bool shown = QTest::qWaitFor([&] {
        // Repeated on each poll, because a layout still in progress can move the row after it was
        // scrolled to.
        list->scrollTo(index);
        QCoreApplication::processEvents();
        rect = list->visualRect(index);
        // The centre is enough: a card taller than the viewport could never fit whole.
        return rect.isValid() && list->viewport()->rect().contains(rect.center());
    }, 5000);
    if (!shown)
        QTest::qFail(qPrintable(QStringLiteral("row %1 of the card list never came into view").arg(row)), __FILE__,
                     __LINE__);
    return rect;
}

}  // namespace

bool clickCardAction(RecordCardList* list, int row, int action)
{
    if (!shownRow(list, row).isValid())
        return false;
    const QRect button = list->actionRect(row, action);
    // A null rectangle means that this row does not offer the action.
    if (button.isNull()) {
        qWarning("row %d offers no action %d", row, action);
        return false;
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    return true;
}

bool clickCard(RecordCardList* list, int row)
{
    const QRect rect = shownRow(list, row);
    if (!rect.isValid()) {
        qWarning("row %d is not shown", row);
        return false;
    }
    // Near the start of the card, on its title, away from its buttons.
    const int x = list->layoutDirection() == Qt::RightToLeft ? rect.right() - 80 : rect.left() + 80;
    // For a card from x 0 to 599, the click falls at 80 from left to right and at 519 from right
    // to left.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
    return true;
}

int pixelsNear(QWidget* widget, const QColor& colour, int tolerance)
{
    // The image is in device pixels, so at a ratio of 2 the same glyph counts about four times as
    // many.
    const QImage drawn = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor seen = drawn.pixelColor(x, y);
            // The bounds are inclusive and each channel is judged alone: with a tolerance of 40, a
            // red of 200 accepts 160 to 240.
            if (qAbs(seen.red() - colour.red()) <= tolerance && qAbs(seen.green() - colour.green()) <= tolerance
                && qAbs(seen.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

QPair<int, int> columnsNear(QWidget* widget, const QColor& colour, int tolerance)
{
    const QImage drawn = widget->grab().toImage();
    QPair<int, int> columns(-1, -1);
    // Goes column by column, so one match settles a column and the break skips its remaining
    // pixels.
    for (int x = 0; x < drawn.width(); ++x) {
        for (int y = 0; y < drawn.height(); ++y) {
            const QColor seen = drawn.pixelColor(x, y);
            if (qAbs(seen.red() - colour.red()) <= tolerance && qAbs(seen.green() - colour.green()) <= tolerance
                && qAbs(seen.blue() - colour.blue()) <= tolerance) {
                if (columns.first < 0)
                    columns.first = x;
                columns.second = x;
                break;
            }
        }
    }
    // Returned before the division, since -1 divided by 2 and cut to an integer would become 0, a
    // real column.
    if (columns.first < 0)
        return columns;
    const qreal ratio = drawn.devicePixelRatio();
    // Turns device columns into the widget's own: at a ratio of 2, columns 41 and 90 become 20 and
    // 45.
    return {int(columns.first / ratio), int(columns.second / ratio)};
}

}  // namespace ledgio::test
