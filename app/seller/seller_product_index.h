#pragma once

#include "seller/seller_data_source.h"

#include <QString>

#include <vector>

namespace ledgio {

// The products the cash register searches, prepared once for each version
// of the stored inventory: every live product as a search returns it, with
// its name and code already in lower case. A keystroke searches these
// instead of reading the inventory again.
class SellerProductIndex
{
public:
    // The owner keeps the index in step with the stored inventory: it
    // prepares it again whenever the inventory was written since.
    bool prepared() const { return m_ready; }
    void prepare(std::vector<SellerProduct> products);
    // Every product whose name or code contains the query, trimmed, in any
    // letter case, in inventory order; all of them for an empty query.
    std::vector<SellerProduct> search(const QString& query) const;

private:
    struct Entry
    {
        QString name;
        QString code;
        SellerProduct product;
    };
    std::vector<Entry> m_entries;
    bool m_ready = false;
};

}  // namespace ledgio
