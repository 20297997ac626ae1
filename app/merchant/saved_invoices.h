#pragma once

#include "core/json.h"

#include <QColor>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ledgio {

// The rules of the saved-invoices list: which sales it shows, how each row
// reads, and the two changes made from a row (paid in full, moved to the
// trash). Rows refer to a sale by its position in the whole sales list.
class SavedInvoices
{
public:
    // Positions of the sales that are not in the trash, in list order.
    static std::vector<std::size_t> visibleSales(const RecordList& sales);

    // "paymentStatus", "paid" when missing.
    static std::string statusOf(const Record& sale);
    // "Paid", "Partial", or "Debt" for any other status.
    static QString statusLabel(const std::string& status, const QString& language);
    static QColor statusColor(const std::string& status);

    // The sale's "invoiceName" when present (an empty name stays empty);
    // otherwise "فاتورة #" and the number counted down from the top row:
    // `visibleCount` for row 0, 1 for the last one.
    static QString invoiceName(const Record& sale, std::size_t visibleCount, std::size_t row);
    static int lineCount(const Record& sale);
    // The customer's name, "—" when missing or empty.
    static QString customerText(const Record& sale);
    // Day/month/year without leading zeros (5/3/2026); "—" when "date"
    // does not read as a date.
    static QString dateText(const Record& sale);
    // "total" without decimals and the currency code.
    static QString totalText(const Record& sale, const QString& currency);

    // "✏️ Edited by: name | 05/03/2026 - 09:07" for a sale that counts as
    // edited; none otherwise. The time is left out when it does not read.
    static std::optional<QString> modifiedLine(const Record& sale, const QString& language);
    // 05/03/2026 - 09:07; "" when the text is no date and time.
    static QString auditFmtDateTime(const std::string& text);

    // Paid in full: "paymentStatus" "paid" and "paidAmount" the total as a
    // real (0 when the sale has none). Nothing else changes.
    static void markAsPaid(Record& sale);
    // Gives the sale an id when it has none and stamps it as trashed by
    // `actor`. The sale keeps its lines: its stock stays taken.
    static void moveToTrash(Record& sale, const std::string& actor);

    // The name part of the PDF file and the share subject.
    static QString pdfName(const Record& sale);
    // The question of the trash dialog: Delete "name"؟
    static QString deleteQuestion(const Record& sale, const QString& language);
};

}  // namespace ledgio
