/*
 * Supplies the expense table with its texts, colours and headings, one role at a time. The base
 * class works with the records and the columns, cell and heading answer for single places in the
 * table, and recount stores the sum that total() hands out without adding it up again.
 */
#include "merchant/expense_list_model.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include "merchant/merchant_expense.h"
#include "kit/row_roles.h"
#include "core/number_text.h"

#include <QColor>

namespace ledgio {

ExpenseListModel::ExpenseListModel(RecordList& expenses, QString language, QString currency, QObject* parent)
    : RecordRowsModel(expenses, ColumnCount, ActionsColumn, std::move(language), std::move(currency), parent)
{
    // Called here because the overrides of this class would not yet be reached while the base
    // constructor runs.
    reload();
}

void ExpenseListModel::recount()
{
    m_total = MerchantExpense::total(records());
}

QVariant ExpenseListModel::cell(const Record& expense, int column, int role) const
{
    switch (column) {
    case NoteColumn:
        if (role == Qt::DisplayRole)
            return isolatedText(MerchantExpense::titleOf(expense));
        return {};
    case CategoryColumn:
        // The category has no display text: it answers through the tag roles, and a view that asks
        // for Qt::DisplayRole gets nothing.
        if (role == RowRoles::Tag)
            return LedgioLocalizations::t(m_language, MerchantExpense::labelKeyOf(expense));
        if (role == RowRoles::TagColor)
            return LedgioTheme::colour(ColourRole::DangerText);
        return {};
    case DateColumn:
        if (role == Qt::DisplayRole)
            return MerchantExpense::listDate(expense);
        return {};
    case AmountColumn:
        if (role == Qt::DisplayRole)
            return shownMoney(MerchantExpense::amountOf(expense), m_currency);
        if (role == Qt::ForegroundRole)
            return LedgioTheme::colour(ColourRole::DangerText);
        // Trailing means the right edge in a left-to-right layout and the left edge in a mirrored
        // one.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignTrailing | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ExpenseListModel::heading(int section) const
{
    switch (section) {
    case NoteColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("note"));
    case CategoryColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("category"));
    case DateColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("date"));
    case AmountColumn:
        // Both texts go into one arg call, so a "%2" inside the translated word is not taken for a
        // place to fill.
        return QStringLiteral("%1 (%2)").arg(LedgioLocalizations::t(m_language, QStringLiteral("amount")), m_currency);
    case ActionsColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("actions"));
    default:
        return {};
    }
}

}  // namespace ledgio
