#pragma once

#include <QAccessibleWidget>
#include <QWidget>
#include <QStringList>

namespace ledgio {

// What a screen reader may do with a control that a click presses: while
// the control is enabled it offers the press action, bound to Space, and
// the press does what press() does (a click).
class PressAccessible : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            press();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

protected:
    virtual void press() = 0;
};

}  // namespace ledgio
