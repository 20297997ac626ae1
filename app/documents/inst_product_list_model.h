#pragma once

#include "documents/inst_product.h"
#include "kit/record_rows_model.h"

#include <vector>

namespace ledgio {

// The institution's products as rows: name (code and prices under it),
// stock badge and actions. It shows the products that match the search, in
// the order given; the buy price only to those who see buy values.
class InstProductListModel : public RecordRowsModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, StockColumn, ActionsColumn, ColumnCount };

    InstProductListModel(QString language, QString currency, bool seesBuyValues, QObject* parent = nullptr);

    // The loaded products and the search text.
    void setProducts(std::vector<InstProduct> products);
    void setSearch(const QString& search);

    const std::vector<InstProduct>& products() const { return m_products; }
    // The product shown at that row; nullptr out of range.
    const InstProduct* shownAt(int row) const;
    int shownCount() const { return static_cast<int>(m_shownIndexes.size()); }

protected:
    QVariant cell(const Record& record, int column, int role) const override;
    QVariant heading(int section) const override;

private:
    void refilter();

    bool m_seesBuyValues = false;
    QString m_search;
    std::vector<InstProduct> m_products;
    std::vector<std::size_t> m_shownIndexes;
    RecordList m_shown;  // the maps of the shown products, for the rows
};

}  // namespace ledgio
