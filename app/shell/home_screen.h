#pragma once

#include "core/date_time.h"
#include "kit/app_lifecycle.h"
#include "kit/desktop_sidebar.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <optional>

class QHBoxLayout;
class QTimer;

namespace ledgio {

class AppState;

// The owner's main window: the sidebar at the start edge and the frame of
// the selected account type beside it. While it is open it pulls silently
// from the server, probes whether the service can be reached, runs the
// alert checks and syncs on request (the sidebar's action or Ctrl+R).
class HomeScreen : public QWidget
{
    Q_OBJECT

public:
    // The periods of the background work; tests shorten them.
    struct Intervals
    {
        std::chrono::milliseconds silentSync{180'000};
        std::chrono::milliseconds probe{30'000};
        std::chrono::milliseconds probeTimeout{5'000};
    };
    static Intervals& intervals();

    enum class SyncStatus { Green, Orange, Red };

    explicit HomeScreen(AppState& state, QWidget* parent = nullptr);
    ~HomeScreen() override;

    // The account types shown as tabs: "personal", "merchant", "institution".
    static QStringList visibleTabs(const AppState& state);
    static SyncStatus syncStatus(const std::optional<DateTime>& lastSync, const DateTime& now);
    static QColor colorOf(SyncStatus status);
    static QString syncTooltip(const std::optional<DateTime>& lastSync, const DateTime& now, const QString& language);

    QStringList tabs() const { return visibleTabs(m_state); }
    int selectedIndex() const;
    // The key of the frame shown: the selected tab's, else "personal".
    QString selectedKey() const;
    bool isOnline() const { return m_online; }
    QWidget* frame() const { return m_frame; }
    QWidget* contentArea() const { return m_content; }

    // Selects a tab; from the switcher both modules start at their home.
    void selectTab(int index);
    // The manual sync: pulls whatever the time, then reports it.
    QCoro::Task<bool> doSync();
    // The background pull; skipped within 30 s of the previous attempt.
    QCoro::Task<> silentSync();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void rebuildSidebar();
    // The sync entry's dot, tooltip and label from the last sync and the changes waiting.
    void syncEntry(DesktopSidebar::Model& model) const;
    void refreshSyncEntry();
    void rebuildContent();
    void setOnline(bool online);
    void onLifecycle(AppLifecycle::State state);
    QCoro::Task<> probe();
    QCoro::Task<> checkEviction();
    QCoro::Task<> firstFrame();

    AppState& m_state;
    int m_selected = 0;
    bool m_online = true;
    std::optional<DateTime> m_lastSilentAttempt;
    QHBoxLayout* m_row = nullptr;
    QPointer<DesktopSidebar> m_sidebar;
    QWidget* m_side = nullptr;  // the content and the band of messages under it
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_frame;
    QString m_contentFor;
    QTimer* m_syncTimer = nullptr;
    QTimer* m_probeTimer = nullptr;
};

}  // namespace ledgio
