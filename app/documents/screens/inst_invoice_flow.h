#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace ledgio {

class RecordLists;

// Issuing the official invoice of one contract instalment from a screen:
// the header must name the institution; the instalment gets its serial
// from the counter every institution invoice shares; then the PDF is
// offered to print or to save and share.
class InstitutionInvoiceFlow
{
public:
    // The instalment at `paymentIndex` of the contract with that id in the
    // lists' "contracts". `serialGiven` is called once the instalment holds
    // its new serial in the lists (the caller saves them). A second press
    // for the same instalment while one runs is ignored.
    static QCoro::Task<> generate(QWidget* context, RecordLists& lists, std::string contractId, int paymentIndex,
                                  QString currency, QString language, std::function<void()> serialGiven);
};

}  // namespace ledgio
