#include "support/store_saboteur.h"

#include <sqlite3.h>

#include <string>

namespace ledgio::test {

StoreSaboteur::StoreSaboteur(const QString& path)
{
    sqlite3_open(path.toUtf8().constData(), &m_db);
}

StoreSaboteur::~StoreSaboteur()
{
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
}

void StoreSaboteur::exec(const char* sql)
{
    sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

}  // namespace ledgio::test
