/*
 * Runs each query on the notifications table as a job for the database thread. Each method first
 * awaits the open handle from the shared store, then passes a lambda that owns its converted
 * strings, so nothing in the job refers back to the caller's arguments. Reading, marking and
 * clearing for one category also take in the 'general' rows, while trimming and the unread count
 * span the whole table.
 */
#include "core/notification_store.h"

#include "core/db_worker.h"
#include "core/number_text.h"
#include "core/sqlite_statement.h"

#include <sqlite3.h>

namespace ledgio {

NotificationStore::NotificationStore(LocalDb& store)
    : m_store(store)
{
}

NotificationStore& NotificationStore::instance()
{
    static NotificationStore notifications(LocalDb::instance());
    return notifications;
}

QCoro::Task<> NotificationStore::save(QString title, QString body, QString category)
{
    sqlite3* db = co_await m_store.database();
    // The time is taken when the job is made, not when it runs; the order of rows rests on id, so
    // a wait does not affect it.
    co_await onDbThread([db, title = toStd(title), body = toStd(body), category = toStd(category),
                         at = Clock::now().toIso()]() {
        SqliteTransaction transaction(db);
        SqliteStatement(db,
                        "INSERT INTO notifications (title, body, category, is_read, created_at) "
                        "VALUES (?1, ?2, ?3, 0, ?4)")
            .bind(1, title)
            .bind(2, body)
            .bind(3, category)
            .bind(4, at)
            .run();
        // The limit is shared by all categories: with ids 1 to 300 stored, saving 301 removes 1,
        // whichever category it had.
        sqliteExec(db,
                   "DELETE FROM notifications WHERE id NOT IN "
                   "(SELECT id FROM notifications ORDER BY id DESC LIMIT 300)");
        transaction.commit();
    });
}

QCoro::Task<RecordList> NotificationStore::load(QString category)
{
    sqlite3* db = co_await m_store.database();
    co_return co_await onDbThread([db, category = toStd(category)]() {
        RecordList rows;
        SqliteStatement query(db,
                              "SELECT id, title, body, category, is_read, created_at FROM notifications "
                              "WHERE category = ?1 OR category = 'general' ORDER BY id DESC LIMIT 200");
        query.bind(1, category);
        while (query.step()) {
            Record row = Json::object();
            row["id"] = query.integer(0);
            row["title"] = query.text(1);
            row["body"] = query.text(2);
            row["category"] = query.text(3);
            row["is_read"] = query.integer(4);
            row["created_at"] = query.text(5);
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

// Also marks rows past the 200 that load returns.
QCoro::Task<> NotificationStore::markAllRead(QString category)
{
    sqlite3* db = co_await m_store.database();
    co_await onDbThread([db, category = toStd(category)]() {
        SqliteStatement(db,
                        "UPDATE notifications SET is_read = 1 "
                        "WHERE is_read = 0 AND (category = ?1 OR category = 'general')")
            .bind(1, category)
            .run();
    });
}

// General rows go too, so they vanish from every other category's list.
QCoro::Task<> NotificationStore::clearAll(QString category)
{
    sqlite3* db = co_await m_store.database();
    co_await onDbThread([db, category = toStd(category)]() {
        SqliteStatement(db, "DELETE FROM notifications WHERE category = ?1 OR category = 'general'")
            .bind(1, category)
            .run();
    });
}

// With 3 unread in "merchant", 2 in "personal" and 1 general, markAllRead("merchant") leaves 2
// here.
QCoro::Task<int> NotificationStore::unreadCount()
{
    sqlite3* db = co_await m_store.database();
    co_return co_await onDbThread([db]() {
        SqliteStatement query(db, "SELECT COUNT(*) FROM notifications WHERE is_read = 0");
        if (!query.step())
            return 0;
        return static_cast<int>(query.integer(0));
    });
}

}  // namespace ledgio
