/*
 * Answers a view's questions about a list of records that it only refers to, so the list must
 * outlive the model. The row count is a copy taken by reload(), which leaves a new model empty
 * until reload() is first called. data() settles the roles common to these lists and hands the
 * rest to the subclass through cell().
 */
#include "kit/record_rows_model.h"

#include "kit/row_actions_name.h"
#include "l10n/app_localizations.h"
#include "kit/row_roles.h"

namespace ledgio {

RecordRowsModel::RecordRowsModel(const RecordList& records, int columnCount, int actionsColumn, QString language,
                                 QString currency, QObject* parent)
    : QAbstractTableModel(parent),
      m_language(std::move(language)),
      m_currency(std::move(currency)),
      m_records(records),
      m_columnCount(columnCount),
      m_actionsColumn(actionsColumn)
{
}

void RecordRowsModel::reload()
{
    beginResetModel();
    m_rowCount = static_cast<int>(m_records.size());
    // Runs inside the reset, so that a subclass's figures are fresh before the views read the
    // model again.
    recount();
    endResetModel();
}

int RecordRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int RecordRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant RecordRowsModel::data(const QModelIndex& index, int role) const
{
    // The list may have shrunk since the last reload(): with 10 rows counted and 8 records left,
    // rows 8 and 9 answer empty instead of reading past the end.
    if (!index.isValid() || index.row() >= m_rowCount || index.row() >= static_cast<int>(m_records.size()))
        return {};
    if (role == RowRoles::Position)
        return index.row();
    if (role == RowRoles::Actions && index.column() == m_actionsColumn)
        return true;
    if (role == Qt::AccessibleTextRole && index.column() == m_actionsColumn) {
        return rowActionsName(index, m_language);
    }
    const Record& record = m_records[static_cast<std::size_t>(index.row())];
    if (role == Qt::AccessibleTextRole) {
        // A screen reader reads what the row draws: the value, its grey line and its tag,
        // and says a cell is blank rather than passing over it without a word.
        QString named = cell(record, index.column(), role).toString();
        if (!named.isEmpty())
            return named;
        QStringList parts;
        for (int drawn : {int(Qt::DisplayRole), int(RowRoles::SubText), int(RowRoles::Tag)}) {
            const QString text = cell(record, index.column(), drawn).toString();
            if (!text.isEmpty())
                parts << text;
        }
        // A value of 120 with the tag "late" and no grey line is read as "120, late".
        return parts.isEmpty() ? LedgioLocalizations::t(m_language, QStringLiteral("cell.blank"))
                               : parts.join(QStringLiteral(", "));
    }
    return cell(record, index.column(), role);
}

QVariant RecordRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and the other roles get nothing; the base class would number the rows.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return heading(section);
}

}  // namespace ledgio
