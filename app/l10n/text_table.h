#pragma once

#include <QHash>
#include <QString>

#include <initializer_list>
#include <utility>

namespace ledgio {

// A page's own table of texts in Arabic, English and French, by key.
class TextTable
{
public:
    struct Texts
    {
        const char* ar;
        const char* en;
        const char* fr;
    };

    TextTable(std::initializer_list<std::pair<QString, Texts>> entries);

    // The text of `key` in that language; the Arabic text for a language
    // the table lacks; the key itself for a key it lacks.
    QString text(const QString& language, const QString& key) const;

private:
    QHash<QString, Texts> m_texts;
};

}  // namespace ledgio
