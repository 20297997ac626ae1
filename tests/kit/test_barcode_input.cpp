// Barcode input: the keyboard wedge, the serial line splitter and the serial
// scanner connection with its remembered settings.
#include "json_file_preferences.h"
#include "core/platform/preferences.h"
#include "core/scanner_connection.h"
#include "core/serial_line_splitter.h"
#include "support/fake_serial_ports.h"
#include "support/test_platform.h"
#include "kit/barcode_wedge_listener.h"

#include <QFloat16>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// A screen with one field, wrapped in the wedge, on a clock the test moves.
struct WedgeFixture
{
    // Both lambdas capture this, so a fixture must stay where it was built; after a move, codes
    // would still be added to the old object. The field belongs to the screen through its Qt
    // parent and is only borrowed here.
    WedgeFixture()
    {
        auto* screen = new QWidget;
        auto* layout = new QVBoxLayout(screen);
        field = new QLineEdit(screen);
        layout->addWidget(field);
        listener = std::make_unique<BarcodeWedgeListener>(screen, [this](const QString& code) { codes << code; });
        listener->setClock([this] { return now; });
        listener->show();
        listener->activateWindow();
        if (!QTest::qWaitForWindowActive(listener.get()))
            qWarning("The scanner window did not become active");
        // Focus comes after the wait because a widget holds keyboard focus only while its window
        // is the active one.
        field->setFocus();
    }

    // Keys of `text` `gapMs` apart, then Return `enterGapMs` after the last.
    void type(const QString& text, int gapMs, int enterGapMs = -1)
    {
        for (QChar c : text) {
            // The clock moves before the key, so the gap also separates the first character from
            // whatever came earlier. type("12", 20) sends its keys at +20 and +40 ms.
            now += gapMs;
            QTest::keyClick(field, c.toLatin1());
        }
        // The default of -1 sends no Return, which lets a test build one code from several calls;
        // 0 would send it at the same instant as the last character.
        if (enterGapMs >= 0) {
            now += enterGapMs;
            QTest::keyClick(field, Qt::Key_Return);
        }
    }

    // Milliseconds, moved only by type() and the tests, so the gaps are exact however slowly the
    // machine runs.
    std::int64_t now = 1'700'000'000'000;
    QLineEdit* field = nullptr;
    std::unique_ptr<BarcodeWedgeListener> listener;
    QStringList codes;
};

}  // namespace

// The wedge tests send key events through WedgeFixture, the splitter tests feed raw bytes, and the
// connection tests run ScannerConnection against fake ports and test preferences. The platform and
// the ports live for the whole run, while init() restores settings and port lists before every
// test function and data row.
class BarcodeInputTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Shared with the plugin registry, so a change made here is what the scanner sees at its next
    // call.
    std::shared_ptr<FakeSerialPorts> m_ports;

    // Reads the store directly, past any ScannerConnection, so a test sees what was really saved.
    // A key never written gives an empty optional.
    std::optional<Json> pref(const char* key) const { return m_platform->preferences->value(key); }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_ports = std::make_shared<FakeSerialPorts>();
        // ScannerConnection is built without arguments and reaches its ports through this
        // registration.
        PlatformRegistry::instance().registerPlugin(PluginKind::SerialPorts, m_ports);
    }
    void cleanupTestCase() { m_platform.reset(); }
    void init()
    {
        m_platform->resetPreferences();
        m_ports->ports = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")};
        m_ports->busy.clear();
        // openCount is not reset here. A test that ends while connected relies on the scanner's
        // destruction to release the port, or later checks for a count of 1 would be off.
        m_ports->opened.clear();
    }

    void wedge_data()
    {
        QTest::addColumn<QStringList>("keys");  // "text:gap", the last one "enter:gap"
        QTest::addColumn<QString>("code");      // "" : nothing reported
        QTest::addColumn<bool>("enterReachesField");
        QTest::newRow("four digits 20 ms apart") << QStringList{"1234:20", "enter:20"} << "1234" << false;
        QTest::newRow("three digits are not enough") << QStringList{"123:20", "enter:20"} << "" << true;
        // The 150 ms before "3" drops the "12" already held, so only "3456" is left when Enter
        // comes.
        QTest::newRow("a pause starts afresh") << QStringList{"12:20", "3:150", "456:20", "enter:20"} << "3456"
                                               << false;
        QTest::newRow("enter too late") << QStringList{"1234:20", "enter:150"} << "" << true;
        QTest::newRow("thirteen digits 10 ms apart") << QStringList{"4006381333931:10", "enter:20"}
                                                     << "4006381333931" << false;
        // Every 200 ms gap starts the buffer again, so Enter finds just "7", too short for a code,
        // and passes through as ordinary typing.
        QTest::newRow("a person typing") << QStringList{"1234567:200", "enter:50"} << "" << true;
        // Five characters arrive, but three remain after trimming, one short of the four a code
        // needs.
        QTest::newRow("blanks trimmed before the length test") << QStringList{" 123 :20", "enter:20"} << "" << true;
        // The limit is inclusive, both between characters and before Enter.
        QTest::newRow("exactly 100 ms still counts") << QStringList{"1234:100", "enter:100"} << "1234" << false;
    }
    void wedge()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, code);
        QFETCH(bool, enterReachesField);
        WedgeFixture f;
        QSignalSpy returns(f.field, &QLineEdit::returnPressed);
        for (const QString& step : keys) {
            // Splitting at the last colon keeps everything before it as text, blanks included,
            // which the trimming row needs.
            const QString text = step.section(QLatin1Char(':'), 0, -2);
            const int gap = step.section(QLatin1Char(':'), -1).toInt();
            if (text == QLatin1String("enter"))
                f.type({}, 0, gap);
            else
                f.type(text, gap);
        }
        // Comparing the whole list also catches a code that is reported twice.
        QCOMPARE(f.codes, code.isEmpty() ? QStringList{} : QStringList{code});
        // A Return that ends a code must be swallowed, or the field would act on it as well; any
        // other Return must arrive as usual.
        QCOMPARE(returns.size(), enterReachesField ? 1 : 0);
    }

    void wedgeCharactersStillReachTheField()
    {
        WedgeFixture f;
        f.type(QStringLiteral("9876"), 10, 10);
        QCOMPARE(f.field->text(), QStringLiteral("9876"));
        QCOMPARE(f.codes, QStringList{QStringLiteral("9876")});
        // The buffer was emptied: a lone Enter right after reports nothing.
        f.type({}, 0, 5);
        QCOMPARE(f.codes.size(), 1);
    }

    void wedgeIgnoresShiftAndRepeats()
    {
        WedgeFixture f;
        f.type(QStringLiteral("12"), 20);
        // Shift comes 90 ms after "2" and "3" another 60 ms later. Had Shift moved the time, "3"
        // would seem only 60 ms late and "12345" would be reported; instead "345" is left, which
        // is too short.
        f.now += 90;
        QTest::keyClick(f.field, Qt::Key_Shift);  // no character: time and buffer stay
        f.now += 60;
        QTest::keyClick(f.field, '3');
        f.type(QStringLiteral("45"), 20, 20);
        // The Shift did not move the time, so "3" came 150 ms after "2".
        QCOMPARE(f.codes, QStringList{});
        // "1" follows "5" by just 40 ms, so the result "1234" also shows that an Enter which
        // reports nothing still empties the buffer. Otherwise the code would be "3451234".
        f.type(QStringLiteral("1234"), 20);
        f.now += 20;
        // Auto-repeat and release events are built by hand and given straight to handleKey. Both
        // must be declined and leave the buffer whole, since the keypad Enter below still has to
        // find "1234".
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QVERIFY(!f.listener->handleKey(repeat));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QVERIFY(!f.listener->handleKey(release));
        QTest::keyClick(f.field, Qt::Key_Enter);  // the keypad Enter ends a code too
        QCOMPARE(f.codes, QStringList{QStringLiteral("1234")});
    }

    void wedgeLeavesAnotherModalDialogAlone()
    {
        WedgeFixture f;
        // The dialog is a child of the listener, so parentage alone must not make its keys count
        // as the screen's.
        QDialog dialog(f.listener.get());
        auto* other = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(other);
        dialog.setModal(true);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        other->setFocus();
        QSignalSpy returns(other, &QLineEdit::returnPressed);
        // Four digits 10 ms apart would be a valid code on the screen itself, so only the dialog
        // being in front explains why none is reported.
        for (char c : {'5', '6', '7', '8'}) {
            f.now += 10;
            QTest::keyClick(other, c);
        }
        f.now += 10;
        QTest::keyClick(other, Qt::Key_Return);
        QCOMPARE(f.codes, QStringList{});
        QCOMPARE(returns.size(), 1);
        QCOMPARE(other->text(), QStringLiteral("5678"));
    }

    void lineSplitter_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QStringList>>("lines");  // after each chunk
        QTest::newRow("one line") << QList<QByteArray>{"12345\r\n"} << QList<QStringList>{{"12345"}};
        QTest::newRow("two chunks") << QList<QByteArray>{"12", "345\r\n"} << QList<QStringList>{{}, {"12345"}};
        QTest::newRow("empty lines skipped, blanks trimmed")
            << QList<QByteArray>{"\r\n\r\n  987  \n"} << QList<QStringList>{{"987"}};
        // A carriage return does not end a line; the bytes wait for a line feed.
        QTest::newRow("no line feed, nothing") << QList<QByteArray>{"12345\r", "678"}
                                               << QList<QStringList>{{}, {}};
        // "3" has no line feed yet and stays pending, so it is missing from the result.
        QTest::newRow("two codes in one chunk") << QList<QByteArray>{"1\n2\n3"}
                                                << QList<QStringList>{{"1", "2"}};
        QTest::newRow("bytes above 127 are one character each")
            << QList<QByteArray>{"\xe9\xff\n"} << QList<QStringList>{{QString::fromLatin1("\xe9\xff")}};
    }
    void lineSplitter()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QStringList>, lines);
        // One splitter serves all chunks of a row, since the unfinished tail has to carry over
        // from one feed to the next.
        SerialLineSplitter splitter;
        for (qsizetype i = 0; i < chunks.size(); ++i)
            QCOMPARE(splitter.feed(chunks[i]), lines[i]);
    }

    void lineSplitterKeepsAtMostTheLast4KiB()
    {
        SerialLineSplitter splitter;
        const QByteArray noise(10'000, 'x');
        for (int i = 0; i < 50; ++i)
            QVERIFY(splitter.feed(noise).isEmpty());
        // 500,000 bytes went in without a line feed. The cap keeps a device that never ends a line
        // from filling memory.
        QCOMPARE(splitter.pending().size(), SerialLineSplitter::kMaxPending);
        // A line that ends after the noise is the tail of it.
        const QStringList lines = splitter.feed("42\n");
        QCOMPARE(lines.size(), 1);
        // The cap applies to what is left over after a feed, not to the line being completed: the
        // full buffer plus "42" comes back uncut.
        QCOMPARE(lines.first().size(), SerialLineSplitter::kMaxPending + 2);
        QVERIFY(lines.first().endsWith(QLatin1String("x42")));
        QVERIFY(splitter.pending().isEmpty());
    }

    void noStoredSettingsMeanHidWithoutAPortAt9600()
    {
        ScannerConnection scanner;
        scanner.refreshPorts();
        await(scanner.loadPrefs());
        QCOMPARE(scanner.mode(), QStringLiteral("hid"));
        QVERIFY(!scanner.selectedPort());
        QCOMPARE(scanner.baud(), 9600);
        // Without a selected port there is nothing to open, so connecting is not offered.
        QVERIFY(!scanner.canConnect());
        QCOMPARE(scanner.status(), SerialStatus::Idle);
    }

    void aFirstConnectionRemembersTheSettings()
    {
        {
            ScannerConnection scanner;
            scanner.refreshPorts();
            await(scanner.loadPrefs());
            await(scanner.setMode(QStringLiteral("serial")));
            scanner.selectPort(QStringLiteral("/dev/ttyUSB1"));
            scanner.setBaud(19200);
            await(scanner.connectSerial());
            QCOMPARE(scanner.status(), SerialStatus::Ready);
            // The fake notes each opening as port@rate, which shows that the chosen rate reached
            // the port and that it was opened just once.
            QCOMPARE(m_ports->opened, QStringList{QStringLiteral("/dev/ttyUSB1@19200")});
            QCOMPARE(*pref("scanner_mode"), Json("serial"));
            QCOMPARE(*pref("scanner_com_port"), Json("/dev/ttyUSB1"));
            QCOMPARE(*pref("scanner_baud"), Json(19200));
            // Another rate chosen, never connected: not remembered.
            scanner.closeSerial();
            scanner.setBaud(4800);
        }
        QCOMPARE(m_ports->openCount, 0);
        QCOMPARE(*pref("scanner_baud"), Json(19200));
        // A second connection stands in for the next start of the program: it can know the
        // settings only from the store.
        ScannerConnection next;
        next.refreshPorts();
        await(next.loadPrefs());
        QCOMPARE(next.mode(), QStringLiteral("serial"));
        QCOMPARE(next.selectedPort().value_or(QString()), QStringLiteral("/dev/ttyUSB1"));
        QCOMPARE(next.baud(), 19200);
        // Loading restores the choice but does not open the port.
        QCOMPARE(next.status(), SerialStatus::Idle);
    }

    void aPortThatWillNotOpenShowsTheErrorAndMayBeTriedAgain()
    {
        ScannerConnection scanner;
        scanner.refreshPorts();
        m_ports->busy.insert(QStringLiteral("/dev/ttyUSB0"));
        scanner.selectPort(QStringLiteral("/dev/ttyUSB0"));
        await(scanner.connectSerial());
        QCOMPARE(scanner.status(), SerialStatus::Error);
        QCOMPARE(ScannerConnection::statusKey(scanner.status()), QStringLiteral("scanner_port_error"));
        QVERIFY(scanner.canConnect());
        // Neither setMode nor loadPrefs was called and init() cleared the store, so a value here
        // could only come from the failed attempt. Settings are remembered after a successful
        // opening, not before.
        QVERIFY(!pref("scanner_mode"));
        m_ports->busy.clear();
        await(scanner.connectSerial());
        QCOMPARE(scanner.status(), SerialStatus::Ready);
    }

    void linesFromThePortGiveTheCode()
    {
        ScannerConnection scanner;
        scanner.refreshPorts();
        scanner.selectPort(QStringLiteral("/dev/ttyUSB0"));
        await(scanner.connectSerial());
        QSignalSpy codes(&scanner, &ScannerConnection::codeReceived);
        // Half a line gives no signal; the connection holds it until the line feed in the next
        // read.
        m_ports->reader->feed("12");
        QCOMPARE(codes.size(), 0);
        m_ports->reader->feed("345\r\n");
        QCOMPARE(codes.size(), 1);
        // The outer first() is the first emission, the inner one its only argument used here, the
        // code.
        QCOMPARE(codes.first().first().toString(), QStringLiteral("12345"));
        QCOMPARE(scanner.lastCode(), QStringLiteral("12345"));
        // A read failure: error, the port stays open until it is closed.
        m_ports->reader->fail();
        QCOMPARE(scanner.status(), SerialStatus::Error);
        QCOMPARE(m_ports->openCount, 1);
        scanner.closeSerial();
        QCOMPARE(m_ports->openCount, 0);
        QCOMPARE(scanner.status(), SerialStatus::Idle);
        // Closing clears the error but keeps the last code, so it can still be shown.
        QCOMPARE(scanner.lastCode(), QStringLiteral("12345"));
    }

    void switchingToHidClosesThePort()
    {
        ScannerConnection scanner;
        scanner.refreshPorts();
        await(scanner.setMode(QStringLiteral("serial")));
        scanner.selectPort(QStringLiteral("/dev/ttyUSB0"));
        await(scanner.connectSerial());
        QCOMPARE(m_ports->openCount, 1);
        m_ports->reader->feed("99");  // half a code, dropped with the port
        await(scanner.setMode(QStringLiteral("hid")));
        QCOMPARE(m_ports->openCount, 0);
        QCOMPARE(scanner.status(), SerialStatus::Idle);
        // Changing the mode saves it at once, without waiting for another connection.
        QCOMPARE(*pref("scanner_mode"), Json("hid"));
    }

    void refreshForgetsAPortThatWasUnplugged()
    {
        ScannerConnection scanner;
        scanner.refreshPorts();
        scanner.selectPort(QStringLiteral("/dev/ttyUSB1"));
        // The port is made busy so that there is an error to clear: the refresh has to drop the
        // status along with the selection, or the error would outlive the port it belongs to.
        m_ports->busy.insert(QStringLiteral("/dev/ttyUSB1"));
        await(scanner.connectSerial());
        QCOMPARE(scanner.status(), SerialStatus::Error);
        m_ports->ports.removeLast();
        scanner.refreshPorts();
        QVERIFY(!scanner.selectedPort());
        QCOMPARE(scanner.status(), SerialStatus::Idle);
        QVERIFY(!scanner.canConnect());
    }
};

// The wedge tests create real widgets and windows, so a full QApplication is required.
QTEST_MAIN(BarcodeInputTest)
#include "test_barcode_input.moc"
