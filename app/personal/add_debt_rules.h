#pragma once

#include "core/date_time.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace ledgio {

// The rules of the add-debt form and of the attachment pieces, apart from
// their widgets.
class AddDebtRules
{
public:
    // A typed amount as readTypedNumber reads it (Arabic-Indic digits, a
    // point, a comma or "٫" before the decimals); nothing unless it is a
    // finite number above 0 and below 10^12.
    static std::optional<double> readAmount(const QString& text);
    // Why a typed amount is refused, in `lang`; "" when it is taken or blank.
    static QString amountProblem(const QString& text, const QString& lang);
    static bool canSave(const QString& name, const QString& amountText);
    // Why Save is off, in `lang`: what is missing first, the name, then an
    // amount above 0; "" when it is on.
    static QString saveProblem(const QString& name, const QString& amountText, const QString& lang);
    // Why a payment cannot be recorded yet, in `lang`; "" when it can.
    static QString recordProblem(const QString& amountText, const QString& lang);

    // Today plus 30 calendar days, at the same time of day.
    static DateTime defaultDueDate(const DateTime& now);
    // The days the date pickers offer.
    static QDate firstPickableDay() { return QDate(2020, 1, 1); }
    static QDate lastPickableDay() { return QDate(2100, 1, 1); }

    struct SummaryLine
    {
        QString key;  // "type", "name", "amount", "due", "attachment"
        QString text;
        QColor colour;
        bool bold = false;
    };
    static std::vector<SummaryLine> summary(const QString& type, const QString& name, const QString& amountText,
                                            const DateTime& dueDate, bool hasAttachment, const QString& lang,
                                            const QString& currency);

    // The part of a path after its last "/".
    static QString attachmentName(const QString& path);
    // "N KB · dd/MM/yyyy", each part only when known; "" for a missing file.
    static QString attachmentInfo(const QString& path);
    // Whether a stored path may be read, shown or shared: an existing file
    // inside the documents folder. Paths arrive with synchronised data.
    static bool attachmentUsable(const QString& path);
};

}  // namespace ledgio
