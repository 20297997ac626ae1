// A large institution (5,000 quotes and invoices, 300 employees, 200
// contracts, 2,000 expenses) through the real screens, as the user reaches
// them: the frame opens on its dashboard, then each module list opens from
// the sidebar's module choice. For each, the time until the list shows and
// the longest stretch the interface thread was kept busy; then the peak of
// the process's memory against the stored JSON. Prints each figure and its
// ratio to the aim.

#include "bench_meter.h"
#include "bench_store.h"
#include "core/app_state.h"
#include "core/json.h"
#include "core/local_db.h"
#include "core/value_notifier.h"
#include "documents/inst_document.h"
#include "documents/screens/inst_documents_screen.h"
#include "institution/inst_contract.h"
#include "institution/inst_employee.h"
#include "institution/inst_expense.h"
#include "institution/screens/inst_contracts_screen.h"
#include "institution/screens/inst_employees_screen.h"
#include "institution/screens/inst_expenses_screen.h"
#include "institution/screens/inst_screen.h"
#include "kit/desktop_nav.h"
#include "kit/navigator.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "shell/institution_module_screens.h"

#include <QApplication>
#include <QCoroTask>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <string>

using namespace ledgio;
using namespace ledgio::bench;

namespace {

// BENCH_SCALE=<percent> stores that share of each list (1 for a nearly empty
// institution, to tell what the screens cost whatever the data).
int scaled(int count)
{
    // Whole-number division, with at least one entry kept: at BENCH_SCALE=1, 5000 becomes 50 and
    // 200 becomes 2, while 0 or text that is no number gives 1.
    const int percent = qEnvironmentVariableIsSet("BENCH_SCALE") ? qEnvironmentVariableIntValue("BENCH_SCALE") : 100;
    return std::max(1, count * percent / 100);
}
// These are set before main() runs, in the filling process and the measuring one alike; both need
// the same BENCH_SCALE, or the printed counts would differ from what was stored.
const int kDocuments = scaled(5000);
const int kEmployees = scaled(300);
const int kContracts = scaled(200);
const int kExpenses = scaled(2000);

// Negative offsets lie in the past. The time of day is fixed, so two entries with the same offset
// get the same text.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T10:15:30.123");
}

// Stores the institution; the bytes of JSON stored.
std::size_t storeInstitution()
{
    LocalDb& store = LocalDb::named(LocalDb::kInstitutionStore);
    Json documents = Json::array();
    for (int i = 0; i < kDocuments; ++i) {
        // Seven in ten are invoices: 3,500 of 5,000, the other 1,500 being quotes. The id adds i
        // to a fixed base and so stays unique across both kinds.
        InstDocument document("doc_" + std::to_string(1718000000000000LL + i), i % 10 < 7 ? "invoice" : "quote");
        // Both kinds share one running number: document 6 is FA-2026-10006 and document 7 is
        // DV-2026-10007.
        document.serial = (i % 10 < 7 ? "FA-2026-" : "DV-2026-") + std::to_string(10000 + i);
        // A multiple of five ends in 0 or 5, which the rule above makes an invoice, so the drafts
        // are all invoices and every quote is "sent".
        document.status = i % 5 == 0 ? "draft" : "sent";
        document.clientName = "عميل " + std::to_string(i % 400) + " Client SARL";
        document.clientPhone = "0550 12 34 56";
        // The dates run back over a year and then start again: documents 0 and 365 both carry
        // today's date.
        document.issueDate = day(-(i % 365)).toStdString();
        for (int l = 0; l < 3; ++l)
            document.lines.push_back(InstDocLine{"service", "Audit " + std::to_string(l), std::nullopt, 1.0 + l, "h", 150.0 + l});
        documents.push_back(document.toMap());
    }
    Json employees = Json::array();
    for (int i = 0; i < kEmployees; ++i) {
        InstEmployee employee;
        employee.name = QStringLiteral("موظف %1 Employee").arg(i);
        employee.position = QStringLiteral("Engineer");
        employee.phone = QStringLiteral("0550 00 00 00");
        employee.salary = 40000 + i;
        employee.hireDate = day(-(i * 5));
        employee.id = QStringLiteral("emp_%1").arg(i);
        employees.push_back(employee.toMap());
    }
    Json contracts = Json::array();
    for (int i = 0; i < kContracts; ++i) {
        InstContract contract;
        contract.client = QStringLiteral("عميل %1 Client").arg(i);
        contract.phone = QStringLiteral("0550 00 00 00");
        contract.title = QStringLiteral("Maintenance %1").arg(i);
        contract.value = 120000 + i;
        contract.startDate = day(-(i * 3));
        contract.id = QStringLiteral("con_%1").arg(i);
        contracts.push_back(contract.toMap());
    }
    Json expenses = Json::array();
    for (int i = 0; i < kExpenses; ++i) {
        InstExpense expense;
        expense.title = QStringLiteral("مصروف %1").arg(i);
        expense.amount = 500 + i % 300;
        expense.category = i % 2 == 0 ? QStringLiteral("rent") : QStringLiteral("utilities");
        // Whole-number division puts six expenses on each day, so 2,000 of them reach back 333
        // days.
        expense.date = day(-(i / 6));
        expense.id = QStringLiteral("exp_%1").arg(i);
        expenses.push_back(expense.toMap());
    }
    std::size_t bytes = 0;
    // The pairs hold pointers so that the lists are not copied. Each list is stored as one JSON
    // text under its key, and the sum of the text sizes in bytes is what the memory figures are
    // later compared with.
    for (const auto& [key, value] : {std::pair{"inst_documents", &documents}, std::pair{"employees", &employees},
                                     std::pair{"contracts", &contracts}, std::pair{"expenses", &expenses}}) {
        const std::string text = dumpJson(*value);
        bytes += text.size();
        QCoro::waitFor(store.setString(key, text));
    }
    malloc_trim(0);
    return bytes;
}

// The bench turns the events itself, outside a running event loop, where
// Qt never deletes what was given to deleteLater(): the program's loop
// deletes it as soon as the turn that closed it is over, and so does this.
void deleteClosed()
{
    // A null receiver means the pending deletions of all objects; other kinds of posted events
    // stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Step
{
    double ms = 0;
    double blockMs = 0;
    double blockCpuMs = 0;  // the interface thread's own processor time in its longest stretch
    double residentMb = 0;  // the process's memory once the step is over
    double peakMb = 0;      // and its peak so far
    bool ok = false;
};

// Runs act, then turns events until done holds. The time covers act, the wait and one more turn of
// events, while the longest block also covers a short watch afterwards. A step that does not end
// is reported and returned with ok false, so the steps after it still run.
Step measure(const std::function<void()>& act, const std::function<bool()>& done)
{
    Step step;
    StallMeter meter;
    QElapsedTimer clock;
    meter.start();
    clock.start();
    act();
    step.ok = waitUntil(done);
    // One more turn, so that work queued by the change that satisfied done still counts in the
    // time.
    QCoreApplication::processEvents();
    step.ms = double(clock.nsecsElapsed()) / 1e6;
    meter.stop();
    step.blockMs = meter.longestMs();
    step.blockCpuMs = meter.longestCpuMs();
    // A second meter catches work the screen puts off until after it shows. It can raise the
    // longest block but not the time: a 30 ms block while opening and a 70 ms one in these 200 ms
    // give 70.
    StallMeter after;
    after.start();
    waitUntil([] { return false; }, 200);
    after.stop();
    step.blockMs = std::max(step.blockMs, after.longestMs());
    step.blockCpuMs = std::max(step.blockCpuMs, after.longestCpuMs());
    // Closed widgets go before the memory is read, or they would still count as resident.
    deleteClosed();
    step.residentMb = memoryMb("VmRSS");
    step.peakMb = memoryMb("VmHWM");
    if (!step.ok)
        std::fprintf(stderr, "a step did not end\n");
    return step;
}

// The visible Screen within the top popup, or null when there is no navigator, no open route, no
// such screen or a hidden one. It can therefore be polled from the moment a module is chosen.
template <typename Screen>
Screen* inPopup(QWidget* window)
{
    Navigator* root = Navigator::find(window);
    if (!root || root->depth() == 0)
        return nullptr;
    auto* screen = root->top()->findChild<Screen*>();
    return screen && screen->isVisible() ? screen : nullptr;
}

// Closes the top route, waits up to five seconds for the stack to empty, then lets events settle
// and deletes what was closed. It runs outside measure(), so closing costs no step any time.
void closePopup(QWidget* window)
{
    Navigator* root = Navigator::find(window);
    if (root && root->depth() > 0)
        Navigator::closeRoute(root->top());
    waitUntil([&] { return Navigator::find(window)->depth() == 0; }, 5000);
    waitUntil([] { return false; }, 200);
    deleteClosed();
}

}  // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so the default has to be set before
    // it; a platform already given in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The same program plays both parts. With a folder to fill it stores the institution, prints
    // the byte count and exits, so the lists built for storing never weigh on the memory of the
    // process that measures.
    if (const QString folder = fillFolder(); !folder.isEmpty()) {
        const BenchStore store(folder);
        printStored(storeInstitution());
        return 0;
    }
    // Declared before the store, so it is destroyed after it and the folder outlasts the object
    // using it.
    QTemporaryDir folder;
    const std::size_t bytes = fillInAnotherProcess(folder.path());
    const BenchStore store(folder.path());
    AppState state;
    QCoro::waitFor(state.loadPreferences());
    QCoro::waitFor(state.setLanguage(qEnvironmentVariable("INST_BENCH_LANGUAGE", QStringLiteral("en"))));
    provideInstitutionModuleScreens();
    const double storedMb = double(bytes) / (1024.0 * 1024.0);
    // The peak is reset only once the stores are open and the preferences loaded, so set-up does
    // not count in it; the resident memory at this point is the base for the memory figures.
    resetPeakMemory();
    const double baseMb = memoryMb("VmRSS");

    // The program's window is up before the institution opens in it, its
    // texts read and its fonts loaded.
    auto window = std::make_unique<QWidget>();
    window->resize(1400, 860);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* home = new QLabel(LedgioLocalizations::t(state.language(), QStringLiteral("nav.home")), window.get());
    home->setFont(LedgioTheme::font());
    layout->addWidget(home);
    window->show();
    waitUntil([&] { return home->isVisible(); });
    waitUntil([] { return false; }, 300);

    // Set inside act and read in done, which measure() first calls after act has returned, so the
    // null is never followed.
    InstitutionScreen* frame = nullptr;
    const Step open = measure(
        [&] {
            // The label leaves the layout as it is deleted, and the frame takes its place in the
            // same window. Both happen inside the measured step.
            delete home;
            frame = new InstitutionScreen(state, window.get());
            layout->addWidget(frame);
        },
        [&] { return frame->isVisible() && !frame->lists().loading() && frame->findChild<QWidget*>(QStringLiteral("institutionDashboard")); });

    // INST_BENCH_SHOTS=<folder>: a picture of the dashboard, to look at it.
    const QString shots = qEnvironmentVariable("INST_BENCH_SHOTS");
    // Taken once the frame's step is over, so it adds nothing to that step's figures, though the
    // memory it uses can show in the later peaks.
    if (!shots.isEmpty())
        window->grab().save(QDir(shots).filePath(QStringLiteral("institution_%1.png").arg(state.language())));

    // Goes back to "home" first, so that choosing the key is a change of value, and lets that
    // settle unmeasured. The popup is closed after each step because invoices and quotes share a
    // screen class: an invoices list left open would pass for the quotes at once.
    const auto module = [&](const char* key, const std::function<bool()>& shown) {
        desktopInstitutionModule().setValue(QStringLiteral("home"));
        waitUntil([] { return false; }, 100);
        const Step step = measure([&] { desktopInstitutionModule().setValue(QString::fromLatin1(key)); }, shown);
        closePopup(window.get());
        return step;
    };
    // Being visible is not enough here: the documents screen can show while still loading, so the
    // step ends only when its list is read.
    const Step invoices = module("inst_invoices", [&] {
        auto* list = inPopup<InstDocumentsScreen>(window.get());
        return list && !list->isLoading();
    });
    const Step quotes = module("inst_quotes", [&] {
        auto* list = inPopup<InstDocumentsScreen>(window.get());
        return list && !list->isLoading();
    });
    // This step and the two after it end as soon as the screen is visible in the popup, with no
    // check on loading.
    const Step employees = module("employees", [&] { return inPopup<InstEmployeesScreen>(window.get()) != nullptr; });
    const Step contracts = module("contracts", [&] { return inPopup<InstContractsScreen>(window.get()) != nullptr; });
    const Step expenses = module("expenses", [&] { return inPopup<InstExpensesScreen>(window.get()) != nullptr; });
    // Read after the last module, so it covers everything since the reset, the popups already
    // closed included.
    const double peakMb = memoryMb("VmHWM");

    std::printf("\nLarge institution: %d documents, %d employees, %d contracts, %d expenses, %.1f MB of stored JSON\n",
                kDocuments, kEmployees, kContracts, kExpenses, storedMb);
    std::printf("%-50s %12s %12s %8s\n", "figure", "value", "aim", "ratio");
    printFigure("frame: dashboard with every list read", open.ms, "ms");
    printAim("frame: longest interface block", open.blockMs, "ms", 50);
    // Set beside the block above, this tells work from waiting: a 60 ms block with 20 ms of
    // processor time spent most of its length not running.
    printFigure("frame: the longest stretch of interface processor time", open.blockCpuMs, "ms");
    printFigure("invoices: list opens", invoices.ms, "ms");
    printAim("invoices: longest interface block", invoices.blockMs, "ms", 50);
    printFigure("quotes: list opens", quotes.ms, "ms");
    printAim("quotes: longest interface block", quotes.blockMs, "ms", 50);
    printFigure("employees: list opens", employees.ms, "ms");
    printAim("employees: longest interface block", employees.blockMs, "ms", 50);
    printFigure("contracts: list opens", contracts.ms, "ms");
    printAim("contracts: longest interface block", contracts.blockMs, "ms", 50);
    printFigure("expenses: list opens", expenses.ms, "ms");
    printAim("expenses: longest interface block", expenses.blockMs, "ms", 50);
    printMemory(peakMb, baseMb, storedMb);
    // Where the memory went: resident and peak after each step, from the
    // start (Qt and the program before any screen) on.
    std::printf("%-50s %9s    %9s\n", "memory after each step", "resident", "peak");
    // No peak is printed here, since it had just been reset when this figure was taken.
    std::printf("%-50s %9.1f MB\n", "  the start, no screen", baseMb);
    for (const auto& [name, step] : {std::pair{"  the frame", &open}, std::pair{"  the invoices", &invoices},
                                     std::pair{"  the quotes", &quotes}, std::pair{"  the employees", &employees},
                                     std::pair{"  the contracts", &contracts}, std::pair{"  the expenses", &expenses}})
        std::printf("%-50s %9.1f MB %9.1f MB\n", name, step->residentMb, step->peakMb);
    // The exit code tells only whether every step ended; a figure over its aim does not fail the
    // run.
    const bool ok = open.ok && invoices.ok && quotes.ok && employees.ok && contracts.ok && expenses.ok;
    // The window goes while the state its frame was given and the application still exist, and the
    // events its end leaves behind are then handled.
    window.reset();
    QCoreApplication::processEvents();
    return ok ? 0 : 1;
}
