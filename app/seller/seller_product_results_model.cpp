/*
 * Presents found products to a Qt view as a one-column list. Each new search result replaces the
 * whole list in a model reset, and every row is then reached through productAt, which does the
 * range check for the others. Whether a product is on hand decides both its icon and whether its
 * row can be selected.
 */
#include "seller/seller_product_results_model.h"

#include "core/number_text.h"

namespace ledgio {

SellerProductResultsModel::SellerProductResultsModel(QString availableWord, QString currency, QObject* parent)
    : QAbstractListModel(parent),
      m_availableWord(std::move(availableWord)),
      m_currency(std::move(currency))
{
}

void SellerProductResultsModel::setIcons(QIcon addable, QIcon blocked)
{
    m_addable = std::move(addable);
    m_blocked = std::move(blocked);
}

void SellerProductResultsModel::setProducts(std::vector<SellerProduct> products)
{
    beginResetModel();
    m_products = std::move(products);
    endResetModel();
}

const SellerProduct* SellerProductResultsModel::productAt(int row) const
{
    // The negative test comes before the cast, which would turn -1 into a huge index. The pointer
    // returned holds only until the next setProducts.
    if (row < 0 || std::size_t(row) >= m_products.size())
        return nullptr;
    return &m_products[std::size_t(row)];
}

int SellerProductResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_products.size());
}

QString SellerProductResultsModel::subtitleOf(const SellerProduct& product) const
{
    return m_availableWord + QStringLiteral(": ") + isolatedLtr(shownAmount(product.available))
           + QStringLiteral("  •  ") + isolatedLtr(shownMoney(product.price1, m_currency));
}

QVariant SellerProductResultsModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, so the null check below covers it too.
    const SellerProduct* product = productAt(index.row());
    if (!product || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return isolatedText(product->name) + QLatin1Char('\n') + subtitleOf(*product);
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return isolatedText(product->name) + QStringLiteral(", ") + subtitleOf(*product);
    case SubtitleRole:
        return subtitleOf(*product);
    case Qt::DecorationRole:
        return choosable(*product) ? m_addable : m_blocked;
    default:
        return {};
    }
}

Qt::ItemFlags SellerProductResultsModel::flags(const QModelIndex& index) const
{
    const SellerProduct* product = productAt(index.row());
    if (!product)
        return Qt::NoItemFlags;
    // Without the enabled flag a view shows the row greyed and does not let it be selected.
    return choosable(*product) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace ledgio
