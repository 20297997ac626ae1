/*
 * Turns the shop's customers into table rows and narrows them by a search text and a filter. The
 * list model sets up the shared party columns, then adds the lateness of the customers and the
 * summary figures in rowsRead. The filter model tests those prepared rows, so a new search reads
 * no record again.
 */
#include "merchant/customer_list_model.h"

#include "core/number_text.h"

namespace ledgio {

CustomerListModel::CustomerListModel(RecordList& customers, QString language, QString currency, QObject* parent)
    : PartyListModel(customers,
                     Setup{PartyRecord::Kind::Customer,
                           {{Cell::Name, "name"},
                            {Cell::Total, "balance"},
                            {Cell::LastPayment, "last_payment"},
                            {Cell::Actions, "actions"}},
                           nullptr,
                           "owes_me",
                           "i_owe",
                           true},
                     std::move(language), std::move(currency), parent)
{
    // A virtual call made while the base constructor runs would not reach the rowsRead of this
    // class, so the first load waits for this body.
    reload();
}

void CustomerListModel::rowsRead(std::vector<Row>& rows, const DateTime& now)
{
    const RecordList& customers = parties();
    m_summary = {};
    m_summary.count = static_cast<int>(customers.size());
    CentSum receivables;
    CentSum overdue;
    // Rows and customers pair up by position, and the shorter of the two ends the loop.
    for (std::size_t at = 0; at < rows.size() && at < customers.size(); ++at) {
        Row& row = rows[at];
        row.daysLate = CustomerRecord::daysLate(customers[at], now);
        if (row.balance > 0)
            receivables.add(row.balance);
        // daysLate gives a value just for balances above 0, so money the shop owes does not enter
        // the overdue sum.
        if (row.daysLate) {
            ++m_summary.overdueCount;
            overdue.add(row.balance);
        }
    }
    m_summary.receivables = receivables.value();
    m_summary.overdueSum = overdue.value();
}

CustomerFilterModel::CustomerFilterModel(CustomerListModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), m_list(source)
{
    setSourceModel(source);
    // Changed source data does not filter the rows anew by itself; a new key or filter, or a reset
    // of the source, does.
    setDynamicSortFilter(false);
}

void CustomerFilterModel::setSearchText(const QString& text)
{
    // The cleaned keys are compared, so "Ali" and " ali " count as the same search.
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
    return mapToSource(index(row, 0)).row();
}

bool CustomerFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceParent.isValid() || sourceRow < 0 || sourceRow >= m_list->rowCount())
        return false;
    const CustomerListModel::Row& row = m_list->rowAt(sourceRow);
    return CustomerRecord::passes(row.lowerName, row.lowerPhone, row.balance, row.daysLate.has_value(), m_key,
                                  m_filter);
}

}  // namespace ledgio
