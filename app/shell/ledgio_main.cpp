#include "shell/ledgio_main.h"
#include "shell/module_alerts.h"

#include "core/number_text.h"
#include "core/detached.h"

#include "shell/ledgio_app.h"
#include "l10n/app_localizations.h"
#include "core/platform/preferences.h"
#include "core/db_worker.h"
#include "core/platform/sqlite_databases.h"
#include "core/platform/window_manager.h"
#include "core/app_state.h"
#include "core/ledgio_api.h"
#include "core/ledgio_notification_service.h"
#include "core/local_db.h"
#include "core/server_sync_service.h"
#include "core/sync_auth.h"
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

// Every local entry that carries data, handed to the one-time initial push.
QCoro::Task<> doInitialPush()
{
    if (!ServerSyncService::isReady())
        co_return;
    std::vector<SyncBlob> blobs;
    for (const char* name : {LocalDb::kMainStore, LocalDb::kPersonalStore, LocalDb::kInstitutionStore}) {
        const auto rows = co_await LocalDb::named(name).exportAllWithTimestamps();
        for (const auto& row : rows) {
            if (!LocalDb::isEmptyData(row.data))
                blobs.push_back(SyncBlob{name, row.key, row.data, row.updatedAt});
        }
    }
    co_await ServerSyncService::initialPushIfNeeded(std::move(blobs));
}

QCoro::Task<> linkThisDevice(QPointer<AppState> state)
{
    const LinkOutcome outcome = co_await ServerSyncService::linkDevice(false);
    if (outcome == LinkOutcome::Evicted && state)
        co_await forceLogoutEvicted(*state);
}

QCoro::Task<> firstPull(QPointer<AppState> state)
{
    co_await ServerSyncService::pullAndMerge();
    if (state) {
        state->syncAvatarFromBlob();
        state->migrateAvatarToBlobIfNeeded();
    }
}

// A store file written by a newer version or of another layout is left as
// it is; the user is told which file and why.
QString storeRefusedText(const StoreLayoutError& error)
{
    const QString lang = Preferences::get().getString("language").value_or(QStringLiteral("ar"));
    const QString file = isolatedLtr(QDir::toNativeSeparators(error.path()));
    if (error.reason() == StoreLayoutError::Reason::Newer)
        return pickByLanguage(
                   lang,
                   QStringLiteral("ملف البيانات \"%1\" أنشأه إصدار أحدث من ليدجيو. لم يُغيَّر فيه شيء. ثبّت أحدث إصدار لفتحه."),
                   QStringLiteral("The data file \"%1\" was written by a newer version of Ledgio. Nothing was changed in "
                                  "it. Install the latest version to open it."),
                   QStringLiteral("Le fichier de données « %1 » a été écrit par une version plus récente de Ledgio. Rien "
                                  "n’y a été modifié. Installez la dernière version pour l’ouvrir."))
            .arg(file);
    return pickByLanguage(lang,
                          QStringLiteral("الملف \"%1\" ليس ملف بيانات يستطيع هذا الإصدار من ليدجيو قراءته. لم يُغيَّر فيه شيء."),
                          QStringLiteral("The file \"%1\" is not a data file this version of Ledgio can read. Nothing was "
                                         "changed in it."),
                          QStringLiteral("Le fichier « %1 » n’est pas un fichier de données que cette version de Ledgio "
                                         "sait lire. Rien n’y a été modifié."))
        .arg(file);
}

// Said once, at the start that found the preferences unreadable.
void tellSettingsWereUnreadable(QPointer<QWidget> parent, const QString& lang, const QString& copy)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ledgio"),
                                pickByLanguage(lang,
                                               QStringLiteral("تعذّرت قراءة إعداداتك، فحُفظت جانبًا باسم \"%1\". "
                                                              "يرجى تسجيل الدخول مرة أخرى."),
                                               QStringLiteral("Your settings could not be read. They were kept aside as "
                                                              "\"%1\". Please sign in again."),
                                               QStringLiteral("Vos réglages n’ont pas pu être lus. Ils ont été mis de côté "
                                                              "sous le nom « %1 ». Veuillez vous reconnecter."))
                                    .arg(isolatedLtr(QDir::toNativeSeparators(copy))),
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("unreadableSettingsNotice"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace

AppState* appState()
{
    return states().empty() ? nullptr : states().back().get();
}

QCoro::Task<LedgioApp*> startApplication(QWidget* view)
{
    QPointer<QWidget> viewGuard(view);
    LedgioTheme::loadFonts();
    // The stores open through the system's SQLite library.
    SqliteDatabases::get();

    co_await WindowManager::get().ensureInitialized();
    detached(setUpWindow());

    try {
        co_await LocalDb::instance().initAndMigrate();
    } catch (const StoreLayoutError& error) {
        throw std::runtime_error(storeRefusedText(error).toStdString());
    }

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
        ServerSyncService::setIdentity(state.userHandle(), state.deviceId(), QStringLiteral("desktop"));
        QPointer<AppState> guard(&state);
        detached(linkThisDevice(guard));
        detached(firstPull(guard));
        detached(doInitialPush());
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
    co_return root;
}

void finishPendingWork(int pushGraceMs)
{
    if (pendingDbJobs() == 0 && ServerSyncService::pushesInFlight() == 0)
        return;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QLabel> notice;
    auto showNoticeAfterAMoment = [&]() {
        if (notice || clock.elapsed() < 300 || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        const QString lang = Preferences::get().getString("language").value_or(QStringLiteral("ar"));
        notice = std::make_unique<QLabel>(pickByLanguage(lang, QStringLiteral("جارٍ حفظ بياناتك…"),
                                                         QStringLiteral("Saving your data…"),
                                                         QStringLiteral("Enregistrement de vos données…")));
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
    // Then a short, bounded chance for the pushes those writes started.
    QElapsedTimer grace;
    grace.start();
    while (ServerSyncService::pushesInFlight() > 0 && grace.elapsed() < pushGraceMs) {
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
                                  pickByLanguage(lang, QStringLiteral("تعذّر تشغيل ليدجيو."),
                                                 QStringLiteral("Ledgio could not start."),
                                                 QStringLiteral("Ledgio n’a pas pu démarrer."))
                                      + QStringLiteral("\n\n") + QString::fromUtf8(error.what()));
            QCoreApplication::exit(1);
        }
    };
    run(guard);
}

}  // namespace ledgio
