#pragma once

#include "core/drive_sync_service.h"
#include "kit/settings_tile.h"

#include <QCoroTask>

namespace ledgio {

// Restores the last Drive backup after a confirmation, showing how far it
// has got under its title, and tells how it ended.
class DriveRestoreTile : public SettingsTile
{
    Q_OBJECT

public:
    explicit DriveRestoreTile(const QString& language, QWidget* parent = nullptr);

    // The confirmation: true only when the user chose to restore.
    static QCoro::Task<bool> confirm(QWidget* context, QString language);
    // What the tile shows under its title while the restore works.
    static QString progressText(const QString& language, const RestoreProgress& progress);
    // What the tile tells the user when the restore has ended.
    static QString outcomeText(const QString& language, const RestoreOutcome& outcome);

private:
    QCoro::Task<> run();

    QString m_language;
};

}  // namespace ledgio
