#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace ledgio {

// One observable value: listeners hear of every change, and only of changes.
class ValueNotifier : public QObject
{
    Q_OBJECT

public:
    explicit ValueNotifier(QVariant initial = {}, QObject* parent = nullptr);

    const QVariant& value() const { return m_value; }
    QString text() const { return m_value.toString(); }
    int number() const { return m_value.toInt(); }
    bool flag() const { return m_value.toBool(); }

    // Announces the new value when it differs from the current one.
    void setValue(const QVariant& value);

Q_SIGNALS:
    void valueChanged(const QVariant& value);

private:
    QVariant m_value;
};

}  // namespace ledgio
