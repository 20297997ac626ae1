// The capture sheet driven as a user would: keyboard mode, serial mode with
// its port, rate, connection, status and remembered settings.
#include "json_file_preferences.h"
#include "core/scanner_connection.h"
#include "kit/barcode_scanner_page.h"
#include "kit/pulsing_dot.h"
#include "kit/scanner_sheet.h"
#include "support/fake_serial_ports.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QAbstractButton>
#include <QFloat16>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// What one run of the sheet gave. done tells a finished run from one still waiting; done without a
// code means that the user cancelled.
struct Capture
{
    bool done = false;
    std::optional<QString> code;
};

// Waits for the sheet's answer and stores it. The language and the shared pointer are taken by
// value, so they live in the coroutine's frame while it is suspended. The code is written before
// done, so a test that sees done can read the code.
QCoro::Task<> capture(QWidget* context, QString language, std::shared_ptr<Capture> into)
{
    into->code = co_await BarcodeScannerPage::open(context, std::move(language));
    into->done = true;
}

// Finds a control by type and object name. A missing one ends the whole run through qFatal, so
// callers use the result without a null check.
template <typename T>
T* part(QWidget* sheet, const char* name)
{
    T* widget = sheet->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s in the sheet", name);
    return widget;
}

}  // namespace

// Every test opens the real sheet in its own window and works its controls, while the serial ports
// behind it are a fake. The tests read results from three places: m_capture for the code, pref()
// for the stored settings, and m_ports for what was opened or is to be fed.
class ScannerSheetTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Shared with the platform registry, so changes the tests make here reach the ports the sheet
    // uses.
    std::shared_ptr<FakeSerialPorts> m_ports;
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<Capture> m_capture;

    // Empty when the key is not stored. The tests turn that into a null Json, so waiting for a
    // value also covers the time before it is first written.
    std::optional<Json> pref(const char* key) const { return m_platform->preferences->value(key); }

    // Shows a new window, starts a capture in it and returns its sheet, or null if the window does
    // not become active or no sheet is found. Calling it again within a test replaces the window
    // and the capture but keeps the preferences.
    ScannerSheet* openSheet(const QString& language = QStringLiteral("en"))
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 640);
        m_window->show();
        m_window->activateWindow();
        // Keyboard focus needs an active window, and several tests check or use the focus.
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return nullptr;
        m_capture = std::make_shared<Capture>();
        // A QCoro task starts running at the call and goes on after the returned object is
        // dropped. The sheet is looked up right after this, so it has to exist by the first
        // suspension.
        capture(m_window.get(), language, m_capture);
        auto* sheet = m_window->findChild<ScannerSheet*>();
        if (sheet && !waitForOpenedRoutes(sheet))
            qWarning("The scanner sheet did not finish opening");
        return sheet;
    }

    // setCurrentIndex() alone does not emit activated(), which Qt keeps for choices made by the
    // user, so the signal is sent by hand to act as one.
    void choosePort(ScannerSheet* sheet, const QString& name)
    {
        auto* ports = part<QComboBox>(sheet, "portList");
        const int index = ports->findText(name);
        QVERIFY(index >= 0);
        ports->setCurrentIndex(index);
        Q_EMIT ports->activated(index);
    }

    // Finds the rate by its item data, a number, not by the text shown, such as "19200 bps". The
    // signal is sent by hand as in choosePort().
    void chooseBaud(ScannerSheet* sheet, int rate)
    {
        auto* bauds = part<QComboBox>(sheet, "baudList");
        const int index = bauds->findData(rate);
        QVERIFY(index >= 0);
        bauds->setCurrentIndex(index);
        Q_EMIT bauds->activated(index);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_ports = std::make_shared<FakeSerialPorts>();
        PlatformRegistry::instance().registerPlugin(PluginKind::SerialPorts, m_ports);
    }
    void cleanupTestCase() { m_platform.reset(); }
    // The platform and the fake ports serve all the tests. One test removes a port and another
    // marks one busy, so both lists are set back each time.
    void init()
    {
        m_platform->resetPreferences();
        m_ports->ports = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
        m_ports->busy.clear();
    }
    void cleanup()
    {
        // The window goes first, taking the sheet with it; only then can the count show whether a
        // port was left open.
        m_window.reset();
        QCOMPARE(m_ports->openCount, 0);
    }

    void keyboardModeTakesPrintableAsciiOnly()
    {
        ScannerSheet* sheet = openSheet();
        QVERIFY(sheet);
        auto* field = part<QLineEdit>(sheet, "hidField");
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(part<QPushButton>(sheet, "okButton")->isVisible());
        QCOMPARE(part<QComboBox>(sheet, "baudList")->currentText(), QStringLiteral("9600 bps"));

        QTest::keyClicks(field, QStringLiteral("   "));
        QTest::mouseClick(part<QPushButton>(sheet, "okButton"), Qt::LeftButton);
        // Spaces alone are no code: OK must leave the sheet waiting.
        QVERIFY(neverWithin([&] { return m_capture->done; }));

        field->clear();
        // Typed key by key, as a keyboard with an Arabic layout would.
        for (QChar c : QStringLiteral("AB\u0639C-1\u00e92"))
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_A, QString(c), Qt::NoModifier);
        // The Arabic letter U+0639 and the accented U+00E9 are dropped, leaving AB, C-1 and 2.
        // Every event carries Key_A as its key, so only the text of the event can decide what is
        // kept.
        QCOMPARE(field->text(), QStringLiteral("ABC-12"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(m_capture->done);
        QCOMPARE(m_capture->code.value_or(QString()), QStringLiteral("ABC-12"));
    }

    void cancelGivesNothing()
    {
        ScannerSheet* sheet = openSheet(QStringLiteral("ar"));
        QCOMPARE(part<QPushButton>(sheet, "cancelButton")->text(), QStringLiteral("إلغاء"));
        QTest::mouseClick(part<QPushButton>(sheet, "cancelButton"), Qt::LeftButton);
        QTRY_VERIFY(m_capture->done);
        QVERIFY(!m_capture->code);
    }

    void aSerialScannerGivesItsLineAndTheSettingsAreRemembered()
    {
        ScannerSheet* sheet = openSheet();
        QTest::mouseClick(part<QAbstractButton>(sheet, "serialMode"), Qt::LeftButton);
        QTRY_COMPARE(pref("scanner_mode").value_or(Json()), Json("serial"));
        QVERIFY(!part<QPushButton>(sheet, "okButton")->isVisible());
        auto* connectButton = part<QPushButton>(sheet, "connectButton");
        // No port is chosen yet, so there is nothing to connect to; choosing one below enables the
        // button.
        QVERIFY(!connectButton->isEnabled());
        QCOMPARE(part<QLabel>(sheet, "statusText")->text(), QStringLiteral("Not connected"));

        choosePort(sheet, QStringLiteral("/dev/ttyUSB0"));
        chooseBaud(sheet, 19200);
        QVERIFY(connectButton->isEnabled());
        QTest::mouseClick(connectButton, Qt::LeftButton);
        QTRY_COMPARE(part<QLabel>(sheet, "statusText")->text(), QStringLiteral("Scanner connected and ready"));
        QCOMPARE(connectButton->text(), QStringLiteral("Disconnect"));
        QVERIFY(sheet->findChild<PulsingDot*>()->isVisible());
        QVERIFY(sheet->findChild<PulsingDot*>()->isRunning());
        // The port, the rate and the refresh button are locked while the connection is open.
        QVERIFY(!part<QComboBox>(sheet, "portList")->isEnabled());
        QVERIFY(!part<QComboBox>(sheet, "baudList")->isEnabled());
        QVERIFY(!part<QToolButton>(sheet, "refreshPorts")->isEnabled());
        QTRY_COMPARE(pref("scanner_baud").value_or(Json()), Json(19200));
        QCOMPARE(pref("scanner_com_port").value_or(Json()), Json("/dev/ttyUSB0"));

        // The leading line break ends an empty line, which must not count as a scan, and "12" has
        // no line end yet. The next feed completes it, giving "12345" from two pieces.
        m_ports->reader->feed("\r\n12");
        QVERIFY(neverWithin([&] { return m_capture->done; }));
        m_ports->reader->feed("345\r\n");
        QTRY_VERIFY(m_capture->done);
        QCOMPARE(m_capture->code.value_or(QString()), QStringLiteral("12345"));
        QTRY_COMPARE(m_ports->openCount, 0);

        // The next sheet opens in serial mode on that port and rate, not connected.
        sheet = openSheet();
        QCOMPARE(part<QComboBox>(sheet, "portList")->currentText(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(part<QComboBox>(sheet, "baudList")->currentText(), QStringLiteral("19200 bps"));
        QCOMPARE(sheet->connection().status(), SerialStatus::Idle);
        QCOMPARE(m_ports->openCount, 0);
        // Another rate, closed without connecting: the stored rate stays.
        chooseBaud(sheet, 2400);
        QTest::mouseClick(part<QPushButton>(sheet, "cancelButton"), Qt::LeftButton);
        QTRY_VERIFY(m_capture->done);
        // A rate is stored by connecting, not by choosing: 2400 was picked and the sheet
        // cancelled, so 19200 remains.
        QCOMPARE(pref("scanner_baud").value_or(Json()), Json(19200));
    }

    void aPortThatWillNotOpen()
    {
        ScannerSheet* sheet = openSheet();
        QTest::mouseClick(part<QAbstractButton>(sheet, "serialMode"), Qt::LeftButton);
        m_ports->busy.insert(QStringLiteral("/dev/ttyS0"));
        choosePort(sheet, QStringLiteral("/dev/ttyS0"));
        QTest::mouseClick(part<QPushButton>(sheet, "connectButton"), Qt::LeftButton);
        QTRY_COMPARE(part<QLabel>(sheet, "statusText")->text(), QStringLiteral("Failed to open port"));
        // After a failure the button offers Connect again, so the user can retry without choosing
        // the port anew.
        QVERIFY(part<QPushButton>(sheet, "connectButton")->isEnabled());
        QCOMPARE(part<QPushButton>(sheet, "connectButton")->text(), QStringLiteral("Connect"));
        QVERIFY(!sheet->findChild<PulsingDot*>()->isVisible());
    }

    void backToKeyboardModeClosesThePort()
    {
        ScannerSheet* sheet = openSheet();
        QTest::mouseClick(part<QAbstractButton>(sheet, "serialMode"), Qt::LeftButton);
        choosePort(sheet, QStringLiteral("/dev/ttyS0"));
        QTest::mouseClick(part<QPushButton>(sheet, "connectButton"), Qt::LeftButton);
        // The port must be seen open first; otherwise the later wait for 0 would pass at once and
        // prove nothing.
        QTRY_COMPARE(m_ports->openCount, 1);
        QTest::mouseClick(part<QAbstractButton>(sheet, "hidMode"), Qt::LeftButton);
        QTRY_COMPARE(m_ports->openCount, 0);
        QCOMPARE(sheet->connection().status(), SerialStatus::Idle);
        QTRY_VERIFY(part<QLineEdit>(sheet, "hidField")->hasFocus());
        QTRY_COMPARE(pref("scanner_mode").value_or(Json()), Json("hid"));
    }

    void refreshDropsAPortThatWasUnplugged()
    {
        ScannerSheet* sheet = openSheet();
        QTest::mouseClick(part<QAbstractButton>(sheet, "serialMode"), Qt::LeftButton);
        choosePort(sheet, QStringLiteral("/dev/ttyUSB0"));
        // Removes /dev/ttyUSB0, the last entry and the one just chosen. After the refresh the
        // combo box is at -1, Qt's value for no selection, and does not fall back to the remaining
        // port.
        m_ports->ports.removeLast();
        QTest::mouseClick(part<QToolButton>(sheet, "refreshPorts"), Qt::LeftButton);
        QCOMPARE(part<QComboBox>(sheet, "portList")->currentIndex(), -1);
        QVERIFY(!part<QPushButton>(sheet, "connectButton")->isEnabled());
        QCOMPARE(part<QLabel>(sheet, "statusText")->text(), QStringLiteral("Not connected"));
    }
};

QTEST_MAIN(ScannerSheetTest)
#include "test_scanner_sheet.moc"
