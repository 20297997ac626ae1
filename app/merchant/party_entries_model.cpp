/*
 * Presents the entries stored in one party record as a two-column table, reading them from the end
 * so that the latest comes first. The model refers to the record and keeps only the entry count
 * taken by reload(); data() fetches each entry afresh through entryAt(). The record must therefore
 * outlive the model, and reload() must follow its changes so that rows and entries agree.
 */
#include "merchant/party_entries_model.h"
#include "kit/theme.h"

#include "merchant/party_transaction.h"
#include "kit/row_roles.h"
#include "core/number_text.h"

#include <QColor>

#include <cmath>

namespace ledgio {

PartyEntriesModel::PartyEntriesModel(Record& party, Kind kind, QString currency, QObject* parent)
    : QAbstractTableModel(parent), m_party(party), m_kind(kind), m_currency(std::move(currency))
{
    reload();
}

void PartyEntriesModel::reload()
{
    beginResetModel();
    const Json* entries = PartyTransaction::entriesOf(m_party);
    m_rowCount = entries ? static_cast<int>(entries->size()) : 0;
    endResetModel();
}

int PartyEntriesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int PartyEntriesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const Json* PartyEntriesModel::entryAt(int row) const
{
    const Json* entries = PartyTransaction::entriesOf(m_party);
    // If the record holds fewer entries than at the last reload(), every row reads as absent until
    // the next one.
    if (!entries || row < 0 || row >= m_rowCount || m_rowCount > static_cast<int>(entries->size()))
        return nullptr;
    // With 3 entries, row 0 reads index 2 and row 2 reads index 0. Counting from m_rowCount keeps
    // shown rows on their entries when others have been appended but not yet reloaded.
    return &(*entries)[static_cast<std::size_t>(m_rowCount - 1 - row)];
}

QVariant PartyEntriesModel::data(const QModelIndex& index, int role) const
{
    const Json* entry = index.isValid() ? entryAt(index.row()) : nullptr;
    if (!entry)
        return {};
    const double amount = PartyTransaction::amountOf(*entry);
    const bool customer = m_kind == Kind::Customer;
    // The same sign means opposite things: 50 is good on a customer and bad on a supplier. An
    // amount of 0 takes the danger colour for both.
    const QColor color = PartyRecord::entryInShopsFavour(m_kind, amount) ? LedgioTheme::colour(ColourRole::SuccessText) : LedgioTheme::colour(ColourRole::DangerText);
    if (index.column() == AmountColumn) {
        switch (role) {
        case Qt::DisplayRole:
            return shownMoney(std::fabs(amount), m_currency);
        case Qt::ForegroundRole:
        case RowRoles::BadgeColor:
            return color;
        case RowRoles::Badge:
            if (customer)
                return amount > 0 ? QStringLiteral("↑") : QStringLiteral("↓");
            return amount >= 0 ? QStringLiteral("↑") : QStringLiteral("✓");
        case RowRoles::SubText: {
            const auto it = entry->find("note");
            return it != entry->end() && it->is_string() ? isolatedText(toQString(it->get<std::string>())) : QString();
        }
        default:
            return {};
        }
    }
    if (index.column() == DateColumn && role == Qt::DisplayRole)
        return PartyTransaction::historyDate(*entry);
    if (index.column() == DateColumn && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignTrailing | Qt::AlignVCenter);
    return {};
}

}  // namespace ledgio
