/*
 * Refuses unknown names first, then busy ones; otherwise hands the caller a new reader and keeps a
 * weak pointer for the test to drive.
 */
#include "support/fake_serial_ports.h"

namespace ledgio::test {

QCoro::Task<SerialOpenResult> FakeSerialPorts::open(QString name, int baud)
{
    SerialOpenResult result;
    if (!ports.contains(name)) {
        result.error = QStringLiteral("No such port");
        co_return result;
    }
    if (busy.contains(name)) {
        result.error = QStringLiteral("Device or resource busy");
        co_return result;
    }
    auto reader = std::make_unique<FakeSerialReader>();
    ++openCount;
    // Destroying the reader closes the port; this object must outlive its readers.
    QObject::connect(reader.get(), &QObject::destroyed, [this] { --openCount; });
    opened << name + QLatin1Char('@') + QString::number(baud);
    this->reader = reader.get();
    result.reader = std::move(reader);
    co_return result;
}

}  // namespace ledgio::test
