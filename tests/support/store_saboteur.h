#pragma once

#include <QString>

struct sqlite3;

namespace ledgio::test {

// A second connection on a store file that makes the store fail while it
// lives: refuseWrites() aborts every write of one key, refuseReads() holds
// the file locked so that reads fail. It waits for a busy store instead of
// giving up, and a statement that still fails stops the test run.
class StoreSaboteur
{
public:
    explicit StoreSaboteur(const QString& path);
    ~StoreSaboteur();
    void refuseWrites(const char* key);
    void refuseReads();

private:
    void exec(const char* sql);
    sqlite3* m_db = nullptr;
    bool m_trigger = false;
    bool m_locked = false;
};

}  // namespace ledgio::test
