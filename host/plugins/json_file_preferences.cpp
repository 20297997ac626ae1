#include "json_file_preferences.h"

#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace ledgio {

JsonFilePreferences::JsonFilePreferences(QString filePath)
    : m_filePath(std::move(filePath))
{
    // The configuration folder is for this computer's user alone, also when
    // an earlier version made it, or its files, readable by others.
    PrivateFiles::secureFolder(QFileInfo(m_filePath).absolutePath());
    QFile file(m_filePath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        const auto parsed = parseJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (parsed && parsed->is_object()) {
            m_values = *parsed;
        } else if (!bytes.trimmed().isEmpty()) {
            // Keep an unreadable file aside instead of writing over it, and
            // never over a copy kept at an earlier start.
            QString copy = m_filePath + QStringLiteral(".unreadable");
            for (int n = 2; QFileInfo::exists(copy); ++n)
                copy = m_filePath + QStringLiteral(".unreadable.%1").arg(n);
            file.close();
            if (QFile::rename(m_filePath, copy))
                m_unreadableCopy = copy;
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

QCoro::Task<bool> JsonFilePreferences::setValue(std::string key, Json value)
{
    const auto it = m_values.find(key);
    std::optional<Json> previous;
    if (it != m_values.end())
        previous = *it;
    m_values[key] = std::move(value);
    if (save())
        co_return true;
    // Not on disk: the value stays what it was.
    if (previous)
        m_values[key] = std::move(*previous);
    else
        m_values.erase(key);
    co_return false;
}

QCoro::Task<bool> JsonFilePreferences::remove(std::string key)
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        co_return true;
    Json previous = *it;
    m_values.erase(key);
    if (save())
        co_return true;
    m_values[key] = std::move(previous);
    co_return false;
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

bool JsonFilePreferences::save() const
{
    // A small file, written whole and in the order of the changes.
    const QByteArray bytes = QByteArray::fromStdString(m_values.dump(2, ' ', false, Json::error_handler_t::replace));
    PrivateFiles::makeFolder(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    PrivateFiles::restrictFile(m_filePath);
    return true;
}

}  // namespace ledgio
