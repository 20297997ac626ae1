/*
 * Gives ChoiceTile and SelectableCard an accessibility interface that presents each as a single
 * button without children. Qt hands the factory a class name and an object; the factory answers
 * for those two classes and returns null for others. The interface reads the down and selected
 * flags from the widget on each state query, so it keeps no copy.
 */
#include "kit/selected_button_accessible.h"

#include "kit/press_accessible.h"
#include "kit/choice_tile.h"
#include "kit/selectable_card.h"

#include <QAccessible>

#include <mutex>

namespace ledgio {

namespace {

// A widget of neither class counts as not selected.
bool isSelected(const QWidget* widget)
{
    if (const auto* tile = qobject_cast<const ChoiceTile*>(widget))
        return tile->isSelected();
    if (const auto* card = qobject_cast<const SelectableCard*>(widget))
        return card->isSelected();
    return false;
}

class SelectedButtonAccessible : public PressAccessible
{
public:
    explicit SelectedButtonAccessible(QAbstractButton* button)
        : PressAccessible(button, QAccessible::Button)
    {
    }

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QAccessible::State state() const override
    {
        // The base fills in flags such as focus and disabled; the three below go on top.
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

protected:
    // click() does nothing on a disabled button, and otherwise emits the same signals as a mouse
    // click.
    void press() override { button()->click(); }
};

QAccessibleInterface* selectedButtonFactory(const QString& className, QObject* object)
{
    // Qt asks again with the superclass name when no factory answers, so a subclass of either gets
    // this interface too.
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
