#pragma once

#include <QObject>
#include <QString>

namespace ledgio {

// Tells open screens that an entry of a store was replaced by the server's
// copy, so that a screen holding that list can read it again before its
// next save writes an older list over it.
class StoreEvents : public QObject
{
    Q_OBJECT

public:
    static StoreEvents& instance();

    void notifyServerWrite(const QString& dbName, const QString& key) { Q_EMIT serverWrote(dbName, key); }

Q_SIGNALS:
    void serverWrote(const QString& dbName, const QString& key);

private:
    StoreEvents() = default;
};

}  // namespace ledgio
