#pragma once

#include "seller/seller_data_source.h"

#include <QAbstractListModel>
#include <QIcon>

#include <vector>

namespace ledgio {

// The products a cash-register search found, in the order the source gave
// them: the name over "Available: n  •  price currency". A product with
// nothing on hand is shown but cannot be chosen.
class SellerProductResultsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { SubtitleRole = Qt::UserRole + 1 };

    // `availableWord` is the word before the quantity on hand.
    SellerProductResultsModel(QString availableWord, QString currency, QObject* parent = nullptr);

    // The icons of a product that can be added and of one out of stock.
    void setIcons(QIcon addable, QIcon blocked);
    void setProducts(std::vector<SellerProduct> products);
    const std::vector<SellerProduct>& products() const { return m_products; }
    const SellerProduct* productAt(int row) const;

    static bool choosable(const SellerProduct& product) { return product.available > 0.0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString subtitleOf(const SellerProduct& product) const;

    QString m_availableWord;
    QString m_currency;
    QIcon m_addable;
    QIcon m_blocked;
    std::vector<SellerProduct> m_products;
};

}  // namespace ledgio
