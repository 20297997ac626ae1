#include "support/store_saboteur.h"

#include <sqlite3.h>

#include <QtGlobal>

#include <string>

namespace ledgio::test {

namespace {
// The store under test may hold its file for a while on a busy machine; the
// saboteur waits for it rather than giving up silently.
constexpr int kBusyWaitMs = 60000;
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
    if (m_locked)
        exec("ROLLBACK");
    if (m_trigger)
        exec("DROP TRIGGER IF EXISTS saboteur_refuses_writes");
    sqlite3_close(m_db);
}

void StoreSaboteur::refuseWrites(const char* key)
{
    const std::string sql = std::string("CREATE TRIGGER saboteur_refuses_writes BEFORE INSERT ON kv_blobs WHEN NEW.key = '")
                            + key + "' BEGIN SELECT RAISE(ABORT, 'disk full'); END";
    exec(sql.c_str());
    m_trigger = true;
}

void StoreSaboteur::refuseReads()
{
    exec("BEGIN EXCLUSIVE");
    m_locked = true;
}

void StoreSaboteur::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        qFatal("StoreSaboteur: \"%s\" failed: %s", sql, message.c_str());
    }
}

}  // namespace ledgio::test
