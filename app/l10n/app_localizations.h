#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace ledgio {

// The interface texts in Arabic, English and French.
//
// The texts are fixed data compiled into the application: the shared table
// (l10n/translations.json) and one table per folder of the application
// (core_texts.json, kit_texts.json, shell_texts.json, merchant_texts.json,
// personal_texts.json, institution_texts.json, documents_texts.json and
// seller_texts.json), served from the resources ":/l10n/<file>". A folder's
// keys start with the name of the screen, service or document that shows them
// ("about.title", "inst_header.title"), so no key is in two tables. They are
// read once, on first use, and never change afterwards. Every screen calls t()
// for every text it shows, so a lookup is a handful of hash look-ups and
// nothing more.
class LedgioLocalizations
{
public:
    // One language of the table: its keys in table order and their texts.
    struct Language
    {
        QString code;
        QStringList keys;
        QHash<QString, QString> texts;
    };

    // The whole table: "ar", "en" and "fr", in that order. Arabic is the fallback.
    class Table
    {
    public:
        const QList<Language>& languages() const { return m_languages; }
        // The language of that code, or nullptr when the table lacks it.
        const Language* language(const QString& code) const;

    private:
        friend class LedgioLocalizations;
        QList<Language> m_languages;
        QHash<QString, qsizetype> m_index;
        qsizetype m_fallback = -1; // position of Arabic, -1 when missing
    };

    // One table file: its name (e.g. "shell_texts.json") and its languages.
    struct NamedTable
    {
        QString file;
        Table table;
    };

    // The text of `key` in language `lang`, from whichever table holds it. A language the table lacks, or a key
    // that language lacks, gives the Arabic text; a key Arabic lacks too gives
    // the key itself. Never fails and needs no set-up.
    static QString t(const QString& lang, const QString& key);

    // The text of "<part>.<key>" (e.g. "about" and "title"), with the same
    // fallbacks, except that a key no table holds gives `key` itself.
    static QString t(const QString& lang, const QString& part, const QString& key);

    // The shared table, read-only, built on first use (thread-safe).
    static const Table& translations();

    // Every table, the shared one first, read-only, built on first use.
    static const QList<NamedTable>& tables();

    // Replaces every occurrence of each placeholder (written with its braces,
    // e.g. {"{name}", "Pens"}) by its value, in one pass over `text`: a value
    // that itself contains a placeholder is inserted as it is. Placeholders not
    // listed stay untouched.
    static QString fill(const QString& text, const QList<QPair<QString, QString>>& values);
};

} // namespace ledgio
