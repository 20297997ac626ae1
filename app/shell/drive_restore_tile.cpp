#include "shell/drive_restore_tile.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/drive_sync_service.h"
#include "core/local_db.h"
#include "core/server_sync_service.h"
#include "kit/snack.h"

#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

QCoro::Task<> pushRestoredStore()
{
    try {
        const auto rows = co_await LocalDb::instance().exportAllWithTimestamps();
        std::vector<SyncBlob> blobs;
        blobs.reserve(rows.size());
        for (const auto& row : rows)
            blobs.push_back(SyncBlob{LocalDb::kMainStore, row.key, row.data, row.updatedAt});
        co_await ServerSyncService::pushAllToServer(std::move(blobs));
    } catch (...) {
    }
}

}  // namespace

DriveRestoreTile::DriveRestoreTile(const QString& language, QWidget* parent)
    : SettingsTile(QStringLiteral("⟲"), LedgioLocalizations::t(language, QStringLiteral("restore_from_drive")),
                   LedgioLocalizations::t(language, QStringLiteral("restore_sub")), QColor(LedgioTheme::kTeal), parent),
      m_language(language)
{
    setObjectName(QStringLiteral("driveRestoreTile"));
    connect(this, &QAbstractButton::clicked, this, [this] { run(); });
}

QCoro::Task<bool> DriveRestoreTile::confirm(QWidget* context, QString language)
{
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("restoreConfirm"));
    dialog->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    dialog->setWindowTitle(LedgioLocalizations::t(language, QStringLiteral("restore_confirm_title")));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    auto* title = new QLabel(LedgioLocalizations::t(language, QStringLiteral("restore_confirm_title")), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    layout->addWidget(title);
    auto* body = new QLabel(LedgioLocalizations::t(language, QStringLiteral("restore_confirm_body")), dialog);
    body->setWordWrap(true);
    layout->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(LedgioLocalizations::t(language, QStringLiteral("cancel")), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* yes = new QPushButton(LedgioLocalizations::t(language, QStringLiteral("restore_confirm_yes")), dialog);
    yes->setObjectName(QStringLiteral("confirmButton"));
    yes->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 6px 16px; }").arg(QColor(LedgioTheme::kRed).name()));
    row->addWidget(cancel);
    row->addWidget(yes);
    layout->addLayout(row);
    dialog->setMinimumWidth(400);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
    // Deleted only once the answer is in: the wait ends on its signal.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

QCoro::Task<> DriveRestoreTile::run()
{
    if (isBusy())
        co_return;
    QPointer<DriveRestoreTile> self(this);
    if (!co_await confirm(this, m_language) || !self)
        co_return;
    setBusy(true);
    setTitle(LedgioLocalizations::t(m_language, QStringLiteral("restoring")));
    const bool done = co_await DriveSyncService::instance().restoreLatest();
    if (!self)
        co_return;
    if (done)
        pushRestoredStore();
    setBusy(false);
    setTitle(LedgioLocalizations::t(m_language, QStringLiteral("restore_from_drive")));
    SnackBar bar;
    bar.message = LedgioLocalizations::t(m_language, done ? QStringLiteral("restore_done") : QStringLiteral("restore_failed"));
    bar.background = QColor::fromRgba(done ? SnackBar::kSuccess : SnackBar::kFailure);
    showAppSnack(this, bar);
}

}  // namespace ledgio
