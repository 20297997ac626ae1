#include "l10n/app_localizations.h"

#include <QFile>
#include <QStringView>

#include <nlohmann/json.hpp>

namespace ledgio {

namespace {

constexpr QLatin1String kResourcePath(":/l10n/translations.json");
constexpr QLatin1String kFallbackLanguage("ar");

// Reads the resource {"ar": {key: text, ...}, "en": {...}, "fr": {...}}. The
// ordered parser keeps the languages and keys in the order they are written.
// Anything that is not a text is skipped; an unreadable resource gives an
// empty table, so lookups then show the keys themselves.
QList<LedgioLocalizations::Language> readLanguages()
{
    QList<LedgioLocalizations::Language> languages;
    QFile file{QString(kResourcePath)};
    if (!file.open(QIODevice::ReadOnly))
        return languages;
    const QByteArray bytes = file.readAll();
    const auto root = nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend(), nullptr,
                                                    /*allow_exceptions=*/false);
    if (!root.is_object())
        return languages;

    for (const auto& [code, entries] : root.items()) {
        if (!entries.is_object())
            continue;
        LedgioLocalizations::Language language;
        language.code = QString::fromStdString(code);
        language.keys.reserve(qsizetype(entries.size()));
        language.texts.reserve(qsizetype(entries.size()));
        for (const auto& [key, text] : entries.items()) {
            if (!text.is_string())
                continue;
            const QString qkey = QString::fromStdString(key);
            if (!language.texts.contains(qkey))
                language.keys.append(qkey);
            language.texts.insert(qkey, QString::fromStdString(text.get<std::string>()));
        }
        languages.append(std::move(language));
    }
    return languages;
}

} // namespace

const LedgioLocalizations::Language* LedgioLocalizations::Table::language(const QString& code) const
{
    const auto it = m_index.constFind(code);
    return it == m_index.cend() ? nullptr : &m_languages.at(*it);
}

const LedgioLocalizations::Table& LedgioLocalizations::translations()
{
    // A function-local static: built once, on first use, safely across threads.
    static const Table table = [] {
        Table built;
        built.m_languages = readLanguages();
        for (qsizetype i = 0; i < built.m_languages.size(); ++i)
            built.m_index.insert(built.m_languages.at(i).code, i);
        built.m_fallback = built.m_index.value(QString(kFallbackLanguage), -1);
        return built;
    }();
    return table;
}

QString LedgioLocalizations::t(const QString& lang, const QString& key)
{
    const Table& table = translations();
    if (const Language* language = table.language(lang)) {
        const auto it = language->texts.constFind(key);
        if (it != language->texts.cend())
            return *it;
    }
    if (table.m_fallback >= 0) {
        const QHash<QString, QString>& arabic = table.m_languages.at(table.m_fallback).texts;
        const auto it = arabic.constFind(key);
        if (it != arabic.cend())
            return *it;
    }
    return key;
}

QString LedgioLocalizations::fill(const QString& text, const QList<QPair<QString, QString>>& values)
{
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    qsizetype i = 0;
    while (i < view.size()) {
        bool replaced = false;
        for (const auto& [placeholder, value] : values) {
            if (!placeholder.isEmpty() && view.sliced(i).startsWith(placeholder)) {
                out += value;
                i += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += view.at(i++);
    }
    return out;
}

QString pickByLanguage(const QString& lang, const QString& ar, const QString& en, const QString& fr)
{
    if (lang == QLatin1String("fr"))
        return fr;
    if (lang == QLatin1String("en"))
        return en;
    return ar;
}

} // namespace ledgio
