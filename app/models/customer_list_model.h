#pragma once

#include "models/customer_record.h"
#include "utils/json.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>

#include <optional>
#include <vector>

namespace ledgio {

// The shop's customers as rows: name, balance, last payment and actions.
// It reads the frame's own list; reload() after every change of it. The
// overdue tags and last payments are worked out once per reload against
// the clock, so that searching and filtering stay quick on long lists.
class CustomerListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, BalanceColumn, LastPaymentColumn, ActionsColumn, ColumnCount };

    struct Row
    {
        QString lowerName;
        QString lowerPhone;
        double balance = 0.0;
        std::optional<int> daysLate;
        QString lastPayment;  // 2025-01-05, or "" when never paid
    };

    CustomerListModel(RecordList& customers, QString language, QString currency, QObject* parent = nullptr);

    void reload();
    const Row& rowAt(int position) const { return m_rows[static_cast<std::size_t>(position)]; }
    const CustomerRecord::Summary& summary() const { return m_summary; }
    RecordList& customers() { return m_customers; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const char* key) const;

    RecordList& m_customers;
    QString m_language;
    QString m_currency;
    std::vector<Row> m_rows;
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
