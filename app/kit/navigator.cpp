#include "kit/navigator.h"

#include <QKeyEvent>

#include "core/completer.h"
#include "core/detached.h"
#include "kit/inert_cover.h"
#include "kit/kept_place.h"
#include "kit/page_title_bar.h"
#include "kit/route_frame.h"
#include "kit/unsaved_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

#include <utility>

namespace ledgio {

namespace {

// The rest of a double click whose first click closed a route belongs to
// that route: once the route is gone, its second press must not press
// whatever the page shows under the pointer (a button that appeared there
// meanwhile, as "Close" under a dialog's "Open"). The clicks are told apart
// by their own times, so two separate clicks are never taken for one.
class ClickThroughGuard : public QObject
{
public:
    using QObject::QObject;

    static ClickThroughGuard* instance()
    {
        auto* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        if (auto* existing = app->findChild<ClickThroughGuard*>(QStringLiteral("clickThroughGuard"),
                                                                 Qt::FindDirectChildrenOnly))
            return existing;
        auto* guard = new ClickThroughGuard(app);
        guard->setObjectName(QStringLiteral("clickThroughGuard"));
        app->installEventFilter(guard);
        return guard;
    }

    // A route closed now: when a click's release just closed it, the
    // presses that complete that click into a double click are dropped.
    void routeClosed()
    {
        if (m_releaseSeen.isValid() && m_releaseSeen.elapsed() < kCausedWithinMs) {
            m_armedAt = m_releaseTime;
            m_armed.start();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            if (m_eatRelease) {
                m_eatRelease = false;
                return true;
            }
            m_releaseTime = static_cast<QMouseEvent*>(event)->timestamp();
            m_releaseSeen.start();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!m_armed.isValid() || !watched->isWidgetType())
                break;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const qint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
            const qint64 after = qint64(mouse->timestamp()) - qint64(m_armedAt);
            if (after < 0 || after >= interval) {
                m_armed.invalidate();
                break;
            }
            if (event->type() == QEvent::MouseButtonDblClick)
                m_armed.invalidate();  // the double click is over
            m_eatRelease = true;
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr qint64 kCausedWithinMs = 250;
    QElapsedTimer m_releaseSeen;
    quint64 m_releaseTime = 0;
    QElapsedTimer m_armed;
    quint64 m_armedAt = 0;
    bool m_eatRelease = false;
};

}  // namespace

struct Navigator::Entry
{
    QPointer<RouteFrame> frame;
    Completer<Result> done;
    QPointer<QWidget> focusBefore;
    // The same control by its name on the page under the route, for a page
    // that builds it again while the route is open.
    KeptPlace placeBefore;
    QPointer<QWidget> pageBefore;
    QMetaObject::Connection watch;
    bool opened = false;  // its opening played: pushed while not blocked
};

Navigator::Navigator(QWidget* host)
    : QObject(host), m_host(host)
{
    setObjectName(QStringLiteral("navigator"));
    host->installEventFilter(this);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &Navigator::keepFocusOnTop);
}

void Navigator::keepFocusOnTop(QWidget* /*old*/, QWidget* now)
{
    // What a route covers takes no keyboard: when the focus falls behind the
    // top route (a control deleted under it, Tab wrapping round the window),
    // it comes back to the route.
    if (m_blocked || m_refocusing || !now || !m_host->isAncestorOf(now))
        return;
    RouteFrame* route = top();
    if (!route || route->leaving() || !route->isVisible() || route == now || route->isAncestorOf(now))
        return;
    m_refocusing = true;
    focusContent(route);
    m_refocusing = false;
}

Navigator::~Navigator()
{
    for (const QPointer<QWidget>& widget : std::as_const(m_covered))
        InertCover::uncover(widget);
    // Whoever waits on a route of a navigator that goes away gets no value.
    for (Entry* entry : std::as_const(m_routes)) {
        entry->done.complete(std::nullopt);
        delete entry;
    }
}

Navigator* Navigator::find(const QWidget* host)
{
    if (!host)
        return nullptr;
    return host->findChild<Navigator*>(QStringLiteral("navigator"), Qt::FindDirectChildrenOnly);
}

Navigator* Navigator::attach(QWidget* host)
{
    if (Navigator* existing = find(host))
        return existing;
    return new Navigator(host);
}

Navigator* Navigator::of(QWidget* context)
{
    for (QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (Navigator* navigator = find(widget))
            return navigator;
        if (widget->isWindow())
            return attach(widget);
    }
    return nullptr;
}

Navigator* Navigator::rootOf(QWidget* context)
{
    return context ? attach(context->window()) : nullptr;
}

bool Navigator::closeRoute(QWidget* inside, Result result)
{
    for (QWidget* widget = inside; widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<RouteFrame*>(widget)) {
            if (Navigator* navigator = find(frame->parentWidget())) {
                navigator->remove(frame, std::move(result));
                return true;
            }
        }
    }
    return false;
}

QCoro::Task<> Navigator::dismissRoute(QWidget* inside)
{
    for (QWidget* widget = inside; widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<RouteFrame*>(widget)) {
            if (Navigator* navigator = find(frame->parentWidget())) {
                co_await navigator->dismiss(frame);
                co_return;
            }
        }
    }
}

QCoro::Task<> Navigator::dismiss(RouteFrame* route)
{
    if (!route || route->property("askingToClose").toBool())
        co_return;
    if (route->content() && route->content()->property("blocksPop").toBool())
        co_return;
    QPointer<Navigator> self(this);
    QPointer<RouteFrame> guard(route);
    route->setProperty("askingToClose", true);
    const bool mayClose = co_await UnsavedInput::mayClose(route);
    if (!guard)
        co_return;
    guard->setProperty("askingToClose", false);
    if (mayClose && self)
        remove(guard);
}

QCoro::Task<Navigator::Result> Navigator::push(QWidget* page)
{
    page->setAutoFillBackground(true);
    auto* route = new RouteFrame(page, RouteFrame::Style{}, [](const QSize& area) { return QRect(QPoint(), area); },
                                 m_host);
    // The frame takes focus on the page's behalf: it is named as the page is,
    // or by the page's title.
    QString name = page->accessibleName();
    if (name.isEmpty()) {
        if (auto* bar = page->findChild<PageTitleBar*>())
            name = bar->title();
    }
    route->setAccessibleName(name.isEmpty() ? page->windowTitle() : name);
    return pushRoute(route);
}

QCoro::Task<Navigator::Result> Navigator::pushRoute(RouteFrame* route)
{
    auto* entry = new Entry;
    entry->frame = route;
    // One pushed while blocked returns the keyboard where it was before.
    entry->focusBefore = m_blocked ? m_focusBeforeBlock.data() : m_host->window()->focusWidget();
    if (!m_blocked) {
        RouteFrame* under = top();
        entry->pageBefore = under ? static_cast<QWidget*>(under) : m_host;
        entry->placeBefore = KeptPlace::of(entry->pageBefore);
    }
    m_routes.append(entry);
    if (route->parentWidget() != m_host)
        route->setParent(m_host);
    route->setGeometry(m_host->rect());
    connect(route, &RouteFrame::barrierClicked, this, [this, route] { detached(dismiss(route)); });
    connect(route, &RouteFrame::escapePressed, this, [this, route] {
        if (route->style().barrierDismissible || route->style().closesOnEscape)
            detached(dismiss(route));
    });
    entry->watch = connect(route, &QObject::destroyed, this, [this, entry] {
        // A route deleted from outside closes with no value.
        const qsizetype at = m_routes.indexOf(entry);
        if (at < 0)
            return;
        m_routes.removeAt(at);
        coverUnderTop();
        entry->done.complete(std::nullopt);
        delete entry;
    });
    const Completer<Result> done = entry->done;
    if (m_blocked) {
        // Waits out of sight, and out of reach, until the block ends.
        route->hide();
        route->setEnabled(false);
    } else {
        open(entry);
    }
    return done.future();
}

void Navigator::open(Entry* entry)
{
    RouteFrame* route = entry->frame;
    entry->opened = true;
    route->enter();
    focusContent(route);
    coverUnderTop();
}

void Navigator::coverUnderTop()
{
    QList<QPointer<QWidget>> covered;
    RouteFrame* route = m_blocked ? nullptr : top();
    if (route && route->parentWidget() == m_host && !route->isHidden()) {
        // What lies under the route in this area: the children stacked
        // before it; what was raised over it (a message bar) stays live.
        for (QObject* child : m_host->children()) {
            if (child == route)
                break;
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget->isWindow())
                continue;
            if (const auto* frame = qobject_cast<const RouteFrame*>(widget); frame && frame->leaving())
                continue;
            covered.append(widget);
        }
    }
    for (const QPointer<QWidget>& widget : std::as_const(covered)) {
        if (!m_covered.contains(widget))
            InertCover::cover(widget);
    }
    for (const QPointer<QWidget>& widget : std::as_const(m_covered)) {
        if (widget && !covered.contains(widget))
            InertCover::uncover(widget);
    }
    m_covered = covered;
}

namespace {

// Whether `widget` lies in a route that is closing.
bool inLeavingRoute(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* frame = qobject_cast<const RouteFrame*>(w); frame && frame->leaving())
            return true;
    }
    return false;
}

// The first control of `area` in reading order (the tab order its screen
// set) that takes the keyboard, outside `skip`; the close button of a title
// bar is not where anyone starts, Tab reaches it after the rest.
QWidget* firstControl(QWidget* area, const QWidget* skip)
{
    const auto inTitleBar = [area](const QWidget* widget) {
        for (const QWidget* w = widget; w && w != area; w = w->parentWidget()) {
            if (w->objectName() == QLatin1String("popupTitleBar"))
                return true;
        }
        return false;
    };
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
        if (area->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled()
            && w->isVisibleTo(area) && !w->focusProxy() && !inTitleBar(w) && !(skip && skip->isAncestorOf(w))
            && !inLeavingRoute(w))
            return w;
    }
    return nullptr;
}

}  // namespace

void Navigator::focusContent(RouteFrame* route)
{
    QWidget* content = route->content();
    if (!content)
        return;
    // A page that already put the keyboard where its user starts keeps it there.
    if (QWidget* current = QApplication::focusWidget(); current && content->isAncestorOf(current))
        return;
    if (QWidget* first = firstControl(content, nullptr)) {
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    content->setFocus(Qt::OtherFocusReason);
    if (!content->hasFocus())
        route->setFocus(Qt::OtherFocusReason);
    if (!m_awaitingControl.contains(route)) {
        m_awaitingControl.append(route);
        content->installEventFilter(this);
    }
}

void Navigator::giveAwaitedFocus(RouteFrame* route)
{
    if (!route || !m_awaitingControl.contains(route))
        return;
    QWidget* content = route->content();
    const QWidget* focus = QApplication::focusWidget();
    // The keyboard went elsewhere meanwhile: it stays where it is.
    if (!content || route->leaving() || (focus && focus != route && focus != content)) {
        m_awaitingControl.removeAll(route);
        return;
    }
    if (top() != route || m_blocked)
        return;
    if (QWidget* first = firstControl(content, nullptr)) {
        m_awaitingControl.removeAll(route);
        first->setFocus(Qt::OtherFocusReason);
    }
}

void Navigator::refocusAfter(RouteFrame* route, const Entry& entry)
{
    RouteFrame* now = top();
    QWidget* before = entry.focusBefore;
    if (before && before->isVisible() && before->isEnabled() && !(route && route->isAncestorOf(before))
        && !inLeavingRoute(before) && (!now || now->isAncestorOf(before))) {
        before->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* again = entry.placeBefore.control(entry.pageBefore, route);
    if (again && !inLeavingRoute(again) && (!now || now->isAncestorOf(again))
        && KeptPlace::giveKeyboard(again, entry.pageBefore))
        return;
    if (now) {
        focusContent(now);
        return;
    }
    if (QWidget* first = firstControl(m_host, route))
        first->setFocus(Qt::OtherFocusReason);
}

bool Navigator::maybePop(Result result)
{
    RouteFrame* route = top();
    if (!route)
        return false;
    if (route->content() && route->content()->property("blocksPop").toBool())
        return false;
    remove(route, std::move(result));
    return true;
}

void Navigator::remove(RouteFrame* route, Result result)
{
    for (qsizetype i = 0; i < m_routes.size(); ++i) {
        Entry* entry = m_routes.at(i);
        if (entry->frame != route)
            continue;
        m_routes.removeAt(i);
        disconnect(entry->watch);
        if (ClickThroughGuard* guard = ClickThroughGuard::instance())
            guard->routeClosed();
        if (route)
            route->leave();
        coverUnderTop();
        // The keyboard leaves the closing route first; whoever waited for
        // the route may then put it where it wants.
        if (i == m_routes.size() && !m_blocked)
            refocusAfter(route, *entry);
        entry->done.complete(std::move(result));
        delete entry;
        return;
    }
}

void Navigator::closeWith(RouteFrame* route, QObject* owner)
{
    if (!route || !owner)
        return;
    if (auto* widget = qobject_cast<QWidget*>(owner); widget && route->isAncestorOf(widget))
        return;  // it goes with the route anyway
    // Deleted at once rather than later: what the route shows may read what
    // its owner held, and that is freed right after this signal. A route
    // closed before its owner drops the connection with it.
    connect(owner, &QObject::destroyed, route, [route] {
        route->hide();
        delete route;
    });
}

void Navigator::setBlocked(bool blocked)
{
    if (blocked == m_blocked)
        return;
    m_blocked = blocked;
    if (blocked) {
        m_focusBeforeBlock = m_host->window()->focusWidget();
        // What blocks the area (a lock over the window) lies in it: nothing
        // is covered meanwhile, and the keyboard leaving the hidden routes
        // lands in the area as it did before any route opened.
        coverUnderTop();
        for (Entry* entry : std::as_const(m_routes)) {
            if (RouteFrame* frame = entry->frame) {
                frame->hide();
                frame->setEnabled(false);
            }
        }
        // Routes still playing their closing transition go out of sight too.
        for (auto* frame : m_host->findChildren<RouteFrame*>(Qt::FindDirectChildrenOnly))
            frame->hide();
        return;
    }
    // Back in the order they were pushed, so the newest stays on top.
    RouteFrame* waited = nullptr;
    const QList<Entry*> entries = m_routes;
    for (Entry* entry : entries) {
        RouteFrame* frame = entry->frame;
        if (!frame || !m_routes.contains(entry))
            continue;
        frame->setEnabled(true);
        frame->setGeometry(m_host->rect());
        if (entry->opened) {
            frame->show();
            frame->raise();
        } else {
            entry->opened = true;
            frame->enter();
            waited = frame;
        }
    }
    coverUnderTop();
    const QPointer<QWidget> focus = std::exchange(m_focusBeforeBlock, nullptr);
    if (waited && m_routes.size() && top() == waited)
        focusContent(waited);
    else if (focus && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
    else if (RouteFrame* route = top())
        focusContent(route);
}

RouteFrame* Navigator::top() const
{
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        if (m_routes.at(i)->frame)
            return m_routes.at(i)->frame;
    }
    return nullptr;
}

QList<RouteFrame*> Navigator::routes() const
{
    QList<RouteFrame*> all;
    for (Entry* entry : m_routes) {
        if (entry->frame)
            all.append(entry->frame);
    }
    return all;
}

bool Navigator::eventFilter(QObject* watched, QEvent* event)
{
    // Escape with the keyboard nowhere (the window was built again under
    // the route, a language chosen) reaches the window: it is the top
    // route's, as if the route had the focus.
    if (watched == m_host && event->type() == QEvent::KeyPress && !m_blocked
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        RouteFrame* route = top();
        const QWidget* focus = QApplication::focusWidget();
        if (route && !route->leaving() && route->isVisible() && !(focus && (focus == route || route->isAncestorOf(focus)))) {
            QCoreApplication::sendEvent(route, event);
            return true;
        }
    }
    // A part the area builds again while a route shows (a dashboard made
    // anew under a popup) is covered as the part it replaces was.
    if (watched == m_host && event->type() == QEvent::ChildAdded
        && !m_covered.isEmpty() && !m_coverQueued) {
        m_coverQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_coverQueued = false;
            coverUnderTop();
        });
    }
    if (event->type() == QEvent::LayoutRequest && !m_awaitingControl.isEmpty()) {
        for (const QPointer<RouteFrame>& route : std::as_const(m_awaitingControl)) {
            if (route && route->content() == watched) {
                QTimer::singleShot(0, route, [this, route = route.data()] { giveAwaitedFocus(route); });
                break;
            }
        }
        m_awaitingControl.removeAll(nullptr);
    }
    if (watched == m_host && event->type() == QEvent::Resize) {
        for (Entry* entry : std::as_const(m_routes)) {
            if (entry->frame)
                entry->frame->setGeometry(m_host->rect());
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ledgio
