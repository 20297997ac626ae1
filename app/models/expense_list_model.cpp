/*
 * Presents the stored expenses as table rows and keeps their total. A reload takes over the row
 * count and the total; the cells are read from the records through the reference each time the
 * view asks. An expense edited in place can therefore appear in a repaint while the total stays
 * old until the next reload.
 */
#include "models/expense_list_model.h"

#include "l10n/app_localizations.h"
#include "models/merchant_expense.h"
#include "models/row_roles.h"
#include "utils/number_text.h"

#include <QColor>

namespace ledgio {

namespace {

const QColor kRed(0xC6, 0x28, 0x28);

}  // namespace

ExpenseListModel::ExpenseListModel(RecordList& expenses, QString language, QString currency, QObject* parent)
    : QAbstractTableModel(parent), m_expenses(expenses), m_language(std::move(language)),
      m_currency(std::move(currency))
{
    reload();
}

// Takes a QString because the category's label key is worked out from the record, not written here
// as a literal.
QString ExpenseListModel::text(const QString& key) const
{
    return LedgioLocalizations::t(m_language, key);
}

void ExpenseListModel::reload()
{
    // Count and total change inside the reset, so a view does not meet the new count before it has
    // dropped its old indexes.
    beginResetModel();
    m_rowCount = static_cast<int>(m_expenses.size());
    m_total = MerchantExpense::total(m_expenses);
    endResetModel();
}

int ExpenseListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int ExpenseListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ExpenseListModel::data(const QModelIndex& index, int role) const
{
    // The second limit covers a list that has become shorter since the last reload.
    if (!index.isValid() || index.row() >= m_rowCount || index.row() >= static_cast<int>(m_expenses.size()))
        return {};
    const Record& expense = m_expenses[static_cast<std::size_t>(index.row())];
    if (role == RowRoles::Position)
        return index.row();
    switch (index.column()) {
    case NoteColumn:
        if (role == Qt::DisplayRole)
            return MerchantExpense::titleOf(expense);
        return {};
    case CategoryColumn:
        // The record yields a label key, which is translated here, so the tag follows the model's
        // language.
        if (role == RowRoles::Tag)
            return text(MerchantExpense::labelKeyOf(expense));
        if (role == RowRoles::TagColor)
            return kRed;
        return {};
    case DateColumn:
        if (role == Qt::DisplayRole)
            return MerchantExpense::listDate(expense);
        return {};
    case AmountColumn:
        if (role == Qt::DisplayRole)
            return formatMoney(MerchantExpense::amountOf(expense), 2, m_currency);
        if (role == Qt::ForegroundRole)
            return kRed;
        // The combined flags are wrapped explicitly, as they do not turn into a QVariant by
        // themselves. Trailing alignment changes sides in right-to-left layouts.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignTrailing | Qt::AlignVCenter);
        return {};
    case ActionsColumn:
        if (role == RowRoles::Actions)
            return true;
        return {};
    default:
        return {};
    }
}

QVariant ExpenseListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NoteColumn:
        return text(QStringLiteral("note"));
    case CategoryColumn:
        return text(QStringLiteral("category"));
    case DateColumn:
        return text(QStringLiteral("date"));
    case AmountColumn:
        // Both values go into one arg() call, so a "%1" inside the translated word would not be
        // replaced by the currency. "Amount" and "USD" give "Amount (USD)".
        return QStringLiteral("%1 (%2)").arg(text(QStringLiteral("amount")), m_currency);
    case ActionsColumn:
        return text(QStringLiteral("actions"));
    default:
        return {};
    }
}

}  // namespace ledgio
