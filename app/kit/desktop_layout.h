#pragma once

#include "kit/desktop_vertical_toolbar.h"
#include "kit/navigator.h"

#include <QCoroTask>
#include <QList>
#include <QSize>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace ledgio {

// The three ways of opening a screen over the window, and the title bar
// that popups and sheets share. Each opener completes when the opened screen
// is closed, with the value it was closed with (Navigator::closeRoute); the
// close button, Escape and a click outside give no value, and ask first when
// the popup or sheet holds unsaved input (UnsavedInput). The opened screen
// closes at once, with no value, when `context` goes.
class DesktopLayout
{
public:
    // A whole module, over the whole window (sidebar included), with a
    // navigator of its own: pages the module pushes stay inside the popup.
    static QCoro::Task<Navigator::Result> showModulePopup(QWidget* context, QWidget* screen);
    // A whole module as a full page over the nearest navigator's area, with
    // a navigator of its own and a back bar above it: the back button,
    // Escape and Alt+Left close it (asking first about unsaved input).
    static QCoro::Task<Navigator::Result> showPage(QWidget* context, QWidget* screen, QString backText);
    // The settings and notifications panels, along the end edge of the window.
    static QCoro::Task<Navigator::Result> showSidePanel(QWidget* context, QWidget* screen);
    // A white bar with the close button at its left end.
    static QWidget* popupTitleBar(QWidget* parent = nullptr);

    // The module popup's size in a window of that size.
    static QSize modulePopupSize(const QSize& window);
    // The largest dialog sheet in a window of that size.
    static QSize sheetMaxSize(const QSize& window);

    static constexpr int kSidePanelWidth = 380;
    static constexpr int kTitleBarHeight = 34;
};

namespace detail {
QCoro::Task<Navigator::Result> openAdaptiveSheet(QWidget* context, std::function<QWidget*(QWidget* sheet)> builder);
}

// A dialog sheet on the nearest navigator: opened from inside a module
// popup it stays within the popup. The builder makes the content, given the
// sheet itself as its parent and context. Content taller than the window
// leaves scrolls, unless it has the property "scrollsItself" set to true.
template <typename T = QVariant>
QCoro::Task<std::optional<T>> showAdaptiveSheet(QWidget* context, std::function<QWidget*(QWidget* sheet)> builder)
{
    const Navigator::Result result = co_await detail::openAdaptiveSheet(context, std::move(builder));
    if (!result)
        co_return std::nullopt;
    if constexpr (std::is_same_v<T, QVariant>) {
        co_return *result;
    } else {
        if (!result->template canConvert<T>())
            co_return std::nullopt;
        co_return result->template value<T>();
    }
}

// The body alone without actions; otherwise the tool bar at the start edge
// and the body filling the rest.
QWidget* desktopToolbarBody(QWidget* body, const QList<DesktopToolAction>& actions, QWidget* parent = nullptr);

}  // namespace ledgio
