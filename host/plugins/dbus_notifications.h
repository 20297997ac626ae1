#pragma once

#include "core/platform/local_notifications.h"

#include <QHash>

#include <memory>

namespace ledgio {

// Notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus).
class DbusNotifications : public LocalNotifications
{
public:
    QCoro::Task<> init() override;
    void show(int id, const QString& title, const QString& body) override;

    // False once init() found no notification server.
    bool serverFound() const;

private:
    struct State
    {
        bool serverFound = true;
        // Until the server says otherwise, the texts are escaped as if it
        // read markup, so that no text of a user is ever read as markup.
        bool takesMarkup = true;
        // The server's number of the notification last shown under each of our ids.
        QHash<int, quint32> shown;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace ledgio
