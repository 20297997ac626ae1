#pragma once

#include "platform/platform_registry.h"

#include <QStringList>

namespace ledgio {

// The serial ports of this computer (barcode scanners on a serial line).
class SerialPorts : public PlatformPlugin
{
public:
    // The system names of the ports present now ("/dev/ttyUSB0"), sorted.
    virtual QStringList portNames() const = 0;

    static SerialPorts& get();
};

}  // namespace ledgio
