/*
 * Wraps SQLite's C calls so that a failed prepare, bind, step or sqliteExec arrives as a DbError
 * with SQLite's own message. A statement is prepared by its constructor, bound by parameter index
 * from 1, stepped, and read by column index from 0 while step() gives true. The connection is
 * borrowed: it must outlive every statement and transaction made on it.
 */
#include "core/sqlite_statement.h"

#include <sqlite3.h>

namespace ledgio {

namespace {
[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    throw DbError(what + ": " + sqlite3_errmsg(db));
}
}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql)
    : m_db(db)
{
    // A failed prepare leaves m_stmt null, so nothing is left to finalize although the destructor
    // does not run after a throw here.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail(db, "Cannot prepare a statement");
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's text may go as soon as
    // this returns.
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "Cannot bind a value");
    return *this;
}

SqliteStatement& SqliteStatement::bindInPlace(int index, std::string_view text)
{
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) != SQLITE_OK)
        fail(m_db, "Cannot bind a value");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail(m_db, "Cannot bind a value");
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other result ends here, a busy database included, so a false from step() means the
    // statement finished.
    fail(m_db, "A statement failed");
}

void SqliteStatement::run()
{
    while (step()) {
    }
}

std::string SqliteStatement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!data)
        return {};
    // The length is asked for after the text, because sqlite3_column_text may convert the value
    // and change its byte count.
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::string_view SqliteStatement::view(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return data ? std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                : std::string_view();
}

std::optional<std::string> SqliteStatement::optionalText(int column) const
{
    if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
        return std::nullopt;
    return text(column);
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps the bound values; once cleared, a parameter not bound again is NULL
    // instead of the value from the round before.
    sqlite3_clear_bindings(m_stmt);
}

void sqliteExec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before the message is freed, since the exception below still needs the words.
        std::string reason = message ? message : "unknown error";
        sqlite3_free(message);
        throw DbError(std::string("SQL failed: ") + reason);
    }
}

bool hasTable(sqlite3* db, const char* table)
{
    SqliteStatement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    query.bind(1, table);
    return query.step();
}

bool hasColumn(sqlite3* db, const char* table, const char* column)
{
    // table_info gives one row per column with the name in column 1; a table that does not exist
    // gives no rows, hence false.
    SqliteStatement info(db, std::string("PRAGMA table_info(") + table + ")");
    while (info.step()) {
        if (info.text(1) == column)
            return true;
    }
    return false;
}

SqliteTransaction::SqliteTransaction(sqlite3* db)
    : m_db(db)
{
    // IMMEDIATE takes the write lock now, so a competing writer is met here and not halfway
    // through the work. Transactions of this kind do not nest.
    sqliteExec(db, "BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    // Called directly rather than through sqliteExec, which could throw out of a destructor.
    if (!m_done)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit()
{
    sqliteExec(m_db, "COMMIT");
    // Set only after COMMIT succeeded: if it throws, the destructor still rolls back.
    m_done = true;
}

}  // namespace ledgio
