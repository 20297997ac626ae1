#pragma once

#include "kit/route_frame.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <optional>

namespace ledgio {

// A stack of routes over one area of a window. The area's own content stays
// at the bottom; pages, popups, panels and sheets are pushed over it, and
// each push completes when its route is closed, with the value it was
// closed with (none when it was dismissed).
class Navigator : public QObject
{
    Q_OBJECT

public:
    using Result = std::optional<QVariant>;

    // The navigator of `host`, made on first use.
    static Navigator* attach(QWidget* host);
    // The navigator of `host`, or null.
    static Navigator* find(const QWidget* host);
    // The nearest navigator around `context`; the window's own at the top.
    static Navigator* of(QWidget* context);
    // The navigator of the window that holds `context`.
    static Navigator* rootOf(QWidget* context);
    // Closes the route that holds `inside` with `result`. False when
    // `inside` lies in no route.
    static bool closeRoute(QWidget* inside, Result result = std::nullopt);
    // Closes the route that holds `inside` as its close button does: unless
    // it refuses (a content widget whose property "blocksPop" is true), and
    // once the unsaved input it holds may be discarded (UnsavedInput).
    static QCoro::Task<> dismissRoute(QWidget* inside);

    ~Navigator() override;

    QWidget* host() const { return m_host; }

    // A full page over the whole area.
    QCoro::Task<Result> push(QWidget* page);
    // A route made by the caller (a popup, panel or sheet) over this area.
    QCoro::Task<Result> pushRoute(RouteFrame* route);

    // Closes the top route unless it refuses (a content widget whose
    // property "blocksPop" is true). False when there is nothing to close.
    bool maybePop(Result result = std::nullopt);
    // Closes one route, wherever it stands.
    void remove(RouteFrame* route, Result result = std::nullopt);
    // Closes `route` at once, with no value and without its closing
    // transition, when `owner` goes: a route opened by a screen never
    // outlives that screen and what it lent to the route.
    static void closeWith(RouteFrame* route, QObject* owner);

    // A blocked navigator shows nothing over its area and lets nothing in
    // it take a click or the keyboard: the routes open are hidden and
    // disabled, not closed, so what is typed in them stays; routes pushed
    // meanwhile wait, hidden, in the order they came. Unblocked, the routes
    // show again as they were, the waiting ones open over them, and the
    // keyboard goes back where it was (to the newest route, if one waited).
    // A hidden route still closes when its owner goes (closeWith).
    void setBlocked(bool blocked);
    bool isBlocked() const { return m_blocked; }
    // Closes one route as its close button, Escape or a click beside it do
    // (see dismissRoute); a question already open for it is not asked twice.
    QCoro::Task<> dismiss(RouteFrame* route);

    int depth() const { return static_cast<int>(m_routes.size()); }
    RouteFrame* top() const;
    QList<RouteFrame*> routes() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Navigator(QWidget* host);

    struct Entry;
    void open(Entry* entry);
    void focusContent(RouteFrame* route);
    void keepFocusOnTop(QWidget* old, QWidget* now);
    // Gives the keyboard a place once `route` closes: the control it was on
    // when the route opened while that still takes it, else the control
    // the page under it built in that one's place (a row saved by the
    // route and built again), else the first control of what is now on top.
    void refocusAfter(RouteFrame* route, const Entry& entry);
    // What the top route covers in this area (the area's own content and
    // the routes under it) is inert (InertCover); nothing is while the
    // navigator shows no route or is blocked.
    void coverUnderTop();

    QWidget* m_host;
    QList<Entry*> m_routes;
    bool m_blocked = false;
    QPointer<QWidget> m_focusBeforeBlock;
    bool m_refocusing = false;
    QList<QPointer<QWidget>> m_covered;
    // Routes that opened with no control to start on (a page that builds
    // its content once its records are read): the first control that
    // appears takes the keyboard, unless the user moved it meanwhile.
    QList<QPointer<RouteFrame>> m_awaitingControl;
    void giveAwaitedFocus(RouteFrame* route);
    bool m_coverQueued = false;
};

}  // namespace ledgio
