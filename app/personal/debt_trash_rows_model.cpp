/*
 * Lists the trashed debts, one row each, from copies taken out of the snapshot. show() fetches the
 * debts already sorted and looks up each person's name at once, so debts and names are parallel
 * lists sharing one row number, and data() no longer needs the snapshot. A later change to the
 * book appears after another show().
 */
#include "personal/debt_trash_rows_model.h"

#include "core/number_text.h"
#include "personal/debt_format.h"

namespace ledgio {

DebtTrashRowsModel::DebtTrashRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void DebtTrashRowsModel::show(const DebtsData& data, const QString& lang, const QString& currency)
{
    beginResetModel();
    m_debts = data.trashedDebts();
    m_names.clear();
    m_names.reserve(m_debts.size());
    for (const Debt& debt : m_debts)
        m_names.push_back(QString::fromStdString(data.personName(debt.personId)));
    m_lang = lang;
    m_currency = currency;
    endResetModel();
}

std::string DebtTrashRowsModel::debtIdAt(int row) const
{
    // A row out of range, such as -1 for no selection, gives an empty id.
    return row >= 0 && row < static_cast<int>(m_debts.size()) ? m_debts[std::size_t(row)].id : std::string();
}

int DebtTrashRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_debts.size());
}

QVariant DebtTrashRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_debts.size()))
        return {};
    const Debt& debt = m_debts[std::size_t(index.row())];
    const QString& name = m_names[std::size_t(index.row())];
    // The fallback to updatedAt matches the one trashedDebts() sorts by, so the dates shown agree
    // with the order of the rows.
    const auto trashedOn = [&] {
        return dtr(m_lang, QStringLiteral("trashed_on")) + QLatin1Char(' ')
               + fmtDate(debt.trashedAt.value_or(debt.updatedAt));
    };
    switch (role) {
    case Qt::DisplayRole:
        return isolatedText(name);
    case GlyphRole:
        return firstLetter(name);
    case AccentRole:
        return DebtPalette::forType(debt.type);
    case TrailingRole:
    case AmountRole:
        // Payments are not subtracted here, unlike the trailing amount in DebtRowsModel.
        return isolatedLtr(fmtMoney(debt.amount, m_currency));
    case DetailRole:
    case TrashedOnRole:
        return trashedOn();
    case TrailingColorRole:
        return DebtPalette::forType(debt.type);
    case Qt::AccessibleTextRole:
        return QStringList{name, fmtMoney(debt.amount, m_currency), trashedOn()}.join(QStringLiteral(", "));
    case DebtIdRole:
        return QString::fromStdString(debt.id);
    default:
        return {};
    }
}

}  // namespace ledgio
