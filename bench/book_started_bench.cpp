// The personal debt book and the institution's documents, opened in the
// real program as their users open them: build/host/ledgio started anew,
// signed in as a personal user or as an institution (services with stock,
// so that it keeps contracts and stock) with sync on against the loopback
// stand-in of the service, offscreen on a desktop's display, driven by the
// program's own script (LEDGIO_BLOCK_SCRIPT). Its block meter
// (LEDGIO_BLOCK_LOG) tells when each screen showed and every turn of its
// interface thread over 10 ms; its memory is read from /proc once the last
// screen showed.
//
// The personal book (BENCH_DEBTS debts, 20,000 unless told, among a tenth
// as many persons) is written beforehand by a process of the bench's own,
// in the debt book's records, through a list holder of the store; the
// portal's debts card is clicked, then the list's add button.
// The institution (BENCH_DOCUMENTS quotes and invoices, 5,000 unless told,
// and 200 contracts) is written through its lists' save; its invoices are
// opened from the sidebar, then, once closed, its contracts.
//
// Prints, for each, the start until the home shows its figures, each
// screen until it shows, the longest block while it opens and the memory
// against the stored text, beside their aims. With an argument
// ("personal" or "institution"), runs that one alone.

#include "bench_meter.h"
#include "bench_store.h"
#include "started_program.h"
#include "core/audit.h"
#include "core/date_time.h"
#include "core/record_lists.h"
#include "core/json.h"
#include "core/local_db.h"
#include "documents/documents_store_lists.h"
#include "documents/inst_document.h"
#include "institution/inst_contract.h"
#include "institution/inst_data_manager.h"
#include "institution/inst_lists.h"
#include "personal/debt.h"
#include "personal/debts_service.h"
#include "support/standin.h"

#include <QApplication>
#include <QCoroTask>
#include <QDate>

#include <cstdio>
#include <string>
#include <vector>

using namespace ledgio;
using namespace ledgio::bench;

namespace {

constexpr double kBlockAimMs = 50;
constexpr double kStartAimMs = 500;
constexpr double kShownAimMs = 300;
constexpr double kPeakAim = 4;  // times the stored text
constexpr double kWatchAfterMs = 1000;  // blocks are counted until this long after a screen shows

int countOf(const char* variable, int fallback)
{
    return qEnvironmentVariableIsSet(variable) ? std::max(1, qEnvironmentVariableIntValue(variable)) : fallback;
}

DateTime daysFromNow(int days)
{
    return DateTime::fromMicros(Clock::now().microsSinceEpoch() + std::int64_t(days) * 86'400'000'000LL);
}

// The bytes of text the keys hold in the store.
std::size_t storedBytes(LocalDb& store, const std::vector<std::string>& keys)
{
    std::size_t bytes = 0;
    for (const std::string& key : keys)
        bytes += QCoro::waitFor(store.getString(key)).value_or(std::string()).size();
    return bytes;
}

// The other process: a personal user's book, in the records the debt
// book's service makes, written together through a list holder of the
// store "personal" as the service's own holds it (a debt at a time through
// the service would take an hour at this size).
int fillPersonal(const QString& folder)
{
    const BenchStore store(folder);
    BenchStore::signInOwner(QStringLiteral("personal"));
    const int debts = countOf("BENCH_DEBTS", 20000);
    const int persons = std::max(1, debts / 10);
    const auto entry = [](const char* key) {
        return RecordLists::Entry{QString::fromLatin1(key), QString::fromLatin1(key), RecordLists::Kind::List, {}, {},
                                  false};
    };
    RecordLists book(LocalDb::named(LocalDb::kPersonalStore),
                     {entry(DebtsService::kDebts), entry(DebtsService::kPayments), entry(DebtsService::kPersons)});
    QCoro::waitFor(book.load());
    std::vector<std::string> personIds;
    for (int i = 0; i < persons; ++i) {
        Person person;
        person.id = Audit::newId();
        person.name = "شخص " + std::to_string(i) + " Person with a long name";
        personIds.push_back(person.id);
        book.insert(QString::fromLatin1(DebtsService::kPersons), person.toMap());
    }
    for (int i = 0; i < debts; ++i) {
        Debt debt;
        debt.id = Audit::newId();
        debt.personId = personIds[std::size_t(i % persons)];
        debt.type = i % 3 == 0 ? "lend" : "owe";
        debt.amount = 100.0 + i % 900;
        debt.borrowOrLendDate = daysFromNow(-(i % 300));
        debt.dueDate = daysFromNow(i % 120 - 20);
        debt.reminderOffset = i % 2 == 0 ? "1d" : "1w";
        if (i % 4 == 0)
            debt.note = "ملاحظة قصيرة عن الدين رقم " + std::to_string(i);
        if (i % 10 == 0)
            debt.status = "done";
        debt.createdAt = debt.borrowOrLendDate;
        debt.updatedAt = debt.borrowOrLendDate;
        book.insert(QString::fromLatin1(DebtsService::kDebts), debt.toMap());
    }
    const ListsSaveOutcome saved = QCoro::waitFor(book.save(
        {QString::fromLatin1(DebtsService::kPersons), QString::fromLatin1(DebtsService::kDebts)}));
    if (!saved.ok()) {
        std::fprintf(stderr, "the book was not stored\n");
        return 1;
    }
    printStored(storedBytes(LocalDb::named(LocalDb::kPersonalStore),
                            {DebtsService::kDebts, DebtsService::kPayments, DebtsService::kPersons}));
    return 0;
}

// The other process: an institution's documents and contracts through its lists' save.
int fillInstitution(const QString& folder)
{
    const BenchStore store(folder);
    BenchStore::signInOwner(QStringLiteral("institution"), QStringLiteral("both"));
    const int count = countOf("BENCH_DOCUMENTS", 5000);
    DocumentsStoreLists documents({QString::fromLatin1(DocumentsStoreLists::kDocuments)});
    if (!QCoro::waitFor(documents.read()))
        return 1;
    RecordList& list = documents.editList(QString::fromLatin1(DocumentsStoreLists::kDocuments));
    for (int i = 0; i < count; ++i) {
        const bool invoice = i % 10 < 7;
        InstDocument document("doc_" + std::to_string(1718000000000000LL + i), invoice ? "invoice" : "quote");
        document.serial = (invoice ? "FA-2026-" : "DV-2026-") + std::to_string(10000 + i);
        document.status = i % 5 == 0 ? "draft" : "sent";
        document.clientName = "عميل " + std::to_string(i % 400) + " Client SARL";
        document.clientPhone = "0550 12 34 56";
        document.issueDate = daysFromNow(-(i % 365)).toIso();
        for (int l = 0; l < 3; ++l)
            document.lines.push_back(
                InstDocLine{"service", "Audit " + std::to_string(l), std::nullopt, 1.0 + l, "h", 150.0 + l});
        list.push_back(document.toMap());
    }
    if (!QCoro::waitFor(documents.save({QString::fromLatin1(DocumentsStoreLists::kDocuments)})).ok())
        return 1;

    InstitutionLists lists;
    QCoro::waitFor(lists.load());
    for (int i = 0; i < 200; ++i) {
        InstContract contract;
        contract.client = QStringLiteral("عميل %1 Client").arg(i);
        contract.phone = QStringLiteral("0550 00 00 00");
        contract.title = QStringLiteral("Maintenance %1").arg(i);
        contract.value = 120000 + i;
        contract.startDate = QDate::currentDate().addDays(-i * 3).toString(Qt::ISODate);
        contract.id = QStringLiteral("con_%1").arg(i);
        lists.contracts.push_back(contract.toMap());
    }
    if (!QCoro::waitFor(lists.save({QString::fromLatin1(InstitutionDataManager::kContracts)})).ok())
        return 1;
    printStored(storedBytes(LocalDb::named(LocalDb::kInstitutionStore), {DocumentsStoreLists::kDocuments})
                + storedBytes(LocalDb::instance(), {InstitutionDataManager::kContracts}));
    return 0;
}

// One screen the script opens: its click, the moment it showed.
struct Opening
{
    const char* figure;
    QByteArray click;
    QByteArray shown;
};

struct Book
{
    const char* title;
    const char* section;
    QByteArray home;  // the home with its figures
    QString script;
    std::vector<Opening> openings;
    QByteArray memoryAt;
};

bool benchBook(const Book& book, int runs)
{
    ProgramFolders folders;
    qputenv("LEDGIO_BENCH_BOOK", book.section);
    const double storedMb = double(fillInAnotherProcess(folders.dataFolder())) / (1024.0 * 1024.0);
    test::Standin standin;
    if (!standin.start())
        return false;
    std::vector<double> starts, peaks, residents;
    std::vector<std::vector<double>> shown(book.openings.size()), blocks(book.openings.size());
    int good = 0;
    for (int run = 0; run < runs; ++run) {
        StartOptions options;
        options.script = book.script;
        options.memoryAt = book.memoryAt;
        options.name = QStringLiteral("%1-%2").arg(QLatin1String(book.section)).arg(run);
        options.timeoutMs = 180000;
        const StartedRun started = startProgram(folders, standin.baseUrl(), options);
        const BlockLog& log = started.log;
        const double meter = log.started();
        const double home = log.markAt(book.home);
        bool ok = meter >= 0 && home >= 0 && started.ended && started.memory.read;
        std::vector<std::pair<double, double>> times;
        for (const Opening& opening : book.openings) {
            const double click = log.markAt(opening.click);
            const double at = click >= 0 ? log.markAt(opening.shown, click) : -1;
            ok = ok && click >= 0 && at >= 0;
            times.emplace_back(click, at);
        }
        if (!ok) {
            std::fprintf(stderr, "%s: the script did not go through\n", qPrintable(options.name));
            continue;
        }
        ++good;
        starts.push_back(home - meter);
        for (std::size_t i = 0; i < times.size(); ++i) {
            shown[i].push_back(times[i].second - times[i].first);
            blocks[i].push_back(log.longestBlock(times[i].first, times[i].second + kWatchAfterMs));
        }
        peaks.push_back(started.memory.peakMb);
        residents.push_back(started.memory.residentMb);
    }
    std::printf("\n%s in the started program, signed in with sync on: %.1f MB stored; %d of %d starts "
                "(load average %s)\n",
                book.title, storedMb, good, runs, loadAverage().constData());
    std::printf("%-50s %9s    %9s    %8s\n", "figure", "value", "aim", "ratio");
    if (good > 0) {
        printAim(qPrintable(QStringLiteral("start: %1, median").arg(QString::fromLatin1(book.home))), medianOf(starts),
                 "ms", kStartAimMs);
        for (std::size_t i = 0; i < book.openings.size(); ++i) {
            const QString figure = QString::fromLatin1(book.openings[i].figure);
            printAim(qPrintable(figure + QStringLiteral(": shown after the click, median")), medianOf(shown[i]), "ms",
                     kShownAimMs);
            printAim(qPrintable(figure + QStringLiteral(": longest interface block, worst")), largestOf(blocks[i]),
                     "ms", kBlockAimMs);
        }
        printAim("memory: peak (VmHWM), largest", largestOf(peaks), "MB", kPeakAim * storedMb);
        printFigure("memory: resident (VmRSS) at the last screen, largest", largestOf(residents), "MB");
    }
    std::fflush(stdout);
    return good == runs;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString folder = fillFolder(); !folder.isEmpty()) {
        return qgetenv("LEDGIO_BENCH_BOOK") == "personal" ? fillPersonal(folder) : fillInstitution(folder);
    }
    const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const int runs = countOf("BENCH_RUNS", 3);
    const QString watch = QString::number(kWatchAfterMs);
    const Book personal{
        "Personal book",
        "personal",
        "portal with figures",
        QStringLiteral("until portal with figures; pause 1000; click debtsCard; until debts list shown; pause %1; "
                       "click addDebtButton; until add debt form with persons; pause %1; quit")
            .arg(watch),
        {{"debts list", "click debtsCard", "debts list shown"},
         {"add-debt form", "click addDebtButton", "add debt form with persons"}},
        "add debt form with persons"};
    const Book institution{
        "Institution",
        "institution",
        "dashboard with figures",
        QStringLiteral("until dashboard with figures; pause 1000; click navItem_inst_invoices; until documents shown; "
                       "pause %1; key Escape; pause 500; click navItem_contracts; until card shown contracts; "
                       "pause %1; quit")
            .arg(watch),
        {{"invoices list", "click navItem_inst_invoices", "documents shown"},
         {"contracts list", "click navItem_contracts", "card shown contracts"}},
        "card shown contracts"};
    std::printf("load average at the start: %s\n", loadAverage().constData());
    bool ok = true;
    if (only.isEmpty() || only == "personal")
        ok = benchBook(personal, runs) && ok;
    if (only.isEmpty() || only == "institution")
        ok = benchBook(institution, runs) && ok;
    std::printf("load average at the end: %s\n", loadAverage().constData());
    return ok ? 0 : 1;
}
