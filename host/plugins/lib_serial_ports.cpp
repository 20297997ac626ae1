/*
 * Lists serial ports and opens one for reading as 8 data bits, no parity, one stop bit and no flow
 * control at the given speed. Opening goes through lookup, open, configuration and file handle in
 * that order, and a failure at any step releases what was acquired and returns an error text. On
 * success the port passes to a reader, which empties it whenever its notifier fires, emits the
 * bytes, and closes and frees the port when destroyed.
 */
#include "lib_serial_ports.h"

#include <QPointer>
#include <QSocketNotifier>

#include <libserialport.h>

namespace ledgio {

namespace {

// The library's last error in words.
QString lastError(sp_return code)
{
    // Only this code comes with a message from the system. When that message is empty, the switch
    // below gives the general text.
    if (code == SP_ERR_FAIL) {
        char* message = sp_last_error_message();
        const QString text = message ? QString::fromLocal8Bit(message).trimmed() : QString();
        // The library allocated the message, so its own function must free it, after the text has
        // been copied.
        sp_free_error_message(message);
        if (!text.isEmpty())
            return text;
    }
    switch (code) {
    case SP_ERR_ARG:
        return QStringLiteral("The port or a setting was refused");
    case SP_ERR_MEM:
        return QStringLiteral("Out of memory");
    case SP_ERR_SUPP:
        return QStringLiteral("The port does not support this setting");
    default:
        return QStringLiteral("The port could not be used");
    }
}

class LibSerialReader : public SerialReader
{
public:
    // Takes over an open port: the destructor closes and frees it, so the caller must do neither.
    LibSerialReader(sp_port* port, int handle)
        : m_port(port),
          m_notifier(new QSocketNotifier(handle, QSocketNotifier::Read, this))
    {
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readWaiting(); });
    }

    ~LibSerialReader() override
    {
        // The notifier is silenced while the handle is still valid; it must not watch a closed
        // descriptor.
        m_notifier->setEnabled(false);
        sp_close(m_port);
        sp_free_port(m_port);
    }

private:
    void readWaiting()
    {
        // A slot connected to the received signal may delete this reader, so the loop checks the
        // pointer before it touches a member again.
        QPointer<LibSerialReader> self(this);
        char buffer[4096];
        // Zero bytes mean a disconnection on the first pass alone. With exactly 4096 bytes
        // waiting, the first read fills the buffer and the second returns 0, which just ends the
        // loop.
        for (bool first = true;; first = false) {
            const int count = sp_nonblocking_read(m_port, buffer, sizeof buffer);
            if (count < 0) {
                stop(lastError(static_cast<sp_return>(count)));
                return;
            }
            if (count == 0) {
                // Woken with nothing to read: the device went away.
                if (first)
                    stop(QStringLiteral("The device was disconnected"));
                return;
            }
            Q_EMIT received(QByteArray(buffer, count));
            if (!self || count < static_cast<int>(sizeof buffer))
                return;
        }
    }

    void stop(const QString& message)
    {
        // A lost device can keep its handle readable, which would wake the reader endlessly. The
        // signal comes last because its receiver may delete the reader.
        m_notifier->setEnabled(false);
        Q_EMIT failed(message);
    }

    sp_port* m_port;
    QSocketNotifier* m_notifier;
};

}  // namespace

QStringList LibSerialPorts::portNames() const
{
    struct sp_port** ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK)
        return {};
    QStringList names;
    // The library ends the list with a null pointer.
    for (int i = 0; ports[i]; ++i) {
        if (const char* name = sp_get_port_name(ports[i]))
            names << QString::fromLocal8Bit(name);
    }
    sp_free_port_list(ports);
    names.sort();
    return names;
}

QCoro::Task<SerialOpenResult> LibSerialPorts::open(QString name, int baud)
{
    SerialOpenResult result;
    sp_port* port = nullptr;
    sp_return code = sp_get_port_by_name(name.toLocal8Bit().constData(), &port);
    if (code != SP_OK) {
        result.error = lastError(code);
        co_return result;
    }
    code = sp_open(port, SP_MODE_READ);
    if (code != SP_OK) {
        // The text is taken before the cleanup, which could change the system's last error.
        result.error = lastError(code);
        sp_free_port(port);
        co_return result;
    }
    sp_port_config* config = nullptr;
    code = sp_new_config(&config);
    // Each step runs only if those before it succeeded, so the code ends up holding the first
    // failure.
    if (code == SP_OK)
        code = sp_set_config_baudrate(config, baud);
    if (code == SP_OK)
        code = sp_set_config_bits(config, 8);
    if (code == SP_OK)
        code = sp_set_config_parity(config, SP_PARITY_NONE);
    if (code == SP_OK)
        code = sp_set_config_stopbits(config, 1);
    if (code == SP_OK)
        code = sp_set_config_flowcontrol(config, SP_FLOWCONTROL_NONE);
    if (code == SP_OK)
        code = sp_set_config(port, config);
    int handle = -1;
    if (code == SP_OK)
        code = sp_get_port_handle(port, &handle);
    // The settings have been applied or have failed by now; the configuration is freed on both
    // paths.
    if (config)
        sp_free_config(config);
    if (code != SP_OK) {
        result.error = lastError(code);
        sp_close(port);
        sp_free_port(port);
        co_return result;
    }
    // From here the reader owns the port.
    result.reader = std::make_unique<LibSerialReader>(port, handle);
    co_return result;
}

}  // namespace ledgio
