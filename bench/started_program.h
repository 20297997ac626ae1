#pragma once

// The real program started as a user starts it, for the benchmarks that
// measure what the user waits for: build/host/ledgio (LEDGIO_PROGRAM) in a
// process of its own, over data folders of the bench's, signed in against
// the loopback stand-in of the service, offscreen on a desktop's display,
// driven by its own script (LEDGIO_BLOCK_SCRIPT) until the script quits it.
// Its block meter (LEDGIO_BLOCK_LOG) tells when each moment was reached
// and every turn of its interface thread longer than a threshold; the
// process's memory is read from /proc while it runs, at a moment the log
// names.
//
// The data is written beforehand by a process of the bench's own through
// the program's writers (bench_meter.h: fillInAnotherProcess), after
// BenchStore::signInOwner.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <limits>
#include <utility>
#include <vector>

namespace ledgio::bench {

// What one start's block log tells.
class BlockLog
{
public:
    struct Line
    {
        double at = 0;     // ms of the system's monotonic clock
        QByteArray kind;   // "mark" or "block"
        QByteArray rest;   // the moment's name, or the turn's length in ms
    };

    static BlockLog read(const QString& path);

    // When the meter started: the program's start, as near as it can tell.
    double started() const { return markAt("meter on"); }
    // The first moment whose name starts with `name` at or after `after`; -1 when none.
    double markAt(const QByteArray& name, double after = -std::numeric_limits<double>::infinity()) const;
    // The name of that moment; empty when none.
    QByteArray markNamed(const QByteArray& name, double after = -std::numeric_limits<double>::infinity()) const;
    // The longest turn that ran over any part of [from, to]; 0 when none passed the threshold.
    double longestBlock(double from, double to) const;

    const std::vector<Line>& lines() const { return m_lines; }

private:
    std::vector<Line> m_lines;
};

// The process's memory, in MB, read from /proc/<pid>/status.
struct ProcessMemory
{
    double peakMb = 0;      // VmHWM: the most it held since it started
    double residentMb = 0;  // VmRSS: what it holds now
    bool read = false;
};

// The folders of a started program, laid out as it lays them out under its
// data and configuration folders, and the display it is shown on; removed
// with this object.
class ProgramFolders
{
public:
    ProgramFolders();
    QString root() const { return m_root.path(); }
    // The program's own folder, where the bench's process writes the data.
    QString dataFolder() const;
    QString display() const { return m_display; }

private:
    QTemporaryDir m_root;
    QString m_display;
};

struct StartedRun
{
    BlockLog log;
    ProcessMemory memory;  // read as the moment asked for was reached
    bool ended = false;    // the script quit the program
};

struct StartOptions
{
    QString script;              // the program's LEDGIO_BLOCK_SCRIPT
    QByteArray memoryAt;         // the moment at which memory is read (the script pauses after it); none when empty
    int thresholdMs = 10;        // turns longer than this are logged
    int timeoutMs = 600000;      // the program is killed, and the run failed, after this long
    QString name = QStringLiteral("run");  // the log's name, for a run gone wrong
};

// Starts the program over `folders`, its service at `service`, until its
// script quits it.
StartedRun startProgram(const ProgramFolders& folders, const QString& service, const StartOptions& options);

// /proc/loadavg's three averages.
QByteArray loadAverage();

double medianOf(std::vector<double> values);
double largestOf(const std::vector<double>& values);

// A count from the command line's first argument, else from the variable
// `variable`, else `fallback`.
int countFromArguments(int argc, char** argv, const char* variable, int fallback);

}  // namespace ledgio::bench
