#pragma once

// What the benchmarks that drive the real screens measure: how long the
// interface thread was kept from its events, the process's memory, and
// waiting on events until a screen reached a state.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace ledgio::bench {

// The interface thread's longest turn while it runs: the longest time the
// thread spent between two waits for events, each a poll of its glib event
// loop, as a tool tracing its poll calls would see it. The thread's own
// processor time in that turn is kept as well: the same stretch less the
// time a busy machine kept it waiting.
//
// A tick of a timer would tell less: Qt runs a timer after the events
// posted before it, so ticks stretch over turns that each let input in.
class StallMeter
{
public:
    StallMeter() = default;
    StallMeter(const StallMeter&) = delete;
    StallMeter& operator=(const StallMeter&) = delete;
    ~StallMeter() { stop(); }

    void start()
    {
        stop();
        m_clock.start();
        m_longest = 0;
        m_longestCpu = 0;
        m_turnStart = 0;
        m_turnCpuStart = threadCpuNs();
        const Glib& glib = Glib::get();
        if (!glib.usable()) {
            std::fprintf(stderr, "StallMeter: the interface thread's event loop is not glib's; nothing is measured\n");
            return;
        }
        m_context = glib.defaultContext();
        m_poll = glib.getPollFunc(m_context);
        s_running = this;
        glib.setPollFunc(m_context, &StallMeter::pollThrough);
    }
    void stop()
    {
        if (s_running != this)
            return;
        endTurn();
        Glib::get().setPollFunc(m_context, m_poll);
        s_running = nullptr;
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestCpuMs() const { return double(m_longestCpu) / 1e6; }
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

private:
    using PollFunc = int (*)(void* fds, unsigned count, int timeout);
    // The few glib calls the meter needs, found in the glib Qt already loaded.
    struct Glib
    {
        void* (*defaultContext)() = nullptr;
        PollFunc (*getPollFunc)(void* context) = nullptr;
        void (*setPollFunc)(void* context, PollFunc poll) = nullptr;
        bool usable() const { return defaultContext && getPollFunc && setPollFunc; }
        static const Glib& get()
        {
            static const Glib glib = [] {
                Glib found;
                found.defaultContext = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
                found.getPollFunc = reinterpret_cast<PollFunc (*)(void*)>(dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
                found.setPollFunc =
                    reinterpret_cast<void (*)(void*, PollFunc)>(dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
                return found;
            }();
            return glib;
        }
    };

    static int pollThrough(void* fds, unsigned count, int timeout)
    {
        StallMeter* meter = s_running;
        if (!meter)
            return 0;
        meter->endTurn();
        const int ready = meter->m_poll(fds, count, timeout);
        meter->m_turnStart = meter->m_clock.nsecsElapsed();
        meter->m_turnCpuStart = threadCpuNs();
        return ready;
    }

    void endTurn()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_longest = std::max(m_longest, now - m_turnStart);
        m_longestCpu = std::max(m_longestCpu, cpu - m_turnCpuStart);
        if (m_tell && now - m_turnStart > 15'000'000)
            std::fprintf(stderr, "TURN at %.1f ms for %.1f ms, its own work %.1f ms\n", double(m_turnStart) / 1e6,
                         double(now - m_turnStart) / 1e6, double(cpu - m_turnCpuStart) / 1e6);
    }

    static inline StallMeter* s_running = nullptr;
    void* m_context = nullptr;
    PollFunc m_poll = nullptr;
    QElapsedTimer m_clock;
    qint64 m_turnStart = 0;
    qint64 m_turnCpuStart = 0;
    qint64 m_longest = 0;
    qint64 m_longestCpu = 0;
    // BENCH_GAPS set: every turn over 15 ms is told as it ends.
    bool m_tell = qEnvironmentVariableIsSet("BENCH_GAPS");
};

// Processor time, in ms, used so far by the whole process.
inline double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Processor time, in ms, used so far by this process's threads named
// `name` (the stores' worker is "ledgio-db").
inline double threadsCpuMs(const QByteArray& name)
{
    double ms = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the name in brackets: utime and stime are the 12th and 13th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            ms += (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    return ms;
}

// Runs events until `done` holds; false after `timeoutMs`. Between two
// looks it sleeps until an event comes (a look at least every 2 ms), so
// that the bench does not take from the program the processor it measures.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(2);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// "VmRSS" or "VmHWM" of this process, in MB.
inline double memoryMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

inline void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// One line of a benchmark's table: the figure, its aim and their ratio.
inline void printAim(const char* figure, double value, const char* unit, double aim)
{
    std::printf("%-50s %9.1f %s %9.1f %s %8.2f\n", figure, value, unit, aim, unit, aim > 0 ? value / aim : 0.0);
}

inline void printFigure(const char* figure, double value, const char* unit)
{
    std::printf("%-50s %9.1f %s\n", figure, value, unit);
}

// A bench's data is stored by a process of its own, so that building it
// leaves nothing behind in the memory of the process that measures: the
// bench runs itself with LEDGIO_BENCH_FILL set to the stores' folder, stores
// its data there, prints "STORED <bytes of JSON>" and ends.
inline QString fillFolder()
{
    return qEnvironmentVariable("LEDGIO_BENCH_FILL");
}

inline void printStored(std::size_t bytes)
{
    std::printf("STORED %zu\n", bytes);
}

// Runs this bench's own program with `environment` added; its standard output.
inline QByteArray runSelf(const QList<std::pair<QString, QString>>& environment)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the bench's own process did not end well\n");
        std::exit(1);
    }
    return child.readAllStandardOutput();
}

// The number after `tag` on the first line of `output` that starts with it.
inline double figureAfter(const QByteArray& output, const QByteArray& tag, int field = 1)
{
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith(tag + ' '))
            return line.split(' ').value(field).toDouble();
    }
    std::fprintf(stderr, "no %s line from the bench's own process\n", tag.constData());
    std::exit(1);
}

// Stores the data in `folder` from a process of its own; the bytes of JSON stored.
inline std::size_t fillInAnotherProcess(const QString& folder)
{
    return std::size_t(figureAfter(runSelf({{QStringLiteral("LEDGIO_BENCH_FILL"), folder}}), "STORED"));
}

// The memory lines: the process's peak against the stored JSON, and the
// peak's growth over `baseMb`, the resident memory before the data was
// opened (Qt, the fonts and the program's own code need tens of MB whatever
// the data, more than 4 x a few MB of JSON). Unless the bench runs at a
// scale of its own (BENCH_SCALE), the same bench then runs over 1 % of the
// data in a process of its own: the growth the data adds is the difference
// of the two growths, the screens' own cost whatever the data taken out,
// and is put against the difference of the stored JSON.
inline void printMemory(double peakMb, double baseMb, double storedMb)
{
    printAim("memory: peak (HWM) against 4 x stored JSON", peakMb, "MB", 4 * storedMb);
    printAim("memory: peak growth over the start, against 4 x JSON", peakMb - baseMb, "MB", 4 * storedMb);
    std::printf("%-50s %9.2f x  %9.2f x\n", "memory: peak growth / stored JSON", (peakMb - baseMb) / storedMb, 4.0);
    std::printf("MEMORY %.3f %.3f %.4f\n", baseMb, peakMb, storedMb);
    if (qEnvironmentVariableIsSet("BENCH_SCALE"))
        return;
    std::fflush(stdout);
    const QByteArray small = runSelf({{QStringLiteral("BENCH_SCALE"), QStringLiteral("1")}});
    const double smallGrowth = figureAfter(small, "MEMORY", 2) - figureAfter(small, "MEMORY", 1);
    const double smallStored = figureAfter(small, "MEMORY", 3);
    std::printf("%-50s %9.1f MB\n", "memory: peak growth with 1 % of the data", smallGrowth);
    const double added = (peakMb - baseMb) - smallGrowth;
    printAim("memory: growth the data adds, against 4 x its JSON", added, "MB", 4 * (storedMb - smallStored));
    std::printf("%-50s %9.2f x  %9.2f x\n", "memory: growth the data adds / its stored JSON",
                added / (storedMb - smallStored), 4.0);
}

}  // namespace ledgio::bench
