/*
 * Sets a line edit's alignment from its layout direction, once at the call and again from an event
 * filter that the field itself owns.
 */
#include "kit/number_side.h"

#include <QEvent>
#include <QLineEdit>

namespace ledgio {

namespace {

void alignToStart(QLineEdit* field)
{
    // Without AlignAbsolute, Qt would swap left and right itself in a right-to-left field and undo
    // this choice.
    field->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute
                        | (field->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

class NumberSide : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange) {
            if (auto* field = qobject_cast<QLineEdit*>(watched))
                alignToStart(field);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void keepNumberAtStart(QLineEdit* field)
{
    alignToStart(field);
    field->installEventFilter(new NumberSide(field));
}

}  // namespace ledgio
