#pragma once

#include "core/serial_line_splitter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace ledgio {

class SerialReader;

// The state of the serial scanner.
enum class SerialStatus { Idle, Connecting, Ready, Error };

// The scanner settings of the capture sheet and its serial connection: the
// mode ("hid" or "serial"), the listed ports, the chosen port and rate, the
// open port and its reading, the status and the last code read. The
// settings are remembered in the preferences `scanner_mode`,
// `scanner_com_port` and `scanner_baud`.
class ScannerConnection : public QObject
{
    Q_OBJECT

public:
    static constexpr char kModeKey[] = "scanner_mode";
    static constexpr char kPortKey[] = "scanner_com_port";
    static constexpr char kBaudKey[] = "scanner_baud";
    static constexpr int kDefaultBaud = 9600;
    static const QList<int>& baudRates();

    explicit ScannerConnection(QObject* parent = nullptr);
    ~ScannerConnection() override;

    const QString& mode() const { return m_mode; }
    bool isSerial() const { return m_mode == QLatin1String("serial"); }
    const QStringList& ports() const { return m_ports; }
    const std::optional<QString>& selectedPort() const { return m_selectedPort; }
    int baud() const { return m_baud; }
    SerialStatus status() const { return m_status; }
    const QString& lastCode() const { return m_lastCode; }
    // What the port said when it failed, for a tooltip; "" otherwise.
    const QString& errorDetail() const { return m_errorDetail; }
    bool canConnect() const { return m_selectedPort.has_value(); }

    // The table key of a status text.
    static QString statusKey(SerialStatus status);

    // Reads the three preferences (defaults when absent).
    QCoro::Task<> loadPrefs();
    // Writes the mode and the rate, and the port when one is chosen.
    QCoro::Task<> savePrefs();
    // Lists the ports now; a chosen port that is gone is forgotten.
    void refreshPorts();

    // Changes the mode and remembers it; back to "hid" closes the port.
    QCoro::Task<> setMode(QString mode);
    // Only change the state; they are remembered at the next connection.
    void selectPort(const QString& name);
    void setBaud(int baud);

    // Closes what is open, then opens the chosen port at the chosen rate.
    QCoro::Task<> connectSerial();
    void closeSerial();

Q_SIGNALS:
    void changed();
    // The first non-empty line read from the port.
    void codeReceived(const QString& code);

private:
    void setStatus(SerialStatus status);
    void onData(const QByteArray& bytes);

    QString m_mode = QStringLiteral("hid");
    QStringList m_ports;
    std::optional<QString> m_selectedPort;
    int m_baud = kDefaultBaud;
    SerialStatus m_status = SerialStatus::Idle;
    QString m_lastCode;
    QString m_errorDetail;
    QPointer<SerialReader> m_reader;
    SerialLineSplitter m_splitter;
    int m_attempt = 0;
    bool m_inReaderSignal = false;
};

}  // namespace ledgio
