#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace ledgio {

class RecordLists;

// The official invoice of one contract instalment: the header must name
// the institution; the instalment gets an invoice serial the first time
// (from the counter every institution invoice shares) and keeps it; then
// the PDF is offered to print or to save and share.
class InstitutionInvoiceService
{
public:
    // The instalment at `paymentIndex` of the contract with that id in the
    // lists' "contracts". `serialGiven` is called once the instalment holds
    // its new serial in the lists (the caller saves them). A second press
    // for the same instalment while one runs is ignored.
    static QCoro::Task<> generate(QWidget* context, RecordLists& lists, std::string contractId, int paymentIndex,
                                  QString currency, QString language, std::function<void()> serialGiven);

    // The next invoice serial; the counter is advanced and stored before
    // the serial is given. Nothing when the header could not be written.
    static QCoro::Task<std::optional<std::string>> _nextSerial();

    // The name and subject of the saved and shared file of a serial.
    static QString fileName(const QString& serial) { return QStringLiteral("invoice_") + serial; }
    static QString subject(const QString& serial) { return QStringLiteral("Invoice ") + serial; }
};

}  // namespace ledgio
