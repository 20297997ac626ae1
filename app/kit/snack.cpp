#include "kit/snack.h"
#include "l10n/app_localizations.h"

#include "core/record_lists.h"
#include "kit/navigator.h"
#include "kit/plain_label.h"
#include "kit/route_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace ledgio {

SnackBar SnackBar::coloured(const QString& text, QRgb colour)
{
    SnackBar bar;
    bar.message = text;
    bar.background = QColor(colour);
    return bar;
}

SnackBar SnackBar::failure(const QString& text, int durationMs)
{
    SnackBar bar = coloured(text, kFailure);
    bar.durationMs = durationMs;
    return bar;
}

namespace {

constexpr int kMargin = 16;
constexpr char kPlaceProperty[] = "ledgioSnackPlace";

// A bar floating at the bottom of a window that keeps no place for its
// messages. It stays at the bottom when the window is resized, and takes
// no click meant for what lies under it: only its action button takes one.
class SnackFrame : public QFrame
{
public:
    explicit SnackFrame(QWidget* window)
        : QFrame(window)
    {
        window->installEventFilter(this);
    }

    void place()
    {
        QWidget* window = parentWidget();
        const int width = window->width() - 2 * kMargin;
        const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
        setGeometry(kMargin, window->height() - kMargin - height, width, height);
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QFrame::eventFilter(watched, event);
    }

    // A press beside the action button goes to what lies under the bar, and
    // so do the moves and the release that follow it.
    void mousePressEvent(QMouseEvent* event) override
    {
        m_under = widgetUnder(event->globalPosition().toPoint());
        pass(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        m_under = widgetUnder(event->globalPosition().toPoint());
        pass(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override { pass(event); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        pass(event);
        m_under = nullptr;
    }

private:
    QWidget* widgetUnder(const QPoint& global)
    {
        QWidget* window = parentWidget();
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        QWidget* under = window->childAt(window->mapFromGlobal(global));
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        return under ? under : window;
    }

    void pass(QMouseEvent* event)
    {
        if (!m_under)
            return;
        QMouseEvent passed(event->type(), m_under->mapFromGlobal(event->globalPosition()), event->scenePosition(),
                           event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                           event->pointingDevice());
        QCoreApplication::sendEvent(m_under, &passed);
    }

    QPointer<QWidget> m_under;
};

// Whether `widget` lies in a route that is closing.
bool inLeavingRoute(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* route = qobject_cast<const RouteFrame*>(w); route && route->leaving())
            return true;
    }
    return false;
}

// The band at the bottom of a route's card, page or panel where its bars
// show, made the first time one does; none when the route's content is not
// laid out in a column.
QWidget* bandOf(RouteFrame* route)
{
    QWidget* content = route->content();
    if (!content)
        return nullptr;
    if (auto* band = qobject_cast<QWidget*>(content->property(kPlaceProperty).value<QObject*>()))
        return band;
    auto* column = qobject_cast<QBoxLayout*>(content->layout());
    if (!column || column->direction() != QBoxLayout::TopToBottom)
        return nullptr;
    auto* band = new QWidget(content);
    band->setObjectName(QStringLiteral("snackBand"));
    auto* layout = new QVBoxLayout(band);
    layout->setContentsMargins(12, 4, 12, 12);
    column->addWidget(band);
    keepSnacksIn(content, band);
    return band;
}

// The place kept for messages by `context` or the nearest screen around it
// that keeps one, else the band of the nearest route around it, outside a
// closing route; none when there is neither.
QWidget* placeAround(QWidget* context)
{
    for (QWidget* widget = context; widget; widget = widget->parentWidget()) {
        auto* place = qobject_cast<QWidget*>(widget->property(kPlaceProperty).value<QObject*>());
        if (place && !inLeavingRoute(place))
            return place;
        if (auto* route = qobject_cast<RouteFrame*>(widget); route && !inLeavingRoute(route)) {
            if (QWidget* band = bandOf(route))
                return band;
        }
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

// Whether a route of the window's own navigator lies over `place`.
bool covered(QWidget* place)
{
    const Navigator* root = Navigator::find(place->window());
    const RouteFrame* top = root ? root->top() : nullptr;
    return top && !top->leaving() && top->isVisible() && !top->isAncestorOf(place);
}

// Where a bar for `context` shows: in the place kept around it; a bar for
// the window, or for a screen that a route covers now, shows where the user
// works, in the place around the keyboard's. None when the bar floats.
QWidget* placeFor(QWidget* context)
{
    QWidget* place = placeAround(context);
    if (!place || covered(place)) {
        QWidget* focus = context->window()->focusWidget();
        if (focus && !inLeavingRoute(focus)) {
            if (QWidget* there = placeAround(focus))
                return there;
        }
    }
    return place;
}

// Keeps a bar in sight for its time: in its place and, when that place goes
// first (the sheet or page it was shown in closed), in the place of what the
// user works in then. The keeper lives in the window; it and its bar go
// together, when the time is up, when the action is pressed or when a newer
// bar replaces it.
class SnackKeeper : public QObject
{
public:
    SnackKeeper(QWidget* window, SnackBar bar)
        : QObject(window), m_window(window), m_bar(std::move(bar))
    {
        setObjectName(QStringLiteral("appSnackKeeper"));
        m_shown.start();
        QTimer::singleShot(m_bar.durationMs, this, [this] { deleteLater(); });
    }

    ~SnackKeeper() override { dropFrame(); }

    // Replaced by a newer bar.
    void retire()
    {
        setObjectName(QString());
        m_window = nullptr;
        dropFrame();
        deleteLater();
    }

    void showFor(QWidget* context)
    {
        dropFrame();
        QWidget* place = placeFor(context);
        m_frame = place ? new QFrame(place) : new SnackFrame(m_window);
        QFrame* frame = m_frame;
        frame->setObjectName(QStringLiteral("appSnack"));
        const QColor background = m_bar.background.value_or(LedgioTheme::colour(ColourRole::SnackGround));
        frame->setStyleSheet(QStringLiteral("QFrame#appSnack { background: %1; border-radius: 12px; }"
                                            "QFrame#appSnack QLabel { color: white; background: transparent; }"
                                            "QFrame#appSnack QPushButton { background: transparent; color: white;"
                                            " font-weight: bold; border: none; }")
                                 .arg(background.name(QColor::HexArgb)));
        auto* layout = new QHBoxLayout(frame);
        // A bar in a place of its own is slimmer: it takes room from the screen.
        layout->setContentsMargins(16, place ? 8 : 12, 16, place ? 8 : 12);
        auto* label = plainLabel(m_bar.message, frame);
        wrapWithin(label);
        // The text starts at the start side of the page, whatever its own
        // direction (an Arabic message that begins with a name or a figure).
        alignAtStart(label, frame->layoutDirection());
        label->setObjectName(QStringLiteral("appSnackText"));
        layout->addWidget(label, 1);
        if (!m_bar.actionLabel.isEmpty()) {
            auto* button = new QPushButton(m_bar.actionLabel, frame);
            layout->addWidget(button);
            QObject::connect(button, &QPushButton::clicked, this, [this] {
                const auto action = m_bar.action;
                deleteLater();
                if (action)
                    action();
            });
        } else if (!place) {
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        frame->installEventFilter(this);
        // A bar taken away (its screen went, the lock swept it) ends.
        QObject::connect(frame, &QObject::destroyed, this, [this] {
            m_frame = nullptr;
            deleteLater();
        });
        if (place) {
            // The place shows while it holds a bar, in the screen's own layout:
            // the screen gives up that room (a sheet or dialog grows, Save
            // kept where it was).
            place->layout()->addWidget(frame);
            QObject::connect(frame, &QObject::destroyed, place, [place] {
                if (place->findChildren<QFrame*>(QStringLiteral("appSnack"), Qt::FindDirectChildrenOnly).isEmpty())
                    place->hide();
            });
            frame->show();
            place->show();
        } else {
            static_cast<SnackFrame*>(frame)->place();
            frame->show();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The route that holds the bar closes: the bar moves out of it.
        if (watched == m_frame && event->type() == QEvent::Hide && inLeavingRoute(m_frame))
            moveOut();
        return QObject::eventFilter(watched, event);
    }

private:
    // The bar goes out of sight and out of reach by name at once.
    void dropFrame()
    {
        QFrame* frame = m_frame;
        m_frame = nullptr;
        if (!frame)
            return;
        frame->removeEventFilter(this);
        QObject::disconnect(frame, &QObject::destroyed, this, nullptr);
        frame->setObjectName(QString());
        for (auto* text : frame->findChildren<QLabel*>(QStringLiteral("appSnackText")))
            text->setObjectName(QString());
        frame->hide();
        frame->deleteLater();
    }

    // Shows the bar again for the rest of its time where the user is back
    // to once the route that holds it has closed: on the route now on top
    // of the same area, or on the area itself.
    void moveOut()
    {
        RouteFrame* closing = nullptr;
        for (QWidget* w = m_frame; w; w = w->parentWidget()) {
            if (auto* route = qobject_cast<RouteFrame*>(w); route && route->leaving())
                closing = route;
        }
        dropFrame();
        // A window that closes takes its bar with it.
        if (!closing || !m_window || !m_window->isVisible() || m_shown.elapsed() >= m_bar.durationMs) {
            deleteLater();
            return;
        }
        QWidget* area = closing->parentWidget();
        const Navigator* navigator = Navigator::find(area);
        RouteFrame* top = navigator ? navigator->top() : nullptr;
        showFor(top && top != closing && !top->leaving() && top->content() ? top->content() : area);
    }

    QPointer<QWidget> m_window;
    SnackBar m_bar;
    QElapsedTimer m_shown;
    QPointer<QFrame> m_frame;
};

}  // namespace

void showAppSnack(QWidget* context, const SnackBar& bar)
{
    if (!context)
        return;
    QWidget* window = context->window();
    // The bars shown before go at once (their keepers a little later: the
    // action of one of them may be what shows this bar).
    for (QObject* old : window->findChildren<QObject*>(QStringLiteral("appSnackKeeper"), Qt::FindDirectChildrenOnly)) {
        if (auto* keeper = dynamic_cast<SnackKeeper*>(old))
            keeper->retire();
    }
    auto* keeper = new SnackKeeper(window, bar);
    keeper->showFor(context);
}

void keepSnacksIn(QWidget* owner, QWidget* place)
{
    if (!place->layout()) {
        auto* column = new QVBoxLayout(place);
        column->setContentsMargins(0, 0, 0, 0);
    }
    place->setObjectName(place->objectName().isEmpty() ? QStringLiteral("snackPlace") : place->objectName());
    place->hide();
    owner->setProperty(kPlaceProperty, QVariant::fromValue<QObject*>(place));
}

}  // namespace ledgio

namespace ledgio {

QCoro::Task<> showAppSnackWhenSaved(QPointer<QWidget> context, SnackBar bar, std::shared_ptr<ListSaveWatch> writes)
{
    const bool wrote = !writes || co_await writes->settled();
    if (wrote && context)
        showAppSnack(context, bar);
}

void tellPrintOutcome(QWidget* context, const QString& language, PrintOutcome outcome)
{
    if (outcome == PrintOutcome::Failed && context)
        showAppSnack(context, SnackBar::coloured(LedgioLocalizations::t(language, QStringLiteral("print.failed")),
                                                 SnackBar::kFailure));
}

}  // namespace ledgio
