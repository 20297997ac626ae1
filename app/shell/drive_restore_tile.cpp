/*
 * Runs a restore from Drive behind a settings tile and puts its progress and its end into words. A
 * click starts run(), which asks through confirm(), marks the tile busy, and hands the service a
 * callback that writes each step under the title. When the service returns, the tile gets its idle
 * texts back and a bar tells the outcome. The tile can be destroyed during either wait, so run()
 * holds itself through a QPointer and tests it after each one.
 */
#include "shell/drive_restore_tile.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/drive_sync_service.h"
#include "core/number_text.h"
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

QString tileText(const QString& language, const char* key)
{
    return LedgioLocalizations::t(language, QString::fromLatin1(key));
}

}  // namespace

QString DriveRestoreTile::progressText(const QString& language, const RestoreProgress& progress)
{
    switch (progress.step) {
    case RestoreProgress::Step::Downloading:
        // A negative percent means there is no figure to show; 0 is a figure and is shown as such.
        if (progress.percent < 0)
            return tileText(language, "restore.downloading");
        return LedgioLocalizations::fill(tileText(language, "restore.downloading_percent"),
                                         {{QStringLiteral("{percent}"), isolatedLtr(QString::number(progress.percent))}});
    case RestoreProgress::Step::Checking:
        return tileText(language, "restore.checking");
    case RestoreProgress::Step::KeepingCopy:
        return tileText(language, "restore.keeping_copy");
    case RestoreProgress::Step::Writing:
        return tileText(language, "restore.writing");
    }
    // Reached only by a value the switch does not name. With no default case, a compiler can warn
    // when a new step is added without a text.
    return QString();
}

QString DriveRestoreTile::outcomeText(const QString& language, const RestoreOutcome& outcome)
{
    using Result = RestoreOutcome::Result;
    // What `detail` holds depends on the result: an account, a key or a folder. The placeholder
    // passed here must therefore be the one used in the text of that result.
    const auto filled = [&](const char* key, const char* placeholder) {
        return LedgioLocalizations::fill(tileText(language, key),
                                         {{QString::fromLatin1(placeholder), isolatedLtr(outcome.detail)}});
    };
    switch (outcome.result) {
    case Result::Restored:
        return tileText(language, "restore_done");
    // Neither of these has a text of its own, so both get the general failure message, as does a
    // value outside the switch.
    case Result::Busy:
    case Result::NoBackup:
        return tileText(language, "restore_failed");
    case Result::NoDrive:
        return tileText(language, "restore.no_drive");
    case Result::Unreadable:
        return tileText(language, "restore.unreadable");
    case Result::Newer:
        return tileText(language, "restore.newer");
    case Result::NoOwner:
        return tileText(language, "restore.no_owner");
    case Result::OtherAccount:
        return filled("restore.other_account", "{account}");
    case Result::UnknownKey:
        return filled("restore.unknown_key", "{key}");
    case Result::WrongKind:
        return filled("restore.wrong_kind", "{key}");
    case Result::NotWritten:
        return tileText(language, "restore.not_written");
    case Result::NotPutBack:
        return filled("restore.not_put_back", "{folder}");
    }
    return tileText(language, "restore_failed");
}

DriveRestoreTile::DriveRestoreTile(const QString& language, QWidget* parent)
    : SettingsTile(QStringLiteral("⟲"), LedgioLocalizations::t(language, QStringLiteral("restore_from_drive")),
                   LedgioLocalizations::t(language, QStringLiteral("restore_sub")), LedgioTheme::colour(ColourRole::Primary), parent),
      m_language(language)
{
    setObjectName(QStringLiteral("driveRestoreTile"));
    // The task that run() returns is let go here; the coroutine carries on by itself after its
    // first wait.
    connect(this, &QAbstractButton::clicked, this, [this] { run(); });
}

QCoro::Task<bool> DriveRestoreTile::confirm(QWidget* context, QString language)
{
    // The dialog is a child of `context` and can be deleted with it while the answer is awaited,
    // hence the QPointer.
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
    LedgioTheme::setSheet(yes, QStringLiteral("QPushButton { background: @danger; color: white; padding: 6px 16px; }"));
    row->addWidget(cancel);
    row->addWidget(yes);
    layout->addLayout(row);
    dialog->setMinimumWidth(400);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    // open() returns at once and makes the dialog window-modal; the answer arrives through
    // finished(). Closing the dialog with Escape or its window button ends as a rejection, so it
    // counts as "no".
    dialog->open();
    // Deleted only once the answer is in: the wait ends on its signal.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

QCoro::Task<> DriveRestoreTile::run()
{
    // Guards against a second restore. The busy mark is set only after the confirmation; until
    // then the modal dialog keeps further clicks from the tile.
    if (isBusy())
        co_return;
    QPointer<DriveRestoreTile> self(this);
    // The order matters: `self` is tested after the wait, as the tile may have gone while the
    // question was open.
    if (!co_await confirm(this, m_language) || !self)
        co_return;
    setBusy(true);
    setTitle(LedgioLocalizations::t(m_language, QStringLiteral("restoring")));
    // Read before the restore starts, because the progress callback overwrites the subtitle.
    const QString idleSubtitle = subtitle();
    const QString language = m_language;
    // The callback holds its own copy of the language and tests `self` on each call, so it reads
    // no member of a tile that is gone.
    const RestoreOutcome outcome = co_await DriveSyncService::instance().restoreLatest(
        [self, language](const RestoreProgress& progress) {
            if (self)
                self->setSubtitle(progressText(language, progress));
        });
    // With the tile gone there is nothing left to show, so the outcome is dropped.
    if (!self)
        co_return;
    setBusy(false);
    setTitle(LedgioLocalizations::t(m_language, QStringLiteral("restore_from_drive")));
    setSubtitle(idleSubtitle);
    SnackBar bar;
    bar.message = outcomeText(m_language, outcome);
    bar.background = QColor::fromRgba(outcome.ok() ? SnackBar::kSuccess : SnackBar::kFailure);
    if (!outcome.ok())
        bar.durationMs = 8000;  // long enough to read which key or account
    showAppSnack(this, bar);
}

}  // namespace ledgio
