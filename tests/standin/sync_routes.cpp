// The synchronisation interface: entries by workspace, and the devices
// linked to each workspace.

#include "instant.h"
#include "routes.h"
#include "server.h"
#include "state.h"

namespace standin {

namespace {

const std::string kBase = "/api/sync";

// The device that made a request, seen now.
void touch(Workspace& workspace, const std::string& deviceId)
{
    if (Device* device = workspace.findDevice(deviceId))
        device->lastSeen = nowUtcText();
}

// GET /pull?workspace_id&device_id&since: every entry received after
// `since` (an instant on this computer's clock), in the order received, as
// a service must: an entry written on a device at 05:30 but received at
// 05:35 is sent to a pull that asks since 05:32. Without `since`, every
// entry is sent.
Reply pull(State& state, const Request& request)
{
    const std::string workspaceId = request.param("workspace_id");
    if (workspaceId.empty())
        return failure(400, "invalid_request", "workspace_id must be a non-empty text");
    std::optional<std::int64_t> since;
    if (request.hasParam("since")) {
        since = parseInstant(request.param("since"));
        if (!since)
            return failure(400, "invalid_request", "since must be an ISO-8601 time");
    }

    // {"success": true, "blobs": [...]}, each entry's text written once
    // and sent as it is held, as a service sends what it stores.
    Reply reply;
    reply.body = R"({"success":true,"blobs":[)";
    static const auto comma = std::make_shared<const std::string>(",");
    static const auto end = std::make_shared<const std::string>("]}");
    if (const Workspace* workspace = state.findWorkspace(workspaceId)) {
        for (const Entry& entry : workspace->entries) {
            if (since && entry.receivedAt <= *since)
                continue;
            if (!reply.parts.empty())
                reply.parts.push_back(comma);
            reply.parts.push_back(entry.sharedText());
        }
        touch(state.workspace(workspaceId), request.param("device_id"));
    }
    reply.parts.push_back(end);
    return reply;
}

// POST /push {workspace_id, device_id, blobs}: stores each entry, replacing
// the one of the same store and key. Nothing is stored when one is malformed.
Reply push(State& state, const Request& request)
{
    std::optional<Reply> error;
    const auto body = objectBody(request, error);
    if (!body)
        return *error;
    BodyReader reader{*body, {}};
    const std::string deviceId = reader.optionalText("device_id");
    if (reader.error)
        return *reader.error;
    std::size_t count = 0;
    Workspace* stored = storeEntries(state, *body, error, count);
    if (!stored)
        return *error;
    Workspace& workspace = *stored;
    touch(workspace, deviceId);
    return ok();
}

// POST /link {workspace_id, device_id, platform, claim}: links the device.
// A device that was unlinked is refused until it claims the workspace again
// (a new sign-in sends claim true).
Reply link(State& state, const Request& request)
{
    std::optional<Reply> error;
    const auto body = objectBody(request, error);
    if (!body)
        return *error;
    BodyReader reader{*body, {}};
    const std::string workspaceId = reader.requiredText("workspace_id");
    const std::string deviceId = reader.requiredText("device_id");
    const std::string platform = reader.optionalText("platform");
    const std::string deviceName = reader.optionalText("device_name");
    const bool claim = reader.optionalBool("claim", false);
    if (reader.error)
        return *reader.error;

    Device& device = state.workspace(workspaceId).device(deviceId);
    if (device.evicted && !claim) {
        return json(Json{{"success", false}, {"message", "device_evicted"}, {"evicted", true}},
                    403);
    }
    const std::string now = nowUtcText();
    if (!device.linked || device.evicted)
        device.linkedAt = now;
    device.linked = true;
    device.evicted = false;
    device.lastSeen = now;
    if (!platform.empty())
        device.platform = platform;
    if (!deviceName.empty())
        device.name = deviceName;
    return ok();
}

// GET /devices?workspace_id&device_id: the devices linked now, in the order they were first seen.
Reply devices(State& state, const Request& request)
{
    const std::string workspaceId = request.param("workspace_id");
    if (workspaceId.empty())
        return failure(400, "invalid_request", "workspace_id must be a non-empty text");
    Json list = Json::array();
    if (state.findWorkspace(workspaceId)) {
        Workspace& workspace = state.workspace(workspaceId);
        touch(workspace, request.param("device_id"));
        for (const Device& device : workspace.devices) {
            if (device.linked && !device.evicted)
                list.push_back(device.toJson());
        }
    }
    return json(Json{{"success", true}, {"devices", std::move(list)}});
}

// DELETE /unlink {workspace_id, device_id, target_device_id}: removes the
// target from the workspace; its next link is refused as evicted.
Reply unlink(State& state, const Request& request)
{
    std::optional<Reply> error;
    const auto body = objectBody(request, error);
    if (!body)
        return *error;
    BodyReader reader{*body, {}};
    const std::string workspaceId = reader.requiredText("workspace_id");
    const std::string deviceId = reader.requiredText("device_id");
    const std::string targetId = reader.requiredText("target_device_id");
    if (reader.error)
        return *reader.error;

    Workspace& workspace = state.workspace(workspaceId);
    Device& target = workspace.device(targetId);
    target.linked = false;
    target.evicted = true;
    touch(workspace, deviceId);
    return ok();
}

}  // namespace

void addSyncRoutes(Server& server, State& state)
{
    server.route("GET", kBase + "/pull", [&state](const Request& r) { return pull(state, r); });
    server.route("POST", kBase + "/push", [&state](const Request& r) { return push(state, r); });
    server.route("POST", kBase + "/link", [&state](const Request& r) { return link(state, r); });
    server.route("GET", kBase + "/devices", [&state](const Request& r) { return devices(state, r); });
    server.route("DELETE", kBase + "/unlink", [&state](const Request& r) { return unlink(state, r); });
}

}  // namespace standin
