#pragma once

#include "core/platform/platform_registry.h"

#include <QString>

struct sqlite3;

namespace ledgio {

// Opens the SQLite connections of the stores.
class SqliteDatabases : public PlatformPlugin
{
public:
    // A connection open for reading and writing, created when missing.
    // Throws std::runtime_error with the reason when the file cannot be opened.
    virtual sqlite3* open(const QString& path) = 0;

    static SqliteDatabases& get();
};

// The ordinary opener over the system's SQLite library.
class DefaultSqliteDatabases : public SqliteDatabases
{
public:
    sqlite3* open(const QString& path) override;
};

}  // namespace ledgio
