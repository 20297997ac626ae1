// A large personal book (5,000 debts with 500 persons, 2,500 payments, 200
// debts in the trash) through the real screens, as the user reaches them:
// the personal portal opens the debts list, a filter tab, the add-debt form
// over the list, a person's profile from a card, the trash, and settling a
// debt from its card. For each, the time until the screen shows and the
// longest stretch the interface thread was kept busy; then the peak of the
// process's memory against the stored JSON. Prints each figure and its
// ratio to the aim.

#include "bench_meter.h"
#include "bench_store.h"
#include "core/app_state.h"
#include "core/json.h"
#include "core/local_db.h"
#include "kit/navigator.h"
#include "kit/route_frame.h"
#include "kit/record_card_list.h"
#include "kit/row_roles.h"
#include "personal/debt_rows_model.h"
#include "personal/debts_service.h"
#include "personal/screens/add_debt_screen.h"
#include "personal/screens/debts_list_screen.h"
#include "personal/screens/debts_trash_screen.h"
#include "personal/screens/person_profile_screen.h"
#include "personal/screens/personal_screen.h"

#include <QApplication>
#include <QCoroTask>
#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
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
// book, to tell what the screens cost whatever the data).
int scaled(int count)
{
    const int percent = qEnvironmentVariableIsSet("BENCH_SCALE") ? qEnvironmentVariableIntValue("BENCH_SCALE") : 100;
    return std::max(1, count * percent / 100);
}
const int kDebts = scaled(5000);
const int kPersons = scaled(500);
const int kPayments = scaled(2500);
const int kTrashed = scaled(200);

std::string day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "T10:15:30.123";
}

std::string id(const char* kind, int i)
{
    return std::string(kind) + "_" + std::to_string(1718000000000000LL + i);
}

// Stores the book; the bytes of JSON stored.
std::size_t storeBook()
{
    LocalDb& store = LocalDb::named(LocalDb::kPersonalStore);
    Json persons = Json::array();
    for (int i = 0; i < kPersons; ++i)
        persons.push_back(Json{{"id", id("p", i)}, {"name", "شخص " + std::to_string(i) + " Person with a long name"}});
    Json debts = Json::array();
    for (int i = 0; i < kDebts; ++i) {
        Json debt = Json{{"id", id("d", i)},
                         {"type", i % 3 == 0 ? "lend" : "owe"},
                         {"personId", id("p", i % kPersons)},
                         {"amount", 100.0 + i % 900},
                         {"borrowOrLendDate", day(-(i % 300))},
                         {"dueDate", day(i % 120 - 20)},
                         {"reminderOffset", i % 2 == 0 ? "1d" : "1w"},
                         {"status", i % 10 == 0 ? "done" : "active"},
                         {"createdAt", day(-(i % 300))},
                         {"updatedAt", day(-(i % 300))}};
        if (i % 4 == 0)
            debt["note"] = "ملاحظة قصيرة عن الدين رقم " + std::to_string(i);
        if (i % (kDebts / kTrashed) == 1)
            debt["trashedAt"] = day(-(i % 30));
        debts.push_back(std::move(debt));
    }
    Json payments = Json::array();
    for (int i = 0; i < kPayments; ++i)
        payments.push_back(Json{{"id", id("pay", i)},
                                {"debtId", id("d", (i * 2) % kDebts)},
                                {"amount", 10.0 + i % 40},
                                {"paymentDate", day(-(i % 200))},
                                {"createdAt", day(-(i % 200))}});
    std::size_t bytes = 0;
    for (const auto& [key, value] : {std::pair{DebtsService::kPersons, &persons}, std::pair{DebtsService::kDebts, &debts},
                                     std::pair{DebtsService::kPayments, &payments}}) {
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Step
{
    double ms = 0;       // until the screen shows what it was asked
    double blockMs = 0;  // the longest the interface thread was kept busy meanwhile
    double blockCpuMs = 0;  // the interface thread's own processor time in its longest stretch
    double residentMb = 0;  // the process's memory once the step is over
    double peakMb = 0;      // and its peak so far
    bool ok = false;
};

// Runs `act`, then events until `done` holds and the screen has painted.
Step measure(const std::function<void()>& act, const std::function<bool()>& done)
{
    Step step;
    StallMeter meter;
    QElapsedTimer clock;
    meter.start();
    clock.start();
    act();
    step.ok = waitUntil(done);
    QCoreApplication::processEvents();  // the paint that shows it
    step.ms = double(clock.nsecsElapsed()) / 1e6;
    meter.stop();
    step.blockMs = meter.longestMs();
    step.blockCpuMs = meter.longestCpuMs();
    // What was left to do after it showed counts as a block too.
    StallMeter after;
    after.start();
    waitUntil([] { return false; }, 200);
    after.stop();
    step.blockMs = std::max(step.blockMs, after.longestMs());
    step.blockCpuMs = std::max(step.blockCpuMs, after.longestCpuMs());
    deleteClosed();
    step.residentMb = memoryMb("VmRSS");
    step.peakMb = memoryMb("VmHWM");
    if (!step.ok)
        std::fprintf(stderr, "a step did not end\n");
    return step;
}

template <typename Page>
Page* onTop(QWidget* window)
{
    Navigator* navigator = Navigator::of(window->findChild<PersonalScreen*>());
    RouteFrame* route = navigator ? navigator->top() : nullptr;
    if (!route || !route->content())
        return nullptr;
    if (auto* page = qobject_cast<Page*>(route->content()))
        return page;
    return route->content()->findChild<Page*>();
}

QPoint cardPoint(RecordCardList* list, int row)
{
    // The view lays its rows out at its next turn: until then a row has no place.
    const QModelIndex index = list->model()->index(row, 0);
    QRect rect;
    waitUntil([&] {
        list->scrollTo(index);
        QCoreApplication::processEvents();
        rect = list->visualRect(index);
        return rect.isValid() && list->viewport()->rect().contains(rect.center());
    }, 5000);
    return {list->layoutDirection() == Qt::RightToLeft ? rect.right() - 80 : rect.left() + 80, rect.center().y()};
}

void back(QWidget* window)
{
    if (QWidget* page = onTop<QWidget>(window))
        Navigator::closeRoute(page);
    waitUntil([] { return false; }, 300);
    deleteClosed();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString folder = fillFolder(); !folder.isEmpty()) {
        const BenchStore store(folder);
        printStored(storeBook());
        return 0;
    }
    QTemporaryDir folder;
    const std::size_t bytes = fillInAnotherProcess(folder.path());
    const BenchStore store(folder.path());
    AppState state;
    QCoro::waitFor(state.loadPreferences());
    QCoro::waitFor(state.setLanguage(qEnvironmentVariable("PERSONAL_BENCH_LANGUAGE", QStringLiteral("en"))));
    const double storedMb = double(bytes) / (1024.0 * 1024.0);
    resetPeakMemory();
    const double baseMb = memoryMb("VmRSS");

    auto window = std::make_unique<QWidget>();
    window->resize(1400, 860);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* portal = new PersonalScreen(state);
    layout->addWidget(portal);
    Navigator::attach(window.get());
    window->show();
    waitUntil([&] { return portal->isVisible(); });
    waitUntil([] { return false; }, 500);
    const double portalMb = memoryMb("VmRSS");

    // The debts list, from the portal's card.
    DebtsListScreen* list = nullptr;
    const Step open = measure([&] { QTest::mouseClick(portal->findChild<QWidget*>(QStringLiteral("debtsCard")), Qt::LeftButton); },
                              [&] {
                                  list = onTop<DebtsListScreen>(window.get());
                                  return list && list->snapshot() && list->list()->isVisible();
                              });
    const int shown = list ? list->rows()->rowCount() : 0;
    // PERSONAL_BENCH_SHOTS=<folder>: pictures of the list and the profile, to look at them.
    const QString shots = qEnvironmentVariable("PERSONAL_BENCH_SHOTS");
    if (!shots.isEmpty())
        window->grab().save(QDir(shots).filePath(QStringLiteral("debts_list_%1.png").arg(state.language())));

    // A filter and back to all.
    const Step filter = measure([&] { QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("filterTab1")), Qt::LeftButton); },
                                [&] { return list->rows()->rowCount() != shown; });
    const Step unfilter = measure([&] { QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("filterTab0")), Qt::LeftButton); },
                                  [&] { return list->rows()->rowCount() == shown; });

    // The add-debt form over the list, with every person to choose from.
    const Step add = measure([&] { QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("addDebtButton")), Qt::LeftButton); },
                             [&] {
                                 auto* form = onTop<AddDebtScreen>(window.get());
                                 return form && !form->loading();
                             });
    back(window.get());

    // A person's profile from a card.
    const Step profile = measure([&] { QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, cardPoint(list->list(), 1)); },
                                 [&] {
                                     auto* page = onTop<PersonProfileScreen>(window.get());
                                     return page && page->snapshot() && page->timelineList()->isVisible();
                                 });
    if (!shots.isEmpty())
        window->grab().save(QDir(shots).filePath(QStringLiteral("profile_%1.png").arg(state.language())));
    back(window.get());

    // The trash.
    const Step trash = measure([&] { QTest::mouseClick(list->findChild<QToolButton*>(QStringLiteral("trashButton")), Qt::LeftButton); },
                               [&] {
                                   auto* page = onTop<DebtsTrashScreen>(window.get());
                                   return page && page->snapshot();
                               });
    back(window.get());

    // Settling an owed debt from its card: the write and the list read again.
    int owed = -1;
    for (int row = 0; row < list->rows()->rowCount() && owed < 0; ++row) {
        const QModelIndex index = list->rows()->index(row);
        if (!index.data(CardRoles::HeadingRole).toBool()
            && list->list()->cardDelegate()->shownActions(index).contains(DebtRowsModel::SettleAction))
            owed = row;
    }
    bool ended = false;
    QObject::connect(list, &DebtsListScreen::changeEnded, [&ended] { ended = true; });
    const Step settle = measure(
        [&] {
            cardPoint(list->list(), owed);
            QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                              list->list()->actionRect(owed, DebtRowsModel::SettleAction).center());
        },
        [&] { return ended; });
    const double peakMb = memoryMb("VmHWM");

    std::printf("\nLarge personal book: %d debts, %d persons, %d payments, %.1f MB of stored JSON\n", kDebts, kPersons,
                kPayments, storedMb);
    std::printf("%-50s %12s %12s %8s\n", "figure", "value", "aim", "ratio");
    printAim("debts list: opens from the portal", open.ms, "ms", 300);
    printAim("debts list: longest interface block", open.blockMs, "ms", 50);
    printAim("filter \"I owe\": shown", filter.ms, "ms", 50);
    printAim("filter \"All\" again: shown", unfilter.ms, "ms", 50);
    printAim("filters: longest interface block", std::max(filter.blockMs, unfilter.blockMs), "ms", 50);
    printAim("add-debt form over the list: opens", add.ms, "ms", 200);
    printAim("add-debt form: longest interface block", add.blockMs, "ms", 50);
    printAim("person profile from a card: opens", profile.ms, "ms", 300);
    printAim("person profile: longest interface block", profile.blockMs, "ms", 50);
    printAim("trash: opens", trash.ms, "ms", 300);
    printAim("trash: longest interface block", trash.blockMs, "ms", 50);
    printFigure("settle from a card: until the list shows it", settle.ms, "ms");
    printAim("settle: longest interface block", settle.blockMs, "ms", 50);
    printMemory(peakMb, baseMb, storedMb);
    // Where the memory went: resident and peak after each step, from the
    // start (Qt and the program before any screen) on.
    std::printf("%-50s %9s    %9s\n", "memory after each step", "resident", "peak");
    std::printf("%-50s %9.1f MB\n", "  the start, no screen", baseMb);
    std::printf("%-50s %9.1f MB\n", "  the portal shown", portalMb);
    for (const auto& [name, step] : {std::pair{"  the debts list", &open}, std::pair{"  the filters", &unfilter},
                                     std::pair{"  the add-debt form", &add}, std::pair{"  the profile", &profile},
                                     std::pair{"  the trash", &trash}, std::pair{"  the settle", &settle}})
        std::printf("%-50s %9.1f MB %9.1f MB\n", name, step->residentMb, step->peakMb);
    const bool ok = open.ok && filter.ok && unfilter.ok && add.ok && profile.ok && trash.ok && settle.ok;
    window.reset();
    QCoreApplication::processEvents();
    return ok ? 0 : 1;
}
