/*
 * Stores one value and announces changes; a change of type alone, such as 1 to 1.0, counts as one.
 */
#include "core/value_notifier.h"

namespace ledgio {

ValueNotifier::ValueNotifier(QVariant initial, QObject* parent)
    : QObject(parent), m_value(std::move(initial))
{
}

void ValueNotifier::setValue(const QVariant& value)
{
    if (value == m_value && value.metaType() == m_value.metaType())
        return;
    m_value = value;
    Q_EMIT valueChanged(m_value);
}

}  // namespace ledgio
