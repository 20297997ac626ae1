#include "json_file_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace ledgio {

JsonFilePreferences::JsonFilePreferences(QString filePath)
    : m_filePath(std::move(filePath))
{
    QFile file(m_filePath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        const auto parsed = parseJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (parsed && parsed->is_object()) {
            m_values = *parsed;
        } else if (!bytes.trimmed().isEmpty()) {
            // Keep an unreadable file aside instead of writing over it.
            QFile::rename(m_filePath, m_filePath + QStringLiteral(".unreadable"));
        }
    }
}

QString JsonFilePreferences::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("preferences.json"));
}

std::optional<Json> JsonFilePreferences::value(const std::string& key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end() || it->is_null())
        return std::nullopt;
    return *it;
}

QCoro::Task<> JsonFilePreferences::setValue(std::string key, Json value)
{
    m_values[key] = std::move(value);
    co_await save();
}

QCoro::Task<> JsonFilePreferences::remove(std::string key)
{
    if (m_values.erase(key) == 0)
        co_return;
    co_await save();
}

std::vector<std::string> JsonFilePreferences::keys() const
{
    std::vector<std::string> names;
    for (const auto& [key, value] : m_values.items()) {
        if (!value.is_null())
            names.push_back(key);
    }
    return names;
}

QCoro::Task<> JsonFilePreferences::save()
{
    // A small file, written whole and in the order of the changes.
    const QByteArray bytes = QByteArray::fromStdString(m_values.dump(2, ' ', false, Json::error_handler_t::replace));
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
    co_return;
}

}  // namespace ledgio
