/*
 * Loops two opacity animations, keeps their current value in m_opacity and repaints from it.
 * Showing the widget starts the loop and hiding it stops it, so a hidden dot asks for no repaints.
 */
#include "kit/pulsing_dot.h"
#include "kit/theme.h"

#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace ledgio {

PulsingDot::PulsingDot(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kDiameter, kDiameter);
    auto* group = new QSequentialAnimationGroup(this);
    // Up, then down: each half starts where the other ends, so the loop has no jump. A full cycle
    // takes 2 * 900 = 1800 ms.
    for (const auto& [from, to] : {std::pair{0.3, 1.0}, std::pair{1.0, 0.3}}) {
        auto* half = new QVariantAnimation(group);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setDuration(kHalfPeriodMs);
        half->setEasingCurve(QEasingCurve::InOutCubic);
        connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_opacity = value.toDouble();
            update();
        });
        group->addAnimation(half);
    }
    group->setLoopCount(-1);
    m_animation = group;
}

bool PulsingDot::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void PulsingDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A stopped group begins again with its first half, at 0.3.
    m_animation->start();
}

void PulsingDot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void PulsingDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(m_opacity);
    painter.setBrush(LedgioTheme::colour(ColourRole::Success));
    // One pixel less each way, 9 by 9, keeps the smoothed edge inside the widget.
    painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
}

}  // namespace ledgio
