/*
 * Collects serial bytes until line feeds complete them, carrying the unfinished rest over to the
 * next call.
 */
#include "core/serial_line_splitter.h"

namespace ledgio {

QStringList SerialLineSplitter::feed(const QByteArray& bytes)
{
    m_pending += QString::fromLatin1(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = m_pending.indexOf(QLatin1Char('\n')); end >= 0;
         end = m_pending.indexOf(QLatin1Char('\n'), start)) {
        QString line = m_pending.mid(start, end - start);
        line.remove(QLatin1Char('\r'));
        line = line.trimmed();
        if (!line.isEmpty())
            lines << line;
        start = end + 1;
    }
    // Feeding "12\r\n34" returns "12" and leaves start at 4, so "34" stays pending.
    m_pending.remove(0, start);
    // The oldest characters go first: of 5000 pending, 904 are dropped.
    if (m_pending.size() > kMaxPending)
        m_pending.remove(0, m_pending.size() - kMaxPending);
    return lines;
}

}  // namespace ledgio
