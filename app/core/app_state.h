#pragma once

#include "core/app_user.h"
#include "core/date_time.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace ledgio {

// The one observable state of the application that every screen reads:
// language, currency, theme, app lock, who is signed in and in which role,
// the account and device IDs, the chosen account type and the profile image.
// Every change goes through a setter, which writes the matching preferences
// and then emits changed().
class AppState : public QObject
{
    Q_OBJECT

public:
    static constexpr char kAvatarKey[] = "ledgio_profile_avatar";
    // The preference that holds this computer's own device ID.
    static constexpr char kDeviceIdKey[] = "deviceId";
    // The preference that holds the signed-in account ID.
    static constexpr char kUserHandleKey[] = "userHandle";
    // The preference that holds the signed-in user's role.
    static constexpr char kUserRoleKey[] = "userRole";

    explicit AppState(QObject* parent = nullptr);

    // Reads every item from the preferences; makes the device ID and the
    // account ID on first run.
    QCoro::Task<> loadPreferences();

    const QString& language() const { return m_language; }
    const QString& currency() const { return m_currency; }
    bool darkMode() const { return m_darkMode; }
    bool lockEnabled() const { return m_lockEnabled; }
    bool isLoggedIn() const { return m_isLoggedIn; }
    QStringList accountTypes() const { return m_accountTypes; }
    const std::optional<QString>& activeSection() const { return m_activeSection; }
    const std::optional<QString>& institutionType() const { return m_institutionType; }
    const std::optional<QString>& lastAccountType() const { return m_lastAccountType; }
    const std::optional<DateTime>& lastSyncAt() const { return m_lastSyncAt; }
    const QString& userHandle() const { return m_userHandle; }
    const QString& deviceId() const { return m_deviceId; }
    const QString& avatarPath() const { return m_avatarPath; }
    const QString& userEmail() const { return m_userEmail; }
    const QString& dataOwnerEmail() const { return m_dataOwnerEmail; }
    UserRole role() const { return m_role; }
    const QString& currentUserName() const { return m_currentUserName; }
    const QString& currentSellerId() const { return m_currentSellerId; }
    const QString& staffSection() const { return m_staffSection; }

    bool isRTL() const { return m_language == QLatin1String("ar"); }
    AppUser currentUser() const { return AppUser{m_role}; }
    bool instHasProjects() const;
    bool instHasInventory() const;
    // Whether the seller accounts apply to this owner's activity.
    bool sellerSystemApplies() const;

    // False when the choice could not be kept on disk (it still applies to
    // this run); the screen shows the failure.
    QCoro::Task<bool> setLanguage(QString code);
    QCoro::Task<bool> setCurrency(QString code);
    QCoro::Task<bool> setDarkMode(bool on);
    QCoro::Task<bool> setLockEnabled(bool on);
    QCoro::Task<> setEmail(QString email);
    QCoro::Task<> setDataOwnerEmail(QString email);
    QCoro::Task<> setActiveSection(QString section);
    QCoro::Task<> setInstitutionType(QString type);
    QCoro::Task<> setStaffSection(QString section);
    QCoro::Task<> setSellerSession(QString name, QString accountId);
    QCoro::Task<> setSupervisorSession(QString name, QString accountId);
    QCoro::Task<> setOwnerSession();
    // Signing out also forgets the session. In memory at once; answers
    // whether the preferences kept it too.
    QCoro::Task<bool> setLoggedIn(bool loggedIn);
    QCoro::Task<> clearForAccountSwitch();
    QCoro::Task<> restoreHandle(QString handle);
    QCoro::Task<QString> regenerateHandle();
    QCoro::Task<> setLastSyncedNow();
    QCoro::Task<> setAvatarPath(QString path);
    QCoro::Task<> syncAvatarFromBlob();
    QCoro::Task<> migrateAvatarToBlobIfNeeded();

    // "LDG-" and the first eight hexadecimal digits of the text in two groups
    // of four; random digits when the text has fewer than eight.
    static QString handleFromText(const QString& text);
    // The lower-case SHA-1 of the image entry's text; "" for an empty text.
    static QString avatarMarker(const std::string& data);

Q_SIGNALS:
    void changed();
    // The time of the last synchronisation changed; nothing else did, so
    // only what shows that time follows.
    void syncStamped();

private:
    QCoro::Task<> setSession(UserRole role, QString name, QString accountId);

    QString m_language = QStringLiteral("ar");
    QString m_currency = QStringLiteral("USD");
    bool m_darkMode = false;
    bool m_lockEnabled = false;
    bool m_isLoggedIn = false;
    QStringList m_accountTypes;
    std::optional<QString> m_activeSection;
    std::optional<QString> m_institutionType;
    std::optional<QString> m_lastAccountType;
    std::optional<DateTime> m_lastSyncAt;
    QString m_userHandle;
    QString m_deviceId;
    QString m_avatarPath;
    QString m_userEmail;
    QString m_dataOwnerEmail;
    UserRole m_role = UserRole::Owner;
    QString m_currentUserName;
    QString m_currentSellerId;
    QString m_staffSection;
};

}  // namespace ledgio
