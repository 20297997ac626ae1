#pragma once

// What the stand-in remembers between requests: the synchronisation entries
// and devices of each workspace, and the accounts known to the service.
// Everything lives in memory and is cleared by a reset.

#include "drive_files.h"
#include "exchange.h"

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace standin {

struct Entry
{
    std::string dbName;
    std::string key;
    std::string data;
    std::string updatedAt;  // kept exactly as it was sent
    // When the stand-in received it (microseconds since the epoch, on its
    // own clock), and its place among everything the workspace received.
    std::int64_t receivedAt = 0;
    std::uint64_t received = 0;

private:
    mutable std::shared_ptr<const std::string> m_text;

public:

    Json toJson() const;
    // toJson's compact text, written once: a list sent whole is megabytes,
    // and every pull of it sends the same bytes.
    const std::string& text() const;
    // The same text, held for as long as a reply sends it.
    std::shared_ptr<const std::string> sharedText() const;
    // Reads {db_name, key, data, updated_at}, all texts; nothing otherwise.
    static std::optional<Entry> fromJson(const Json& value);
};

struct Device
{
    std::string id;
    std::string platform;
    std::string name;
    std::string lastSeen;
    std::string linkedAt;
    bool linked = false;
    bool evicted = false;

    Json toJson() const;
};

struct Workspace
{
    // In the order they were received: a replaced entry moves to the end.
    std::vector<Entry> entries;
    std::uint64_t receiveCount = 0;
    std::vector<Device> devices;
    bool registered = false;  // named by a handle registration or a Google link

    // Keeps the entry as received now, in place of the one of the same store and key.
    void store(Entry entry);
    Device& device(const std::string& id);  // adds it when it is new
    Device* findDevice(const std::string& id);
};

class State
{
public:
    Workspace& workspace(const std::string& id) { return m_workspaces[id]; }
    const Workspace* findWorkspace(const std::string& id) const;
    // A handle the service holds: its workspace has entries or was registered.
    bool knowsHandle(const std::string& handle) const;

    // The account handle of a Google e-mail, "" when the e-mail is new.
    std::string handleOfEmail(const std::string& email) const;
    void setHandleOfEmail(const std::string& email, const std::string& handle);

    // The Drive files of the signed-in Google account.
    DriveFiles& drive() { return m_drive; }

    void clear();
    // Runs at every clear, for what other groups of endpoints keep.
    void onClear(std::function<void()> hook) { m_clearHooks.push_back(std::move(hook)); }

private:
    std::vector<std::function<void()>> m_clearHooks;
    std::map<std::string, Workspace> m_workspaces;
    std::map<std::string, std::string> m_handleByEmail;
    DriveFiles m_drive;
};

// Validates a list of entries whole; nothing when one of them is malformed,
// with the reason in `detail`.
std::optional<std::vector<Entry>> readEntries(const Json& list, std::string& detail);

// Reads {workspace_id, blobs} and stores every entry, or none when one is
// malformed; gives the workspace and the number stored, or sets `error`.
Workspace* storeEntries(State& state, const Json& body, std::optional<Reply>& error, std::size_t& count);

}  // namespace standin
