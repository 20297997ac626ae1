#include "kit/choice_button.h"

#include "kit/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include <mutex>

namespace ledgio {

namespace {

constexpr QSize kTrack(34, 18);

// What a screen reader sees of a ChoiceButton: its role by kind, whether it
// is checked, and two actions, press and toggle, that both click it, so
// that the screen does what a mouse click makes it do.
class ChoiceButtonAccessible : public QAccessibleWidget
{
public:
    explicit ChoiceButtonAccessible(ChoiceButton* button)
        : QAccessibleWidget(button, roleOf(button))
    {
    }

    ChoiceButton* button() const { return static_cast<ChoiceButton*>(widget()); }

    QAccessible::Role role() const override { return roleOf(button()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const ChoiceButton* b = button();
        state.pressed = b->isDown();
        if (b->isCheckable()) {
            state.checkable = true;
            state.checked = b->isChecked();
            if (b->kind() == ChoiceButton::Kind::Tab || b->kind() == ChoiceButton::Kind::SidebarItem) {
                state.selectable = true;
                state.selected = b->isChecked();
            }
        }
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        QString said = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && said.isEmpty()) {
            said = button()->text();
            said.remove(QLatin1Char('&'));
        }
        return said;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled())
            names << pressAction() << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() || action == toggleAction()) {
            // The same road as a mouse click, Space or Return: the state
            // changes (or, for a switch that asks first, the question is
            // asked) and `clicked` reaches the screen.
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction() || action == toggleAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    static QAccessible::Role roleOf(const ChoiceButton* button)
    {
        switch (button->kind()) {
        case ChoiceButton::Kind::Chip:
            return ChoiceButton::inExclusiveGroup(button) ? QAccessible::RadioButton : QAccessible::CheckBox;
        case ChoiceButton::Kind::Tab:
        case ChoiceButton::Kind::SidebarItem:
            return QAccessible::PageTab;
        case ChoiceButton::Kind::Switch:
            return QAccessible::CheckBox;
        }
        return QAccessible::Button;
    }
};

QAccessibleInterface* choiceButtonFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(ChoiceButton::staticMetaObject.className()))
        if (auto* button = qobject_cast<ChoiceButton*>(object))
            return new ChoiceButtonAccessible(button);
    return nullptr;
}

QPixmap switchPicture(bool on, bool enabled, bool rtl, qreal ratio)
{
    QPixmap picture(kTrack * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = on ? LedgioTheme::colour(ColourRole::Primary) : LedgioTheme::colour(ColourRole::Muted);
    if (!enabled)
        track.setAlpha(110);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    const QRectF area(0.5, 0.5, kTrack.width() - 1, kTrack.height() - 1);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    // The knob sits at the end side when on: the right in a left-to-right
    // row, the left in Arabic.
    const qreal knob = area.height() - 4;
    const bool atRight = on != rtl;
    const qreal x = atRight ? area.right() - 2 - knob : area.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, area.top() + 2, knob, knob));
    return picture;
}

}  // namespace

ChoiceButton::ChoiceButton(const QString& text, QWidget* parent, Kind kind)
    : QPushButton(text, parent), m_kind(kind)
{
    setUp();
}

ChoiceButton::ChoiceButton(QWidget* parent, Kind kind)
    : QPushButton(parent), m_kind(kind)
{
    setUp();
}

void ChoiceButton::setUp()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(choiceButtonFactory); });
    setCheckable(true);
    // Return on a chip chooses the chip; it never stands in for a dialog's
    // default button.
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    // Asked for by a press that leaves the switch as it is.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_asksFirst && m_kind == Kind::Switch)
            Q_EMIT asked(m_wanted);
    });
    if (m_kind == Kind::Switch) {
        setFlat(true);
        setIconSize(kTrack);
        // A switch reads as a line of text beside its track, in the page's
        // own text colour and weight, not as a filled action button.
        setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; background: transparent;"
                                     " color: palette(window-text); font-weight: normal; padding: 10px 16px; }"
                                     "QPushButton:disabled { background: transparent; color: palette(mid); }"));
        connect(this, &QAbstractButton::toggled, this, [this] { drawSwitch(); });
        drawSwitch();
    }
}

QButtonGroup* ChoiceButton::exclusiveGroup(QObject* parent)
{
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    return group;
}

bool ChoiceButton::inExclusiveGroup(const QAbstractButton* button)
{
    return button->group() ? button->group()->exclusive() : button->autoExclusive();
}

void ChoiceButton::nextCheckState()
{
    if (m_asksFirst && m_kind == Kind::Switch) {
        m_wanted = !isChecked();
        return;
    }
    QPushButton::nextCheckState();
}

void ChoiceButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ChoiceButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (m_kind == Kind::Switch
        && (event->type() == QEvent::EnabledChange || event->type() == QEvent::LayoutDirectionChange))
        drawSwitch();
}

void ChoiceButton::drawSwitch()
{
    setIcon(QIcon(switchPicture(isChecked(), isEnabled(), isRightToLeft(), devicePixelRatioF())));
    update();
}

}  // namespace ledgio
