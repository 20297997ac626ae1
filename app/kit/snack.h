#pragma once

#include "core/platform/printing.h"

#include "kit/theme.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ledgio {

class ListSaveWatch;

// A short message at the bottom of the window.
struct SnackBar
{
    // Status fills under white text, the same in both looks.
    static inline const QRgb kSuccess = LedgioTheme::colour(ColourRole::Success, false).rgba();  // the action succeeded
    static inline const QRgb kFailure = LedgioTheme::colour(ColourRole::Danger, false).rgba();  // failed, or the input is refused
    static inline const QRgb kTrash = LedgioTheme::colour(ColourRole::Warning, false).rgba();  // moved to the trash
    static inline const QRgb kWarning = LedgioTheme::colour(ColourRole::Warning, false).rgba();  // nothing was done: something needs the user first
    static inline const QRgb kSaved = LedgioTheme::colour(ColourRole::Primary, false).rgba();  // saved, or a reminder was set

    QString message;
    std::optional<QColor> background;  // none: the neutral colour
    int durationMs = 4000;
    QString actionLabel;
    std::function<void()> action;

    // A bar with `text` on `colour`, with the usual duration and no action.
    static SnackBar coloured(const QString& text, QRgb colour);
    // A bar that tells a failure or a refusal: `text` on the failure colour.
    static SnackBar failure(const QString& text, int durationMs = 4000);
};

// Shows the bar at the bottom of the screen that holds `context`, with a
// corner radius of 12 and margins of 16; a newer bar replaces it. The bar
// covers none of the screen's controls: it takes a band of its own at the
// bottom of the sheet, dialog, popup, panel or page it was shown for (the
// screen's content gives up that room while the bar shows: a list scrolls
// its last rows into sight above it), or the place the screen keeps for its
// messages (a form's is above its buttons). A bar for the window goes where
// the user works, by the keyboard's place. When the sheet or page closes
// while its bar shows, the bar moves to what lies under it for the rest of
// its time. Only in a window that keeps no place does the bar float over its
// bottom; it then lets every click but its action's through to what lies
// under it.
void showAppSnack(QWidget* context, const SnackBar& bar);

// Tells a print that failed, in the chosen language; a print cancelled in
// its dialog, or done, says nothing.
void tellPrintOutcome(QWidget* context, const QString& language, PrintOutcome outcome);

// Gives the screen `owner` a place of its own for its short messages: a bar
// shown for a widget inside `owner` sits in `place` (a widget of the screen's
// layout, hidden while it holds no bar) rather than at the bottom of the
// screen, where it would take room from the screen's own buttons.
void keepSnacksIn(QWidget* owner, QWidget* place);

// The same, said of a change only once its lists are in the store: the bar
// shows when every save that `writes` follows has written, and never when
// one of them failed (that failure is told on its own, in red).
QCoro::Task<> showAppSnackWhenSaved(QPointer<QWidget> context, SnackBar bar, std::shared_ptr<ListSaveWatch> writes);

}  // namespace ledgio
