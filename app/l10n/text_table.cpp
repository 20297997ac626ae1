/*
 * Holds a page's texts in a hash built once and decodes the chosen UTF-8 literal on each lookup; a
 * key listed twice keeps its last texts.
 */
#include "l10n/text_table.h"

namespace ledgio {

TextTable::TextTable(std::initializer_list<std::pair<QString, Texts>> entries)
    : m_texts(entries)
{
}

QString TextTable::text(const QString& language, const QString& key) const
{
    const auto found = m_texts.constFind(key);
    if (found == m_texts.constEnd())
        return key;
    if (language == QLatin1String("en"))
        return QString::fromUtf8(found->en);
    if (language == QLatin1String("fr"))
        return QString::fromUtf8(found->fr);
    return QString::fromUtf8(found->ar);
}

}  // namespace ledgio
