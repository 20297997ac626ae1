#pragma once

#include "platform/serial_ports.h"

namespace ledgio {

// Serial ports found by libserialport.
class LibSerialPorts : public SerialPorts
{
public:
    QStringList portNames() const override;
};

}  // namespace ledgio
