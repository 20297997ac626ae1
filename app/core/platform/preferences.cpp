/*
 * Typed access on top of the two virtual calls of the store, value() and setValue(). A getter
 * checks the JSON kind before converting, so a value of another kind reads as nothing instead of
 * throwing. A setter wraps its argument as JSON and passes on the answer of setValue().
 */
#include "core/platform/preferences.h"

namespace ledgio {

std::optional<bool> Preferences::getBool(const std::string& key) const
{
    const auto v = value(key);
    if (v && v->is_boolean())
        return v->get<bool>();
    return std::nullopt;
}

std::optional<std::int64_t> Preferences::getInt(const std::string& key) const
{
    const auto v = value(key);
    if (v && v->is_number_integer())
        return v->get<std::int64_t>();
    return std::nullopt;
}

std::optional<double> Preferences::getDouble(const std::string& key) const
{
    const auto v = value(key);
    // An integer is not converted: a stored 3 reads as nothing here, a stored 3.0 as 3.0.
    if (v && v->is_number_float())
        return v->get<double>();
    return std::nullopt;
}

std::optional<QString> Preferences::getString(const std::string& key) const
{
    const auto v = value(key);
    if (v && v->is_string())
        return toQString(v->get<std::string>());
    return std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const std::string& key) const
{
    const auto v = value(key);
    if (!v || !v->is_array())
        return std::nullopt;
    QStringList list;
    for (const auto& item : *v) {
        // One item that is not a text voids the whole list: ["a", 1] gives nothing, not ["a"]. An
        // empty array gives an empty list.
        if (!item.is_string())
            return std::nullopt;
        list << toQString(item.get<std::string>());
    }
    return list;
}

QCoro::Task<bool> Preferences::setBool(std::string key, bool v)
{
    co_return co_await setValue(key, Json(v));
}

QCoro::Task<bool> Preferences::setInt(std::string key, std::int64_t v)
{
    co_return co_await setValue(key, Json(v));
}

QCoro::Task<bool> Preferences::setDouble(std::string key, double v)
{
    co_return co_await setValue(key, Json(v));
}

QCoro::Task<bool> Preferences::setString(std::string key, QString v)
{
    co_return co_await setValue(key, Json(toStd(v)));
}

QCoro::Task<bool> Preferences::setStringList(std::string key, QStringList v)
{
    // Starts as an explicit array so that an empty list is stored as [] and not as null, which
    // getStringList would read as absent.
    Json list = Json::array();
    for (const auto& item : v)
        list.push_back(toStd(item));
    co_return co_await setValue(key, std::move(list));
}

Preferences& Preferences::get()
{
    return PlatformRegistry::instance().get<Preferences>(PluginKind::Preferences);
}

}  // namespace ledgio
