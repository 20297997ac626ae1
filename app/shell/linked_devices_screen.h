#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace ledgio {

class AppState;

// The computers and telephones linked to the account, with this computer
// marked; any of them can be unlinked. Shows the account ID to link a new one.
class LinkedDevicesScreen : public QWidget
{
    Q_OBJECT

public:
    explicit LinkedDevicesScreen(AppState& state, QWidget* parent = nullptr);

    // "Now", "5m ago", "3h ago", "2d ago" or "3/1/2025"; "never" text when
    // the time is missing or unreadable.
    static QString formatDate(const QString& lang, const QString& time, const DateTime& now);

    bool isLoading() const { return m_loading; }
    const Json& devices() const { return m_devices; }

    QCoro::Task<> load();
    QCoro::Task<> confirmRemove(QString deviceId, bool isThisDevice);

private:
    void render();
    QWidget* shareCard();
    QWidget* deviceCard(const Json& device);

    AppState& m_state;
    bool m_loading = true;
    Json m_devices = Json::array();
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
};

}  // namespace ledgio
