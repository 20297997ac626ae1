#include "kit/block_meter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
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

// A moment painted: written as the turn ends, when the picture is handed on.
void markPainted(const QString& name)
{
    if (s_meter->hooked) {
        s_meter->pending << name;
        s_meter->marked << name;
    } else {
        mark(name);
    }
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
            markPainted(m_name);
            deleteLater();
        }
        return false;
    }

private:
    QString m_name;
    bool m_seen = false;
};

// The first paint of any widget of one window, watched from the application.
class WindowPaintWatch : public QObject
{
public:
    WindowPaintWatch(QWidget* window, QString name)
        : QObject(qApp), m_window(window), m_name(std::move(name))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_seen)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!m_window) {
            m_seen = true;
            deleteLater();
        } else if (widget && widget->window() == m_window) {
            m_seen = true;
            markPainted(m_name);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QString m_name;
    bool m_seen = false;
};

bool named(const QWidget* widget, const QString& key)
{
    return widget->objectName() == key || widget->property("moduleKey").toString() == key
           || widget->accessibleName() == key;
}

// The visible, enabled widget named `key` ("<outer>/<key>": inside the
// visible widget named <outer>); buttons first, for a field and a button
// may share an accessible name.
QWidget* visibleWidget(const QString& path)
{
    const QString outerName = path.contains(QLatin1Char('/')) ? path.section(QLatin1Char('/'), 0, 0) : QString();
    const QString key = path.section(QLatin1Char('/'), -1);
    QList<QWidget*> scopes;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (outerName.isEmpty()) {
            scopes << top;
            continue;
        }
        for (QWidget* outer : top->findChildren<QWidget*>(outerName))
            if (outer->isVisible())
                scopes << outer;
    }
    QWidget* other = nullptr;
    for (QWidget* scope : scopes) {
        for (QWidget* widget : scope->findChildren<QWidget*>()) {
            if (!named(widget, key) || !widget->isVisible() || !widget->isEnabled())
                continue;
            if (qobject_cast<QAbstractButton*>(widget))
                return widget;
            if (!other)
                other = widget;
        }
    }
    return other;
}

// The widget that has the keyboard: the application's, else that of the
// active window, else that of the first visible window (an offscreen run
// may have no active window).
QWidget* keyboardWidget()
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    if (QWidget* active = QApplication::activeWindow())
        return active->focusWidget() ? active->focusWidget() : active;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->focusWidget())
            return top->focusWidget();
    }
    return nullptr;
}

// One key pressed and released in the widget that has the keyboard, as Qt
// hands a keyboard's key: first asked whether the widget takes it before a
// shortcut, then pressed, then released.
bool sendKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QWidget* target = keyboardWidget();
    if (!target)
        return false;
    QPointer<QWidget> alive(target);
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, text);
    QApplication::sendEvent(target, &override);
    if (!alive)
        return true;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (!alive)
        return true;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
    return true;
}

// The key code of a typed character, as a keyboard would send it.
int keyOfCharacter(QChar character)
{
    const QChar upper = character.toUpper();
    if (upper.unicode() < 0x80 && (upper.isLetterOrNumber() || upper == QLatin1Char(' ')))
        return upper.unicode();
    return Qt::Key_unknown;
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
                QWidget* widget = visibleWidget(argument);
                if (!widget)
                    return;
                mark(QStringLiteral("click ") + argument);
                m_steps.pop_front();
                // The click's own work is a turn of its own, as a user's click is.
                if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                    QTimer::singleShot(0, button, &QAbstractButton::click);
                } else {
                    QTimer::singleShot(0, widget, [widget] {
                        widget->activateWindow();
                        widget->setFocus(Qt::MouseFocusReason);
                    });
                }
                return;
            } else if (verb == QLatin1String("type")) {
                // The rest of the step as written, one key a turn.
                const QString text = current.mid(verb.size() + 1);
                if (m_typed < text.size()) {
                    const QChar character = text.at(m_typed);
                    if (!sendKey(keyOfCharacter(character), Qt::NoModifier, QString(character)))
                        return;
                    ++m_typed;
                    return;
                }
                m_typed = 0;
            } else if (verb == QLatin1String("key")) {
                const QKeySequence sequence = QKeySequence::fromString(argument);
                if (sequence.isEmpty()) {
                    std::fprintf(stderr, "LEDGIO_BLOCK_SCRIPT: unknown key \"%s\"\n", qPrintable(argument));
                } else {
                    const QKeyCombination combination = sequence[0];
                    const QString text = combination.key() == Qt::Key_Return ? QStringLiteral("\r") : QString();
                    if (!keyboardWidget())
                        return;
                    mark(QStringLiteral("key ") + argument);
                    m_steps.pop_front();
                    // The key's own work is a turn of its own.
                    QTimer::singleShot(0, qApp, [combination, text] {
                        sendKey(combination.key(), combination.keyboardModifiers(), text);
                    });
                    return;
                }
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
    qsizetype m_typed = 0;  // keys of the current "type" step sent so far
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

void markWhenWindowPainted(QWidget* widget, const QString& name)
{
    if (!s_meter || !widget)
        return;
    new WindowPaintWatch(widget->window(), name);
}

}  // namespace ledgio::BlockMeter
