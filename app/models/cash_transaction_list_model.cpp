/*
 * Offers the cash entries as a table, one row for each entry in list order. Each cell's text,
 * colour and font are worked out from the record when a view asks, with CashTransaction reading
 * the fields. Only the row count is stored, by reload(), so the list's owner must call that after
 * a change.
 */
#include "models/cash_transaction_list_model.h"

#include "l10n/app_localizations.h"
#include "models/cash_transaction.h"
#include "models/row_roles.h"

#include <QColor>
#include <QFont>

namespace ledgio {

CashTransactionListModel::CashTransactionListModel(const RecordList& cash, QString language, QString currency,
                                                   QObject* parent)
    : QAbstractTableModel(parent), m_cash(cash), m_language(std::move(language)), m_currency(std::move(currency))
{
    reload();
}

// The badge and the amount both take their colour from this pair, which keeps the two in step.
QColor CashTransactionListModel::inColor()
{
    return QColor(0x4C, 0xAF, 0x50);
}

QColor CashTransactionListModel::outColor()
{
    return QColor(0xF4, 0x43, 0x36);
}

void CashTransactionListModel::reload()
{
    beginResetModel();
    // Stored rather than read live, because views must be told before the number of rows changes.
    // If the list grows from 5 to 7, the table stays at 5 until the next reload.
    m_rowCount = static_cast<int>(m_cash.size());
    endResetModel();
}

int CashTransactionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int CashTransactionListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CashTransactionListModel::data(const QModelIndex& index, int role) const
{
    // Checked against the list as well as the stored count: after a drop from 5 entries to 3, rows
    // 3 and 4 give empty values instead of reading past the end.
    if (!index.isValid() || index.row() >= m_rowCount || index.row() >= static_cast<int>(m_cash.size()))
        return {};
    const Record& entry = m_cash[static_cast<std::size_t>(index.row())];
    // Answered before the columns are told apart, so any cell of a row gives the entry's place in
    // the cash list.
    if (role == RowRoles::Position)
        return index.row();
    const bool in = CashTransaction::isIn(entry);
    switch (index.column()) {
    case BadgeColumn:
        if (role == RowRoles::Badge)
            return in ? QStringLiteral("↓") : QStringLiteral("↑");
        if (role == RowRoles::BadgeColor)
            return in ? inColor() : outColor();
        if (role == Qt::AccessibleTextRole)
            return LedgioLocalizations::t(m_language, in ? QStringLiteral("cash_in") : QStringLiteral("cash_out"));
        return {};
    case ReasonColumn:
        if (role == Qt::DisplayRole)
            return CashTransaction::reasonOf(entry);
        if (role == RowRoles::SubText)
            return CashTransaction::notesOf(entry);
        if (role == Qt::FontRole) {
            QFont font;
            font.setWeight(QFont::DemiBold);
            return font;
        }
        return {};
    case DateColumn:
        if (role == Qt::DisplayRole)
            return CashTransaction::listDate(entry);
        if (role == Qt::ForegroundRole)
            return QColor(0x75, 0x75, 0x75);
        return {};
    case AmountColumn:
        if (role == Qt::DisplayRole)
            return CashTransaction::signedAmountText(entry, m_currency);
        if (role == Qt::ForegroundRole)
            return in ? inColor() : outColor();
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case ActionsColumn:
        // Just a mark for this column; which actions exist is not told here.
        if (role == RowRoles::Actions)
            return true;
        return {};
    default:
        return {};
    }
}

QVariant CashTransactionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ReasonColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("reason"));
    case DateColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("date"));
    case AmountColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("amount"));
    // The badge and actions columns have an empty heading.
    default:
        return QString();
    }
}

}  // namespace ledgio
