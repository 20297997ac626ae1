#pragma once

#include "core/json.h"
#include "documents/inst_document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>

namespace ledgio {

// The institution's printed documents as A4 PDF bytes: a quote or invoice
// under the invoice header, the shop-style commercial invoice of products,
// and the invoice of one contract instalment. Right to left for Arabic.
// Header pictures are read only from inside the documents folder. The
// layout runs off the interface thread.
class InstitutionPdfService
{
public:
    static QCoro::Task<QByteArray> buildInstitutionDocumentPdf(QString currency, InstDocument document, QString language,
                                                               Record orgInfo);
    static QCoro::Task<QByteArray> buildCommercialInvoicePdf(QString servedBy, QString currency, InstDocument document,
                                                             QString language, Record orgInfo,
                                                             QHash<QString, QString> productCodes, double oldCredit);
    static QCoro::Task<QByteArray> buildInstitutionInvoicePdf(Record contract, QString currency, Record instalment,
                                                              QString language, Record orgInfo);

    // The HTML each of them lays out, without pictures or bars.
    static QString documentHtml(const QString& currency, const InstDocument& document, const QString& language,
                                const Record& orgInfo);
    static QString commercialHtml(const QString& servedBy, const QString& currency, const InstDocument& document,
                                  const QString& language, const Record& orgInfo, const QHash<QString, QString>& productCodes,
                                  double oldCredit);
    static QString instalmentHtml(const Record& contract, const QString& currency, const Record& instalment,
                                  const QString& language, const Record& orgInfo);

    // The figures of the commercial invoice's totals box.
    struct CommercialFigures
    {
        bool taxShown = false;
        double total = 0;
        double newTotal = 0;
        double paid = 0;
        double remaining = 0;
        double articles = 0;
    };
    static CommercialFigures commercialFigures(const InstDocument& document, double oldCredit);

    // The picture of a serial's Code 128 bars; null when it cannot be coded.
    static QImage serialBars(const QString& serial);
    static constexpr char kBarsImage[] = "serial-bars";
};

}  // namespace ledgio
