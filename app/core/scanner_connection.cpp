/*
 * Keeps the scanner's settings and runs its serial connection, telling listeners of changes
 * through one signal. Connecting closes the old port, waits for the new one to open, then takes
 * over its reader, whose bytes go through the line splitter and come out as codes. An attempt
 * counter lets a finished open see that it has been overtaken. A flag marks the time spent inside
 * a reader's signal, when the reader must not be deleted directly.
 */
#include "core/scanner_connection.h"

#include "core/platform/preferences.h"
#include "core/platform/serial_ports.h"

#include <exception>

namespace ledgio {

const QList<int>& ScannerConnection::baudRates()
{
    static const QList<int> rates = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return rates;
}

ScannerConnection::ScannerConnection(QObject* parent)
    : QObject(parent)
{
}

ScannerConnection::~ScannerConnection()
{
    if (m_reader && m_inReaderSignal) {
        // Going away inside the reader's own signal: the reader (and the
        // port) goes once that signal has returned.
        m_reader->disconnect(this);
        // As a child, the reader would otherwise be deleted by the QObject destructor, in the
        // middle of its own signal.
        m_reader->setParent(nullptr);
        m_reader->deleteLater();
    }
}

QString ScannerConnection::statusKey(SerialStatus status)
{
    switch (status) {
    case SerialStatus::Idle:
        return QStringLiteral("scanner_idle");
    case SerialStatus::Connecting:
        return QStringLiteral("scanner_connecting");
    case SerialStatus::Ready:
        return QStringLiteral("scanner_ready");
    case SerialStatus::Error:
        return QStringLiteral("scanner_port_error");
    }
    return {};
}

void ScannerConnection::setStatus(SerialStatus status)
{
    m_status = status;
    Q_EMIT changed();
}

QCoro::Task<> ScannerConnection::loadPrefs()
{
    // The store reads from memory: nothing to wait for.
    const Preferences& prefs = Preferences::get();
    const auto mode = prefs.getString(kModeKey);
    m_mode = mode && *mode == QLatin1String("serial") ? QStringLiteral("serial") : QStringLiteral("hid");
    const auto port = prefs.getString(kPortKey);
    m_selectedPort = port && !port->isEmpty() ? port : std::nullopt;
    const auto baud = prefs.getInt(kBaudKey);
    // The range is checked before the cast to int; a stored 0 or 5,000,000 gives 9600.
    m_baud = baud && *baud > 0 && *baud <= 4'000'000 ? static_cast<int>(*baud) : kDefaultBaud;
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> ScannerConnection::savePrefs()
{
    Preferences& prefs = Preferences::get();
    // Copied before the first wait, so that the three values belong together and no member is read
    // after it.
    const QString mode = m_mode;
    const auto port = m_selectedPort;
    const int baud = m_baud;
    co_await prefs.setString(kModeKey, mode);
    // With no port chosen, the stored one is left as it was.
    if (port)
        co_await prefs.setString(kPortKey, *port);
    co_await prefs.setInt(kBaudKey, baud);
}

void ScannerConnection::refreshPorts()
{
    QStringList names;
    try {
        names = SerialPorts::get().portNames();
    } catch (const std::exception&) {
        // A failed listing counts as an empty one, so a chosen port is forgotten below as well.
        names.clear();
    }
    m_ports = names;
    Q_EMIT changed();
    if (m_selectedPort && !m_ports.contains(*m_selectedPort)) {
        m_selectedPort.reset();
        setStatus(SerialStatus::Idle);
    }
}

QCoro::Task<> ScannerConnection::setMode(QString mode)
{
    m_mode = mode == QLatin1String("serial") ? QStringLiteral("serial") : QStringLiteral("hid");
    Q_EMIT changed();
    if (!isSerial())
        closeSerial();
    co_await savePrefs();
}

void ScannerConnection::selectPort(const QString& name)
{
    m_selectedPort = name;
    Q_EMIT changed();
}

void ScannerConnection::setBaud(int baud)
{
    m_baud = baud;
    Q_EMIT changed();
}

QCoro::Task<> ScannerConnection::connectSerial()
{
    QPointer<ScannerConnection> self(this);
    closeSerial();
    if (!m_selectedPort)
        co_return;
    // Closing has already moved the counter on. From 0, this attempt becomes 2; a second connect
    // during the wait makes it 4, and the first then finds 2 != 4 and gives up.
    const int attempt = ++m_attempt;
    m_errorDetail.clear();
    setStatus(SerialStatus::Connecting);
    SerialOpenResult result;
    try {
        result = co_await SerialPorts::get().open(*m_selectedPort, m_baud);
    } catch (const std::exception& error) {
        result.reader.reset();
        result.error = QString::fromUtf8(error.what());
    }
    // Gone, or another connect or a close came meanwhile: the port goes too.
    if (!self || attempt != m_attempt || m_status != SerialStatus::Connecting)
        co_return;
    if (!result.reader) {
        m_errorDetail = result.error;
        setStatus(SerialStatus::Error);
        co_return;
    }
    // Ownership passes from the result to this object, as the reader's parent.
    m_reader = result.reader.release();
    m_reader->setParent(this);
    connect(m_reader, &SerialReader::received, this, &ScannerConnection::onData);
    // With the flag set, a listener that closes the port on this change has the reader deleted
    // later, not while it is still emitting.
    connect(m_reader, &SerialReader::failed, this, [this](const QString& message) {
        m_inReaderSignal = true;
        m_errorDetail = message;
        setStatus(SerialStatus::Error);
        m_inReaderSignal = false;
    });
    setStatus(SerialStatus::Ready);
    co_await savePrefs();
}

void ScannerConnection::closeSerial()
{
    // Makes an open still being waited for give up when it completes, even if no reader exists
    // yet.
    ++m_attempt;
    if (m_reader) {
        m_reader->disconnect(this);
        // Inside the reader's own signal it goes when that returns;
        // otherwise at once, so that the port is free for the next open.
        if (m_inReaderSignal)
            m_reader->deleteLater();
        else
            delete m_reader.data();
        m_reader = nullptr;
    }
    // Half a line from the old port must not be joined to the first bytes of the next.
    m_splitter.clear();
    setStatus(SerialStatus::Idle);
}

void ScannerConnection::onData(const QByteArray& bytes)
{
    // A listener may destroy this object during the signals below; the flag is then not touched
    // again.
    QPointer<ScannerConnection> self(this);
    m_inReaderSignal = true;
    const QStringList lines = m_splitter.feed(bytes);
    if (lines.isEmpty()) {
        Q_EMIT changed();
    } else {
        // One code is taken per chunk: "A\nB\n" arriving together reports A, and B is dropped.
        m_lastCode = lines.first();
        Q_EMIT changed();
        Q_EMIT codeReceived(m_lastCode);
    }
    if (self)
        m_inReaderSignal = false;
}

}  // namespace ledgio
