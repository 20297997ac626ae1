#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace ledgio {

// The shared interface texts in Arabic, English and French.
//
// The table is fixed data compiled into the application (l10n/translations.json,
// served from the resource ":/l10n/translations.json"). It is read once, on first
// use, and never changes afterwards. Screens call t() for every text they show,
// so a lookup is a handful of hash look-ups and nothing more.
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

    // The text of `key` in language `lang`. A language the table lacks, or a key
    // that language lacks, gives the Arabic text; a key Arabic lacks too gives
    // the key itself. Never fails and needs no set-up.
    static QString t(const QString& lang, const QString& key);

    // The table itself, read-only, built on first use (thread-safe).
    static const Table& translations();

    // Replaces every occurrence of each placeholder (written with its braces,
    // e.g. {"{name}", "Pens"}) by its value, in one pass over `text`: a value
    // that itself contains a placeholder is inserted as it is. Placeholders not
    // listed stay untouched.
    static QString fill(const QString& text, const QList<QPair<QString, QString>>& values);
};

// For screens that carry their texts inline: "fr" gives the French text, "en"
// the English text, any other code the Arabic text.
QString pickByLanguage(const QString& lang, const QString& ar, const QString& en, const QString& fr);

} // namespace ledgio
