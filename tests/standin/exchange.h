#pragma once

// One HTTP exchange as the stand-in's handlers see it: the request, already
// decoded, and the reply they give back.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standin {

using Json = nlohmann::ordered_json;

struct Request
{
    std::string method;  // upper case: "GET", "POST", "DELETE", ...
    std::string path;    // decoded path, without the query
    Json query = Json::object();    // decoded parameters; a repeated name keeps the last value
    Json headers = Json::object();  // lower-case names; repeated headers joined with ", "
    std::string body;               // the body as UTF-8 text

    // The value of a query parameter, "" when absent.
    std::string param(const char* name) const;
    bool hasParam(const char* name) const;
    // The value of a header (lower-case name), "" when absent.
    std::string header(const char* name) const;
    // The body parsed as JSON; nothing when it is not JSON. Never throws.
    std::optional<Json> jsonBody() const;

    // What the record of requests keeps of this one.
    Json toRecord() const;
};

struct Reply
{
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // Sent after `body`, one after another, never put together: a pull's
    // entries are the texts the service holds, megabytes each.
    std::vector<std::shared_ptr<const std::string>> parts;
    std::vector<std::pair<std::string, std::string>> headers;
};

using Handler = std::function<Reply(const Request&)>;

// Compact JSON text; invalid UTF-8 is replaced, never thrown on.
std::string dump(const Json& value);

Reply json(const Json& value, int status = 200);
Reply ok();  // {"success":true}
// {"success":false,"message":message}, plus "detail" when given.
Reply failure(int status, const std::string& message, const std::string& detail = {});

// Reading members of a request body. Each answers a 400 reply through
// `error` when the member is not as required, and leaves `error` alone
// otherwise.
struct BodyReader
{
    const Json& object;
    std::optional<Reply> error;

    // A text member that must be present and not empty.
    std::string requiredText(const char* key);
    // A text member that may be absent (then `fallback`), but is a text when present.
    std::string optionalText(const char* key, const std::string& fallback = {});
    bool optionalBool(const char* key, bool fallback);
    long long optionalInt(const char* key, long long fallback);
    // A list member that must be present.
    const Json* requiredArray(const char* key);

private:
    void fail(const std::string& detail);
};

// Parses the body as a JSON object; otherwise sets `error` to a 400 reply.
std::optional<Json> objectBody(const Request& request, std::optional<Reply>& error);

}  // namespace standin
