#pragma once

#include "core/platform/serial_ports.h"

namespace ledgio {

// Serial ports listed, opened, configured and read through libserialport.
// An open port is read on the interface thread's event loop: a notifier on
// its file handle wakes the reader when bytes are waiting, and the reader
// takes them without blocking.
class LibSerialPorts : public SerialPorts
{
public:
    QStringList portNames() const override;
    QCoro::Task<SerialOpenResult> open(QString name, int baud) override;
};

}  // namespace ledgio
