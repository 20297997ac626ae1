#pragma once

#include "core/platform/platform_registry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace ledgio {

// How a print ended: handed to the printer, cancelled by the user in the
// dialog, or failed (the document could not be read or drawn, the printer
// refused it).
enum class PrintOutcome { Printed, Cancelled, Failed };

// Sends documents to a printer.
class Printing : public PlatformPlugin
{
public:
    // Offers the print dialog for a PDF document and prints it.
    virtual QCoro::Task<PrintOutcome> printPdf(QByteArray pdf, QString jobName) = 0;

    static Printing& get();
};

}  // namespace ledgio
