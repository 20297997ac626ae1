/*
 * Loads the text tables from the resources and answers lookups in them. tables() parses each file
 * once into its own table, and the first t() call merges them all into one table that later
 * lookups read. A lookup goes from the asked language to Arabic to the key itself, so a missing
 * text shows up on screen instead of failing. fill() then puts values into a text that has been
 * looked up.
 */
#include "l10n/app_localizations.h"

#include <QFile>
#include <QStringView>

#include <nlohmann/json.hpp>

namespace ledgio {

namespace {

constexpr QLatin1String kFallbackLanguage("ar");

// The table files, the shared one first.
constexpr const char* kTableFiles[] = {"translations.json", "core_texts.json", "kit_texts.json",
                                       "merchant_texts.json", "shell_texts.json", "personal_texts.json",
                                       "institution_texts.json", "documents_texts.json",
                                       "seller_texts.json"};

// Reads the resource ":/l10n/<file>", {"ar": {key: text, ...}, "en": {...}, "fr": {...}}. The
// ordered parser keeps the languages and keys in the order they are written.
// Anything that is not a text is skipped; an unreadable resource gives an
// empty table, so lookups then show the keys themselves.
QList<LedgioLocalizations::Language> readLanguages(const QString& fileName)
{
    QList<LedgioLocalizations::Language> languages;
    QFile file{QStringLiteral(":/l10n/") + fileName};
    if (!file.open(QIODevice::ReadOnly))
        return languages;
    const QByteArray bytes = file.readAll();
    // With exceptions off, malformed JSON gives a discarded value, which is not an object, so the
    // check below also covers parse errors.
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
            // Keeps each key once in the ordered list, while insert() below would replace the text
            // of a repeated key.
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
    // The index holds positions in m_languages, so the two must be filled together and the list
    // never reordered afterwards.
    const auto it = m_index.constFind(code);
    return it == m_index.cend() ? nullptr : &m_languages.at(*it);
}

const QList<LedgioLocalizations::NamedTable>& LedgioLocalizations::tables()
{
    // A function-local static: built once, on first use, safely across threads.
    static const QList<NamedTable> all = [] {
        QList<NamedTable> built;
        for (const char* file : kTableFiles) {
            NamedTable named;
            named.file = QString::fromLatin1(file);
            named.table.m_languages = readLanguages(named.file);
            for (qsizetype i = 0; i < named.table.m_languages.size(); ++i)
                named.table.m_index.insert(named.table.m_languages.at(i).code, i);
            // -1 marks a table without Arabic; t() checks for it before using the position.
            named.table.m_fallback = named.table.m_index.value(QString(kFallbackLanguage), -1);
            built.append(std::move(named));
        }
        return built;
    }();
    return all;
}

const LedgioLocalizations::Table& LedgioLocalizations::translations()
{
    // Relies on the shared file standing first in kTableFiles.
    return tables().constFirst().table;
}

QString LedgioLocalizations::t(const QString& lang, const QString& key)
{
    // Every table in one: the languages of the shared table, each with the
    // texts of all tables. Keys are unique across tables.
    static const Table merged = [] {
        Table built;
        for (const NamedTable& named : tables()) {
            for (const Language& language : named.table.languages()) {
                // A language new to the merged table is appended and its position indexed. If the
                // first file brings ar, en and fr at 0, 1 and 2, the "en" of a later file adds its
                // texts to position 1.
                auto at = built.m_index.constFind(language.code);
                if (at == built.m_index.cend()) {
                    at = built.m_index.insert(language.code, built.m_languages.size());
                    built.m_languages.append(Language{language.code, {}, {}});
                }
                Language& into = built.m_languages[*at];
                into.keys += language.keys;
                // A key already present would take the later table's text and be listed twice in
                // keys, so keys must stay unique across files.
                into.texts.insert(language.texts);
            }
        }
        built.m_fallback = built.m_index.value(QString(kFallbackLanguage), -1);
        return built;
    }();
    const Table& table = merged;
    if (const Language* language = table.language(lang)) {
        const auto it = language->texts.constFind(key);
        if (it != language->texts.cend())
            return *it;
    }
    // Reached when the language is unknown or lacks the key: a key missing in "fr" but present in
    // "ar" gives the Arabic text.
    if (table.m_fallback >= 0) {
        const QHash<QString, QString>& arabic = table.m_languages.at(table.m_fallback).texts;
        const auto it = arabic.constFind(key);
        if (it != arabic.cend())
            return *it;
    }
    return key;
}

QString LedgioLocalizations::t(const QString& lang, const QString& part, const QString& key)
{
    const QString full = part + QLatin1Char('.') + key;
    const QString text = t(lang, full);
    // The two-argument t() gives back its key when nothing is found, so equality means missing:
    // "about" and "title" look up "about.title" and fall back to "title".
    return text == full ? key : text;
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
            // An empty placeholder would match everywhere without moving i, and the loop would
            // never end. When two placeholders match at the same place, the first in the list
            // wins.
            if (!placeholder.isEmpty() && view.sliced(i).startsWith(placeholder)) {
                out += value;
                // Skips the placeholder in the source and never rescans the output. In "Hi
                // {name}!" the match at 3 moves i to 9, where "!" is copied.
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

}  // namespace ledgio
