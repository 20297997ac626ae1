#pragma once

#include "core/json.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace ledgio {

// The merchant trash: invoices moved to the trash (status "trashed") and
// deleted products (status "deleted"), left in their lists until restored
// or removed for good. Works on the lists in place; the caller saves them.
class MerchantTrash
{
public:
    // Positions in list order.
    static std::vector<std::size_t> trashedInvoices(const RecordList& sales);
    static std::vector<std::size_t> deletedProducts(const RecordList& products);

    // Active again, keeping its place and its edit stamps.
    static void restore(Record& record);
    // The trashed or deleted record at `index` and, when it has an id, every
    // other trashed or deleted record with that id; live records are never
    // removed. The number of records removed (0 when `index` is not in the
    // trash).
    static std::size_t deleteForever(RecordList& list, std::size_t index);
    // Every trashed sale and every deleted product; nothing else.
    static void emptyAll(RecordList& sales, RecordList& products);

    // "🗑️ Deleted by: name", then " | " and the time when it reads as one.
    static QString deletedLine(const QString& language, const Record& record);
    // The invoice name when it is not blank, else "Deleted invoices #n"
    // with its place in the tab counted from 1.
    static QString invoiceTitle(const QString& language, const Record& sale, int position);
    static QString productTitle(const Record& product);
};

}  // namespace ledgio
