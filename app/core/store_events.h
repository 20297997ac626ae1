#pragma once

#include <QObject>
#include <QString>

namespace ledgio {

// Tells open screens that an entry of a store was replaced by the server's
// copy, or the whole store by a restore, so that a screen holding those
// lists can read them again before its next save writes older lists over
// them; and whoever sends changes on that a store has keys waiting.
class StoreEvents : public QObject
{
    Q_OBJECT

public:
    static StoreEvents& instance();

    void notifyServerWrite(const QString& dbName, const QString& key) { Q_EMIT serverWrote(dbName, key); }
    void notifyStoreReplaced(const QString& dbName) { Q_EMIT storeReplaced(dbName); }
    void notifyLocalWrite(const QString& dbName) { Q_EMIT wroteLocally(dbName); }

Q_SIGNALS:
    void serverWrote(const QString& dbName, const QString& key);
    // Every entry of the store was replaced at once (a restore).
    void storeReplaced(const QString& dbName);
    // Keys of the store were written here and wait to be taken (committed).
    void wroteLocally(const QString& dbName);

private:
    StoreEvents() = default;
};

}  // namespace ledgio
