#pragma once

#include "core/local_db.h"

#include <QCoroTask>
#include <QString>

namespace ledgio {

// The stored notifications: the notifications table of the main store. Each
// has a title, a body, the module it belongs to ("merchant", "personal",
// "institution" or "general", shown in every module), whether it was read
// and when it was made. The newest 300 are kept.
class NotificationStore
{
public:
    explicit NotificationStore(LocalDb& store);
    // The notifications of the main store.
    static NotificationStore& instance();

    QCoro::Task<> save(QString title, QString body, QString category);
    // The newest 200 of the module and the general ones, newest first.
    QCoro::Task<RecordList> load(QString category);
    QCoro::Task<> markAllRead(QString category);
    QCoro::Task<> clearAll(QString category);
    QCoro::Task<int> unreadCount();

private:
    LocalDb& m_store;
};

}  // namespace ledgio
