/*
 * Starts the real program as a child process in folders of its own, lets a script drive it, and
 * turns the log it writes into times and block lengths for the benches. ProgramFolders must exist
 * first, since its root, data folder and display file go into the child's environment.
 * startProgram then polls the log while the child runs, reads its memory at the named mark, and
 * returns the parsed BlockLog once the child has ended or been killed. The small functions at the
 * end condense several runs into single figures.
 */
#include "started_program.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ledgio::bench {

BlockLog BlockLog::read(const QString& path)
{
    BlockLog log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return log;
    for (const QByteArray& text : file.readAll().split('\n')) {
        const QList<QByteArray> parts = text.split(' ');
        // Also drops the empty piece after the last newline and a line the running program has
        // only begun to write.
        if (parts.size() < 3)
            continue;
        // The rest keeps its own spaces: "12.5 mark saved shown" is cut after 4 + 4 + 2
        // characters, leaving "saved shown".
        log.m_lines.push_back({parts[0].toDouble(), parts[1], text.mid(parts[0].size() + parts[1].size() + 2)});
    }
    return log;
}

// Matches by prefix and returns the first hit in file order, or -1, which callers test as below
// zero.
double BlockLog::markAt(const QByteArray& name, double after) const
{
    for (const Line& line : m_lines) {
        if (line.kind == "mark" && line.at >= after && line.rest.startsWith(name))
            return line.at;
    }
    return -1;
}

QByteArray BlockLog::markNamed(const QByteArray& name, double after) const
{
    for (const Line& line : m_lines) {
        if (line.kind == "mark" && line.at >= after && line.rest.startsWith(name))
            return line.rest;
    }
    return {};
}

double BlockLog::longestBlock(double from, double to) const
{
    double longest = 0;
    for (const Line& line : m_lines) {
        if (line.kind != "block")
            continue;
        const double length = line.rest.toDouble();
        // A block counts with its full length if any part lies in the span: one from 100 lasting
        // 30 still gives 30 when the span begins at 120.
        if (line.at + length > from && line.at < to)
            longest = std::max(longest, length);
    }
    return longest;
}

ProgramFolders::ProgramFolders()
{
    // BENCH_KEEP set: the folders and the block logs stay, to be read.
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        m_root.setAutoRemove(false);
        std::fprintf(stderr, "the program's folders and logs stay in %s\n", qPrintable(root()));
    }
    QDir().mkpath(dataFolder());
    // As large as a desktop's, so that the screens are the wide ones.
    m_display = QDir(root()).filePath(QStringLiteral("display.json"));
    QFile file(m_display);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(m_display));
        std::exit(1);
    }
    file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
}

QString ProgramFolders::dataFolder() const
{
    return QDir(root()).filePath(QStringLiteral("Ledgio"));
}

namespace {

ProcessMemory memoryOf(qint64 pid)
{
    ProcessMemory memory;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Both labels are six characters long, and the kernel gives kB: "VmHWM: 204800 kB" becomes
        // 200 MB.
        const auto value = [&] { return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0; };
        if (line.startsWith("VmHWM:"))
            memory.peakMb = value();
        else if (line.startsWith("VmRSS:"))
            memory.residentMb = value();
    }
    // Without a peak the reading counts as not made, so startProgram tries again on its next turn.
    memory.read = memory.peakMb > 0;
    return memory;
}

}  // namespace

StartedRun startProgram(const ProgramFolders& folders, const QString& service, const StartOptions& options)
{
    StartedRun run;
    const QString log = QDir(folders.root()).filePath(QStringLiteral("blocks-%1.log").arg(options.name));
    // Marks left by an earlier run of the same name would otherwise be taken for this run's.
    QFile::remove(log);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folders.root());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.root());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folders.root());
    environment.insert(QStringLiteral("LEDGIO_SERVICE_URL"), service);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + folders.display());
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    environment.insert(QStringLiteral("LEDGIO_BLOCK_LOG"), log);
    environment.insert(QStringLiteral("LEDGIO_BLOCK_MS"), QString::number(options.thresholdMs));
    environment.insert(QStringLiteral("LEDGIO_BLOCK_SCRIPT"), options.script);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(LEDGIO_PROGRAM), {});
    if (!program.waitForStarted()) {
        std::fprintf(stderr, "%s: the program did not start\n", qPrintable(options.name));
        return run;
    }
    const qint64 pid = program.processId();
    // The memory is read from outside while the program runs, as soon as
    // its log names the moment: the script pauses there long enough.
    int waited = 0;
    // Each turn waits up to 20 ms for the end; only these waits count towards the timeout, not the
    // time spent reading the log.
    while (!program.waitForFinished(20)) {
        waited += 20;
        if (!options.memoryAt.isEmpty() && !run.memory.read && BlockLog::read(log).markAt(options.memoryAt) >= 0)
            run.memory = memoryOf(pid);
        if (waited > options.timeoutMs) {
            std::fprintf(stderr, "%s: the program did not end by itself; see %s\n", qPrintable(options.name),
                         qPrintable(log));
            // The log is read only after the killed process is gone, so nothing is added to it
            // afterwards.
            program.kill();
            program.waitForFinished();
            run.log = BlockLog::read(log);
            return run;
        }
    }
    run.log = BlockLog::read(log);
    // Tells a crash from an exit; the exit code plays no part.
    run.ended = program.exitStatus() == QProcess::NormalExit;
    return run;
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// Takes a copy because it sorts. An even count gives the upper middle value: 10, 20, 30, 40 gives
// 30.
double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double largestOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The argument wins over the variable, and that over the fallback; text that is no number reads as
// 0 and becomes 1.
int countFromArguments(int argc, char** argv, const char* variable, int fallback)
{
    if (argc > 1)
        return std::max(1, std::atoi(argv[1]));
    if (qEnvironmentVariableIsSet(variable))
        return std::max(1, qEnvironmentVariableIntValue(variable));
    return fallback;
}

}  // namespace ledgio::bench
