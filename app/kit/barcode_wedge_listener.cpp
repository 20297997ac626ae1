/*
 * Tells scanner input from typing by the time between keys. While the widget is shown, an
 * application-wide event filter picks out the first delivery of each key press and gives it to
 * handleKey(), which gathers characters in m_buffer and reports them when Enter arrives in time.
 */
#include "kit/barcode_wedge_listener.h"

#include "core/date_time.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ledgio {

BarcodeWedgeListener::BarcodeWedgeListener(QWidget* screen, CodeAction onCode, QWidget* parent)
    : QWidget(parent),
      m_screen(screen),
      m_onCode(std::move(onCode)),
      m_clock([] { return Clock::now().millisSinceEpoch(); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
}

BarcodeWedgeListener::~BarcodeWedgeListener()
{
    if (m_listening)
        qApp->removeEventFilter(this);
}

void BarcodeWedgeListener::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_listening) {
        qApp->installEventFilter(this);
        m_listening = true;
    }
}

void BarcodeWedgeListener::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_listening) {
        qApp->removeEventFilter(this);
        m_listening = false;
    }
}

bool BarcodeWedgeListener::appliesTo(QObject* watched) const
{
    // A key event is offered to the focused widget first and then to its
    // parents; only that first delivery is looked at.
    if (!watched->isWidgetType())
        return false;
    QWidget* focus = QApplication::focusWidget();
    // With no focused widget, the window itself stands in as the first receiver, so a key is still
    // counted once.
    if (focus ? watched != focus : watched != window())
        return false;
    // Another modal window has the keyboard: its keys are not ours.
    QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == window();
}

bool BarcodeWedgeListener::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isVisible() && appliesTo(watched))
        return handleKey(*static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

bool BarcodeWedgeListener::handleKey(const QKeyEvent& event)
{
    // A held key repeats quickly enough to look like a scanner, so repeats are ignored.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return false;
    const std::int64_t now = m_clock();
    const std::int64_t gap = now - m_lastKeyMs;
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        const QString code = m_buffer.trimmed();
        // Emptied before the callback runs, so whatever Enter leads to, the next code starts from
        // nothing.
        m_buffer.clear();
        // If the last character of "12345" came at 1000 ms, Enter at 1080 reports the code, while
        // Enter at 1101 has a gap of 101 and goes on to the focused widget.
        if (code.size() >= kMinLength && gap <= kMaxGapMs) {
            if (m_onCode)
                m_onCode(code);
            return true;
        }
        return false;
    }
    const QString text = event.text();
    // Shift alone has no text and Tab is a control character; both leave the buffer and the last
    // key time untouched.
    if (text.isEmpty() || text.at(0).unicode() <= 31)
        return false;
    // A late character begins a new code, so letters typed earlier do not end up in front of a
    // scan.
    if (gap > kMaxGapMs)
        m_buffer.clear();
    m_buffer += text;
    m_lastKeyMs = now;
    return false;
}

}  // namespace ledgio
