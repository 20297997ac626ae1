/*
 * Makes a frame act as one button for mouse, keyboard and screen reader. A left press sets m_down,
 * and the release clears it and clicks if it lands inside; the keys and the accessible's press
 * click at once. Whether the frame is enabled is checked in click(), just before the signal. Focus
 * changes only ask for a repaint, and paintEvent() then draws the ring or leaves it out.
 */
#include "kit/pressable_frame.h"

#include "kit/press_accessible.h"
#include "kit/theme.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <mutex>

namespace ledgio {

namespace {

// What a screen reader sees of a PressableFrame: a button with a press
// action that clicks it, named by its accessible name or, without one, by
// the texts of its labels.
class PressableFrameAccessible : public PressAccessible
{
public:
    explicit PressableFrameAccessible(PressableFrame* frame)
        : PressAccessible(frame, QAccessible::Button)
    {
    }

    PressableFrame* frame() const { return static_cast<PressableFrame*>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = frame()->isEnabled();
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        QString said = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && said.isEmpty()) {
            QStringList texts;
            // Used only without an accessible name: labels "Rent" and "120" are read as "Rent,
            // 120". isVisibleTo() skips labels hidden inside the frame, yet works while the frame
            // itself is off screen.
            for (const QLabel* label : frame()->findChildren<QLabel*>())
                if (label->isVisibleTo(frame()) && !label->text().isEmpty())
                    texts << label->text();
            said = texts.join(QStringLiteral(", "));
        }
        return said;
    }

protected:
    void press() override { frame()->click(); }
};

QAccessibleInterface* pressableFrameFactory(const QString& className, QObject* object)
{
    // Qt asks with each class name from the object's own class up to its bases, so a subclass is
    // served when its turn as PressableFrame comes. Null lets other factories answer.
    if (className == QLatin1String(PressableFrame::staticMetaObject.className()))
        if (auto* frame = qobject_cast<PressableFrame*>(object))
            return new PressableFrameAccessible(frame);
    return nullptr;
}

}  // namespace

PressableFrame::PressableFrame(QWidget* parent) : QFrame(parent)
{
    static std::once_flag installed;
    // The factory list belongs to the whole application, so the first frame installs it for all.
    std::call_once(installed, [] { QAccessible::installFactory(pressableFrameFactory); });
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_StyledBackground);
}

void PressableFrame::setFocusRingRadius(int radius)
{
    m_ringRadius = radius;
    update();
}

void PressableFrame::click()
{
    if (isEnabled())
        Q_EMIT clicked();
}

void PressableFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_down = true;
    event->accept();
}

void PressableFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    // A press dragged off the card and let go elsewhere opens nothing.
    const bool inside = m_down && rect().contains(event->position().toPoint());
    // Cleared wherever the release lands, so a later release without its own press can't click.
    m_down = false;
    event->accept();
    if (inside)
        click();
}

void PressableFrame::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Keypad Enter carries KeypadModifier, so that one is masked out; Ctrl+Return still goes to
    // the base. Skipping auto-repeat makes a held key click once.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QFrame::keyPressEvent(event);
}

void PressableFrame::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
}

void PressableFrame::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}

void PressableFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(LedgioTheme::colour(ColourRole::FocusRing), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on its path, so an inset of 1 keeps the whole ring inside the
    // frame.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_ringRadius, m_ringRadius);
}

}  // namespace ledgio
