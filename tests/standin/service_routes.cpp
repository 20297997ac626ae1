// The service interface: Google links, account handles, support resets,
// the published build and the notices.

#include "routes.h"
#include "server.h"
#include "state.h"

#include <QRandomGenerator>

namespace standin {

namespace {

const std::string kBase = "/api";

std::string randomHex(int digits)
{
    static const char* hex = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < digits; ++i)
        text += hex[QRandomGenerator::global()->bounded(16)];
    return text;
}

// POST /auth/google-link {email, device_id, user_handle, platform, id_token}.
// The first link of an e-mail makes its account under the handle sent (or a
// new one); later links of the same e-mail answer that account's handle with
// is_new_device true, as the sign-in on another computer expects.
Reply googleLink(State& state, const Request& request)
{
    std::optional<Reply> error;
    const auto body = objectBody(request, error);
    if (!body)
        return *error;
    BodyReader reader{*body, {}};
    const std::string email = reader.requiredText("email");
    reader.requiredText("device_id");
    const std::string sentHandle = reader.optionalText("user_handle");
    reader.optionalText("platform");
    reader.optionalText("id_token");
    if (reader.error)
        return *reader.error;

    std::string handle = state.handleOfEmail(email);
    const bool knownAccount = !handle.empty();
    if (!knownAccount) {
        handle = sentHandle.empty() ? "LDG-" + randomHex(4) + "-" + randomHex(4) : sentHandle;
        state.setHandleOfEmail(email, handle);
    }
    state.workspace(handle).registered = true;

    Json reply = Json::object();
    reply["success"] = true;
    reply["link_grant"] = "standin-grant-" + randomHex(16);
    reply["is_new_device"] = knownAccount;
    reply["workspace_id"] = handle;
    return json(reply);
}

// POST /subscriptions/register-handle {device_id, user_handle}.
Reply registerHandle(State& state, const Request& request)
{
    std::optional<Reply> error;
    const auto body = objectBody(request, error);
    if (!body)
        return *error;
    BodyReader reader{*body, {}};
    reader.optionalText("device_id");
    const std::string handle = reader.requiredText("user_handle");
    if (reader.error)
        return *reader.error;
    state.workspace(handle).registered = true;
    return ok();
}

// POST /subscriptions/restore {user_handle, device_id}: 404 for a handle the
// service does not hold.
Reply restore(State& state, const Request& request)
{
    std::optional<Reply> error;
    const auto body = objectBody(request, error);
    if (!body)
        return *error;
    BodyReader reader{*body, {}};
    const std::string handle = reader.requiredText("user_handle");
    reader.optionalText("device_id");
    if (reader.error)
        return *reader.error;
    if (!state.knowsHandle(handle))
        return failure(404, "not_found");
    return json(Json{{"success", true}, {"user_handle", handle}, {"workspace_id", handle}});
}

Reply fixed(Json value) { return json(value); }

}  // namespace

void addServiceRoutes(Server& server, State& state)
{
    server.route("POST", kBase + "/auth/google-link",
                 [&state](const Request& r) { return googleLink(state, r); });
    server.route("POST", kBase + "/subscriptions/register-handle",
                 [&state](const Request& r) { return registerHandle(state, r); });
    server.route("POST", kBase + "/subscriptions/restore",
                 [&state](const Request& r) { return restore(state, r); });
    server.route("GET", kBase + "/subscriptions/app-lock-reset",
                 [](const Request&) { return fixed(Json{{"app_lock_reset", false}}); });
    server.route("GET", kBase + "/subscriptions/inv-pwd-reset",
                 [](const Request&) { return fixed(Json{{"inv_pwd_reset", false}}); });
    server.route("GET", kBase + "/version", [](const Request&) {
        return fixed(Json{{"build", 4084}, {"force", false}, {"version", "1.0.0"}, {"macos_url", ""}});
    });
    server.route("GET", kBase + "/notifications", [](const Request&) {
        return fixed(Json{{"success", true}, {"notifications", Json::array()}});
    });
}

}  // namespace standin
