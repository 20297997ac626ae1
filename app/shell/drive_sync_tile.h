#pragma once

#include "kit/settings_tile.h"

#include <QCoroTask>

namespace ledgio {

class AppState;

// Backs the main store and the preferences up to Drive now, and shows when
// the last synchronisation was.
class DriveSyncTile : public SettingsTile
{
    Q_OBJECT

public:
    DriveSyncTile(AppState& state, const QString& language, QWidget* parent = nullptr);

    // "Last sync: 2024-05-01 10:15", or "Never synced".
    static QString subtitleFor(const AppState& state, const QString& language);

private:
    QCoro::Task<> run();
    void refresh();

    AppState& m_state;
    QString m_language;
};

}  // namespace ledgio
