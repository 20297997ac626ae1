#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ledgio {

class ChoiceButton;
class PulsingDot;
class ScannerConnection;

// The capture sheet: one barcode, either typed into a field by a scanner in
// keyboard mode ("hid") or read as a line from a scanner on a serial port
// ("serial"). It ends with `captured` or `cancelled`.
class ScannerSheet : public QWidget
{
    Q_OBJECT

public:
    explicit ScannerSheet(const QString& language, QWidget* parent = nullptr);

    ScannerConnection& connection() const { return *m_connection; }

Q_SIGNALS:
    void captured(const QString& code);
    void cancelled();

private:
    QWidget* buildHidBody();
    QWidget* buildSerialBody();
    QWidget* buildStatusPanel();
    void refresh();
    void chooseMode(const QString& mode);
    void submitHid();
    void focusField();

    QString m_language;
    ScannerConnection* m_connection;

    ChoiceButton* m_hidMode = nullptr;
    ChoiceButton* m_serialMode = nullptr;
    QStackedWidget* m_bodies = nullptr;
    QLineEdit* m_field = nullptr;
    QComboBox* m_ports = nullptr;
    QToolButton* m_refresh = nullptr;
    QComboBox* m_bauds = nullptr;
    QPushButton* m_connect = nullptr;
    QProgressBar* m_spinner = nullptr;
    QWidget* m_statusBox = nullptr;
    QLabel* m_statusIcon = nullptr;
    QLabel* m_statusText = nullptr;
    PulsingDot* m_dot = nullptr;
    QLabel* m_lastCode = nullptr;
    QPushButton* m_ok = nullptr;
    QStringList m_shownPorts;
};

}  // namespace ledgio
