#pragma once

#include "core/platform/platform_registry.h"
#include "core/json.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace ledgio {

// The preferences store: one typed value per key (boolean, integer, real,
// text or list of texts). Reads come from memory; writes are kept on disk
// before the returned task completes. A write that cannot be kept on disk
// answers false and leaves the value as it was.
class Preferences : public PlatformPlugin
{
public:
    virtual std::optional<Json> value(const std::string& key) const = 0;
    virtual QCoro::Task<bool> setValue(std::string key, Json value) = 0;
    virtual QCoro::Task<bool> remove(std::string key) = 0;

    // Where the preferences found unreadable at this start were kept aside;
    // nothing when they were read (or there were none).
    virtual std::optional<QString> unreadableCopy() const { return std::nullopt; }
    // Every stored key, in the order the store keeps them.
    virtual std::vector<std::string> keys() const = 0;

    bool contains(const std::string& key) const { return value(key).has_value(); }

    // Typed reads: nothing when absent or of another kind.
    std::optional<bool> getBool(const std::string& key) const;
    std::optional<std::int64_t> getInt(const std::string& key) const;
    std::optional<double> getDouble(const std::string& key) const;  // reals only
    std::optional<QString> getString(const std::string& key) const;
    std::optional<QStringList> getStringList(const std::string& key) const;

    QCoro::Task<bool> setBool(std::string key, bool value);
    QCoro::Task<bool> setInt(std::string key, std::int64_t value);
    QCoro::Task<bool> setDouble(std::string key, double value);
    QCoro::Task<bool> setString(std::string key, QString value);
    QCoro::Task<bool> setStringList(std::string key, QStringList value);

    // The registered store.
    static Preferences& get();
};

}  // namespace ledgio
