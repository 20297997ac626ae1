#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ledgio {

class DbError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One prepared statement; values go in only as bound parameters.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::string_view text);
    // Binds without a copy: the text must stay alive and unchanged until the statement has run.
    SqliteStatement& bindInPlace(int index, std::string_view text);
    SqliteStatement& bind(int index, std::int64_t value);

    bool step();  // true while a row is available
    void run();   // steps to the end

    std::string text(int column) const;
    // The column's bytes where SQLite holds them, without a copy: good until
    // the statement steps on, is reset or ends.
    std::string_view view(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::int64_t integer(int column) const;

    void reset();

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Runs SQL without parameters (schema, transactions).
void sqliteExec(sqlite3* db, const char* sql);

// Whether the file has a table of that name.
bool hasTable(sqlite3* db, const char* table);
// Whether a table of the file has a column of that name.
bool hasColumn(sqlite3* db, const char* table, const char* column);

// A transaction that rolls back unless committed.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(sqlite3* db);
    ~SqliteTransaction();
    void commit();

private:
    sqlite3* m_db;
    bool m_done = false;
};

}  // namespace ledgio
