#pragma once

#include "core/platform/serial_ports.h"

#include <QPointer>
#include <QSet>

namespace ledgio::test {

// A port opened by the fake: the test feeds it bytes or a read failure.
class FakeSerialReader : public SerialReader
{

public:
    using SerialReader::SerialReader;
    void feed(const QByteArray& bytes) { Q_EMIT received(bytes); }
    void fail(const QString& message = QStringLiteral("read failed")) { Q_EMIT failed(message); }
};

// Serial ports without hardware: a list of names, ports that refuse to open,
// and the reader of the last open port.
class FakeSerialPorts : public SerialPorts
{
public:
    QStringList portNames() const override { return ports; }
    QCoro::Task<SerialOpenResult> open(QString name, int baud) override;

    QStringList ports;
    QSet<QString> busy;            // opening these fails
    QStringList opened;            // "name@baud" of every successful open
    int openCount = 0;             // ports open now
    QPointer<FakeSerialReader> reader;  // the last one opened
};

}  // namespace ledgio::test
