/*
 * Answers the cells and headings of the employee table from the stored records, and keeps the
 * totals beside them. recount() takes one clock reading and works out the totals and counts;
 * cell() then judges due rows against that same reading. Rows and counts therefore agree until the
 * next reload, even when a salary falls due in between. The money and due rules themselves come
 * from employeeOutstanding() and EmployeePayroll.
 */
#include "institution/employee_list_model.h"

#include "core/number_text.h"
#include "institution/derived_values.h"
#include "institution/employee_payroll.h"
#include "institution/inst_fields.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QColor>
#include <QFont>

namespace ledgio {

EmployeeListModel::EmployeeListModel(const RecordList& employees, QString language, QString currency,
                                     QObject* parent)
    : RecordRowsModel(employees, ColumnCount, ActionsColumn, std::move(language), std::move(currency), parent)
{
    // Called from this constructor's body because virtual calls made while the base is being
    // constructed would not reach the overrides here, such as recount().
    reload();
}

void EmployeeListModel::recount()
{
    // Set before dueCount() below, which needs it, and kept for cell(). Reading the clock in each
    // cell instead could tag a row as unpaid that the count leaves out.
    m_now = Clock::now();
    m_totalSalaries = EmployeePayroll::totalSalaries(records());
    m_owedCount = EmployeePayroll::owedCount(records());
    m_dueCount = EmployeePayroll::dueCount(records(), m_now);
}

QVariant EmployeeListModel::cell(const Record& employee, int column, int role) const
{
    // Worked out ahead of the switch because DueRole is answered for whichever column is asked,
    // and two of the columns need it as well.
    const bool due = EmployeePayroll::isDue(employee, m_now);
    if (role == DueRole)
        return due;
    const auto bold = [] {
        QFont font;
        font.setBold(true);
        return font;
    };
    switch (column) {
    case AvatarColumn:
        if (role == RowRoles::Badge) {
            const QString name = withoutBidiControls(inst::text(employee, "name"));
            // The controls are stripped before the first character is taken, or an invisible
            // direction mark could become the initial. The empty check must stay, as at(0) needs
            // at least one character.
            return name.isEmpty() ? QStringLiteral("?") : QString(name.at(0));
        }
        if (role == RowRoles::BadgeColor)
            return LedgioTheme::colour(ColourRole::Primary);
        // The badge stands for the employee: a screen reader names it, and
        // the row's actions, by the name.
        if (role == Qt::AccessibleTextRole)
            return withoutBidiControls(inst::text(employee, "name"));
        return {};
    case NameColumn:
        if (role == Qt::DisplayRole)
            return withoutBidiControls(inst::text(employee, "name"));
        if (role == RowRoles::SubText)
            return withoutBidiControls(inst::text(employee, "position"));
        // On a row that is not due this test fails and the role ends at the empty value below, so
        // no tag text is given.
        if (role == RowRoles::Tag && due)
            return LedgioLocalizations::t(m_language, QStringLiteral("unpaid"));
        if (role == RowRoles::TagColor)
            return LedgioTheme::colour(ColourRole::DangerText);
        return {};
    case SalaryColumn:
        if (role == Qt::DisplayRole)
            return shownMoney(numberOf(employee, "salary"), m_currency);
        if (role == Qt::ForegroundRole)
            return LedgioTheme::colour(ColourRole::PrimaryDeep);
        if (role == Qt::FontRole)
            return bold();
        return {};
    case BalanceColumn: {
        // Summed again from the employee's entries for each role asked, so text and colour rest on
        // the same figure.
        const double owed = employeeOutstanding(employee);
        if (role == Qt::DisplayRole)
            return shownMoney(owed, m_currency);
        // Only a balance above zero takes the danger colour, the same test that owedCount() uses.
        // Zero and a negative balance, after more was paid than owed, take the success colour.
        if (role == Qt::ForegroundRole)
            return QColor(owed > 0.0 ? LedgioTheme::rgb(ColourRole::DangerText) : LedgioTheme::rgb(ColourRole::SuccessText));
        if (role == Qt::FontRole)
            return bold();
        return {};
    }
    case NextSalaryColumn:
        if (role == Qt::DisplayRole)
            return EmployeePayroll::dateText(inst::text(employee, "salaryDate"));
        if (role == Qt::ForegroundRole)
            return QColor(due ? LedgioTheme::rgb(ColourRole::DangerText) : LedgioTheme::rgb(ColourRole::MutedText));
        return {};
    // The actions column lands here and has no cell data from this model.
    default:
        return {};
    }
}

QVariant EmployeeListModel::heading(int section) const
{
    switch (section) {
    case NameColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("name"));
    case SalaryColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("salary"));
    case BalanceColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("employee_balance"));
    case NextSalaryColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("next_salary"));
    case ActionsColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("actions"));
    // The avatar column gets its empty heading here.
    default:
        return QString();
    }
}

}  // namespace ledgio
