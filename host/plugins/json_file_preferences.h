#pragma once

#include "platform/preferences.h"

#include <QString>

namespace ledgio {

// Preferences kept as one JSON object file, one member per key with its value
// as plain JSON of its kind, written atomically after every change.
class JsonFilePreferences : public Preferences
{
public:
    explicit JsonFilePreferences(QString filePath);

    std::optional<Json> value(const std::string& key) const override;
    QCoro::Task<> setValue(std::string key, Json value) override;
    QCoro::Task<> remove(std::string key) override;
    std::vector<std::string> keys() const override;

    const QString& filePath() const { return m_filePath; }

    // "<configuration folder>/preferences.json"
    static QString defaultFilePath();

private:
    QCoro::Task<> save();

    QString m_filePath;
    Json m_values = Json::object();
};

}  // namespace ledgio
