/*
 * Presents search results as list rows without copying the products: the model holds a reference
 * to the inventory and the positions found in it. The inventory must therefore outlive the model,
 * and the results have to be set again when its positions shift. Setting results also looks up the
 * words in the given language, so building a row only joins them to the product's values.
 */
#include "merchant/product_results_model.h"

#include "core/number_text.h"

#include "l10n/app_localizations.h"
#include "merchant/inventory_item.h"
#include "merchant/inventory_list_model.h"

namespace ledgio {

ProductResultsModel::ProductResultsModel(const RecordList& inventory, QObject* parent)
    : QAbstractListModel(parent),
      m_inventory(inventory)
{
}

// The price key is kept as a bare pointer, so it must point to text that outlives the model, such
// as a string literal.
ProductResultsModel::ProductResultsModel(const RecordList& inventory, const char* priceKey, QString priceWordKey,
                                         QObject* parent)
    : QAbstractListModel(parent),
      m_inventory(inventory),
      m_priceKey(priceKey),
      m_priceWordKey(std::move(priceWordKey))
{
}

void ProductResultsModel::setResults(const std::vector<std::size_t>& results, const QString& currency,
                                     const QString& language)
{
    // The reset encloses the currency and the words as well as the positions, since each of them
    // changes the text of the rows.
    beginResetModel();
    m_results = results;
    m_currency = currency;
    m_remainingWord = LedgioLocalizations::t(language, QStringLiteral("remaining"));
    m_priceWord = m_priceWordKey.isEmpty() ? QString() : LedgioLocalizations::t(language, m_priceWordKey);
    endResetModel();
}

int ProductResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant ProductResultsModel::data(const QModelIndex& index, int role) const
{
    // A position past the end of the inventory gives an empty value, which covers a list that has
    // become shorter since the results were set.
    if (!index.isValid() || index.row() >= int(m_results.size()) || m_results[std::size_t(index.row())] >= m_inventory.size())
        return {};
    const std::size_t at = m_results[std::size_t(index.row())];
    const Record& product = m_inventory[at];
    const QString name = isolatedText(toQString(textOf(product, "name")));
    // The price shows as the product list shows it; the amount is isolated, so that it keeps its own order ("3 USD")
    // inside Arabic text, alone or after a word.
    const QString amount = isolatedLtr(InventoryListModel::shownPrice(product, m_priceKey) + QLatin1Char(' ') + m_currency);
    const QString price = m_priceWord.isEmpty() ? amount : m_priceWord + QStringLiteral(": ") + amount;
    const QString remaining = m_remainingWord + QStringLiteral(": ") + InventoryItem::stockText(product);
    switch (role) {
    case Qt::DisplayRole:
        return name + QLatin1Char('\n') + price + QStringLiteral("    ") + remaining;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return name + QStringLiteral(", ") + price + QStringLiteral(", ") + remaining;
    case PriceTextRole:
        return price;
    case RemainingTextRole:
        return remaining;
    case ProductIndexRole:
        // This is the position in the inventory, not the row: with results 4 and 9, row 1 gives 9.
        return qulonglong(at);
    default:
        return {};
    }
}

}  // namespace ledgio
