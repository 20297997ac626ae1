// The serial ports of the host through libserialport: listing, and opening
// names that are no serial port.
#include "lib_serial_ports.h"
#include "support/test_platform.h"

#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

// Compares the host's port list with a sorted copy of itself, so a machine without ports passes
// too, and expects that opening an absent path, a device file that is no serial port, or an empty
// name gives a result with no reader and a non-empty error text.
class SerialHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listingGivesSortedNames()
    {
        const QStringList names = LibSerialPorts().portNames();
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
    }

    void namesThatAreNoSerialPortFailWithAReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("absent") << "/dev/ttyLEDGIO-absent";
        QTest::newRow("not a device") << "/dev/null";
        QTest::newRow("empty") << "";
    }
    void namesThatAreNoSerialPortFailWithAReason()
    {
        QFETCH(QString, name);
        LibSerialPorts ports;
        const SerialOpenResult result = await(ports.open(name, 9600));
        QVERIFY(!result.reader);
        QVERIFY(!result.error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(SerialHostTest)
#include "test_serial_host.moc"
