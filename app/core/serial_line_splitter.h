#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ledgio {

// Cuts the bytes of a serial scanner into codes: each byte is one character
// (codes 0 to 255), a line ends with a line feed, carriage returns are
// dropped and blanks trimmed, empty lines are skipped. Without a line feed
// the text waits for the next bytes; at most the last 4 KiB of it is kept,
// so noise from a port at the wrong rate cannot grow it without end.
class SerialLineSplitter
{
public:
    static constexpr qsizetype kMaxPending = 4096;

    // The non-empty lines that these bytes complete, in order.
    QStringList feed(const QByteArray& bytes);
    void clear() { m_pending.clear(); }
    const QString& pending() const { return m_pending; }

private:
    QString m_pending;
};

}  // namespace ledgio
