#include "merchant/invoice_save_service.h"

#include "core/audit.h"
#include "merchant/inventory_item.h"
#include "core/date_time.h"
#include "core/number_text.h"

#include <cmath>

namespace ledgio {

PaymentForm InvoiceSaveService::initialForm(const Record* sale)
{
    PaymentForm form;
    if (sale) {
        form.invoiceName = toQString(textOf(*sale, "invoiceName"));
        form.customerName = toQString(textOf(*sale, "customerName"));
        form.customerPhone = toQString(textOf(*sale, "customerPhone"));
        const QString status = toQString(textOf(*sale, "paymentStatus"));
        if (!status.isEmpty())
            form.status = status;
    }
    form.paidAmount = formatAmount(sale ? numberOf(*sale, "paidAmount") : 0.0, 2);
    return form;
}

std::variant<double, QString> InvoiceSaveService::validate(const PaymentForm& form, double total)
{
    if (form.invoiceName.trimmed().isEmpty())
        return QStringLiteral("invoice_name_required");
    if (form.status != QLatin1String("paid") && form.customerName.trimmed().isEmpty())
        return QStringLiteral("customer_name_required");
    if (form.status == QLatin1String("paid"))
        return total;
    if (form.status == QLatin1String("debt"))
        return 0.0;
    // Typed as people type numbers: "٣٠٫٥" and "30,5" read 30.5.
    const auto paid = readTypedNumber(form.paidAmount).value;
    if (!paid || *paid <= 0.0 || *paid >= total)
        return QStringLiteral("paid_amount_invalid");
    return *paid;
}

Record InvoiceSaveService::buildRecord(const RecordList& cartLines, double total, const PaymentForm& form, double paid,
                                       std::optional<std::int64_t> serial, const Record& shop, const Record* edited)
{
    Record record = edited && edited->is_object() ? *edited : Record::object();
    Json items = Json::array();
    for (const auto& line : cartLines)
        items.push_back(line);
    record["items"] = std::move(items);
    record["total"] = total;
    const std::string keptDate = edited ? textOf(*edited, "date") : std::string();
    record["date"] = keptDate.empty() ? Clock::now().toIso() : keptDate;
    record["shop"] = shop.is_object() ? shop : Record::object();
    record["invoiceName"] = toStd(form.invoiceName.trimmed());
    if (serial)
        record["invoiceSerial"] = *serial;
    else
        record.erase("invoiceSerial");
    record["paymentStatus"] = toStd(form.status);
    record["paidAmount"] = paid;
    record["customerName"] = toStd(form.customerName.trimmed());
    record["customerPhone"] = toStd(form.customerPhone.trimmed());
    if (edited) {
        record["lastEditedAt"] = Clock::now().toIso();
        // A sale saved from the editor is live again.
        record.erase("deletedBy");
        record.erase("deletedAt");
    }
    return record;
}

void InvoiceSaveService::commitStock(RecordList& inventory, const RecordList& cartLines,
                                     const std::function<void(const Record&)>& changed)
{
    for (const auto& line : cartLines) {
        const auto at = InventoryItem::findByName(inventory, textOf(line, "name"));
        if (!at)
            continue;
        Record& product = inventory[*at];
        product["sold"] = wholeNumberOf(product, "sold") + wholeNumberOf(line, "qty");
        if (changed)
            changed(product);
    }
}

double InvoiceSaveService::totalOf(const RecordList& cartLines)
{
    double total = 0.0;
    for (const auto& line : cartLines)
        total += numberOf(line, "total");
    return total;
}

}  // namespace ledgio
