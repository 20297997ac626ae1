#pragma once

#include <QString>

#include <optional>
#include <string>

namespace ledgio {

// The texts and formats shared by the screens of the institution's
// documents and products.

// The text of `key` of the documents' table in `language`; the Arabic text
// for a language or key the table lacks, the key itself when Arabic lacks
// it too.
QString itr(const QString& language, const QString& key);

// A line's quantity, unit and unit price as one line is shown: "3 hour ×
// 1,500 MRU". Each part keeps its own direction, so that the line reads in
// the order of the text around it and its figures stay whole.
QString instLineFigures(const QString& quantity, const QString& unit, const QString& currency, double unitPrice);

// The day an ISO-8601 date (or date and time) is written with, as every
// date is shown (shownDay): "2026-03-05T14:00:00.000" is "05/03/2026"; "—"
// when absent or not a date.
QString instDate(const std::optional<std::string>& iso);
QString instDate(const QString& iso);

}  // namespace ledgio
