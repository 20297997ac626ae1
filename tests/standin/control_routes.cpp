// The control endpoints that tests use to look inside the stand-in and to
// steer it. They are neither recorded nor scripted.

#include "routes.h"
#include "server.h"
#include "state.h"

namespace standin {

namespace {

const std::string kBase = "/_standin";

bool safeHeaderText(const std::string& text)
{
    return text.find_first_of("\r\n") == std::string::npos;
}

// POST /script {method, path, status, body, delay_ms, times, headers}: the
// next `times` requests (-1: all) matching method and path get this reply,
// after `delay_ms`, instead of the normal one, and change nothing.
// A text body is sent as it is (text/plain); any other JSON as JSON.
Reply script(Server& server, const Request& request)
{
    std::optional<Reply> error;
    const auto body = objectBody(request, error);
    if (!body)
        return *error;
    BodyReader reader{*body, {}};
    Script script;
    script.method = QByteArray::fromStdString(reader.requiredText("method")).toUpper().toStdString();
    script.path = reader.requiredText("path");
    const long long status = reader.optionalInt("status", 200);
    const long long delay = reader.optionalInt("delay_ms", 0);
    const long long times = reader.optionalInt("times", 1);
    if (reader.error)
        return *reader.error;
    if (status < 100 || status > 599)
        return failure(400, "invalid_request", "status must lie between 100 and 599");
    if (delay < 0 || delay > 600000)
        return failure(400, "invalid_request", "delay_ms must lie between 0 and 600000");
    if (times == 0 || times < -1)
        return failure(400, "invalid_request", "times must be -1 or a positive count");

    script.reply.status = int(status);
    script.delayMs = int(delay);
    script.remaining = int(times);
    const auto replyBody = body->find("body");
    if (replyBody == body->end()) {
        script.reply.body = "{}";
    } else if (replyBody->is_string()) {
        script.reply.body = replyBody->get<std::string>();
        script.reply.contentType = "text/plain; charset=utf-8";
    } else {
        script.reply.body = dump(*replyBody);
    }
    if (const auto headers = body->find("headers"); headers != body->end() && !headers->is_null()) {
        if (!headers->is_object())
            return failure(400, "invalid_request", "headers must be an object of texts");
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string() || name.empty() || !safeHeaderText(name) ||
                !safeHeaderText(value.get<std::string>()))
                return failure(400, "invalid_request", "headers must be an object of texts");
            const std::string lower = QByteArray::fromStdString(name).toLower().toStdString();
            if (lower == "content-type")
                script.reply.contentType = value.get<std::string>();
            else if (lower != "content-length")
                script.reply.headers.emplace_back(name, value.get<std::string>());
        }
    }
    server.addScript(std::move(script));
    return ok();
}

// POST /seed {workspace_id, blobs}: stores entries as a push would, without a record.
Reply seed(State& state, const Request& request)
{
    std::optional<Reply> error;
    const auto body = objectBody(request, error);
    if (!body)
        return *error;
    std::size_t count = 0;
    Workspace* seeded = storeEntries(state, *body, error, count);
    if (!seeded)
        return *error;
    // Their texts are written now, as a service holds what it received long
    // before it is asked: a pull of them is answered at once.
    for (const Entry& entry : seeded->entries)
        entry.text();
    return json(Json{{"success", true}, {"count", count}});
}

// GET /entries?workspace_id: the entries of a workspace, in the order of change.
Reply entries(State& state, const Request& request)
{
    const std::string workspaceId = request.param("workspace_id");
    if (workspaceId.empty())
        return failure(400, "invalid_request", "workspace_id must be a non-empty text");
    Json list = Json::array();
    if (const Workspace* workspace = state.findWorkspace(workspaceId)) {
        for (const Entry& entry : workspace->entries)
            list.push_back(entry.toJson());
    }
    return json(list);
}

}  // namespace

void addControlRoutes(Server& server, State& state)
{
    server.route("GET", kBase + "/requests", [&server](const Request&) {
        Json list = Json::array();
        for (const Json& record : server.record())
            list.push_back(record);
        return json(list);
    });
    server.route("POST", kBase + "/reset", [&server, &state](const Request&) {
        server.clearRecord();
        server.clearScripts();
        state.clear();
        return ok();
    });
    server.route("POST", kBase + "/script", [&server](const Request& r) { return script(server, r); });
    server.route("POST", kBase + "/seed", [&state](const Request& r) { return seed(state, r); });
    server.route("GET", kBase + "/entries", [&state](const Request& r) { return entries(state, r); });
}

}  // namespace standin
