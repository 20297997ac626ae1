#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace ledgio {

// The two documents a purchase order is shared as: a plain text for the
// share sheet and WhatsApp, and a one-page A4 PDF. Both are in the
// interface language with amounts in the given currency.
class PurchaseExportService
{
public:
    // The order as lines of text, each ended by a line feed.
    static QString buildText(const Record& order, const QString& currency, const QString& language);

    // The order as A4 PDF bytes, right to left for "ar". Built off the
    // interface thread.
    static QCoro::Task<QByteArray> buildPdf(Record order, QString currency, QString language);
    // The HTML that buildPdf lays out.
    static QString pdfHtml(const Record& order, const QString& currency, const QString& language);

    // The name the PDF is saved under: "purchase_" and the order's top-level
    // `product`, "purchase" when it has none.
    static QString pdfName(const Record& order);
};

}  // namespace ledgio
