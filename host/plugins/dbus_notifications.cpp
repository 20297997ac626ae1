#include "dbus_notifications.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace ledgio {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCapabilitiesTimeoutMs = 3000;

}  // namespace

QCoro::Task<> DbusNotifications::init()
{
    const auto state = m_state;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        state->serverFound = false;
        co_return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCapabilitiesTimeoutMs));
    co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QStringList> reply = *watcher;
    watcher->deleteLater();
    if (reply.isError()) {
        state->serverFound = false;
        co_return;
    }
    state->serverFound = true;
    state->takesMarkup = reply.value().contains(QStringLiteral("body-markup"));
}

bool DbusNotifications::serverFound() const
{
    return m_state->serverFound;
}

void DbusNotifications::show(const QString& title, const QString& body)
{
    if (!m_state->serverFound)
        return;
    const bool escape = m_state->takesMarkup;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Ledgio")                        // application name
         << quint32(0)                                      // replaces no earlier notification
         << QString()                                       // icon
         << (escape ? title.toHtmlEscaped() : title)        // summary
         << (escape ? body.toHtmlEscaped() : body)          // body
         << QStringList()                                   // actions
         << QVariantMap()                                   // hints
         << qint32(-1);                                     // the server's own time-out
    // Nothing waits for the identifier the server gives back.
    QDBusConnection::sessionBus().asyncCall(call);
}

}  // namespace ledgio
