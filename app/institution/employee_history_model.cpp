/*
 * Maps a payroll entry's type to its colour, glyph and label key for the rows that the base class
 * builds. The colour comes from the static colorOf(), so code without a model can use the same
 * one.
 */
#include "institution/employee_history_model.h"

#include "institution/employee_payroll.h"
#include "institution/employee_transaction.h"
#include "kit/theme.h"

namespace ledgio {

EmployeeHistoryModel::EmployeeHistoryModel(QString language, QString currency, QObject* parent)
    : EntryHistoryModel(std::move(language), std::move(currency), true, parent)
{
}

QColor EmployeeHistoryModel::colorOf(const QString& type)
{
    if (type == QLatin1String(EmployeeTransaction::kPay))
        return LedgioTheme::colour(ColourRole::PrimaryDeep);
    if (type == QLatin1String(EmployeeTransaction::kBonus))
        return LedgioTheme::colour(ColourRole::SuccessText);
    return LedgioTheme::colour(ColourRole::DangerText);
}

EntryHistoryModel::Look EmployeeHistoryModel::lookOf(const QString& type) const
{
    // The minus sign is the default: a deduction keeps it, and so does an unknown type, which
    // colorOf() likewise shows in the danger colour.
    QString glyph = QStringLiteral("−");
    if (type == QLatin1String(EmployeeTransaction::kPay))
        glyph = QStringLiteral("$");
    else if (type == QLatin1String(EmployeeTransaction::kAdvance))
        glyph = QStringLiteral("↗");
    else if (type == QLatin1String(EmployeeTransaction::kBonus))
        glyph = QStringLiteral("+");
    return {colorOf(type), glyph, EmployeePayroll::entryLabelKey(type), QString()};
}

}  // namespace ledgio
