#include "kit/route_frame.h"

#include <memory>

#include "kit/page_title_bar.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

namespace ledgio {

namespace {

// A faint colour laid over a card: lets clicks, keys and screen readers through.
class ShadeLayer : public QWidget
{
public:
    explicit ShadeLayer(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("routeShade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    QColor colour;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colour);
    }
};

}  // namespace

RouteFrame::RouteFrame(QWidget* content, Style style, std::function<QRect(const QSize&)> place, QWidget* host)
    : QWidget(host), m_content(content), m_style(style), m_place(std::move(place))
{
    setObjectName(QStringLiteral("routeFrame"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Taken by a click on the shade, or given when the page has no control to
    // take the keyboard; never a stop of its own when Tab walks the page.
    setFocusPolicy(Qt::ClickFocus);
    content->setParent(this);
    content->installEventFilter(this);
    // Held content keeps the control last pressed in it where it was: the
    // presses are seen on their way to it.
    if (m_style.holdsItsPlace)
        QCoreApplication::instance()->installEventFilter(this);
    applyOpacity(m_style.opacity);
    setGeometry(host->rect());
    relayout();
}

QRect RouteFrame::targetRect() const
{
    QRect rect = m_place(size());
    if (m_style.holdsItsPlace && m_held.top >= 0 && m_held.area == size()) {
        rect.moveTop(qMax(0, qMin(m_held.top, height() - rect.height())));
        if (m_held.left >= 0)
            rect.moveLeft(qMax(0, qMin(m_held.left, width() - rect.width())));
    }
    return rect;
}

bool RouteFrame::ownsControl(const QWidget* widget) const
{
    if (!m_content || !widget)
        return false;
    const QWidget* holder = widget->parentWidget();
    while (holder && holder != m_content && !qobject_cast<const RouteFrame*>(holder))
        holder = holder->parentWidget();
    return holder == m_content;
}

QWidget* RouteFrame::heldControl() const
{
    if (m_pressed && m_pressed->isVisibleTo(m_content) && ownsControl(m_pressed))
        return m_pressed;
    if (!m_content)
        return nullptr;
    for (QPushButton* button : m_content->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisibleTo(m_content) && ownsControl(button))
            return button;
    }
    return nullptr;
}

void RouteFrame::holdPlace(const QRect& target)
{
    if (m_held.top < 0 || m_held.area != size())
        m_held = Held{size(), target.top(), -1, nullptr, QPoint()};
    // Held once shown: while the content opens (slides in, or fades in
    // while its parts are still being laid out) nothing in it stands
    // where it will.
    if (m_progress < 1.0)
        return;
    QWidget* control = heldControl();
    const auto at = [this](QWidget* widget) { return widget ? widget->mapTo(this, QPoint()) : QPoint(); };
    QRect placed = target;
    if (control && control == m_held.control) {
        // What grew above or beside the control pushed it: the content
        // moves back as far, and the control is where it was.
        const QPoint moved = at(control) - m_held.controlAt;
        placed.moveTo(qMax(0, qMin(placed.x() - moved.x(), width() - placed.width())),
                      qMax(0, qMin(placed.y() - moved.y(), height() - placed.height())));
        if (placed.topLeft() != target.topLeft())
            m_content->move(placed.topLeft());
        if (m_shade)
            m_shade->setGeometry(m_content->geometry());
    }
    m_held.top = placed.y();
    m_held.left = control ? placed.x() : -1;
    m_held.control = control;
    m_held.controlAt = at(control);
}

void RouteFrame::relayout()
{
    if (!m_content)
        return;
    const QRect target = targetRect();
    QRect rect = target;
    const double t = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress);
    // Content that fades and grows keeps its place and size: its picture is
    // drawn scaled (paintEvent), and nothing in it is laid out again at
    // each step.
    if (m_style.transition == Transition::SlideFromEnd && m_progress < 1.0) {
        // The end edge is the left one in right-to-left layout.
        const bool fromLeft = layoutDirection() == Qt::RightToLeft;
        const int travel = fromLeft ? target.right() + 1 : width() - target.left();
        const int offset = qRound(travel * (1.0 - t));
        rect.translate(fromLeft ? -offset : offset, 0);
    }
    m_content->setGeometry(rect);
    if (m_shade) {
        m_shade->setGeometry(rect);
        m_shade->raise();
    }
    // Held content keeps the top its picture first showed at.
    if (m_style.holdsItsPlace && m_content->isVisible())
        holdPlace(m_pictured ? shownRect() : rect);
    applyMask();
    updateOpaque();
    update();
}

void RouteFrame::updateOpaque()
{
    // A solid page that covers the whole frame hides everything beneath it:
    // what lies in the routes below is then not drawn again with it.
    const bool covers = m_content && !m_pictured && !m_content->isHidden() && m_content->geometry() == rect()
                        && !m_content->graphicsEffect() && m_style.cornerRadius <= 0 && m_content->autoFillBackground()
                        && m_content->palette().brush(m_content->backgroundRole()).isOpaque();
    if (covers != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void RouteFrame::applyMask()
{
    if (!m_content)
        return;
    if (m_pictured) {
        // Drawn from its picture by the frame: the content itself paints
        // nothing, though it keeps the keyboard and its place. A mask
        // outside the content leaves none of it to paint.
        m_content->setMask(QRegion(-2, -2, 1, 1));
        return;
    }
    if (m_style.cornerRadius <= 0) {
        if (!m_content->mask().isEmpty())
            m_content->clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(m_content->size())), m_style.cornerRadius, m_style.cornerRadius);
    const QRegion mask(path.toFillPolygon().toPolygon());
    m_content->setMask(mask);
    if (m_shade)
        m_shade->setMask(mask);
}

QColor RouteFrame::bodyShade() const
{
    const QColor body = m_content ? m_content->palette().color(QPalette::Base) : QColor(Qt::white);
    const QColor barrier = m_style.barrier;
    const double a = barrier.alphaF();
    return QColor::fromRgbF(body.redF() * (1 - a) + barrier.redF() * a, body.greenF() * (1 - a) + barrier.greenF() * a,
                            body.blueF() * (1 - a) + barrier.blueF() * a);
}

void RouteFrame::applyOpacity(double opacity)
{
    if (!m_content)
        return;
    // Content with a solid body, once shown, is drawn solid under the shade
    // it would let through (an effect would mix in whatever was last drawn
    // behind a part of the content that fills its own background, not the
    // body); while it fades it is a picture (setProgress()). Only
    // see-through content without a body keeps an effect.
    const bool shaded = m_style.opaqueBody && opacity < 1.0 && m_progress >= 1.0;
    if (shaded) {
        if (!m_shade)
            m_shade = new ShadeLayer(this);
        QColor colour = bodyShade();
        colour.setAlphaF(1.0 - opacity);
        static_cast<ShadeLayer*>(m_shade)->colour = colour;
        m_shade->setGeometry(m_content->geometry());
        m_shade->show();
        m_shade->raise();
        applyMask();
        opacity = 1.0;
    } else if (m_shade) {
        m_shade->hide();
    }
    // Fully opaque content is drawn without an effect: an effect inside
    // another one (a sheet in a see-through popup) is not drawn reliably.
    if (opacity >= 1.0) {
        if (m_opacity) {
            m_content->setGraphicsEffect(nullptr);
            m_opacity = nullptr;
        }
        updateOpaque();
        return;
    }
    if (!m_opacity) {
        m_opacity = new QGraphicsOpacityEffect(m_content);
        m_content->setGraphicsEffect(m_opacity);
    }
    m_opacity->setOpacity(opacity);
    updateOpaque();
}

void RouteFrame::setProgress(double progress)
{
    m_progress = progress;
    if (m_style.transition == Transition::FadeScale) {
        // While it fades the content is shown as a picture taken once,
        // drawn at the fading opacity and size: a step costs a drawn
        // picture, not the content drawn again through an effect (which
        // would keep the interface thread from a save running meanwhile).
        if (progress < 1.0) {
            if (!m_pictured) {
                m_pictured = true;
                applyMask();
                updateOpaque();
            }
            // Not drawn at the start of the fade in: the picture is taken
            // at the first step that shows it, in a turn after the one
            // that built the content.
            if ((m_picture.isNull() || m_pictureStale) && progress > 0.0)
                takePicture();
            if (m_shade)
                m_shade->hide();
            relayout();
            return;
        }
        dropPicture();
    }
    applyOpacity(m_style.opacity);
    relayout();
}

void RouteFrame::takePicture()
{
    if (!m_content)
        return;
    if (m_opacity) {
        m_content->setGraphicsEffect(nullptr);
        m_opacity = nullptr;
    }
    // Drawn with its own mask (its rounded corners), not the one that keeps
    // it from painting itself.
    m_pictured = false;
    applyMask();
    if (QLayout* layout = m_content->layout())
        layout->activate();
    m_picture = m_content->grab();
    m_pictureStale = false;
    m_pictured = true;
    applyMask();
}

void RouteFrame::dropPicture()
{
    if (!m_pictured)
        return;
    if (!m_style.holdsItsPlace)
        QCoreApplication::instance()->removeEventFilter(this);
    m_pictured = false;
    m_picture = QPixmap();
    applyMask();
    if (m_content)
        m_content->update();
}

QRect RouteFrame::shownRect() const
{
    if (!m_content)
        return {};
    QRect rect = m_content->geometry();
    if (m_pictured) {
        const double t = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress);
        const double scale = m_style.scaleFrom + (1.0 - m_style.scaleFrom) * t;
        const QPoint centre = rect.center();
        rect.setSize(QSize(qRound(rect.width() * scale), qRound(rect.height() * scale)));
        rect.moveCenter(centre);
    }
    return rect;
}

void RouteFrame::enter()
{
    show();
    raise();
    if (m_style.transition == Transition::None || m_style.durationMs <= 0) {
        setProgress(1.0);
        return;
    }
    if (m_style.transition == Transition::FadeScale) {
        // Presses and keys in the content are seen while it fades in (eventFilter()).
        QCoreApplication::instance()->installEventFilter(this);
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(m_style.durationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toDouble()); });
    setProgress(0.0);
    m_animation->start();
}

void RouteFrame::leave()
{
    m_leaving = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_animation)
        m_animation->stop();
    if (m_style.transition == Transition::None || m_style.durationMs <= 0 || !isVisible()) {
        hide();
        deleteLater();
        return;
    }
    auto* out = new QVariantAnimation(this);
    out->setDuration(m_style.durationMs);
    out->setStartValue(m_progress);
    out->setEndValue(0.0);
    connect(out, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setProgress(value.toDouble()); });
    connect(out, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    out->start();
}

void RouteFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_style.barrier.alpha() > 0) {
        QColor barrier = m_style.barrier;
        barrier.setAlphaF(barrier.alphaF() * m_progress);
        painter.fillRect(rect(), barrier);
    }
    if (m_style.shadow > 0 && m_content) {
        const QRect card = shownRect();
        painter.drawPixmap(card.topLeft() - QPoint(m_style.shadow, m_style.shadow - 6),
                           shadowOf(card.size(), devicePixelRatioF()));
    }
    if (m_style.opaqueBody && m_content) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QPainterPath body;
        const QRectF card(shownRect());
        body.addRoundedRect(card, m_style.cornerRadius, m_style.cornerRadius);
        // Fades in with the content, fully opaque once shown.
        const double fade = m_style.transition == Transition::FadeScale
                                ? QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress)
                                : 1.0;
        painter.setOpacity(fade);
        painter.fillPath(body, m_content->palette().color(QPalette::Base));
        if (m_style.barrier.alpha() > 0)
            painter.fillPath(body, m_style.barrier);
        painter.restore();
    }
    if (m_pictured && m_content && !m_picture.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(m_style.opacity * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress));
        painter.drawPixmap(shownRect(), m_picture);
        painter.restore();
    }
}

const QPixmap& RouteFrame::shadowOf(const QSize& card, qreal pixelRatio)
{
    Shadow& drawn = m_shadowDrawn;
    if (drawn.card == card && drawn.progress == m_progress && drawn.pixelRatio == pixelRatio && !drawn.picture.isNull())
        return drawn.picture;
    const int reach = m_style.shadow;
    const QSize size = card + QSize(2 * reach, 2 * reach);
    drawn = Shadow{card, m_progress, pixelRatio, QPixmap(size * pixelRatio)};
    drawn.picture.setDevicePixelRatio(pixelRatio);
    drawn.picture.fill(Qt::transparent);
    QPainter painter(&drawn.picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Soft layers around the card, lighter further out.
    const QRectF shown(QPointF(reach, reach), QSizeF(card));
    for (int i = reach; i > 0; i -= 2) {
        painter.setBrush(QColor(0, 0, 0, qRound(60.0 * m_progress / reach)));
        painter.drawRoundedRect(shown.adjusted(-i, -i, i, i), m_style.cornerRadius + i, m_style.cornerRadius + i);
    }
    return drawn.picture;
}

void RouteFrame::finishEntering()
{
    if (!m_pictured || m_leaving)
        return;
    if (m_animation)
        m_animation->stop();
    setProgress(1.0);
}

void RouteFrame::forwardMouse(QMouseEvent* event)
{
    QMouseEvent copy(event->type(), m_forwardTo->mapFrom(this, event->position()), event->scenePosition(),
                     event->globalPosition(), event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(m_forwardTo, &copy);
}

void RouteFrame::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // A press on content still fading in (drawn as a picture, so the press
    // came here) shows it at once and goes on to what it was on.
    if (m_pictured && !m_leaving && m_content && m_content->geometry().contains(event->position().toPoint())) {
        finishEntering();
        QWidget* target = childAt(event->position().toPoint());
        if (target && target != this) {
            m_forwardTo = target;
            forwardMouse(event);
        }
        return;
    }
    if (m_content && !m_content->geometry().contains(event->position().toPoint()) && m_style.barrierDismissible)
        Q_EMIT barrierClicked();
}

namespace {

// The back control of the page `content` shows, when it has one in use: its
// own title bar's, not one of a route opened inside it.
QAbstractButton* ownBackButton(QWidget* content)
{
    if (!content)
        return nullptr;
    for (PageTitleBar* bar : content->findChildren<PageTitleBar*>()) {
        const QWidget* holder = bar->parentWidget();
        while (holder && holder != content && !qobject_cast<const RouteFrame*>(holder))
            holder = holder->parentWidget();
        if (holder != content)
            continue;
        QToolButton* back = bar->backButton();
        if (back && back->isVisible() && back->isEnabled())
            return back;
    }
    return nullptr;
}

}  // namespace

void RouteFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_style.barrierDismissible || m_style.closesOnEscape) {
            Q_EMIT escapePressed();
            event->accept();
            return;
        }
        // A full page leaves through its own back control, one level at a
        // time (a page inside a module popup goes back to the popup's list):
        // it asks before typed input is thrown away and closes with its answer.
        if (QAbstractButton* back = ownBackButton(m_content)) {
            back->click();
            event->accept();
            return;
        }
        // A route that Escape does not close leaves it to the route it lies
        // in (a page inside a module popup, to the popup); at the top it
        // goes no further.
        for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
            if (qobject_cast<RouteFrame*>(above)) {
                event->ignore();
                return;
            }
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool RouteFrame::focusNextPrevChild(bool next)
{
    QWidget* current = window()->focusWidget();
    if (!current || !isAncestorOf(current))
        current = this;
    QWidget* candidate = current;
    // The focus chain runs through the whole window; the first control after
    // the current one that lies in this route takes the keyboard, coming
    // round to the route's first one after its last.
    for (;;) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == current)
            return true;
        if (!isAncestorOf(candidate))
            continue;
        if ((candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && candidate->isVisibleTo(this)
            && candidate->isEnabled() && !candidate->focusProxy()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

void RouteFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void RouteFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        relayout();
}

void RouteFrame::mouseMoveEvent(QMouseEvent* event)
{
    if (m_forwardTo)
        forwardMouse(event);
    else
        QWidget::mouseMoveEvent(event);
}

void RouteFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_forwardTo) {
        forwardMouse(event);
        m_forwardTo = nullptr;
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool RouteFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Any press or key in content fading in shows it at once: what it
    // does is seen, not a picture taken before.
    const QEvent::Type type = event->type();
    if (m_pictured && !m_leaving && m_content && watched->isWidgetType()
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress)
        && (watched == m_content || m_content->isAncestorOf(static_cast<QWidget*>(watched))))
        finishEntering();
    // The control last pressed in held content is the one kept in place,
    // from where it stands as it is pressed.
    if (event->type() == QEvent::MouseButtonPress && m_style.holdsItsPlace && watched->isWidgetType()
        && m_content && m_content->isAncestorOf(static_cast<QWidget*>(watched))) {
        m_pressed = static_cast<QWidget*>(watched);
        if (m_held.top >= 0 && m_progress >= 1.0 && ownsControl(m_pressed)) {
            m_held.control = m_pressed;
            m_held.controlAt = m_pressed->mapTo(this, QPoint());
            m_held.left = m_content->x();
        }
    }
    if (watched == m_content && event->type() == QEvent::Resize)
        applyMask();
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        relayout();
        // Content that changed while it fades in is pictured again at the next step.
        if (m_pictured && !m_leaving)
            m_pictureStale = true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ledgio
