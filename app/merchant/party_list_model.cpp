/*
 * Shows a list of parties as table rows, with columns, badge and captions chosen by the Setup a
 * subclass hands in. reload() walks the list once, caches what it works out in m_rows and lets
 * rowsRead() complete it before the reset ends. data() then draws on both: name, phone and total
 * come from the live record, last payment and days late from the cached row. Cached row n belongs
 * to record n, so reload() must follow every insertion, removal or move.
 */
#include "merchant/party_list_model.h"
#include "kit/row_actions_name.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "merchant/party_transaction.h"
#include "kit/row_roles.h"
#include "core/number_text.h"

#include <QColor>

namespace ledgio {

// The rows stay empty here. reload() calls the virtual rowsRead(), and during this constructor
// that call would reach the base version, not the subclass's.
PartyListModel::PartyListModel(RecordList& parties, Setup setup, QString language, QString currency,
                               QObject* parent)
    : QAbstractTableModel(parent), m_parties(parties), m_setup(std::move(setup)), m_language(std::move(language)),
      m_currency(std::move(currency))
{
}

int PartyListModel::columnOf(Cell cell) const
{
    for (int at = 0; at < m_setup.columns.size(); ++at) {
        if (m_setup.columns[at].cell == cell)
            return at;
    }
    return -1;
}

void PartyListModel::reload()
{
    beginResetModel();
    // Taken once, so that rowsRead() can measure all rows against the same moment.
    const DateTime now = Clock::now();
    m_rows.clear();
    m_rows.reserve(m_parties.size());
    for (const Record& party : m_parties) {
        Row row;
        row.lowerName = PartyRecord::nameOf(party).toLower();
        row.lowerPhone = PartyRecord::phoneOf(party).toLower();
        row.balance = PartyRecord::totalOf(m_setup.kind, party);
        // Without a payment the text stays empty, which data() turns into the "never_paid"
        // wording.
        if (const auto paid = PartyTransaction::lastPaymentAt(party))
            row.lastPayment = PartyTransaction::isoDay(*paid);
        m_rows.push_back(std::move(row));
    }
    // Runs inside the reset, so views that ask again after endResetModel() already find the
    // subclass's figures.
    rowsRead(m_rows, now);
    endResetModel();
}

int PartyListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PartyListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_setup.columns.size());
}

QVariant PartyListModel::data(const QModelIndex& index, int role) const
{
    // Both sizes are checked because the list may shrink before reload() runs; a row beyond either
    // would read past the end.
    if (!index.isValid() || index.row() >= rowCount() || index.row() >= static_cast<int>(m_parties.size()) ||
        index.column() < 0 || index.column() >= m_setup.columns.size())
        return {};
    const Record& party = m_parties[static_cast<std::size_t>(index.row())];
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    // Answered before the column is considered, so every valid cell of a row gives its place in
    // the list.
    if (role == RowRoles::Position)
        return index.row();
    if (role == Qt::AccessibleTextRole && m_setup.columns[index.column()].cell == Cell::Actions) {
        return rowActionsName(index, m_language);
    }
    switch (m_setup.columns[index.column()].cell) {
    case Cell::Name:
        return nameData(party, row, role);
    case Cell::Phone:
        if (role == Qt::DisplayRole) {
            const QString phone = PartyRecord::phoneOf(party);
            return phone.isEmpty() ? QStringLiteral("—") : isolatedText(phone);
        }
        return {};
    case Cell::Total:
        return totalData(party, role);
    case Cell::LastPayment:
        if (role == Qt::DisplayRole)
            return row.lastPayment.isEmpty() ? LedgioLocalizations::t(m_language, QStringLiteral("never_paid"))
                                             : row.lastPayment;
        return {};
    case Cell::Actions:
        if (role == RowRoles::Actions)
            return true;
        return {};
    }
    return {};
}

QVariant PartyListModel::nameData(const Record& party, const Row& row, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return isolatedText(PartyRecord::nameOf(party));
    case RowRoles::Badge: {
        // A fixed badge wins over the initial taken from the name.
        if (m_setup.badge)
            return QString::fromUtf8(m_setup.badge);
        // Direction controls are removed first, or an invisible one could become the initial.
        // front() needs a non-empty string, hence the "?".
        const QString name = withoutBidiControls(PartyRecord::nameOf(party));
        return name.isEmpty() ? QStringLiteral("?") : QString(name.front());
    }
    case RowRoles::SubText:
        // Without a column of its own the phone goes under the name.
        if (columnOf(Cell::Phone) < 0)
            return isolatedText(PartyRecord::phoneOf(party));
        return {};
    case RowRoles::Tag:
        // reload() leaves daysLate unset, so the tag appears only for rows where rowsRead() filled
        // it in.
        if (m_setup.lateTag && row.daysLate)
            return QStringLiteral("%1 %2")
                    .arg(*row.daysLate)
                    .arg(LedgioLocalizations::t(m_language, QStringLiteral("days_late")));
        return {};
    case RowRoles::TagColor:
        if (m_setup.lateTag)
            return LedgioTheme::colour(ColourRole::DangerText);
        return {};
    default:
        return {};
    }
}

QVariant PartyListModel::totalData(const Record& party, int role) const
{
    // Read from the record, not from the cached balance, so a total changed in place shows the
    // next time a view asks.
    const double total = PartyRecord::totalOf(m_setup.kind, party);
    // A total of 0 counts as favourable for both kinds; above 0 it is good for a customer and bad
    // for a supplier.
    const bool favour = PartyRecord::inShopsFavour(m_setup.kind, total);
    switch (role) {
    case Qt::DisplayRole:
        return shownMoney(total, m_currency);
    case Qt::ForegroundRole:
        return favour ? LedgioTheme::colour(ColourRole::SuccessText) : LedgioTheme::colour(ColourRole::DangerText);
    case RowRoles::SubText:
        // Only the favour key is tested, so a Setup that gives it must give againstCaptionKey too.
        if (m_setup.favourCaptionKey)
            return LedgioLocalizations::t(m_language, favour ? m_setup.favourCaptionKey : m_setup.againstCaptionKey);
        return {};
    default:
        return {};
    }
}

QVariant PartyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_setup.columns.size())
        return {};
    return LedgioLocalizations::t(m_language, m_setup.columns[section].headingKey);
}

}  // namespace ledgio
