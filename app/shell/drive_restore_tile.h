#pragma once

#include "kit/settings_tile.h"

#include <QCoroTask>

namespace ledgio {

// Restores the last Drive backup after a confirmation, then pushes the
// restored main store to the service.
class DriveRestoreTile : public SettingsTile
{
    Q_OBJECT

public:
    explicit DriveRestoreTile(const QString& language, QWidget* parent = nullptr);

    // The confirmation: true only when the user chose to restore.
    static QCoro::Task<bool> confirm(QWidget* context, QString language);

private:
    QCoro::Task<> run();

    QString m_language;
};

}  // namespace ledgio
