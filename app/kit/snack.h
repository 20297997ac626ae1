#pragma once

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
    static constexpr QRgb kSuccess = LedgioTheme::kGreen;  // the action succeeded
    static constexpr QRgb kFailure = LedgioTheme::kRed;    // failed, or the input is refused
    static constexpr QRgb kTrash = LedgioTheme::kOrange;   // moved to the trash
    static constexpr QRgb kWarning = LedgioTheme::kOrange; // nothing was done: something needs the user first
    static constexpr QRgb kSaved = LedgioTheme::kTeal;     // saved, or a reminder was set

    QString message;
    std::optional<QColor> background;  // none: the neutral colour
    int durationMs = 4000;
    QString actionLabel;
    std::function<void()> action;

    // A bar with `text` on `colour`, with the usual duration and no action.
    static SnackBar coloured(const QString& text, QRgb colour);
};

// Shows the bar floating above the bottom of the window that holds `context`,
// with a corner radius of 12 and margins of 16; a newer bar replaces it. When
// `context` lies inside a screen that keeps a place for its messages, the bar
// takes that place instead.
void showAppSnack(QWidget* context, const SnackBar& bar);

// Gives the screen `owner` a place of its own for its short messages: a bar
// shown for a widget inside `owner` sits in `place` (a widget of the screen's
// layout, hidden while it holds no bar) rather than floating over the bottom
// of the window, where it would cover the screen's own buttons.
void keepSnacksIn(QWidget* owner, QWidget* place);

// The same, said of a change only once its lists are in the store: the bar
// shows when every save that `writes` follows has written, and never when
// one of them failed (that failure is told on its own, in red).
QCoro::Task<> showAppSnackWhenSaved(QPointer<QWidget> context, SnackBar bar, std::shared_ptr<ListSaveWatch> writes);

}  // namespace ledgio
