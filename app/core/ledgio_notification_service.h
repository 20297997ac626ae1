#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ledgio {

class AlertCheck;
class ValueNotifier;

// Runs the modules' alert rules over their books (products running low,
// overdue customers and suppliers, salaries and contracts coming due,
// accounts below zero), fetches the service's notices for this device, and
// tells the owner with desktop notifications. Every notification shown is
// also stored in the main store's notifications table and counted as unread.
class LedgioNotificationService
{
public:
    // Readies the desktop's notifications and installs the after-sale check;
    // once per process. A failure of the desktop's service reaches the caller
    // and the next call tries again.
    static QCoro::Task<> init();

    // One run of every check now, then one every monitoring interval until stop().
    static QCoro::Task<> startMonitoring();
    static void stop();
    static bool isMonitoring();
    // The notices of the service, asked when the application comes back to
    // the front; nothing before init().
    static QCoro::Task<> pollServerNow();
    static QCoro::Task<> markDriveBackupDone();

    // The modules' alert rules, read and raised in this order by every run;
    // given by the shell at start-up.
    static void setChecks(std::vector<std::shared_ptr<const AlertCheck>> checks);
    // The check a sale's change of one product's stock runs once the alerts
    // are installed; given by the shell with the modules' rules.
    static void setStockChangeCheck(std::function<QCoro::Task<>(Record)> check);

    // Runs after a sale has changed the stock of one product; empty until
    // the alerts are installed.
    static std::function<void(const Record&)>& inventoryChangeHook();

    // Shows the alert and stores it, unless the same key was shown within
    // the last day.
    static QCoro::Task<> showIfNew(std::string key, QString title, QString body, QString category);

    // The number of unread stored notifications (an int), for the bell.
    static ValueNotifier& unreadCount();

    // 900 s; tests shorten it.
    static void setMonitoringInterval(std::chrono::milliseconds interval);
    // The notifications' identifier for an alert key: a stable hash cut to 31 bits.
    static int notificationId(const std::string& alertKey);

    static constexpr char kLastServerNotifId[] = "last_server_notif_id";
    static constexpr char kLastDriveBackupAt[] = "lastDriveBackupAt";
    static constexpr char kLastShownPrefix[] = "notif_last_";

private:
    static QCoro::Task<> runChecks();
    static std::vector<std::shared_ptr<const AlertCheck>>& registeredChecks();
    static std::function<QCoro::Task<>(Record)>& stockChangeCheck();
    static QCoro::Task<> checkBackupReminder(QString language);
    static QCoro::Task<> pollServerNotifications(QString language);
    static QCoro::Task<> show(std::string key, QString title, QString body, QString category);
    static QCoro::Task<> refreshUnreadCount();
};

}  // namespace ledgio
