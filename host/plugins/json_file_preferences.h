#pragma once

#include "core/platform/preferences.h"

#include <QString>

namespace ledgio {

// Preferences kept as one JSON object file, one member per key with its value
// as plain JSON of its kind, written atomically after every change.
class JsonFilePreferences : public Preferences
{
public:
    explicit JsonFilePreferences(QString filePath);

    std::optional<Json> value(const std::string& key) const override;
    QCoro::Task<bool> setValue(std::string key, Json value) override;
    QCoro::Task<bool> remove(std::string key) override;
    std::optional<QString> unreadableCopy() const override { return m_unreadableCopy; }
    std::vector<std::string> keys() const override;

    const QString& filePath() const { return m_filePath; }

    // "<configuration folder>/preferences.json"
    static QString defaultFilePath();

private:
    bool save() const;

    QString m_filePath;
    Json m_values = Json::object();
    std::optional<QString> m_unreadableCopy;
};

}  // namespace ledgio
