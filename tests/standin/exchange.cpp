/*
 * Builds and reads the JSON that the handlers exchange. A Request gives its query, headers and
 * body through lenient readers that return an empty value instead of throwing, while json, ok and
 * failure put a Reply together through dump. For a POST body a handler calls objectBody first,
 * then reads members through a BodyReader on the result and checks its error before using the
 * values.
 */
#include "exchange.h"

namespace standin {

namespace {

std::string memberOf(const Json& object, const char* name)
{
    // A member of another type counts as absent, because get<std::string> would throw on it.
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

}  // namespace

std::string Request::param(const char* name) const { return memberOf(query, name); }

// Tells an absent parameter from an empty one, which param cannot do.
bool Request::hasParam(const char* name) const { return query.contains(name); }

std::string Request::header(const char* name) const { return memberOf(headers, name); }

std::optional<Json> Request::jsonBody() const
{
    // With exceptions off, a syntax error gives a discarded value, which must be tested before
    // use.
    Json parsed = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

Json Request::toRecord() const
{
    Json record = Json::object();
    record["method"] = method;
    record["path"] = path;
    record["query"] = query;
    record["headers"] = headers;
    record["body"] = body;
    return record;
}

std::string dump(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Reply json(const Json& value, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = dump(value);
    return reply;
}

Reply ok() { return json(Json{{"success", true}}); }

Reply failure(int status, const std::string& message, const std::string& detail)
{
    Json body = Json::object();
    body["success"] = false;
    body["message"] = message;
    if (!detail.empty())
        body["detail"] = detail;
    return json(body, status);
}

void BodyReader::fail(const std::string& detail)
{
    // Only the first failure is kept, so a caller can read several members in a row and test error
    // once at the end.
    if (!error)
        error = failure(400, "invalid_request", detail);
}

std::string BodyReader::requiredText(const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        fail(std::string(key) + " must be a non-empty text");
        return {};
    }
    return it->get<std::string>();
}

std::string BodyReader::optionalText(const char* key, const std::string& fallback)
{
    const auto it = object.find(key);
    // An explicit null counts as absent here and in the other optional readers.
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_string()) {
        fail(std::string(key) + " must be a text");
        return fallback;
    }
    return it->get<std::string>();
}

bool BodyReader::optionalBool(const char* key, bool fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_boolean()) {
        fail(std::string(key) + " must be true or false");
        return fallback;
    }
    return it->get<bool>();
}

long long BodyReader::optionalInt(const char* key, long long fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    // Goes by how the number was written: 3 passes, 3.0 is a floating-point value and is refused.
    if (!it->is_number_integer()) {
        fail(std::string(key) + " must be a whole number");
        return fallback;
    }
    return it->get<long long>();
}

const Json* BodyReader::requiredArray(const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) {
        fail(std::string(key) + " must be a list");
        return nullptr;
    }
    // Points into object, so it is valid only while that JSON lives unchanged.
    return &*it;
}

std::optional<Json> objectBody(const Request& request, std::optional<Reply>& error)
{
    auto parsed = request.jsonBody();
    if (!parsed) {
        error = failure(400, "bad_json", "the body is not JSON");
        return std::nullopt;
    }
    if (!parsed->is_object()) {
        error = failure(400, "bad_json", "the body is not a JSON object");
        return std::nullopt;
    }
    return parsed;
}

}  // namespace standin
