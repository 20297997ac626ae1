#pragma once

#include "kit/navigator.h"
#include "kit/record_card_list.h"
#include "kit/record_row_delegate.h"
#include "kit/route_frame.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QPair>
#include <QString>
#include <QTableView>
#include <QWidget>

#include <memory>

namespace ledgio {
class AppState;
}

namespace ledgio::test {

// The store migrated and a state with its preferences read, in English:
// what the tests of the merchant's screens start from.
std::unique_ptr<AppState> startEnglishState();

// A window of `size` whose layout holds one screen from edge to edge.
std::unique_ptr<QWidget> screenWindow(const QSize& size);
// Shows `window` and waits until it is on the screen; a warning otherwise.
void showExposed(QWidget* window);
// A window of `size` laid out in `direction`, shown and exposed; null when
// the platform never exposes it.
std::unique_ptr<QWidget> exposedWindow(const QSize& size, Qt::LayoutDirection direction = Qt::LeftToRight);

// Waits until every route open in the window of `context` has finished its
// opening transition and the layouts under them have settled; false when
// that did not happen within `timeoutMs`.
bool waitForOpenedRoutes(QWidget* context, int timeoutMs = 10000);

// The text and the style sheet of the newest bar at the bottom of `window`;
// "" while none is shown.
QString snackTextIn(const QWidget* window);
QString snackStyleIn(const QWidget* window);

// Answers the question open in `window`: true presses its confirm button,
// false its cancel button. False when no question came or it stayed open.
bool answerQuestionIn(QWidget* window, bool yes);

// The menu a right click at `at` in `view`'s viewport opens, or null when it
// opens none; the texts of a menu's entries, in order.
QMenu* contextMenuAt(QAbstractScrollArea* view, const QPoint& at);
QStringList menuTexts(const QMenu* menu);

// What is wrong with the back control of the kit's page header at the top of
// `page`, in `language`: its arrow at the start side of the page, named and
// told in the language, and the keyboard on it once the page shows. An empty
// text when nothing is.
QString backControlProblem(QWidget* page, const QString& language);

// Clicks a button of the actions cell at (`row`, `column`) of a record list,
// once the layout has settled; `withEdit` false for cells that hold the
// delete button alone.
void clickRecordAction(QTableView* view, int row, int column, RecordRowDelegate::Action action,
                       bool withEdit = true);

// Clicks button `action` of card `row` of a card list, or the card itself
// outside its buttons, once the row is scrolled into view and laid out.
// False (with a warning) when the row does not offer that button.
bool clickCardAction(RecordCardList* list, int row, int action);
bool clickCard(RecordCardList* list, int row);

// How many pixels of `widget`, drawn afresh, lie within `tolerance` of
// `colour` in each channel: whether a glyph shows in that colour.
int pixelsNear(QWidget* widget, const QColor& colour, int tolerance = 40);
// The first and the last column of `widget`, drawn afresh, that hold a pixel
// within `tolerance` of `colour`; (-1, -1) when none does.
QPair<int, int> columnsNear(QWidget* widget, const QColor& colour, int tolerance = 40);

// The sheet of that type on top of the navigator of `context`, if any.
template <typename Sheet>
Sheet* topSheet(QWidget* context)
{
    Navigator* navigator = Navigator::of(context);
    RouteFrame* route = navigator ? navigator->top() : nullptr;
    return route && route->content() ? route->content()->findChild<Sheet*>() : nullptr;
}

}  // namespace ledgio::test
