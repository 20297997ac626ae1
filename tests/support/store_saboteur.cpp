/*
 * Opens its own SQLite connection to a store file and makes the store's statements fail, through
 * triggers written into the database or an exclusive transaction. Two flags record what the
 * destructor has to undo before it closes the connection. Statements go through exec(), where an
 * error ends the process.
 */
#include "support/store_saboteur.h"

#include <sqlite3.h>

#include <QtGlobal>

#include <string>

namespace ledgio::test {

namespace {
// The store under test may hold its file for a while on a busy machine; the
// saboteur waits for it rather than giving up silently.
constexpr int kBusyWaitMs = 60000;
// refuseWrites() picks these by index: 0 and 1 guard kv_blobs, 2 to 4 guard kv_rows.
const char* const kTriggers[] = {"saboteur_refuses_writes", "saboteur_refuses_updates", "saboteur_refuses_rows",
                                 "saboteur_refuses_row_changes", "saboteur_refuses_row_removals"};
}  // namespace

StoreSaboteur::StoreSaboteur(const QString& path)
{
    const QByteArray file = path.toUtf8();
    if (sqlite3_open(file.constData(), &m_db) != SQLITE_OK)
        qFatal("StoreSaboteur: cannot open %s: %s", file.constData(), m_db ? sqlite3_errmsg(m_db) : "out of memory");
    sqlite3_busy_timeout(m_db, kBusyWaitMs);
}

StoreSaboteur::~StoreSaboteur()
{
    // The rollback comes first: triggers dropped inside the open transaction would be back once
    // closing the connection undid it.
    if (m_locked)
        exec("ROLLBACK");
    if (m_trigger) {
        for (const char* name : kTriggers)
            exec((std::string("DROP TRIGGER IF EXISTS ") + name).c_str());
    }
    sqlite3_close(m_db);
}

// Triggers belong to the database file, so they also act on the store's own connection.
void StoreSaboteur::refuseWrites(const char* key)
{
    // The key's value, and the rows of a list kept one row per record.
    const std::string refuse = std::string(" WHEN {}.key = '") + key + "' BEGIN SELECT RAISE(ABORT, 'disk full'); END";
    // Fills in the row name, since a delete trigger has no NEW row, only OLD.
    const auto when = [&refuse](const char* row) {
        std::string sql = refuse;
        sql.replace(sql.find("{}"), 2, row);
        return sql;
    };
    exec(("CREATE TRIGGER " + std::string(kTriggers[0]) + " BEFORE INSERT ON kv_blobs" + when("NEW")).c_str());
    exec(("CREATE TRIGGER " + std::string(kTriggers[1]) + " BEFORE UPDATE ON kv_blobs" + when("NEW")).c_str());
    exec(("CREATE TRIGGER IF NOT EXISTS " + std::string(kTriggers[2]) + " BEFORE INSERT ON kv_rows" + when("NEW")).c_str());
    exec(("CREATE TRIGGER IF NOT EXISTS " + std::string(kTriggers[3]) + " BEFORE UPDATE ON kv_rows" + when("NEW")).c_str());
    exec(("CREATE TRIGGER IF NOT EXISTS " + std::string(kTriggers[4]) + " BEFORE DELETE ON kv_rows" + when("OLD")).c_str());
    m_trigger = true;
}

void StoreSaboteur::refuseReads()
{
    // EXCLUSIVE takes the lock at once, not at the first write.
    exec("BEGIN EXCLUSIVE");
    m_locked = true;
}

void StoreSaboteur::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before the buffer is freed, as qFatal() still prints it.
        const std::string message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        qFatal("StoreSaboteur: \"%s\" failed: %s", sql, message.c_str());
    }
}

}  // namespace ledgio::test
