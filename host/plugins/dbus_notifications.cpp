/*
 * Sends notifications over the session bus and remembers the number the server gives each one, so
 * that a later one with the same id replaces it. init() asks the server what it can do and records
 * whether it answered and whether it reads markup; show() relies on both and sends without
 * waiting. The two share one State, which pending replies hold as well.
 */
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
    // A copy of the pointer, so the state outlives this object if it is destroyed while the reply
    // is awaited.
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
    // The reply must be read before the watcher, which owns the result, is released.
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

void DbusNotifications::show(int id, const QString& title, const QString& body)
{
    if (!m_state->serverFound)
        return;
    const bool escape = m_state->takesMarkup;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The order and exact types form the call's D-Bus signature. Number 0 asks for a new
    // notification: show(7) first sends 0, and if the server answers 42, the next show(7) sends 42
    // and replaces it.
    call << QStringLiteral("Ledgio")                        // application name
         << m_state->shown.value(id, 0)                     // the earlier one with this id, if any
         << QString()                                       // icon
         << (escape ? title.toHtmlEscaped() : title)        // summary
         << (escape ? body.toHtmlEscaped() : body)          // body
         << QStringList()                                   // actions
         << QVariantMap()                                   // hints
         << qint32(-1);                                     // the server's own time-out
    // The server's number comes back later; it is kept for the next
    // notification with the same id. A server that fails is not asked again
    // for this one.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    // The lambda holds the state rather than this object, so a late reply still has somewhere to
    // go.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [state = m_state, id](QDBusPendingCallWatcher* done) {
                         const QDBusPendingReply<quint32> reply = *done;
                         if (!reply.isError())
                             state->shown.insert(id, reply.value());
                         done->deleteLater();
                     });
}

}  // namespace ledgio
