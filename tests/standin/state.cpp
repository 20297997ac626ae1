/*
 * Keeps synchronisation entries, devices and e-mail handles in memory between requests. A pushed
 * body goes through storeEntries, which reads its blobs with readEntries and Entry::fromJson and,
 * once the whole list has passed, hands them to Workspace::store to be stamped and appended. A
 * pull later sends the text that Entry::sharedText builds and holds. State::findWorkspace only
 * looks, while State::workspace creates what it does not find, so the choice between them decides
 * whether a question leaves a workspace behind.
 */
#include "state.h"

#include "instant.h"

#include <algorithm>

namespace standin {

Json Entry::toJson() const
{
    Json value = Json::object();
    value["db_name"] = dbName;
    value["key"] = key;
    value["data"] = data;
    value["updated_at"] = updatedAt;
    return value;
}

const std::string& Entry::text() const
{
    return *sharedText();
}

std::shared_ptr<const std::string> Entry::sharedText() const
{
    // Built on the first call and then kept: a later change to dbName, key, data or updatedAt
    // would not show in it. receivedAt and received are not part of the text and may still be set.
    if (!m_text)
        m_text = std::make_shared<const std::string>(dump(toJson()));
    return m_text;
}

std::optional<Entry> Entry::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    for (const char* member : {"db_name", "key", "data", "updated_at"}) {
        const auto it = value.find(member);
        if (it == value.end() || !it->is_string())
            return std::nullopt;
    }
    Entry entry;
    entry.dbName = value.at("db_name").get<std::string>();
    entry.key = value.at("key").get<std::string>();
    entry.data = value.at("data").get<std::string>();
    entry.updatedAt = value.at("updated_at").get<std::string>();
    if (entry.dbName.empty() || entry.key.empty())
        return std::nullopt;
    return entry;
}

Json Device::toJson() const
{
    Json value = Json::object();
    value["device_id"] = id;
    value["platform"] = platform;
    value["device_name"] = name;
    value["last_seen"] = lastSeen;
    value["linked_at"] = linkedAt;
    return value;
}

void Workspace::store(Entry entry)
{
    std::erase_if(entries, [&](const Entry& held) {
        return held.dbName == entry.dbName && held.key == entry.key;
    });
    entry.receivedAt = nowMicros();
    // The count goes up for a replacement too, so the numbers grow along the list but can have
    // gaps: storing A, B, A leaves B with 2 and A with 3.
    entry.received = ++receiveCount;
    entries.push_back(std::move(entry));
}

Device& Workspace::device(const std::string& id)
{
    if (Device* known = findDevice(id))
        return *known;
    Device device;
    device.id = id;
    // The reference returned points into this vector, so adding another device may leave it
    // dangling. Finish with it before asking for a new id.
    devices.push_back(device);
    return devices.back();
}

Device* Workspace::findDevice(const std::string& id)
{
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&](const Device& device) { return device.id == id; });
    return it == devices.end() ? nullptr : &*it;
}

const Workspace* State::findWorkspace(const std::string& id) const
{
    const auto it = m_workspaces.find(id);
    return it == m_workspaces.end() ? nullptr : &it->second;
}

bool State::knowsHandle(const std::string& handle) const
{
    const Workspace* workspace = findWorkspace(handle);
    return workspace && (workspace->registered || !workspace->entries.empty());
}

std::string State::handleOfEmail(const std::string& email) const
{
    const auto it = m_handleByEmail.find(email);
    return it == m_handleByEmail.end() ? std::string() : it->second;
}

void State::setHandleOfEmail(const std::string& email, const std::string& handle)
{
    m_handleByEmail[email] = handle;
}

void State::clear()
{
    m_workspaces.clear();
    m_handleByEmail.clear();
    m_drive.clear();
    // The hooks themselves stay registered, so they run again at the next clear.
    for (const auto& hook : m_clearHooks)
        hook();
}

std::optional<std::vector<Entry>> readEntries(const Json& list, std::string& detail)
{
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto entry = Entry::fromJson(list[i]);
        if (!entry) {
            // The index counts from 0: a fault in the second blob reads "blob 1".
            detail = "blob " + std::to_string(i) +
                     " must hold the texts db_name, key (both not empty), data and updated_at";
            return std::nullopt;
        }
        entries.push_back(*entry);
    }
    return entries;
}

Workspace* storeEntries(State& state, const Json& body, std::optional<Reply>& error, std::size_t& count)
{
    BodyReader reader{body, {}};
    const std::string workspaceId = reader.requiredText("workspace_id");
    const Json* list = reader.requiredArray("blobs");
    if (reader.error) {
        error = reader.error;
        return nullptr;
    }
    std::string detail;
    const auto entries = readEntries(*list, detail);
    if (!entries) {
        error = failure(400, "invalid_request", detail);
        return nullptr;
    }
    // Fetched after the checks because this call creates a missing workspace; a refused body must
    // not leave an empty one.
    Workspace& workspace = state.workspace(workspaceId);
    for (const Entry& entry : *entries)
        workspace.store(entry);
    // Counts the blobs read, not the entries left: two blobs of the same store and key give 2,
    // though the second replaced the first.
    count = entries->size();
    return &workspace;
}

}  // namespace standin
