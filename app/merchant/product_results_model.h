#pragma once

#include "core/json.h"

#include <QAbstractListModel>

#include <vector>

namespace ledgio {

// The products found by a product search: one row per product, its name, a
// price (the sell price unless told otherwise) and stock on hand.
class ProductResultsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { PriceTextRole = Qt::UserRole + 1, RemainingTextRole, ProductIndexRole };

    ProductResultsModel(const RecordList& inventory, QObject* parent = nullptr);
    // Shows the price under `priceKey`, after the text of `priceWordKey`
    // and ": " when that is given.
    ProductResultsModel(const RecordList& inventory, const char* priceKey, QString priceWordKey,
                        QObject* parent = nullptr);

    void setResults(const std::vector<std::size_t>& results, const QString& currency, const QString& language);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const RecordList& m_inventory;
    std::vector<std::size_t> m_results;
    QString m_currency;
    QString m_remainingWord;
    const char* m_priceKey = "sellPrice";
    QString m_priceWordKey;
    QString m_priceWord;
};

}  // namespace ledgio
