/*
 * Keeps lower-case copies of names and codes beside the products, so that a search lowers only its
 * query.
 */
#include "seller/seller_product_index.h"

namespace ledgio {

void SellerProductIndex::prepare(std::vector<SellerProduct> products)
{
    std::vector<Entry> entries;
    entries.reserve(products.size());
    for (SellerProduct& product : products) {
        // The product is moved last: braced initialisers run from left to right, so its name and
        // code are read before they are moved away.
        Entry entry{product.name.toLower(), product.code.toLower(), std::move(product)};
        entries.push_back(std::move(entry));
    }
    m_entries = std::move(entries);
    m_ready = true;
}

std::vector<SellerProduct> SellerProductIndex::search(const QString& query) const
{
    const QString key = query.trimmed().toLower();
    std::vector<SellerProduct> found;
    if (key.isEmpty())
        found.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        if (key.isEmpty() || entry.name.contains(key) || entry.code.contains(key))
            found.push_back(entry.product);
    }
    return found;
}

}  // namespace ledgio
