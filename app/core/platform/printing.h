#pragma once

#include "core/platform/platform_registry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace ledgio {

// Sends documents to a printer.
class Printing : public PlatformPlugin
{
public:
    // Offers the print dialog for a PDF document and prints it. True when it
    // was handed to the printer, false when cancelled or not printable.
    virtual QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) = 0;

    static Printing& get();
};

}  // namespace ledgio
