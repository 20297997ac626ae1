/*
 * Finds, restores and removes trashed records that still sit in their ordinary lists, and words
 * the lines that describe them. Whether a record is in the trash is asked of Audit each time, so
 * nothing is kept here between calls. The finders return positions, which is also what
 * deleteForever() takes. A removal shifts the records behind it, so positions found earlier must
 * be collected again afterwards.
 */
#include "merchant/merchant_trash.h"

#include "l10n/app_localizations.h"
#include "core/audit.h"
#include "merchant/audit_log.h"
#include "core/number_text.h"

#include <algorithm>

namespace ledgio {

std::vector<std::size_t> MerchantTrash::trashedInvoices(const RecordList& sales)
{
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < sales.size(); ++i) {
        if (sales[i].is_object() && Audit::isTrashed(sales[i]))
            positions.push_back(i);
    }
    return positions;
}

std::vector<std::size_t> MerchantTrash::deletedProducts(const RecordList& products)
{
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < products.size(); ++i) {
        if (products[i].is_object() && Audit::isDeleted(products[i]))
            positions.push_back(i);
    }
    return positions;
}

void MerchantTrash::restore(Record& record)
{
    Audit::restore(record);
}

std::size_t MerchantTrash::deleteForever(RecordList& list, std::size_t index)
{
    // Accepts either mark, because this function is not told whether it was handed sales or
    // products.
    const auto inTrash = [](const Record& record) {
        return record.is_object() && (Audit::isTrashed(record) || Audit::isDeleted(record));
    };
    // A position past the end or on a live record removes nothing, and the caller sees 0.
    if (index >= list.size() || !inTrash(list[index]))
        return 0;
    // Held as a string of its own, because the record it comes from is among those erased below.
    const std::string id = textOf(list[index], "id");
    // Without an id only the record at the index goes; matching on the empty text would take every
    // other trashed record that lacks an id.
    if (id.empty()) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        return 1;
    }
    // A live record that shares the id (a copy restored or pulled since) stays.
    return std::erase_if(list, [&](const Record& record) { return inTrash(record) && textOf(record, "id") == id; });
}

void MerchantTrash::emptyAll(RecordList& sales, RecordList& products)
{
    std::erase_if(sales, [](const Record& sale) { return sale.is_object() && Audit::isTrashed(sale); });
    std::erase_if(products, [](const Record& product) { return product.is_object() && Audit::isDeleted(product); });
}

QString MerchantTrash::deletedLine(const QString& language, const Record& record)
{
    const std::string actor = textOf(record, "deletedBy");
    QString line = LedgioLocalizations::t(language, QStringLiteral("audit_deleted_by")) + QStringLiteral(": ")
                   + (actor.empty() ? QStringLiteral("—") : isolatedText(toQString(actor)));
    const QString time = AuditLog::formatTime(textOf(record, "deletedAt"));
    if (!time.isEmpty())
        line += QStringLiteral(" | ") + time;
    return line;
}

QString MerchantTrash::invoiceTitle(const QString& language, const Record& sale, int position)
{
    const QString name = toQString(textOf(sale, "invoiceName"));
    // Trimming only decides whether the name is blank; a name with outer spaces is returned as
    // stored.
    if (!name.trimmed().isEmpty())
        return name;
    return LedgioLocalizations::t(language, QStringLiteral("trash_tab_invoices")) + QStringLiteral(" #")
           + QString::number(position);
}

QString MerchantTrash::productTitle(const Record& product)
{
    const std::string name = textOf(product, "name");
    return name.empty() ? QStringLiteral("—") : toQString(name);
}

}  // namespace ledgio
