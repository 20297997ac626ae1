#pragma once

#include "core/platform/platform_registry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <memory>

namespace ledgio {

// An open serial port that is being read. Bytes arrive through `received`
// on the interface thread, in the order they came; a read failure arrives
// once through `failed` and ends the reading (the port stays open until the
// object goes). Deleting the object stops reading and closes the port.
class SerialReader : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void received(const QByteArray& bytes);
    void failed(const QString& message);
};

// What opening a port gave: the reader, or the reason it failed.
struct SerialOpenResult
{
    std::unique_ptr<SerialReader> reader;
    QString error;
};

// The serial ports of this computer (barcode scanners on a serial line).
class SerialPorts : public PlatformPlugin
{
public:
    // The system names of the ports present now ("/dev/ttyUSB0"), sorted;
    // empty when listing fails.
    virtual QStringList portNames() const = 0;

    // Opens the port for reading only at that rate with 8 data bits, no
    // parity, 1 stop bit and no flow control, and starts reading it.
    virtual QCoro::Task<SerialOpenResult> open(QString name, int baud) = 0;

    static SerialPorts& get();
};

}  // namespace ledgio
