#include "shell/ledgio_main.h"
#include "shell/account_sync.h"
#include "shell/module_alerts.h"
#include "shell/module_counts.h"

#include "core/google_desktop_auth.h"
#include "core/number_text.h"
#include "core/detached.h"

#include "shell/ledgio_app.h"
#include "l10n/app_localizations.h"
#include "core/platform/preferences.h"
#include "core/db_worker.h"
#include "core/platform/folders.h"
#include "core/platform/sqlite_databases.h"
#include "core/private_files.h"
#include "core/platform/window_manager.h"
#include "core/app_state.h"
#include "core/ledgio_api.h"
#include "core/ledgio_notification_service.h"
#include "core/drive_sync_service.h"
#include "core/local_db.h"
#include "core/store_move_progress.h"
#include "core/server_sync_service.h"
#include "core/sync_auth.h"
#include "kit/block_meter.h"
#include "kit/glyph_icon.h"
#include "kit/keyboard_habits.h"
#include "kit/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace ledgio {

namespace {

const QSize kWindowSize(1280, 800);
const QSize kMinimumSize(1000, 640);

// The state of each start. The process starts once; the states of earlier
// starts (tests start several times) stay alive for the screens and steps
// that may still hold them.
std::vector<std::unique_ptr<AppState>>& states()
{
    static std::vector<std::unique_ptr<AppState>> all;
    return all;
}

// Sizes, centres, shows and focuses the main window; runs beside the rest
// of the start-up.
QCoro::Task<> setUpWindow()
{
    WindowManager& window = WindowManager::get();
    window.setTitle(QStringLiteral("Ledgio"));
    window.setNormalTitleBar();
    window.leaveFullScreenAndRestore();
    window.setSize(kWindowSize);
    window.center();
    window.setMinimumSize(kMinimumSize);
    co_await window.ensureInitialized();
    window.setSize(kWindowSize);
    window.center();
    window.show();
    window.focus();
}

QCoro::Task<> linkThisDevice(QPointer<AppState> state)
{
    const LinkOutcome outcome = co_await ServerSyncService::linkDevice(false);
    if (outcome == LinkOutcome::Evicted && state)
        co_await forceLogoutEvicted(*state);
}

// A store file written by a newer version or of another layout is left as
// it is; the user is told which file and why.
QString storeRefusedText(const StoreLayoutError& error)
{
    const QString lang = Preferences::get().getString("language").value_or(QStringLiteral("ar"));
    const QString file = isolatedLtr(QDir::toNativeSeparators(error.path()));
    const QString key = error.reason() == StoreLayoutError::Reason::Newer ? QStringLiteral("startup.store_newer")
                                                                         : QStringLiteral("startup.store_unreadable");
    return LedgioLocalizations::fill(LedgioLocalizations::t(lang, key), {{QStringLiteral("{file}"), file}});
}

// Said once, at the start that found the preferences unreadable.
void tellSettingsWereUnreadable(QPointer<QWidget> parent, const QString& lang, const QString& copy)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ledgio"),
                                LedgioLocalizations::fill(LedgioLocalizations::t(lang, QStringLiteral("startup.settings_unreadable")),
                                                          {{QStringLiteral("{file}"), isolatedLtr(QDir::toNativeSeparators(copy))}}),
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("unreadableSettingsNotice"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// While a store of an earlier version has its long lists moved to rows,
// the start screen tells how far it has come.
class StoreMoveNotice
{
public:
    explicit StoreMoveNotice(QWidget* view)
        : m_view(view)
    {
        // Told from the stores' worker, shown on this thread.
        m_connection = QObject::connect(&StoreMoveProgress::instance(), &StoreMoveProgress::moving, &m_context,
                                        [this](const QString&, const QString&, int done, int total) { show(done, total); });
    }
    ~StoreMoveNotice()
    {
        QObject::disconnect(m_connection);
        delete m_label.data();
    }

private:
    void show(int done, int total)
    {
        if (!m_view)
            return;
        if (!m_label) {
            if (!m_view->layout()) {
                auto* layout = new QVBoxLayout(m_view);
                layout->setContentsMargins(0, 0, 0, 0);
            }
            m_label = new QLabel(m_view);
            m_label->setObjectName(QStringLiteral("storeMoveNotice"));
            m_label->setAlignment(Qt::AlignCenter);
            m_label->setTextFormat(Qt::PlainText);
            m_label->setWordWrap(true);
            m_label->setMargin(24);
            m_view->layout()->addWidget(m_label);
        }
        const QString lang = Preferences::get().getString("language").value_or(QStringLiteral("ar"));
        m_label->setText(LedgioLocalizations::fill(LedgioLocalizations::t(lang, QStringLiteral("startup.moving_lists")),
                                                   {{QStringLiteral("{done}"), QString::number(done)},
                                                    {QStringLiteral("{total}"), QString::number(total)}}));
        m_label->setAccessibleName(m_label->text());
        m_label->show();
    }

    QObject m_context;
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_label;
    QMetaObject::Connection m_connection;
};

}  // namespace

AppState* appState()
{
    return states().empty() ? nullptr : states().back().get();
}

QCoro::Task<LedgioApp*> startApplication(QWidget* view)
{
    QPointer<QWidget> viewGuard(view);
    // A benchmark asks for the interface thread's stalls and moments.
    BlockMeter::startFromEnvironment();
    LedgioTheme::loadFonts();
    // The icons an earlier run drew from the fonts, before any screen draws them.
    co_await GlyphIcon::keepBetweenRuns(QDir(Folders::get().cache()).filePath(QStringLiteral("drawn-icons")),
                                        GlyphIcon::drawnByThisProgram());
    // The page the browser shows after a Google sign-in, in the program's colours.
    GoogleDesktopAuth::instance().setPageColours(LedgioTheme::paper(PaperColour::Brand),
                                                 LedgioTheme::paper(PaperColour::OnColour));
    KeyboardHabits::install();
    registerModuleCounts();
    // The stores open through the system's SQLite library.
    SqliteDatabases::get();

    co_await WindowManager::get().ensureInitialized();
    detached(setUpWindow());

    // The data folder and all in it are for this computer's user alone,
    // also what an earlier version left readable by others.
    PrivateFiles::secureFolder(Folders::get().applicationSupport());
    try {
        const StoreMoveNotice moving(view);
        co_await LocalDb::instance().initAndMigrate();
    } catch (const StoreLayoutError& error) {
        throw std::runtime_error(storeRefusedText(error).toStdString());
    }
    // A restore that stopped half-way leaves nothing of itself: the stores
    // and preferences as they were before it are put back before anything
    // reads them. What cannot be put back now is tried again at the next start.
    co_await DriveSyncService::putBackUnfinishedRestore();

    states().push_back(std::make_unique<AppState>());
    AppState& state = *states().back();
    co_await state.loadPreferences();
    if (const auto copy = Preferences::get().unreadableCopy())
        tellSettingsWereUnreadable(viewGuard, state.language(), *copy);

    registerModuleAlerts();
    co_await LedgioNotificationService::init();

    co_await SyncAuth::loadGrant();
    LedgioApi::initAuth();
    ServerSyncService::initAuth();

    if (state.isLoggedIn() && !state.userHandle().isEmpty()) {
        detached(LedgioApi::registerHandle(state.deviceId(), state.userHandle()));
        AccountSync::setIdentity(state, state.userHandle());
    }

    if (!viewGuard)
        co_return nullptr;
    if (!view->layout()) {
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    for (auto* old : view->findChildren<LedgioApp*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* root = new LedgioApp(state, view);
    view->layout()->addWidget(root);
    root->show();
    // The remembered screens ask the stores first; the link, the pull and
    // the push once-only queue behind them.
    if (state.isLoggedIn() && !state.userHandle().isEmpty()) {
        QPointer<AppState> guard(&state);
        detached(linkThisDevice(guard));
        detached(AccountSync::pull(guard));
        detached(AccountSync::pushOnce());
    }
    co_return root;
}

void finishPendingWork(int pushGraceMs)
{
    if (pendingDbJobs() == 0 && !ServerSyncService::busy())
        return;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QLabel> notice;
    auto showNoticeAfterAMoment = [&]() {
        if (notice || clock.elapsed() < 300 || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        const QString lang = Preferences::get().getString("language").value_or(QStringLiteral("ar"));
        notice = std::make_unique<QLabel>(LedgioLocalizations::t(lang, QStringLiteral("startup.saving")));
        notice->setObjectName(QStringLiteral("savingBeforeQuit"));
        notice->setWindowTitle(QStringLiteral("Ledgio"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setMargin(24);
        notice->setWindowFlag(Qt::WindowStaysOnTopHint);
        notice->show();
    };
    // Wakes the waits below now and then, so that the notice and the
    // grace limit are looked at even when nothing else happens.
    QTimer tick;
    tick.start(50);
    // Every queued store job first, however long: nothing the user saved may be lost.
    while (pendingDbJobs() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        showNoticeAfterAMoment();
    }
    // Then a short, bounded chance for the sends of those writes, the one
    // held back for writes to pause included: it leaves now.
    ServerSyncService::sendHeldWritesNow();
    QElapsedTimer grace;
    grace.start();
    while (ServerSyncService::busy() && grace.elapsed() < pushGraceMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        showNoticeAfterAMoment();
    }
}

void appMain(QWidget* view)
{
    QPointer<QWidget> guard(view);
    auto run = [](QPointer<QWidget> target) -> QCoro::Task<> {
        try {
            co_await startApplication(target);
        } catch (const std::exception& error) {
            const QString lang = Preferences::get().getString("language").value_or(QStringLiteral("ar"));
            QMessageBox::critical(target, QStringLiteral("Ledgio"),
                                  LedgioLocalizations::t(lang, QStringLiteral("startup.failed"))
                                      + QStringLiteral("\n\n") + QString::fromUtf8(error.what()));
            QCoreApplication::exit(1);
        }
    };
    run(guard);
}

}  // namespace ledgio
