/*
 * Backs up to Drive on a click and keeps the time of the last synchronisation under the tile's
 * title. run() marks the tile busy, waits for the backup, stamps the time on success and reports
 * the result in a bar. Signals from the application state call refresh() meanwhile, which holds
 * back while the tile is busy.
 */
#include "shell/drive_sync_tile.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/app_state.h"
#include "core/drive_sync_service.h"
#include "core/ledgio_notification_service.h"
#include "core/number_text.h"
#include "core/shown_dates.h"
#include "kit/snack.h"

#include <QPointer>

namespace ledgio {

DriveSyncTile::DriveSyncTile(AppState& state, const QString& language, QWidget* parent)
    : SettingsTile(QStringLiteral("☁"), LedgioLocalizations::t(language, QStringLiteral("sync_now")),
                   subtitleFor(state, language), LedgioTheme::colour(ColourRole::Primary), parent),
      m_state(state), m_language(language)
{
    setObjectName(QStringLiteral("driveSyncTile"));
    connect(&state, &AppState::changed, this, &DriveSyncTile::refresh);
    connect(&state, &AppState::syncStamped, this, &DriveSyncTile::refresh);
    connect(this, &QAbstractButton::clicked, this, [this] { run(); });
}

QString DriveSyncTile::subtitleFor(const AppState& state, const QString& language)
{
    // No stamp at all means there has never been a synchronisation to give a time for.
    if (!state.lastSyncAt())
        return LedgioLocalizations::t(language, QStringLiteral("never_synced"));
    const QString shown = shownDayTime(*state.lastSyncAt());
    return LedgioLocalizations::t(language, QStringLiteral("last_sync")) + QStringLiteral(": ") + isolatedLtr(shown);
}

void DriveSyncTile::refresh()
{
    if (!isBusy())
        setSubtitle(subtitleFor(m_state, m_language));
}

QCoro::Task<> DriveSyncTile::run()
{
    if (isBusy())
        co_return;
    QPointer<DriveSyncTile> self(this);
    setBusy(true);
    setTitle(LedgioLocalizations::t(m_language, QStringLiteral("syncing")));
    const bool done = co_await DriveSyncService::instance().backupNow();
    if (!self)
        co_return;
    // Only a backup that succeeded moves the stamp; after a failure the earlier time stays shown.
    if (done) {
        co_await m_state.setLastSyncedNow();
        LedgioNotificationService::markDriveBackupDone();
    }
    // Stamping is a second wait, in which the tile may have gone.
    if (!self)
        co_return;
    // This must come before refresh(), which does nothing while the tile is busy.
    setBusy(false);
    setTitle(LedgioLocalizations::t(m_language, QStringLiteral("sync_now")));
    refresh();
    SnackBar bar;
    bar.message = LedgioLocalizations::t(m_language, done ? QStringLiteral("sync_done") : QStringLiteral("sync_failed"));
    bar.background = QColor::fromRgba(done ? SnackBar::kSuccess : SnackBar::kFailure);
    showAppSnack(this, bar);
}

}  // namespace ledgio
