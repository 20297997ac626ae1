#include "kit/selected_button_accessible.h"

#include "kit/choice_tile.h"
#include "kit/selectable_card.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <mutex>

namespace ledgio {

namespace {

bool isSelected(const QWidget* widget)
{
    if (const auto* tile = qobject_cast<const ChoiceTile*>(widget))
        return tile->isSelected();
    if (const auto* card = qobject_cast<const SelectableCard*>(widget))
        return card->isSelected();
    return false;
}

class SelectedButtonAccessible : public QAccessibleWidget
{
public:
    explicit SelectedButtonAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        state.selectable = true;
        state.selected = isSelected(button());
        return state;
    }

    // One control: what its labels say is in its name.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            button()->click();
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
};

QAccessibleInterface* selectedButtonFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(ChoiceTile::staticMetaObject.className())
        || className == QLatin1String(SelectableCard::staticMetaObject.className()))
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return new SelectedButtonAccessible(button);
    return nullptr;
}

}  // namespace

void installSelectedButtonAccessible()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(selectedButtonFactory); });
}

}  // namespace ledgio
