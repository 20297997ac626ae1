/*
 * Supplies the cell values and headings of the expenses table, on top of a base model that holds
 * the rows. Each cell is worked out from the raw record when asked for, using the language and
 * currency given at construction.
 */
#include "institution/inst_expense_list_model.h"

#include "core/number_text.h"
#include "institution/contract_finance.h"
#include "institution/inst_fields.h"
#include "institution/inst_period_report.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QColor>

namespace ledgio {

InstExpenseListModel::InstExpenseListModel(const RecordList& expenses, QString language, QString currency,
                                           QObject* parent)
    : RecordRowsModel(expenses, ColumnCount, ActionsColumn, std::move(language), std::move(currency), parent)
{
    // Called here and not left to the base constructor, during which virtual calls would not yet
    // reach this class.
    reload();
}

QVariant InstExpenseListModel::cell(const Record& expense, int column, int role) const
{
    switch (column) {
    case NoteColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return isolatedText(inst::text(expense, "title"));
        break;
    case CategoryColumn:
        // The category goes through categoryOf(), as in the period report, and the result serves
        // as the text key.
        if (role == Qt::DisplayRole)
            return LedgioLocalizations::t(m_language, InstPeriodReport::categoryOf(expense));
        break;
    case DateColumn:
        if (role == Qt::DisplayRole)
            return isolatedLtr(ContractFinance::fmtDateOpt(inst::text(expense, "date")));
        break;
    case AmountColumn:
        if (role == Qt::DisplayRole)
            return isolatedLtr(shownMoney(numberOf(expense, "amount"), m_currency));
        if (role == Qt::ForegroundRole)
            return LedgioTheme::colour(ColourRole::Danger);
        break;
    // The actions column has no value of its own and ends up with the empty result below.
    default:
        break;
    }
    return {};
}

QVariant InstExpenseListModel::heading(int section) const
{
    // The order must match the Column values, since the section indexes this array directly; the
    // check below keeps it in bounds.
    static const char* const keys[] = {"note", "category", "date", "amount", "actions"};
    if (section < 0 || section >= ColumnCount)
        return QString();
    return LedgioLocalizations::t(m_language, QString::fromLatin1(keys[section]));
}

}  // namespace ledgio
