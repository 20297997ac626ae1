#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ledgio {

// A short message at the bottom of the window.
struct SnackBar
{
    static constexpr QRgb kSuccess = 0xFF4CAF50;  // the action succeeded
    static constexpr QRgb kFailure = 0xFFF44336;  // failed, or the input is refused
    static constexpr QRgb kTrash = 0xFFFF9800;    // moved to the trash
    static constexpr QRgb kWarning = 0xFFFF9800;  // nothing was done: something needs the user first
    static constexpr QRgb kSaved = 0xFF00897B;    // saved, or a reminder was set

    QString message;
    std::optional<QColor> background;  // none: the neutral colour
    int durationMs = 4000;
    QString actionLabel;
    std::function<void()> action;

    // A bar with `text` on `colour`, with the usual duration and no action.
    static SnackBar coloured(const QString& text, QRgb colour);
};

// Shows the bar floating above the bottom of the window that holds `context`,
// with a corner radius of 12 and margins of 16; a newer bar replaces it.
void showAppSnack(QWidget* context, const SnackBar& bar);

}  // namespace ledgio
