// Two tills of one shop, two processes with their own data folders, sell
// every few seconds for some minutes against the stand-in of the service, each
// with the program's sync on its own timers. Then they stop selling and sync
// until nothing waits, and the check asks: is every sale either till saved
// held exactly once by both tills and by the service, does no invoice number
// belong to two sales, does each product's `sold` count its sale lines, and
// do both tills hold the same sales and products?
//
//   two_tills [--minutes 10] [--seed N] [--dir FOLDER] [--pull-every-ms N]
//
// It prints the counts and exits 1 on any failure, with the lines of the
// tills' logs that show it. Everything of the run stays in FOLDER (a new
// folder under the temporary folder unless given): each till's home, its
// log (till-A.log, till-B.log) and its lists at the end.
#include "two_tills_plan.h"

#include "support/canonical_json.h"
#include "support/standin.h"

#include "core/json.h"
#include "core/record_fields.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

using namespace ledgio;
using ledgio::test::canonicalJson;

namespace {

constexpr char kSalesKey[] = "ledgio_sales";
constexpr char kProductsKey[] = "ledgio_inventory";

// Wall-clock time since the epoch, so a start and an end sent to the tills name the same moments
// in all three processes.
std::int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Flushed line by line, so the progress of a run of many minutes shows at once even when the
// output goes to a pipe or a file.
void print(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Runs the event loop until `done` answers true or the time is up.
bool waitUntil(const std::function<bool()>& done, std::int64_t timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is asked before the deadline, so one that came true during the last slice of
    // events still counts, and one already true returns without running any events.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // The tills' output arrives through signals, which need this event loop; a plain sleep
        // would leave their lines unread. Working in short slices lets the condition and the
        // deadline be looked at again in between.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    }
    return true;
}

// "key=value" words of a till's line; the last one (product=) runs to the end.
std::map<QString, QString> fieldsOf(const QString& line)
{
    std::map<QString, QString> fields;
    // A value ends at the first space, and words without "=" are passed over. A key given twice
    // keeps its last value.
    static const QRegularExpression word(QStringLiteral("(\\w+)=(\\S*)"));
    for (auto it = word.globalMatch(line); it.hasNext();) {
        const auto match = it.next();
        fields[match.captured(1)] = match.captured(2);
    }
    // A product's name may hold spaces. For "SOLD qty=2 product=Green tea" the loop above keeps
    // only "Green"; this takes all that follows the nine characters of " product=" and puts "Green
    // tea" in its place.
    if (const qsizetype at = line.indexOf(QStringLiteral(" product=")); at >= 0)
        fields[QStringLiteral("product")] = line.mid(at + 9);
    return fields;
}

// One sale as its till reported it at the moment of selling. `serial` is the invoice number drawn
// then; the stored sale may carry another one later, when a clash was settled, so the checks find
// a sale by its id.
struct Sold
{
    QString till;
    QString id;
    std::int64_t serial = 0;
    std::int64_t qty = 0;
    std::int64_t at = 0;
    QString product;
    QString line;  // as the till logged it
};

// One till process and what its lines told.
class TillProcess
{
public:
    TillProcess(QString name, QString folder) : m_name(std::move(name)), m_folder(std::move(folder)) {}

    // Starts the till with the given environment, changed so that its folders are its own. False
    // when the process has not started within 10 seconds; true says only that it runs, not that it
    // is ready to sell.
    bool start(const QString& program, QStringList arguments, const QProcessEnvironment& base)
    {
        const QString home = QDir(m_folder).filePath(QStringLiteral("home"));
        // Makes the till's own folder along with its home. The log paths below lead through that
        // folder ("A/../till-A.log"), so it has to exist before they are opened.
        QDir().mkpath(home);
        QProcessEnvironment env = base;
        // A computer of its own: its home, its data and its preferences.
        env.insert(QStringLiteral("HOME"), home);
        // The XDG folders are set as well as HOME: values inherited from the user's session would
        // otherwise win over it and lead both tills to the same data.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_log.setFileName(QDir(m_folder).filePath(QStringLiteral("../till-%1.log").arg(m_name)));
        m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        m_process.setProcessEnvironment(env);
        m_process.setProgram(program);
        m_process.setArguments(arguments << QStringLiteral("--name") << m_name);
        // Error output goes to a file of its own, so that what is read from the standard output
        // holds only the till's report lines.
        m_process.setStandardErrorFile(QDir(m_folder).filePath(QStringLiteral("../till-%1.err").arg(m_name)));
        // Connected before the process starts, so no line comes unheard. The handler keeps a
        // pointer to this object, which therefore has to stay where it is while the till runs.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
        m_process.start();
        return m_process.waitForStarted(10000);
    }

    // One command is one line. The bytes are queued and go out as the event loop runs, so a
    // command needs a waitUntil or the like after it to reach the till.
    void send(const QString& command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
    }

    bool running() const { return m_process.state() == QProcess::Running; }

    // Asks the till to quit and gives it 30 seconds, then kills it. The wait runs the event loop,
    // so the till's last lines are still read. On a till that has ended or never started it does
    // nothing, so calling it again does no harm.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        send(QStringLiteral("QUIT"));
        if (!waitUntil([this] { return !running(); }, 30000)) {
            print(QStringLiteral("till %1 did not end when asked; it is killed").arg(m_name));
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    const QString& name() const { return m_name; }
    const QString& folder() const { return m_folder; }
    // Stays true once a line with this first word has come, however many others follow, because
    // each kind is kept under its own key.
    bool said(const QString& first) const { return m_said.contains(first); }
    QString lastSaid(const QString& first) const { return m_said.value(first); }
    const std::vector<Sold>& sold() const { return m_sold; }
    const QStringList& faults() const { return m_faults; }
    const QStringList& syncFailures() const { return m_syncFailures; }
    // Read from the last SIGNED-IN line; empty when the till has not sent one.
    QString deviceId() const { return fieldsOf(lastSaid(QStringLiteral("SIGNED-IN")))[QStringLiteral("device")]; }
    QString workspace() const { return fieldsOf(lastSaid(QStringLiteral("SIGNED-IN")))[QStringLiteral("workspace")]; }
    // The fields of the latest STATE line; an empty map before the first one, which callers must
    // check before they ask for a field with at().
    std::map<QString, QString> state() const { return fieldsOf(lastSaid(QStringLiteral("STATE"))); }
    int states() const { return m_states; }

    void forget(const QString& first) { m_said.remove(first); }

private:
    // Takes whole lines only: a line that has come in part stays in the process's buffer until its
    // end arrives. Each line is logged, remembered under its first word and then sorted by that
    // word into sales, faults or sync failures.
    void readLines()
    {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            // Logged and flushed before it is interpreted, so the file holds each line read so far
            // even if the run breaks off.
            m_log.write((line + QLatin1Char('\n')).toUtf8());
            m_log.flush();
            const QString first = line.section(QLatin1Char(' '), 0, 0);
            m_said.insert(first, line);
            if (first == QLatin1String("STATE")) {
                ++m_states;
            } else if (first == QLatin1String("SOLD")) {
                auto fields = fieldsOf(line);
                // The sale is recorded whatever its `writes` field says, so the checks still look
                // for it in the lists; a value other than "ok" is a fault besides.
                m_sold.push_back(Sold{m_name, fields[QStringLiteral("id")], fields[QStringLiteral("serial")].toLongLong(),
                                      fields[QStringLiteral("qty")].toLongLong(), fields[QStringLiteral("t")].toLongLong(),
                                      fields[QStringLiteral("product")], line});
                if (fields[QStringLiteral("writes")] != QLatin1String("ok"))
                    m_faults << QStringLiteral("till %1 kept a sale in memory only: %2").arg(m_name, line);
            } else if (first == QLatin1String("NOT-SOLD") || first == QLatin1String("ERROR")) {
                // Either kind fails the run at the end. An ERROR is also printed at once, as the
                // till may be about to stop.
                m_faults << QStringLiteral("till %1: %2").arg(m_name, line);
                if (first == QLatin1String("ERROR"))
                    print(QStringLiteral("till %1: %2").arg(m_name, line));
            } else if (first == QLatin1String("SYNC-FAILED")) {
                // Kept apart from the faults: a failed sync may be made good by a later one, so
                // these are counted in the summary but do not fail the run.
                m_syncFailures << line;
            }
        }
    }

    QString m_name;
    QString m_folder;
    QProcess m_process;
    QFile m_log;
    QHash<QString, QString> m_said;  // the last line of each kind
    std::vector<Sold> m_sold;
    QStringList m_faults;
    QStringList m_syncFailures;
    int m_states = 0;
};

// Gives nothing when the file does not open; otherwise whatever parseJson makes of its text.
std::optional<Json> readJsonFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    return parseJson(std::string_view(text.constData(), std::size_t(text.size())));
}

// A sale by its id; a product, which carries none, by its name.
std::string keyOf(const Json& record)
{
    const std::string id = textOf(record, "id");
    // The prefix keeps the two kinds of key apart: a product named "17" becomes "name 17" and
    // cannot be taken for a record whose id is 17.
    return id.empty() ? "name " + textOf(record, "name") : id;
}

// Turns a list into texts that can be compared by key, so the order of the records plays no part.
// Records with one key fall together and the last one stays; differences() notices that by
// comparing the sizes.
std::map<std::string, std::string> byKey(const Json& list)
{
    std::map<std::string, std::string> records;
    for (const Json& record : list)
        records[keyOf(record)] = canonicalJson(record);
    return records;
}

// The records of one list that differ between two holders.
QStringList differences(const Json& left, const Json& right, const QString& leftName, const QString& rightName)
{
    QStringList lines;
    const auto a = byKey(left);
    const auto b = byKey(right);
    // This pass finds the records that only the left holder has and those whose texts differ; the
    // second pass needs to look only for those the left one lacks.
    for (const auto& [id, text] : a) {
        const auto other = b.find(id);
        if (other == b.end())
            lines << QStringLiteral("  %1 only on %2: %3").arg(QString::fromStdString(id), leftName, QString::fromStdString(text));
        else if (other->second != text)
            lines << QStringLiteral("  %1 differs\n    on %2: %3\n    on %4: %5")
                         .arg(QString::fromStdString(id), leftName, QString::fromStdString(text), rightName,
                              QString::fromStdString(other->second));
    }
    for (const auto& [id, text] : b) {
        if (!a.count(id))
            lines << QStringLiteral("  %1 only on %2: %3").arg(QString::fromStdString(id), rightName, QString::fromStdString(text));
    }
    // A doubled record vanishes in the maps, so it shows only here, as a list longer than its
    // number of keys: 12 records under 11 keys means one is there twice.
    if (left.size() != a.size() || right.size() != b.size())
        lines << QStringLiteral("  a list holds one record twice (%1 records on %2 under %3 keys, %4 on %5 under %6 keys)")
                     .arg(left.size()).arg(leftName).arg(a.size()).arg(right.size()).arg(rightName).arg(b.size());
    return lines;
}

// Finds one list among the service's entries. An entry's `data` is itself JSON text and is parsed
// a second time. A missing or unreadable list comes back empty, so the checks then report each
// logged sale as held 0 times by the service.
Json storedList(const Json& entries, const char* key)
{
    for (const Json& entry : entries) {
        if (textOf(entry, "db_name") == "ledgio" && textOf(entry, "key") == key) {
            if (const auto list = parseJson(textOf(entry, "data")); list && list->is_array())
                return *list;
        }
    }
    return Json::array();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Two tills of one shop sell against the stand-in of the service."));
    parser.addHelpOption();
    const QCommandLineOption minutesOption(QStringLiteral("minutes"), QStringLiteral("Minutes of selling."),
                                           QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the moments of sale."),
                                        QStringLiteral("n"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Folder of the run."), QStringLiteral("folder"));
    const QCommandLineOption pullOption(QStringLiteral("pull-every-ms"),
                                        QStringLiteral("The tills' silent pull period (the home window's when not given)."),
                                        QStringLiteral("ms"));
    parser.addOptions({minutesOption, seedOption, dirOption, pullOption});
    parser.process(app);

    const double minutes = parser.value(minutesOption).toDouble();
    // Text that is not a number reads as 0 and is refused here too. Fractions are allowed: 0.5
    // sells for 30 seconds.
    if (minutes <= 0) {
        print(QStringLiteral("--minutes takes a number above 0"));
        return 2;
    }
    // A seed drawn here is printed below, so a run that went wrong can be repeated with the same
    // moments of sale.
    const std::uint32_t seed = parser.isSet(seedOption) ? std::uint32_t(parser.value(seedOption).toULong())
                                                        : QRandomGenerator::system()->generate();
    QString folder = parser.value(dirOption);
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("two-tills-%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QDir().mkpath(folder);
    // Made absolute because it goes into the tills' HOME and XDG folders, which have to be
    // absolute paths, and into the DUMP commands.
    folder = QDir(folder).absolutePath();
    // The home window pulls every 3 minutes: after the last sale each till
    // needs at most one such pull to take the other's last sales, and the
    // clash a pull settles needs one more on the other till.
    const std::int64_t pullEvery = parser.isSet(pullOption) ? parser.value(pullOption).toLongLong() : 180'000;
    // Three pull periods and a minute to spare: with the usual 180,000 ms that is 600,000 ms, ten
    // minutes; with --pull-every-ms 5000 it is 75 seconds.
    const std::int64_t settleMs = 3 * pullEvery + 60'000;

    print(QStringLiteral("two tills: %1 min of selling, seed %2 (replay the moments with --seed %2), run folder %3")
              .arg(minutes).arg(seed).arg(folder));

    // Started before the tills, since its address goes into the environment they are started with.
    test::Standin standin;
    if (!standin.start()) {
        print(QStringLiteral("the stand-in of the service did not start"));
        return 2;
    }
    const QString base = standin.baseUrl();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // As scripts/run.sh points the program at the stand-in.
    env.insert(QStringLiteral("LEDGIO_SERVICE_URL"), base);
    env.insert(QStringLiteral("LEDGIO_GOOGLE_AUTH_URL"), base + QStringLiteral("/o/oauth2/v2/auth"));
    env.insert(QStringLiteral("LEDGIO_GOOGLE_TOKEN_URL"), base + QStringLiteral("/token"));
    env.insert(QStringLiteral("LEDGIO_GOOGLE_USERINFO_URL"), base + QStringLiteral("/oauth2/v3/userinfo"));
    env.insert(QStringLiteral("LEDGIO_GOOGLE_DRIVE_URL"), base + QStringLiteral("/drive/v3"));
    env.insert(QStringLiteral("LEDGIO_GOOGLE_DRIVE_UPLOAD_URL"), base + QStringLiteral("/upload/drive/v3"));
    env.insert(QStringLiteral("LEDGIO_GOOGLE_CLIENT_ID"), QStringLiteral("standin-desktop-client"));
    // No session bus: the tills reach nobody's desktop.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    const QString tillProgram = QStringLiteral(LEDGIO_TILL_PATH);
    QStringList common;
    if (parser.isSet(pullOption))
        common << QStringLiteral("--pull-every-ms") << QString::number(pullEvery);
    TillProcess a(QStringLiteral("A"), QDir(folder).filePath(QStringLiteral("A")));
    TillProcess b(QStringLiteral("B"), QDir(folder).filePath(QStringLiteral("B")));
    std::array<TillProcess*, 2> tills{&a, &b};
    QStringList failures;
    auto endWith = [&](int status) {
        for (TillProcess* till : tills)
            till->stop();
        standin.stop();
        return status;
    };
    auto ready = [&](TillProcess& till) {
        // An ERROR or the end of the process ends the wait as well, so a till that fails does not
        // hold the run up for the full five minutes. Only READY counts as success.
        return waitUntil([&] { return till.said(QStringLiteral("READY")) || till.said(QStringLiteral("ERROR")) || !till.running(); },
                         300'000)
               && till.said(QStringLiteral("READY"));
    };

    // The first till makes the shop's account and its products; the second
    // signs in to the same account and takes them.
    if (!a.start(tillProgram, common + QStringList{QStringLiteral("--makes-products")}, env) || !ready(a)) {
        print(QStringLiteral("till A did not get ready: %1").arg(a.faults().join(QStringLiteral("; "))));
        return endWith(2);
    }
    if (!b.start(tillProgram, common, env) || !ready(b)) {
        print(QStringLiteral("till B did not get ready: %1").arg(b.faults().join(QStringLiteral("; "))));
        return endWith(2);
    }
    const QString workspace = a.workspace();
    print(QStringLiteral("account %1; till A is device %2, till B is device %3")
              .arg(workspace, a.deviceId(), b.deviceId()));
    // With different accounts the tills would share nothing, and with one device id they would not
    // count as two computers. The pushes and pulls are also counted by device id further down.
    if (b.workspace() != workspace || a.deviceId() == b.deviceId()) {
        print(QStringLiteral("the tills are not two computers of one account"));
        return endWith(2);
    }

    // Three seconds ahead, so that both tills have their command before the selling begins.
    const std::int64_t start = nowMs() + 3000;
    const std::int64_t end = start + std::int64_t(minutes * 60'000);
    a.send(QStringLiteral("SELL %1 %2 %3 first").arg(seed).arg(start).arg(end));
    b.send(QStringLiteral("SELL %1 %2 %3 second").arg(seed).arg(start).arg(end));
    // Worked out here from the same seed, start and end that the tills were sent, for the figures
    // printed below and in the summary; the checks go by what the tills logged.
    const bench::SaleTimes planned = bench::saleTimes(seed, start, end);
    int sameSecond = 0;
    for (const std::int64_t at : planned.second) {
        // Counts pairs, not sales: a sale of B with one of A 600 ms before it and another 700 ms
        // after it adds two. Exactly 1000 ms apart does not count.
        for (const std::int64_t other : planned.first)
            sameSecond += std::llabs(at - other) < 1000 ? 1 : 0;
    }
    print(QStringLiteral("selling: A plans %1 sales, B %2, %3 of them within a second of each other")
              .arg(planned.first.size()).arg(planned.second.size()).arg(sameSecond));

    for (int minute = 1; nowMs() < end; ++minute) {
        // Wakes at each full minute, or at the end if that comes first: with --minutes 2.5 the
        // third report comes after two and a half minutes. A till that stops ends the wait at
        // once.
        waitUntil([&] { return nowMs() >= std::min<std::int64_t>(end, start + std::int64_t(minute) * 60'000) || !a.running() || !b.running(); },
                  end - nowMs() + 1000);
        if (!a.running() || !b.running())
            break;
        print(QStringLiteral("  minute %1: A sold %2, B sold %3").arg(minute).arg(a.sold().size()).arg(b.sold().size()));
    }
    // Gives the tills up to five minutes more to report that their selling is done. A till that
    // has ended satisfies the wait too, so that it does not last in vain, and is then caught by
    // the test below.
    const bool doneSelling = waitUntil(
        [&] { return (a.said(QStringLiteral("DONE-SELLING")) || !a.running()) && (b.said(QStringLiteral("DONE-SELLING")) || !b.running()); },
        300'000);
    if (!doneSelling || !a.running() || !b.running()) {
        print(QStringLiteral("a till stopped or never finished its sales"));
        for (TillProcess* till : tills)
            for (const QString& fault : till->faults())
                print(QStringLiteral("  ") + fault);
        return endWith(1);
    }

    // Both sync on their own until nothing waits and they hold the same lists.
    const std::int64_t settleStart = nowMs();
    // True when both tills last reported nothing waiting, nothing busy and the same digest. The
    // empty check comes first, because at() throws on a till that has not reported yet.
    auto settled = [&] {
        const auto sa = a.state();
        const auto sb = b.state();
        return !sa.empty() && !sb.empty() && sa.at(QStringLiteral("waiting")) == QLatin1String("0")
               && sb.at(QStringLiteral("waiting")) == QLatin1String("0") && sa.at(QStringLiteral("busy")) == QLatin1String("0")
               && sb.at(QStringLiteral("busy")) == QLatin1String("0") && sa.at(QStringLiteral("digest")) == sb.at(QStringLiteral("digest"));
    };
    bool quiet = false;
    // A quiet moment may be passing, for instance when a pull then brings in a change. If the
    // tills are no longer settled after the further reports, the loop waits again with what is
    // left of the time.
    while (nowMs() - settleStart < settleMs) {
        if (!waitUntil(settled, settleMs - (nowMs() - settleStart)))
            break;
        // Still so two reports later: nothing was under way in between.
        const int seenA = a.states();
        const int seenB = b.states();
        waitUntil([&] { return a.states() >= seenA + 2 && b.states() >= seenB + 2; }, 10'000);
        if (settled()) {
            quiet = true;
            break;
        }
    }
    const std::int64_t settleSeconds = (nowMs() - settleStart) / 1000;
    // Not settling is a failure, but the run goes on: the lists are still collected and compared,
    // which shows what the tills disagree about.
    if (!quiet)
        failures << QStringLiteral("the tills did not settle within %1 s: A %2; B %3")
                        .arg(settleMs / 1000)
                        .arg(a.lastSaid(QStringLiteral("STATE")), b.lastSaid(QStringLiteral("STATE")));

    std::map<QString, Json> lists;
    for (TillProcess* till : tills) {
        const QString path = QDir(folder).filePath(QStringLiteral("till-%1-lists.json").arg(till->name()));
        till->send(QStringLiteral("DUMP ") + path);
        // The file is read only after the till has said DUMPED, so that it is not read while still
        // being written.
        if (!waitUntil([&] { return till->said(QStringLiteral("DUMPED")); }, 60'000)) {
            print(QStringLiteral("till %1 did not write its lists").arg(till->name()));
            return endWith(1);
        }
        const auto read = readJsonFile(path);
        if (!read || !read->is_object()) {
            print(QStringLiteral("the lists of till %1 do not read").arg(till->name()));
            return endWith(1);
        }
        lists[till->name()] = *read;
    }
    const Json entries = standin.entries(workspace);
    std::map<QString, int> pulls;
    std::map<QString, int> pushes;
    for (const Json& request : standin.requests()) {
        const std::string path = textOf(request, "path");
        QString device;
        if (path == "/api/sync/pull") {
            // A pull names its device in the query, a push in its body, so the two are counted by
            // device in different ways.
            device = toQString(textOf(request.value("query", Json::object()), "device_id"));
            ++pulls[device];
        } else if (path == "/api/sync/push") {
            // The body opens with the workspace and the device.
            static const QRegularExpression sender(QStringLiteral("\"device_id\":\"([^\"]*)\""));
            // A push can carry whole lists, so only the first 300 characters are searched. A body
            // without the device there is counted under an empty name.
            const QString opening = toQString(textOf(request, "body").substr(0, 300));
            ++pushes[sender.match(opening).captured(1)];
        }
    }
    // All that the checks need is now in memory. The tills end before their service does.
    for (TillProcess* till : tills)
        till->stop();
    standin.stop();

    // --- the checks ------------------------------------------------------
    std::map<QString, Json> sales{{QStringLiteral("A"), lists[QStringLiteral("A")]["sales"]},
                                  {QStringLiteral("B"), lists[QStringLiteral("B")]["sales"]},
                                  {QStringLiteral("service"), storedList(entries, kSalesKey)}};
    std::map<QString, Json> products{{QStringLiteral("A"), lists[QStringLiteral("A")]["inventory"]},
                                     {QStringLiteral("B"), lists[QStringLiteral("B")]["inventory"]},
                                     {QStringLiteral("service"), storedList(entries, kProductsKey)}};

    for (TillProcess* till : tills) {
        // What a till reported as a fault fails the run even if the lists agree in the end.
        for (const QString& fault : till->faults())
            failures << fault;
    }
    // The tills' own reports by sale id, the measure for all the lists below. The pointers lead
    // into the tills' lists of sales, which no longer grow now that the tills have ended.
    std::map<std::string, const Sold*> logged;
    for (TillProcess* till : tills) {
        for (const Sold& sold : till->sold()) {
            // emplace keeps the sale that came first, so the message can show both lines that used
            // the id.
            if (!logged.emplace(sold.id.toStdString(), &sold).second)
                failures << QStringLiteral("two sales were saved under one id:\n  %1\n  %2")
                                .arg(logged[sold.id.toStdString()]->line, sold.line);
        }
    }

    // Numbers drawn twice: two sales that left their tills with one number.
    std::map<std::int64_t, int> drawn;
    for (const auto& [id, sold] : logged)
        ++drawn[sold->serial];
    int drawnTwice = 0;
    // Each number adds the sales beyond its first: drawn once adds 0, by two sales 1, by three
    // sales 2.
    for (const auto& [number, count] : drawn)
        drawnTwice += count - 1;

    // Every sale saved, exactly once everywhere, with the lines it was sold with.
    int renumbered = 0;
    QStringList unclashedRenumbered;  // renumbered though no other sale drew its number
    for (const auto& [holder, list] : sales) {
        // Keeps a list of records for each id, so that a doubled sale is seen as two and does not
        // overwrite itself.
        std::map<std::string, std::vector<const Json*>> held;
        for (const Json& sale : list)
            held[textOf(sale, "id")].push_back(&sale);
        for (const auto& [id, sold] : logged) {
            const auto it = held.find(id);
            // 0 is a lost sale, 2 or more a doubled one. In both cases there is no single record
            // whose lines could be compared, so the loop goes on to the next sale.
            const std::size_t times = it == held.end() ? 0 : it->second.size();
            if (times != 1) {
                failures << QStringLiteral("%1 holds sale %2 %3 times; till %4 logged it: %5")
                                .arg(holder, QString::fromStdString(id))
                                .arg(times)
                                .arg(sold->till, sold->line);
                continue;
            }
            const Json& sale = *it->second.front();
            const Json items = sale.value("items", Json::array());
            // A till reports one product and one quantity per sale, so the stored sale must have
            // exactly one line with the same two values.
            if (items.size() != 1 || textOf(items[0], "name") != sold->product.toStdString()
                || wholeNumberOf(items[0], "qty") != sold->qty)
                failures << QStringLiteral("%1 holds sale %2 with other lines than were sold: %3; till %4 logged: %5")
                                .arg(holder, QString::fromStdString(id), QString::fromStdString(items.dump()), sold->till,
                                     sold->line);
            // Counted on till A alone, as going through all three holders would count one
            // renumbered sale up to three times. A different number on B shows up later, when the
            // tills' lists are compared.
            if (holder == QLatin1String("A") && wholeNumberOf(sale, "invoiceSerial") != sold->serial) {
                ++renumbered;
                if (drawn[sold->serial] == 1)
                    unclashedRenumbered << QStringLiteral("    now %1: %2").arg(wholeNumberOf(sale, "invoiceSerial")).arg(sold->line);
            }
        }
        for (const auto& [id, records] : held) {
            // The other direction: the loop above starts from the logged sales and would not
            // notice a record that no till reported.
            if (!logged.count(id))
                failures << QStringLiteral("%1 holds a sale no till saved: %2").arg(holder, QString::fromStdString(canonicalJson(*records.front())));
        }
        // No invoice number held by two sales.
        std::map<std::int64_t, std::vector<std::string>> numbers;
        for (const Json& sale : list) {
            // Read so that a missing number can be told from a real one. Such sales are reported
            // and left out, and so do not seem to share a number with each other.
            const FieldRead<std::int64_t> serial = readWholeNumberField(sale, "invoiceSerial");
            if (!serial.read()) {
                failures << QStringLiteral("%1 holds sale %2 without an invoice number").arg(holder, QString::fromStdString(textOf(sale, "id")));
                continue;
            }
            numbers[serial.value].push_back(textOf(sale, "id"));
        }
        for (const auto& [number, ids] : numbers) {
            // A sale held twice under one id also lands here, since its id is entered once for
            // each record.
            if (ids.size() < 2)
                continue;
            QStringList told;
            for (const std::string& id : ids) {
                const auto sold = logged.find(id);
                told << QStringLiteral("    %1 (%2)").arg(QString::fromStdString(id),
                                                         sold == logged.end() ? QStringLiteral("not logged") : sold->second->line);
            }
            failures << QStringLiteral("%1 gives invoice number %2 to %3 sales:\n%4")
                            .arg(holder).arg(number).arg(ids.size()).arg(told.join(QLatin1Char('\n')));
        }
    }

    // Each product's `sold` is what its sale lines hold, on both tills.
    std::map<std::string, std::int64_t> unitsSold;
    // Units by product name from the tills' reports, independent of any stored list.
    for (const auto& [id, sold] : logged)
        unitsSold[sold->product.toStdString()] += sold->qty;
    for (const QString& holder : {QStringLiteral("A"), QStringLiteral("B")}) {
        std::map<std::string, std::int64_t> lines;
        for (const Json& sale : sales[holder]) {
            for (const Json& line : sale.value("items", Json::array()))
                lines[textOf(line, "name")] += wholeNumberOf(line, "qty");
        }
        int made = 0;
        for (const Json& product : products[holder]) {
            const std::string name = textOf(product, "name");
            ++made;
            const std::int64_t stored = wholeNumberOf(product, "sold");
            // Two comparisons, because the list can be wrong along with the count: if a sale of 1
            // is lost from both, `sold` and the lines agree on 12, and only the 13 the tills
            // reported shows it. A product nobody bought has 0 on both sides.
            if (stored != lines[name] || stored != unitsSold[name])
                failures << QStringLiteral("till %1 counts %2 sold of \"%3\"; its sale lines hold %4, the tills sold %5")
                                .arg(holder)
                                .arg(stored)
                                .arg(QString::fromStdString(name))
                                .arg(lines[name])
                                .arg(unitsSold[name]);
        }
        // The loop above checks only the products that are there; a missing or an extra one shows
        // in their number.
        if (made != bench::kTillProducts)
            failures << QStringLiteral("till %1 holds %2 products, not %3").arg(holder).arg(made).arg(bench::kTillProducts);
    }

    // Both tills hold the same sales and products.
    for (const auto& [what, of] : {std::pair{QStringLiteral("sales"), &sales}, std::pair{QStringLiteral("products"), &products}}) {
        // Compares whole records, so it also finds differences in fields that the checks above do
        // not read. At most 20 of the differences are put into the message.
        const QStringList differ = differences((*of)[QStringLiteral("A")], (*of)[QStringLiteral("B")], QStringLiteral("A"),
                                               QStringLiteral("B"));
        if (!differ.isEmpty())
            failures << QStringLiteral("the tills hold different %1 (%2 records):\n%3")
                            .arg(what)
                            .arg(differ.size())
                            .arg(differ.mid(0, 20).join(QLatin1Char('\n')));
    }

    // The summary is printed whether the run passed or failed, so the counts can be read next to
    // the faults.
    print(QString());
    print(QStringLiteral("two tills, %1 min, seed %2").arg(minutes).arg(seed));
    print(QStringLiteral("  sales saved:      A %1, B %2 (planned %3 and %4; %5 pairs within a second)")
              .arg(a.sold().size()).arg(b.sold().size()).arg(planned.first.size()).arg(planned.second.size()).arg(sameSecond));
    print(QStringLiteral("  sales held:       A %1, B %2, service %3")
              .arg(sales[QStringLiteral("A")].size()).arg(sales[QStringLiteral("B")].size()).arg(sales[QStringLiteral("service")].size()));
    print(QStringLiteral("  pushes:           A %1, B %2").arg(pushes[a.deviceId()]).arg(pushes[b.deviceId()]));
    print(QStringLiteral("  pulls:            A %1, B %2").arg(pulls[a.deviceId()]).arg(pulls[b.deviceId()]));
    print(QStringLiteral("  numbers drawn twice at the tills: %1; clashes settled (sales renumbered): %2, "
                         "%3 of them on a number no other sale had drawn")
              .arg(drawnTwice).arg(renumbered).arg(unclashedRenumbered.size()));
    if (!unclashedRenumbered.isEmpty())
        print(QStringLiteral("  renumbered though their number was drawn once (the first 10):\n")
              + unclashedRenumbered.mid(0, 10).join(QLatin1Char('\n')));
    print(QStringLiteral("  sync failures:    A %1, B %2").arg(a.syncFailures().size()).arg(b.syncFailures().size()));
    print(QStringLiteral("  settled in %1 s after the last sale").arg(settleSeconds));
    if (!failures.isEmpty()) {
        print(QStringLiteral("FAILED: %1 faults (logs in %2)").arg(failures.size()).arg(folder));
        // Shows at most 60 faults and then says how many are left: 75 faults give 60 lines and
        // "... 15 more". One cause can raise a fault for each sale and each holder.
        for (const QString& failure : failures.mid(0, 60))
            print(QStringLiteral("- ") + failure);
        if (failures.size() > 60)
            print(QStringLiteral("- ... %1 more").arg(failures.size() - 60));
        return 1;
    }
    print(QStringLiteral("PASSED: no sale lost or doubled, no invoice number shared, every count matches its lines, "
                         "both tills hold the same lists"));
    return 0;
}
