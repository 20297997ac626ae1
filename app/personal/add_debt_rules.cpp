/*
 * Decides what the add-debt form accepts, words the reason when something is refused, and prepares
 * the texts that sum the form up. The Save check, its explanation, the payment check and the
 * summary read the typed amount through readAmount(), so they agree on what counts as one. The
 * attachment functions work on a stored path and look up file details only once the path has
 * passed the usability check. Nothing is kept between calls.
 */
#include "personal/add_debt_rules.h"

#include "core/file_io.h"
#include "core/number_text.h"
#include "core/platform/folders.h"
#include "personal/debt_format.h"
#include "kit/theme.h"

#include <QFileInfo>

#include <cmath>
#include <ctime>

namespace ledgio {

std::optional<double> AddDebtRules::readAmount(const QString& text)
{
    const TypedNumber typed = readTypedNumber(text);
    // Written as "not above zero" so that a value that is not a number is refused as well; "<= 0"
    // would let it through.
    if (!typed.value || !(*typed.value > 0))
        return std::nullopt;
    return typed.value;
}

QString AddDebtRules::amountProblem(const QString& text, const QString& lang)
{
    const TypedNumber typed = readTypedNumber(text);
    // Comes before the test for a missing value, so that a field not yet filled in shows no
    // complaint.
    if (typed.problem == NumberProblem::Blank)
        return {};
    if (!typed.value)
        return numberProblemText(typed.problem, lang);
    if (!(*typed.value > 0))
        return dtr(lang, QStringLiteral("amount_above_zero"));
    return {};
}

// Makes the same two tests as saveProblem(). Change them together, or Save could be off without a
// reason shown.
bool AddDebtRules::canSave(const QString& name, const QString& amountText)
{
    return !name.trimmed().isEmpty() && readAmount(amountText).has_value();
}

QString AddDebtRules::saveProblem(const QString& name, const QString& amountText, const QString& lang)
{
    if (name.trimmed().isEmpty())
        return dtr(lang, QStringLiteral("save_needs_name"));
    if (!readAmount(amountText))
        return dtr(lang, QStringLiteral("save_needs_amount"));
    return {};
}

QString AddDebtRules::recordProblem(const QString& amountText, const QString& lang)
{
    return readAmount(amountText) ? QString() : dtr(lang, QStringLiteral("record_needs_amount"));
}

DateTime AddDebtRules::defaultDueDate(const DateTime& now)
{
    // The clock's own reading of the day and the time, kept 30 days later:
    // a day of 23 or 25 hours in between moves neither.
    std::int64_t seconds = now.microsSinceEpoch() / 1000000;
    // Division rounds towards zero, so a time before 1970 with a fraction needs one second less:
    // -1500000 micros gives -1 with -500000 left over, which becomes -2 with 500000, a fraction
    // that is not negative.
    if (now.microsSinceEpoch() % 1000000 < 0)
        --seconds;
    const int micros = static_cast<int>(now.microsSinceEpoch() - seconds * 1000000);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&t, &parts);
    // The C fields count years from 1900 and months from 0. Adding days to a date carries over
    // month ends: 31 January 2025 becomes 2 March 2025.
    const QDate due = QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday).addDays(30);
    return DateTime::fromLocalParts(due.year(), due.month(), due.day(), parts.tm_hour, parts.tm_min, parts.tm_sec,
                                    micros);
}

std::vector<AddDebtRules::SummaryLine> AddDebtRules::summary(const QString& type, const QString& name,
                                                             const QString& amountText, const DateTime& dueDate,
                                                             bool hasAttachment, const QString& lang,
                                                             const QString& currency)
{
    std::vector<SummaryLine> lines;
    const QColor colour = DebtPalette::forType(type.toStdString());
    // Each type other than "owe" gets the lend badge.
    lines.push_back({QStringLiteral("type"),
                     dtr(lang, type == QLatin1String("owe") ? QStringLiteral("badge_owe") : QStringLiteral("badge_lend")),
                     colour, false});
    const QString trimmed = name.trimmed();
    // Name and amount lines are left out until they are filled in, so a half-finished form can be
    // summed up too.
    if (!trimmed.isEmpty())
        lines.push_back({QStringLiteral("name"), isolatedText(trimmed), LedgioTheme::colour(ColourRole::TextSoft), false});
    if (const std::optional<double> amount = readAmount(amountText))
        lines.push_back({QStringLiteral("amount"), isolatedLtr(fmtMoney(*amount, currency)), colour, true});
    lines.push_back({QStringLiteral("due"), dtr(lang, QStringLiteral("due_date")) + QStringLiteral(": ") + fmtDate(dueDate),
                     DebtPalette::soon(), false});
    if (hasAttachment)
        lines.push_back({QStringLiteral("attachment"), dtr(lang, QStringLiteral("attach_one")), LedgioTheme::colour(ColourRole::TextSoft),
                         false});
    return lines;
}

QString AddDebtRules::attachmentName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "a/b.pdf" gives "b.pdf", and a path without a slash is returned whole.
    return slash < 0 ? path : path.mid(slash + 1);
}

QString AddDebtRules::attachmentInfo(const QString& path)
{
    // Checked first, so that size and date are not looked up for a path the documents rule
    // refuses.
    if (!attachmentUsable(path))
        return {};
    const QFileInfo info(path);
    QStringList parts;
    const qint64 size = info.size();
    // Rounded to the nearest kilobyte, halves upwards: 1536 bytes is 1.5 and shows as "2 KB". A
    // size of 0 is left out.
    if (size > 0)
        parts << QString::number(std::llround(double(size) / 1024.0)) + QStringLiteral(" KB");
    const QDateTime modified = info.lastModified();
    // Qt counts in milliseconds and fromMicros() in microseconds, hence the factor of 1000.
    if (modified.isValid())
        parts << fmtDate(DateTime::fromMicros(modified.toMSecsSinceEpoch() * 1000));
    return parts.join(QStringLiteral(" · "));
}

bool AddDebtRules::attachmentUsable(const QString& path)
{
    return isDocumentsFile(path);
}

}  // namespace ledgio
