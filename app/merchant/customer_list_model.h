#pragma once

#include "merchant/customer_record.h"
#include "merchant/party_list_model.h"
#include "core/json.h"

#include <QSortFilterProxyModel>
#include <QString>

#include <optional>
#include <vector>

namespace ledgio {

// The shop's customers as rows: name, balance, last payment and actions.
// It reads the frame's own list; reload() after every change of it. The
// overdue tags and last payments are worked out once per reload against
// the clock, so that searching and filtering stay quick on long lists.
class CustomerListModel : public PartyListModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, BalanceColumn, LastPaymentColumn, ActionsColumn, ColumnCount };

    CustomerListModel(RecordList& customers, QString language, QString currency, QObject* parent = nullptr);

    const CustomerRecord::Summary& summary() const { return m_summary; }
    RecordList& customers() { return parties(); }

protected:
    void rowsRead(std::vector<Row>& rows, const DateTime& now) override;

private:
    CustomerRecord::Summary m_summary;
};

// The customers that pass the search and the filter, in list order. Every
// row maps back to the customer's position in the stored list.
class CustomerFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CustomerFilterModel(CustomerListModel* source, QObject* parent = nullptr);

    void setSearchText(const QString& text);
    void setFilter(CustomerRecord::Filter filter);
    CustomerRecord::Filter filter() const { return m_filter; }
    // The stored position of a shown row; -1 when out of range.
    int positionOf(int row) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    CustomerListModel* m_list;
    QString m_key;
    CustomerRecord::Filter m_filter = CustomerRecord::Filter::All;
};

}  // namespace ledgio
