/*
 * Keeps the application's state in members and mirrors it in the preferences. loadPreferences
 * fills the members, announces them and then starts the image check. Setters change the member
 * first, then wait for the preference to be written and then signal, so code that runs during the
 * wait already sees the new value. The profile image also lives as base64 text in LocalDb, and a
 * stored SHA-1 marker tells whether this computer has already applied that text.
 */
#include "core/app_state.h"

#include "core/number_text.h"

#include "core/platform/folders.h"
#include "core/platform/preferences.h"
#include "core/local_db.h"
#include "core/server_sync_service.h"
#include "core/file_io.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QUuid>

namespace ledgio {

namespace {

namespace Key {
constexpr char language[] = "language";
constexpr char currency[] = "currency";
constexpr char darkMode[] = "darkMode";
constexpr char lockEnabled[] = "lockEnabled";
constexpr char isLoggedIn[] = "isLoggedIn";
constexpr char accountTypes[] = "accountTypes";
constexpr char activeSection[] = "activeSection";
constexpr char institutionType[] = "institutionType";
constexpr char lastAccountType[] = "lastAccountType";
constexpr char lastSyncAt[] = "lastSyncAt";
constexpr const char* userHandle = AppState::kUserHandleKey;
constexpr const char* deviceId = AppState::kDeviceIdKey;
constexpr char avatarPath[] = "avatarPath";
constexpr char userEmail[] = "userEmail";
constexpr char dataOwnerEmail[] = "dataOwnerEmail";
constexpr char userRole[] = "userRole";
constexpr char currentUserName[] = "currentUserName";
constexpr char currentSellerId[] = "currentSellerId";
constexpr char staffSection[] = "staffSection";
constexpr char superInstType[] = "superInstType";
constexpr char avatarBlobMarker[] = "avatarBlobMarker";
constexpr char avatarSyncedFile[] = "avatarSyncedFile";
constexpr char avatarBlobMigrated[] = "avatar_blob_migrated";
}  // namespace Key

Preferences& prefs()
{
    return Preferences::get();
}

bool isInstitutionType(const QString& type)
{
    // These three names are the only types setInstitutionType accepts; the inst... and seller
    // checks compare against the same spellings.
    return type == QLatin1String("commercial") || type == QLatin1String("services") || type == QLatin1String("both");
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

AppState::AppState(QObject* parent)
    : QObject(parent)
{
}

QCoro::Task<> AppState::loadPreferences()
{
    Preferences& p = prefs();
    m_language = p.getString(Key::language).value_or(QStringLiteral("ar"));
    // Typing follows the language from the start, as it does in setLanguage, so both places must
    // keep the two together.
    setTypingLanguage(m_language);
    m_currency = p.getString(Key::currency).value_or(QStringLiteral("USD"));
    m_darkMode = p.getBool(Key::darkMode).value_or(false);
    m_lockEnabled = p.getBool(Key::lockEnabled).value_or(false);
    m_isLoggedIn = p.getBool(Key::isLoggedIn).value_or(false);
    m_accountTypes = p.getStringList(Key::accountTypes).value_or(QStringList{});
    m_institutionType = p.getString(Key::institutionType);
    m_lastAccountType = p.getString(Key::lastAccountType);
    m_activeSection = p.getString(Key::activeSection);
    // Cleared first, so that loading again without a stored time does not leave the old one in
    // place.
    m_lastSyncAt.reset();
    if (const auto text = p.getString(Key::lastSyncAt))
        m_lastSyncAt = DateTime::parse(toStd(*text));

    // The device ID must be settled before the account ID, which is derived from it on first run.
    // A device ID starting with "3f2a9c1e" gives the account ID "LDG-3F2A-9C1E". Both are written
    // at once, so the next start finds the same ones.
    m_deviceId = p.getString(Key::deviceId).value_or(QString());
    if (m_deviceId.isEmpty()) {
        m_deviceId = newUuid();
        co_await p.setString(Key::deviceId, m_deviceId);
    }
    m_userHandle = p.getString(Key::userHandle).value_or(QString());
    if (m_userHandle.isEmpty()) {
        m_userHandle = handleFromText(m_deviceId);
        co_await p.setString(Key::userHandle, m_userHandle);
    }

    m_avatarPath = p.getString(Key::avatarPath).value_or(QString());
    m_userEmail = p.getString(Key::userEmail).value_or(QString());
    m_dataOwnerEmail = p.getString(Key::dataOwnerEmail).value_or(QString());
    // A missing role reads as the owner, because userRoleFromName falls back to it.
    m_role = userRoleFromName(p.getString(Key::userRole).value_or(QString()));
    m_currentUserName = p.getString(Key::currentUserName).value_or(QString());
    m_currentSellerId = p.getString(Key::currentSellerId).value_or(QString());
    m_staffSection = p.getString(Key::staffSection).value_or(QString());
    Q_EMIT changed();

    // Deliberately not awaited: the task starts here and goes on by itself, so loading does not
    // wait for the image. Screens have already been told of the stored path, and a newer image
    // sends changed() again.
    syncAvatarFromBlob();
}

bool AppState::instHasProjects() const
{
    // An institution type that was never chosen counts as having projects, whereas
    // instHasInventory needs a chosen type.
    return !m_institutionType || *m_institutionType == QLatin1String("services")
           || *m_institutionType == QLatin1String("both");
}

bool AppState::instHasInventory() const
{
    return m_institutionType
           && (*m_institutionType == QLatin1String("commercial") || *m_institutionType == QLatin1String("both"));
}

bool AppState::sellerSystemApplies() const
{
    // A merchant qualifies whatever the institution type is. An institution qualifies only with
    // exactly "commercial", so "services", "both" and no type give false.
    if (m_accountTypes.contains(QStringLiteral("merchant")))
        return true;
    return m_accountTypes.contains(QStringLiteral("institution")) && m_institutionType
           && *m_institutionType == QLatin1String("commercial");
}

QCoro::Task<bool> AppState::setLanguage(QString code)
{
    m_language = code;
    setTypingLanguage(m_language);
    // The result is held until after changed(), so the screens follow the new language even when
    // the write failed. The currency, theme and lock setters work the same way.
    const bool kept = co_await prefs().setString(Key::language, code);
    Q_EMIT changed();
    co_return kept;
}

QCoro::Task<bool> AppState::setCurrency(QString code)
{
    m_currency = code;
    const bool kept = co_await prefs().setString(Key::currency, code);
    Q_EMIT changed();
    co_return kept;
}

QCoro::Task<bool> AppState::setDarkMode(bool on)
{
    m_darkMode = on;
    const bool kept = co_await prefs().setBool(Key::darkMode, on);
    Q_EMIT changed();
    co_return kept;
}

QCoro::Task<bool> AppState::setLockEnabled(bool on)
{
    m_lockEnabled = on;
    const bool kept = co_await prefs().setBool(Key::lockEnabled, on);
    Q_EMIT changed();
    co_return kept;
}

QCoro::Task<> AppState::setEmail(QString email)
{
    m_userEmail = email;
    co_await prefs().setString(Key::userEmail, email);
    Q_EMIT changed();
}

QCoro::Task<> AppState::setDataOwnerEmail(QString email)
{
    // Sends no changed(), unlike setEmail, so a screen showing this value is not told by this
    // call.
    m_dataOwnerEmail = email;
    co_await prefs().setString(Key::dataOwnerEmail, email);
}

QCoro::Task<> AppState::setActiveSection(QString section)
{
    m_activeSection = section;
    // The section replaces the whole list of account types, so exactly one type is left. It is
    // also kept as the last account type, which signing out does not clear.
    m_accountTypes = QStringList{section};
    m_lastAccountType = section;
    co_await prefs().setString(Key::activeSection, section);
    co_await prefs().setStringList(Key::accountTypes, m_accountTypes);
    co_await prefs().setString(Key::lastAccountType, section);
    Q_EMIT changed();
}

QCoro::Task<> AppState::setInstitutionType(QString type)
{
    // An unknown type is ignored: the old one stays, nothing is written and no signal is sent.
    if (!isInstitutionType(type))
        co_return;
    m_institutionType = type;
    co_await prefs().setString(Key::institutionType, type);
    Q_EMIT changed();
}

QCoro::Task<> AppState::setStaffSection(QString section)
{
    m_staffSection = section;
    co_await prefs().setString(Key::staffSection, section);
    Q_EMIT changed();
}

QCoro::Task<> AppState::setSession(UserRole role, QString name, QString accountId)
{
    // All three members change before the first wait, so code running during the writes does not
    // see the role of one session with the name of another.
    m_role = role;
    m_currentUserName = name;
    m_currentSellerId = accountId;
    co_await prefs().setString(Key::userRole, userRoleName(role));
    co_await prefs().setString(Key::currentUserName, name);
    co_await prefs().setString(Key::currentSellerId, accountId);
    Q_EMIT changed();
}

QCoro::Task<> AppState::setSellerSession(QString name, QString accountId)
{
    co_await setSession(UserRole::Employee, std::move(name), std::move(accountId));
}

QCoro::Task<> AppState::setSupervisorSession(QString name, QString accountId)
{
    co_await setSession(UserRole::Supervisor, std::move(name), std::move(accountId));
}

QCoro::Task<> AppState::setOwnerSession()
{
    // The owner has no name or account ID in the session, so both preferences are removed and read
    // back as empty at the next start.
    m_role = UserRole::Owner;
    m_currentUserName.clear();
    m_currentSellerId.clear();
    co_await prefs().setString(Key::userRole, userRoleName(UserRole::Owner));
    co_await prefs().remove(Key::currentUserName);
    co_await prefs().remove(Key::currentSellerId);
    Q_EMIT changed();
}

QCoro::Task<bool> AppState::setLoggedIn(bool loggedIn)
{
    m_isLoggedIn = loggedIn;
    // A seller or a supervisor signing out leaves the owner's choices of
    // this computer as they were: the owner's account types and section.
    const bool ownerLeaves = !loggedIn && m_role == UserRole::Owner;
    if (!loggedIn) {
        if (ownerLeaves) {
            m_accountTypes.clear();
            m_activeSection.reset();
        }
        // ownerLeaves had to be worked out before this line. After the role is reset to Owner,
        // every sign-out would look like the owner's and wipe the owner's choices.
        m_role = UserRole::Owner;
        m_currentUserName.clear();
        m_currentSellerId.clear();
        m_staffSection.clear();
    }
    bool stored = co_await prefs().setBool(Key::isLoggedIn, loggedIn);
    if (!loggedIn) {
        // An owner signing out removes all six keys. A seller or supervisor removes four, because
        // accountTypes and activeSection are skipped.
        for (const char* key : {Key::accountTypes, Key::activeSection, Key::userRole, Key::currentUserName,
                                Key::currentSellerId, Key::staffSection}) {
            // A string_view makes the comparisons below compare text; two plain char pointers
            // would compare addresses.
            const std::string_view name(key);
            const bool ownersChoice = name == Key::accountTypes || name == Key::activeSection;
            if (ownersChoice && !ownerLeaves)
                continue;
            // The removal stands left of &&, so it runs even after an earlier failure. With the
            // order swapped, the first failure would leave the remaining keys in the preferences.
            stored = co_await prefs().remove(key) && stored;
        }
    }
    Q_EMIT changed();
    co_return stored;
}

QCoro::Task<> AppState::clearForAccountSwitch()
{
    // Forgets what belongs to the account's data but keeps the settings of this computer, the
    // account and device IDs, the email and the session role. Members are cleared before the first
    // wait. superInstType has no member here, so only its preference is removed.
    m_institutionType.reset();
    m_activeSection.reset();
    m_lastAccountType.reset();
    m_lastSyncAt.reset();
    m_accountTypes.clear();
    m_dataOwnerEmail.clear();
    m_staffSection.clear();
    for (const char* key : {Key::staffSection, Key::institutionType, Key::superInstType, Key::accountTypes,
                            Key::activeSection, Key::lastAccountType, Key::lastSyncAt, Key::dataOwnerEmail})
        co_await prefs().remove(key);
    Q_EMIT changed();
}

QCoro::Task<> AppState::restoreHandle(QString handle)
{
    m_userHandle = handle;
    co_await prefs().setString(Key::userHandle, handle);
    Q_EMIT changed();
}

QCoro::Task<QString> AppState::regenerateHandle()
{
    // Built from a fresh UUID and not from the device ID, which would give the first account ID
    // again.
    m_userHandle = handleFromText(newUuid());
    co_await prefs().setString(Key::userHandle, m_userHandle);
    Q_EMIT changed();
    // A copy: the task would move a member out.
    QString handle = m_userHandle;
    co_return handle;
}

QCoro::Task<> AppState::setLastSyncedNow()
{
    m_lastSyncAt = Clock::now();
    co_await prefs().setString(Key::lastSyncAt, toQString(m_lastSyncAt->toIso()));
    Q_EMIT syncStamped();
}

QCoro::Task<> AppState::setAvatarPath(QString path)
{
    m_avatarPath = path;
    co_await prefs().setString(Key::avatarPath, path);
    Q_EMIT changed();
    // The image entry is stored after the observers were told; none of it needs this object.
    try {
        std::string data;
        // An empty path stores an empty text, which syncAvatarFromBlob reads as "no image". A file
        // that cannot be read returns early and leaves the stored entry as it was.
        if (!path.isEmpty()) {
            const auto bytes = co_await readFileAsync(path);
            if (!bytes)
                co_return;
            data = bytes->toBase64().toStdString();
        }
        co_await LocalDb::instance().setString(kAvatarKey, data);
        // Records this image as already applied here, so syncAvatarFromBlob finds equal markers
        // and does not write a second file for it.
        co_await prefs().setString(Key::avatarBlobMarker, avatarMarker(data));
    } catch (...) {
        // The next change of the image tries again.
    }
}

QCoro::Task<> AppState::syncAvatarFromBlob()
{
    // Runs beside the screens: the state may be gone when a step comes back.
    QPointer<AppState> self(this);
    try {
        // A missing entry and an empty one differ: the first changes nothing, the second removes
        // the image further down.
        const auto data = co_await LocalDb::instance().getString(kAvatarKey);
        if (!data || !self)
            co_return;
        const QString marker = avatarMarker(*data);
        // Equal markers mean this text was applied before. An empty entry with no stored marker
        // also compares equal, since both are "", and nothing is done.
        if (marker == prefs().getString(Key::avatarBlobMarker).value_or(QString()))
            co_return;
        if (!data->empty()) {
            // The first twelve digits of the marker are part of the file name, so a different
            // image gets a different path and the old file is not overwritten.
            const QString documents = Folders::get().documents();
            const QString file = QDir(documents).filePath(QStringLiteral("profile_avatar_synced_") + marker.left(12)
                                                          + QStringLiteral(".jpg"));
            // A failed write returns before the marker is stored, so the next call tries the same
            // image again.
            if (!co_await writeFileAsync(file, QByteArray::fromBase64(QByteArray::fromStdString(*data)), FileModes::OwnerOnly)
                || !self)
                co_return;
            const QString previous = prefs().getString(Key::avatarSyncedFile).value_or(QString());
            // The file just written must not be removed when the names are the same, and
            // isInsideFolder limits the deletion to the documents folder.
            if (!previous.isEmpty() && previous != file && isInsideFolder(previous, documents))
                co_await removeFileAsync(previous);
            co_await prefs().setString(Key::avatarSyncedFile, file);
            // Checked again after the waits above, because the next line writes a member and the
            // object may have been destroyed meanwhile.
            if (!self)
                co_return;
            m_avatarPath = file;
            co_await prefs().setString(Key::avatarPath, file);
        } else {
            m_avatarPath.clear();
            co_await prefs().setString(Key::avatarPath, QString());
        }
        // Stored last, after the file and its path. If a step before it throws, the old marker
        // remains and the whole sequence is repeated on a later call.
        co_await prefs().setString(Key::avatarBlobMarker, marker);
        if (self)
            Q_EMIT changed();
    } catch (...) {
        // Tried again after the next pull.
    }
}

QCoro::Task<> AppState::migrateAvatarToBlobIfNeeded()
{
    try {
        if (prefs().getBool(Key::avatarBlobMigrated).value_or(false))
            co_return;
        // Copied before the first wait; the steps after it use only this copy and shared services,
        // so they do not depend on the object still existing.
        const QString path = m_avatarPath;
        const auto existing = co_await LocalDb::instance().getString(kAvatarKey);
        // An entry that already holds an image wins over the local file, which is then not copied
        // over it.
        if (existing && !existing->empty()) {
            co_await prefs().setBool(Key::avatarBlobMigrated, true);
            co_return;
        }
        // Without a local image nothing is marked as migrated, so a later call looks again.
        if (path.isEmpty() || !QFileInfo::exists(path))
            co_return;
        const auto bytes = co_await readFileAsync(path);
        if (!bytes)
            co_return;
        const std::string data = bytes->toBase64().toStdString();
        const DateTime now = Clock::now();
        co_await LocalDb::instance().setString(kAvatarKey, data);
        co_await prefs().setString(Key::avatarBlobMarker, avatarMarker(data));
        if (co_await ServerSyncService::pushOneNow(data, now))
            co_await prefs().setBool(Key::avatarBlobMigrated, true);
    } catch (...) {
        // Tried again at the next start.
    }
}

QString AppState::handleFromText(const QString& text)
{
    // Keeps hexadecimal digits in upper case and skips everything else, such as the hyphens of a
    // UUID.
    QString hex;
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            hex += c.toUpper();
    }
    if (hex.size() < 8) {
        static const QString digits = QStringLiteral("0123456789ABCDEF");
        // Digits found so far are dropped, not padded: "ab-12" has only four, so all eight are
        // drawn at random.
        hex.clear();
        for (int i = 0; i < 8; ++i)
            hex += digits.at(static_cast<int>(QRandomGenerator::system()->bounded(16)));
    }
    return QStringLiteral("LDG-") + hex.left(4) + QLatin1Char('-') + hex.mid(4, 4);
}

QString AppState::avatarMarker(const std::string& data)
{
    // An empty text gets an empty marker instead of the SHA-1 of nothing, which matches the ""
    // read when no marker is stored.
    if (data.empty())
        return {};
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha1).toHex());
}

}  // namespace ledgio
