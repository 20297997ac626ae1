/*
 * Turns the stored customer records into table rows and narrows those rows by search text and
 * filter. A reload walks the list once and caches the lowercased name and phone, the balance, the
 * days late and the last payment day of each customer, and adds up the summary on the way. Cells
 * then take names and phones from the record and the worked-out values from the cache, both found
 * by the same position, so a changed list needs a reload before it is read again. The filter model
 * tests the cached rows and maps a shown row back to its stored position.
 */
#include "models/customer_list_model.h"

#include "l10n/app_localizations.h"
#include "models/party_transaction.h"
#include "models/row_roles.h"
#include "utils/number_text.h"

#include <QColor>

namespace ledgio {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xC6, 0x28, 0x28);

}  // namespace

CustomerListModel::CustomerListModel(RecordList& customers, QString language, QString currency, QObject* parent)
    : QAbstractTableModel(parent), m_customers(customers), m_language(std::move(language)),
      m_currency(std::move(currency))
{
    // Fills the cache at once, so a view attached right after construction has rows. The list is
    // held by reference and must outlive the model.
    reload();
}

QString CustomerListModel::text(const char* key) const
{
    return LedgioLocalizations::t(m_language, QString::fromLatin1(key));
}

void CustomerListModel::reload()
{
    // The cache is rebuilt between the two reset calls, so views and the filter model drop their
    // old indexes and start again from the new rows.
    beginResetModel();
    // One clock reading serves the whole pass, so that a midnight in between cannot judge two
    // customers by different days.
    const DateTime now = Clock::now();
    m_rows.clear();
    m_rows.reserve(m_customers.size());
    m_summary = {};
    m_summary.count = static_cast<int>(m_customers.size());
    for (const Record& customer : m_customers) {
        Row row;
        row.lowerName = CustomerRecord::nameOf(customer).toLower();
        row.lowerPhone = CustomerRecord::phoneOf(customer).toLower();
        row.balance = CustomerRecord::balanceOf(customer);
        row.daysLate = CustomerRecord::daysLate(customer, now);
        if (const auto paid = PartyTransaction::lastPaymentAt(customer))
            row.lastPayment = PartyTransaction::isoDay(*paid);
        // Negative balances stay out of the receivables: 500, -200 and 100 give 600, not 400.
        if (row.balance > 0)
            m_summary.receivables += row.balance;
        // Tests whether a number of days is present, not whether it is above zero.
        if (row.daysLate) {
            ++m_summary.overdueCount;
            m_summary.overdueSum += row.balance;
        }
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

int CustomerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CustomerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const
{
    // The rows date from the last reload while the list may have shrunk since. With 10 cached rows
    // and 9 records, row 9 passes the first limit and is stopped by the second.
    if (!index.isValid() || index.row() >= rowCount() || index.row() >= static_cast<int>(m_customers.size()))
        return {};
    const Record& customer = m_customers[static_cast<std::size_t>(index.row())];
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    // Answered before the columns are told apart, so a cell in whichever column can tell its row's
    // position.
    if (role == RowRoles::Position)
        return index.row();
    switch (index.column()) {
    case NameColumn:
        switch (role) {
        case Qt::DisplayRole:
            return CustomerRecord::nameOf(customer);
        case RowRoles::Badge: {
            const QString name = CustomerRecord::nameOf(customer);
            return name.isEmpty() ? QStringLiteral("?") : QString(name.front());
        }
        case RowRoles::SubText:
            return CustomerRecord::phoneOf(customer);
        case RowRoles::Tag:
            // Three days late gives "3", a space and the translated words; a customer who is not
            // late has no tag.
            if (row.daysLate)
                return QStringLiteral("%1 %2").arg(*row.daysLate).arg(text("days_late"));
            return {};
        case RowRoles::TagColor:
            return kRed;
        default:
            return {};
        }
    case BalanceColumn:
        switch (role) {
        case Qt::DisplayRole:
            return formatMoney(row.balance, 0, m_currency);
        case Qt::ForegroundRole:
            // Zero counts as the green side. The caption below uses the same test, so colour and
            // words agree: -50 is red with "i_owe", 0 is green with "owes_me".
            return row.balance >= 0 ? kGreen : kRed;
        case RowRoles::SubText:
            return row.balance >= 0 ? text("owes_me") : text("i_owe");
        default:
            return {};
        }
    case LastPaymentColumn:
        if (role == Qt::DisplayRole)
            return row.lastPayment.isEmpty() ? text("never_paid") : row.lastPayment;
        return {};
    case ActionsColumn:
        if (role == RowRoles::Actions)
            return true;
        return {};
    default:
        return {};
    }
}

QVariant CustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return text("name");
    case BalanceColumn:
        return text("balance");
    case LastPaymentColumn:
        return text("last_payment");
    case ActionsColumn:
        return text("actions");
    default:
        return {};
    }
}

CustomerFilterModel::CustomerFilterModel(CustomerListModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), m_list(source)
{
    setSourceModel(source);
    // Single data changes do not filter the rows again. The source model announces its changes by
    // a full reset, and the setters below call invalidateFilter() themselves.
    setDynamicSortFilter(false);
}

void CustomerFilterModel::setSearchText(const QString& text)
{
    // The keys are compared rather than the typed texts, so typing that leaves the key unchanged
    // costs no new filtering.
    const QString key = CustomerRecord::searchKey(text);
    if (key == m_key)
        return;
    m_key = key;
    invalidateFilter();
}

void CustomerFilterModel::setFilter(CustomerRecord::Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    invalidateFilter();
}

int CustomerFilterModel::positionOf(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    // If the filter shows stored positions 2 and 5, shown row 1 gives 5. Column 0 will do, as the
    // mapping of a row is the same in each column.
    return mapToSource(index(row, 0)).row();
}

bool CustomerFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceParent.isValid() || sourceRow < 0 || sourceRow >= m_list->rowCount())
        return false;
    const CustomerListModel::Row& row = m_list->rowAt(sourceRow);
    // The name and phone were lowercased at reload, so a keystroke does not lowercase the whole
    // list again.
    return CustomerRecord::passes(row.lowerName, row.lowerPhone, row.balance, row.daysLate.has_value(), m_key,
                                  m_filter);
}

}  // namespace ledgio
