/*
 * Decides whether the bytes of a backup may be restored and hands back the accepted parts, writing
 * nothing itself. The check runs from the outside in: JSON, format version, the two required
 * objects, the owner, then the stores entry by entry; the first thing wrong ends it with a refusal
 * that says why. Preferences come last and are sifted instead, so one that isn't taken is left out
 * while the backup still passes.
 */
#include "core/drive_backup.h"

#include "core/file_io.h"
#include "core/local_db.h"
#include "core/store_keys.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>

namespace ledgio {

namespace {

using Result = RestoreOutcome::Result;

RestoreOutcome refused(Result result, QString detail = {})
{
    return RestoreOutcome{result, std::move(detail)};
}

// Matches the whole text, case included; anything but a string is false, so callers needn't test
// the type.
bool isOneOf(const Json& value, std::initializer_list<const char*> allowed)
{
    if (!value.is_string())
        return false;
    const std::string_view text = value.str();
    return std::any_of(allowed.begin(), allowed.end(), [text](const char* a) { return text == a; });
}

const std::initializer_list<const char*> kSections = {"personal", "merchant", "institution"};

}  // namespace

bool DriveBackup::takesPreference(const std::string& key, const Json& value, const QString& documents)
{
    // Only what describes the books: never the account, the e-mails, this
    // computer's identity, the app lock or the synchronisation state.
    if (key == "language")
        return isOneOf(value, {"ar", "en", "fr"});
    if (key == "currency") {
        static const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
        return value.is_string() && code.match(toQString(value.get<std::string>())).hasMatch();
    }
    if (key == "activeSection" || key == "lastAccountType")
        return isOneOf(value, kSections);
    if (key == "institutionType")
        return isOneOf(value, {"commercial", "services", "both"});
    if (key == "accountTypes") {
        // The test for empty is needed because all_of is true for an empty array.
        return value.is_array() && !value.empty()
               && std::all_of(value.begin(), value.end(), [](const Json& item) { return isOneOf(item, kSections); });
    }
    if (key == "avatarPath") {
        if (!value.is_string())
            return false;
        const QString path = toQString(value.get<std::string>());
        return isFileInside(path, documents);
    }
    // A key not named above is refused, so a new preference isn't restored until it gets a rule
    // here.
    return false;
}

const char* DriveBackup::memberOf(std::string_view storeName)
{
    if (storeName == LocalDb::kPersonalStore)
        return "personal";
    if (storeName == LocalDb::kInstitutionStore)
        return "institution";
    // Every other name, the main store's included, falls to db.
    return "db";
}

namespace {

// Every entry of one store's member, each key known to that store with a
// value of the kind it holds, or the refusal.
std::variant<DriveBackup::Store, RestoreOutcome> checkStore(const char* storeName, const Json& member)
{
    // One bad entry refuses the store and with it the backup, so the entries gathered until then
    // are dropped.
    DriveBackup::Store store{storeName, {}};
    store.entries.reserve(member.size());
    for (const auto& [key, value] : member.items()) {
        const auto kind = StoreKeys::kindOf(storeName, key);
        if (!kind)
            return refused(Result::UnknownKey, toQString(key));
        // A value is kept as its data text; one written as plain JSON is its text.
        std::string data = value.is_string() ? value.get<std::string>() : dumpJson(value);
        // Null and booleans are turned away by their JSON type before their text is tried; the
        // number 5 becomes the text 5 and must still suit the key's kind.
        if (value.is_null() || value.is_boolean() || !StoreKeys::holds(*kind, data))
            return refused(Result::WrongKind, toQString(key));
        store.entries.emplace_back(key, std::move(data));
    }
    return store;
}

}  // namespace

std::variant<DriveBackup::Contents, RestoreOutcome> DriveBackup::check(const QByteArray& bytes,
                                                                      const QString& account,
                                                                      const QString& documents)
{
    const auto parsed = parseJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!parsed || !parsed->is_object())
        return refused(Result::Unreadable);
    const Json& backup = *parsed;

    const auto version = backup.find("v");
    if (version == backup.end() || !version->is_number())
        return refused(Result::Unreadable);
    // A version such as 3.5 counts as newer, while text in its place was already refused as
    // unreadable.
    if (!version->is_number_integer() || version->get<std::int64_t>() > kFormatVersion)
        return refused(Result::Newer);
    const std::int64_t format = version->get<std::int64_t>();
    if (format < kOldestVersion)
        return refused(Result::Unreadable);

    // An absent or null prefs falls back to the data member.
    auto prefs = backup.find("prefs");
    if (prefs == backup.end() || prefs->is_null())
        prefs = backup.find("data");
    const auto db = backup.find("db");
    if (prefs == backup.end() || !prefs->is_object() || db == backup.end() || !db->is_object())
        return refused(Result::Unreadable);

    // Settled before the stores are looked at, so another account's backup is refused as that and
    // not for its contents. Blanks around the ids and letter case don't count; a blank owner is
    // NoOwner, not a mismatch.
    const auto owner = prefs->find("userHandle");
    const QString ownerId =
        owner != prefs->end() && owner->is_string() ? toQString(owner->get<std::string>()).trimmed() : QString();
    if (ownerId.isEmpty())
        return refused(Result::NoOwner);
    if (ownerId.compare(account.trimmed(), Qt::CaseInsensitive) != 0)
        return refused(Result::OtherAccount, ownerId);

    Contents contents;
    // A store without a member gets no entry in contents.stores, rather than an empty one; the
    // main store is listed even when db has no entries. Before format 3 the other stores' members
    // aren't looked at.
    for (const char* name : LocalDb::kStores) {
        const Json* member = nullptr;
        if (name == std::string_view(LocalDb::kMainStore)) {
            member = &*db;
        } else if (format >= 3) {
            const auto found = backup.find(memberOf(name));
            if (found != backup.end() && !found->is_null()) {
                if (!found->is_object())
                    return refused(Result::Unreadable);
                // No entry at all: the module never wrote its store there.
                if (!found->empty())
                    member = &*found;
            }
        }
        if (!member)
            continue;
        auto store = checkStore(name, *member);
        if (auto* refusal = std::get_if<RestoreOutcome>(&store))
            return *refusal;
        contents.stores.push_back(std::move(std::get<Store>(store)));
    }
    for (const auto& [key, value] : prefs->items()) {
        if (takesPreference(key, value, documents))
            contents.preferences.emplace_back(key, value);
    }
    return contents;
}

}  // namespace ledgio
