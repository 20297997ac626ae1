/*
 * Turns the product list into the rows of the products page. setProducts() and setSearch() each
 * store their part and call refilter(), which keeps the positions of the matching products in
 * m_shownIndexes and writes one small record for each into m_shown, the rows the base class was
 * given. When a cell is asked for, cell() goes the other way: the record's "row" leads through
 * m_shownIndexes to the product. The two lists must therefore be filled together.
 */
#include "documents/inst_product_list_model.h"

#include "core/number_text.h"
#include "documents/inst_product_rules.h"
#include "documents/inst_texts.h"
#include "kit/row_roles.h"
#include "kit/theme.h"

#include <QColor>

namespace ledgio {

namespace {

QColor stockColour(InstProductRules::Stock stock)
{
    switch (stock) {
    case InstProductRules::Stock::Out:
        return LedgioTheme::colour(ColourRole::DangerText);
    case InstProductRules::Stock::Low:
        return LedgioTheme::colour(ColourRole::WarningText);
    case InstProductRules::Stock::In:
        break;
    }
    // In-stock leaves the switch by its break and gets the success colour here.
    return LedgioTheme::colour(ColourRole::SuccessText);
}

}  // namespace

InstProductListModel::InstProductListModel(QString language, QString currency, bool seesBuyValues, QObject* parent)
    : RecordRowsModel(m_shown, ColumnCount, ActionsColumn, std::move(language), std::move(currency), parent),
      m_seesBuyValues(seesBuyValues)
{
    reload();
}

void InstProductListModel::setProducts(std::vector<InstProduct> products)
{
    m_products = std::move(products);
    refilter();
}

void InstProductListModel::setSearch(const QString& search)
{
    m_search = search;
    refilter();
}

void InstProductListModel::refilter()
{
    m_shownIndexes.clear();
    m_shown.clear();
    for (std::size_t i = 0; i < m_products.size(); ++i) {
        if (InstProductRules::matches(m_products[i], m_search)) {
            m_shownIndexes.push_back(i);
            // The number stored is the place in m_shownIndexes, not in m_products. With matches at
            // products 1 and 4, the second record holds 1, and shownAt(1) reads m_shownIndexes[1],
            // which is 4.
            m_shown.push_back(Json{{"row", m_shownIndexes.size() - 1}});
        }
    }
    reload();
}

const InstProduct* InstProductListModel::shownAt(int row) const
{
    if (row < 0 || row >= shownCount())
        return nullptr;
    // Points into m_products, so it holds only until the next setProducts().
    return &m_products[m_shownIndexes[static_cast<std::size_t>(row)]];
}

QVariant InstProductListModel::cell(const Record& record, int column, int role) const
{
    // A record without "row" reads as -1, which shownAt() answers with nullptr, and the cell stays
    // empty.
    const InstProduct* product = shownAt(record.value("row", -1));
    if (!product)
        return {};
    switch (column) {
    case NameColumn: {
        if (role == Qt::DisplayRole)
            return isolatedText(QString::fromStdString(product->name));
        if (role == Qt::ToolTipRole)
            return QString::fromStdString(product->name);
        if (role == RowRoles::SubText) {
            QStringList parts;
            if (!product->code.empty())
                parts << isolatedText(QString::fromStdString(product->code));
            parts << itr(m_language, QStringLiteral("sell_price")) + QStringLiteral(": ")
                             + isolatedLtr(shownMoney(product->sellPrice, m_currency));
            if (m_seesBuyValues)
                parts << itr(m_language, QStringLiteral("buy_price")) + QStringLiteral(": ")
                                 + isolatedLtr(shownMoney(product->buyPrice, m_currency));
            return parts.join(QStringLiteral("  ·  "));
        }
        return {};
    }
    case StockColumn: {
        const auto stock = InstProductRules::stockOf(*product);
        // The quantity and, when the stock is out or low, its label, on one
        // tinted badge in the stock colour.
        if (role == RowRoles::Tag || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
            // A quantity of 3 with a threshold of 5 and the unit "kg" gives "3 kg" and the low
            // stock label; in stock the key is empty and the badge stands alone.
            const QString key = InstProductRules::stockLabelKey(stock);
            const QString badge = withoutBidiControls(InstProductRules::badgeText(*product));
            return key.isEmpty() ? badge : badge + QStringLiteral("  ·  ") + itr(m_language, key);
        }
        if (role == RowRoles::TagColor)
            return stockColour(stock);
        return {};
    }
    default:
        return {};
    }
}

QVariant InstProductListModel::heading(int section) const
{
    switch (section) {
    case NameColumn:
        return itr(m_language, QStringLiteral("product_name"));
    case StockColumn:
        return itr(m_language, QStringLiteral("stock"));
    case ActionsColumn:
        return itr(m_language, QStringLiteral("actions"));
    default:
        return {};
    }
}

}  // namespace ledgio
