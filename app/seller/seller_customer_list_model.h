#pragma once

#include "seller/seller_data_source.h"

#include <QAbstractTableModel>

#include <vector>

namespace ledgio {

// The seller's customers as a read-only table: name, phone and what each
// owes, filtered by a search on the name or the phone in any letter case.
class SellerCustomerListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Name, Phone, Balance, ColumnCount };
    // The letter of the name column's round badge: the name's first
    // character, "?" for a customer without a name.
    static constexpr int BadgeTextRole = Qt::UserRole + 1;
    static QString badgeText(const QString& name);

    SellerCustomerListModel(QString language, QString currency, QObject* parent = nullptr);

    void setCustomers(std::vector<SellerCustomerLite> customers);
    void setSearch(const QString& text);
    const std::vector<SellerCustomerLite>& shown() const { return m_shown; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "No debt" for nothing owed, else the amount with no decimals.
    static QString balanceText(double balance, const QString& language, const QString& currency);

private:
    void refilter();

    QString m_language;
    QString m_currency;
    QString m_search;
    std::vector<SellerCustomerLite> m_all;
    std::vector<SellerCustomerLite> m_shown;
};

}  // namespace ledgio
