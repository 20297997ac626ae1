#include "kit/block_meter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <deque>
#include <utility>

namespace ledgio::BlockMeter {

namespace {

using PollFunc = int (*)(void* fds, unsigned count, int timeout);

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Meter
{
    std::FILE* file = nullptr;
    double thresholdMs = 50;
    double turnStart = 0;
    PollFunc poll = nullptr;  // the loop's own poll, which ours wraps
    bool hooked = false;
    QStringList pending;      // painted this turn, written as it ends
    QStringList marked;       // every moment so far, for the script
};

Meter* s_meter = nullptr;

void write(double at, const char* what, const QByteArray& rest)
{
    std::fprintf(s_meter->file, "%.3f %s %s\n", at, what, rest.constData());
}

void endTurn()
{
    const double now = nowMs();
    if (now - s_meter->turnStart > s_meter->thresholdMs)
        write(s_meter->turnStart, "block", QByteArray::number(now - s_meter->turnStart, 'f', 3));
    for (const QString& name : std::exchange(s_meter->pending, {}))
        write(now, "mark", name.toUtf8());
}

// Wraps the poll of the interface thread's glib loop: each call ends a turn,
// and its return starts the next one.
int pollThrough(void* fds, unsigned count, int timeout)
{
    endTurn();
    const int ready = s_meter->poll(fds, count, timeout);
    s_meter->turnStart = nowMs();
    return ready;
}

// The few glib calls the meter needs, found in the glib Qt already loaded:
// none when the event loop is not glib's, and then only moments are written.
bool hookPoll()
{
    using ContextFunc = void* (*)();
    using GetPoll = PollFunc (*)(void*);
    using SetPoll = void (*)(void*, PollFunc);
    const auto context = reinterpret_cast<ContextFunc>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
    const auto getPoll = reinterpret_cast<GetPoll>(dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
    const auto setPoll = reinterpret_cast<SetPoll>(dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
    if (!context || !getPoll || !setPoll)
        return false;
    s_meter->poll = getPoll(context());
    if (!s_meter->poll)
        return false;
    s_meter->turnStart = nowMs();
    setPoll(context(), &pollThrough);
    return true;
}

class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget* widget, QString name)
        : QObject(widget), m_name(std::move(name))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            if (s_meter->hooked) {
                s_meter->pending << m_name;
                s_meter->marked << m_name;
            } else {
                mark(m_name);
            }
            deleteLater();
        }
        return false;
    }

private:
    QString m_name;
    bool m_seen = false;
};

QAbstractButton* visibleButton(const QString& key)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
            if ((button->objectName() == key || button->property("moduleKey").toString() == key)
                && button->isVisible() && button->isEnabled())
                return button;
        }
    }
    return nullptr;
}

// Runs the script's steps, looking every few ms whether the one at hand can go.
class Script : public QObject
{
public:
    explicit Script(const QString& text)
    {
        for (const QString& step : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            m_steps.push_back(step.trimmed());
        m_tick.setInterval(10);
        connect(&m_tick, &QTimer::timeout, this, &Script::step);
        m_tick.start();
    }

private:
    void step()
    {
        while (!m_steps.empty()) {
            const QString& current = m_steps.front();
            const QString verb = current.section(QLatin1Char(' '), 0, 0);
            const QString argument = current.section(QLatin1Char(' '), 1);
            if (verb == QLatin1String("until")) {
                bool seen = false;
                for (const QString& name : s_meter->marked)
                    seen = seen || name.startsWith(argument);
                if (!seen)
                    return;
            } else if (verb == QLatin1String("pause")) {
                if (m_pauseEnd == 0)
                    m_pauseEnd = nowMs() + argument.toDouble();
                if (nowMs() < m_pauseEnd)
                    return;
                m_pauseEnd = 0;
            } else if (verb == QLatin1String("click")) {
                QAbstractButton* button = visibleButton(argument);
                if (!button)
                    return;
                mark(QStringLiteral("click ") + argument);
                m_steps.pop_front();
                // The click's own work is a turn of its own, as a user's click is.
                QTimer::singleShot(0, button, &QAbstractButton::click);
                return;
            } else if (verb == QLatin1String("quit")) {
                m_steps.clear();
                m_tick.stop();
                QCoreApplication::quit();
                return;
            } else {
                std::fprintf(stderr, "LEDGIO_BLOCK_SCRIPT: unknown step \"%s\"\n", qPrintable(current));
            }
            m_steps.pop_front();
        }
        m_tick.stop();
    }

    std::deque<QString> m_steps;
    QTimer m_tick;
    double m_pauseEnd = 0;
};

}  // namespace

void startFromEnvironment()
{
    if (s_meter)
        return;
    const QString path = qEnvironmentVariable("LEDGIO_BLOCK_LOG");
    if (path.isEmpty())
        return;
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "a");
    if (!file) {
        std::fprintf(stderr, "LEDGIO_BLOCK_LOG: cannot write %s\n", qPrintable(path));
        return;
    }
    std::setvbuf(file, nullptr, _IOLBF, 0);
    s_meter = new Meter;
    s_meter->file = file;
    bool ok = false;
    const double threshold = qEnvironmentVariable("LEDGIO_BLOCK_MS").toDouble(&ok);
    if (ok && threshold >= 0)
        s_meter->thresholdMs = threshold;
    s_meter->hooked = hookPoll();
    mark(s_meter->hooked ? QStringLiteral("meter on") : QStringLiteral("meter on, no turns"));
    if (const QString script = qEnvironmentVariable("LEDGIO_BLOCK_SCRIPT"); !script.isEmpty())
        new Script(script);  // lives as long as the program
}

bool on()
{
    return s_meter != nullptr;
}

void mark(const QString& name)
{
    if (!s_meter)
        return;
    write(nowMs(), "mark", name.toUtf8());
    s_meter->marked << name;
}

void markWhenPainted(QWidget* widget, const QString& name)
{
    if (!s_meter || !widget)
        return;
    new PaintWatch(widget, name);
}

}  // namespace ledgio::BlockMeter
