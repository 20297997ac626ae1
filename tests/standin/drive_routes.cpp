// The Google Drive v3 files interface, as far as Ledgio uses it: listing with
// a name query in a space, download of the content, multipart create and
// update, delete. Every request must carry a bearer token.

#include "instant.h"
#include "routes.h"
#include "server.h"
#include "state.h"

#include <algorithm>
#include <regex>

namespace standin {

namespace {

// Listing, reading and deleting go through this path, while create and update go through the
// upload path below. The routes and fileIdOf must use the same constant, because the id is cut out
// of the path by the constant's length.
const std::string kFiles = "/drive/v3/files";
const std::string kUploadFiles = "/upload/drive/v3/files";

// The status is given twice, as the HTTP status and as "code" inside the error object, so a client
// may read either. The reason sits in the "errors" list, next to a copy of the message.
Reply driveError(int status, const std::string& reason, const std::string& message)
{
    return json(Json{{"error", {{"code", status}, {"message", message},
                                {"errors", Json::array({{{"reason", reason}, {"message", message}}})}}}},
                status);
}

// Returns an error reply, or nothing when the request may go on.
std::optional<Reply> checkAuth(const Request& request)
{
    const std::string auth = request.header("authorization");
    // "Bearer " is seven characters long, so a header of that length or less carries no token.
    // Whatever follows is accepted without being compared to anything, and the scheme must be
    // written in exactly this case.
    if (auth.rfind("Bearer ", 0) != 0 || auth.size() <= 7)
        return driveError(401, "authError", "Request is missing a valid bearer token.");
    return std::nullopt;
}

// Keeps empty parts: "a,,b" gives three parts and an empty text gives one empty part. Callers that
// don't want them must drop them, as fieldList does.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part has no separator after it, so the loop has not stored it yet.
    parts.push_back(part);
    return parts;
}

// "files(id,name)" or "id,name" -> {"id", "name"}.
std::vector<std::string> fieldList(std::string fields)
{
    // "files(" takes 6 characters and ")" one more, hence 7. For "files(id,name)", 14 characters
    // long, this keeps the 7 characters from position 6: "id,name".
    if (fields.rfind("files(", 0) == 0 && !fields.empty() && fields.back() == ')')
        fields = fields.substr(6, fields.size() - 7);
    // Dropping empty names makes an absent `fields` parameter an empty list. DriveFile::resource
    // takes that as every member, and list replaces it with its own short default.
    std::vector<std::string> names;
    for (const std::string& name : split(fields, ','))
        if (!name.empty())
            names.push_back(name);
    return names;
}

// The part of a path after `prefix` + "/": a file id without further slashes.
std::string fileIdOf(const Request& request, const std::string& prefix)
{
    // substr throws if the path is shorter than the prefix plus one, so call this just for routes
    // registered with the prefix and a trailing slash. A path with a further slash gives an empty
    // id, which matches no file, since DriveFiles::add gives each one a non-empty id; the caller
    // then answers 404.
    const std::string id = request.path.substr(prefix.size() + 1);
    return id.find('/') == std::string::npos ? id : std::string();
}

// The clauses of a list query that the application sends: "name = '<n>'" and
// "trashed = false", joined by " and ".
struct NameQuery
{
    // Unset means that no name was asked for and files of every name match, which differs from a
    // query for an empty name.
    std::optional<std::string> name;
    bool valid = true;
};

// Splits the query at the word "and" and matches each piece against the two known clauses. An
// empty query is valid and filters nothing. If the name clause is repeated, the last one counts.
NameQuery parseQuery(const std::string& q)
{
    NameQuery query;
    if (q.empty())
        return query;
    static const std::regex nameClause(R"(^\s*name\s*=\s*'((?:[^'\\]|\\.)*)'\s*$)");
    static const std::regex trashedClause(R"(^\s*trashed\s*=\s*false\s*$)");
    // The token iterator keeps a pointer to this regex, so it must outlive the loop; a temporary
    // would not do.
    static const std::regex andWord(R"(\s+and\s+)");
    for (std::sregex_token_iterator it(q.begin(), q.end(), andWord, -1), end; it != end; ++it) {
        const std::string clause = *it;
        std::smatch match;
        if (std::regex_match(clause, match, nameClause)) {
            // Takes the backslash off each escaped character, so that 'it\'s' is compared with
            // stored names as it's.
            query.name = std::regex_replace(match[1].str(), std::regex(R"(\\(.))"), "$1");
        } else if (!std::regex_match(clause, trashedClause)) {
            // A trashed clause is accepted but adds no filter, as the files here have no trashed
            // state. Any other clause spoils the whole query, which list answers with 400 rather
            // than returning files that were not asked for.
            query.valid = false;
        }
    }
    return query;
}

// The metadata part and the content part of a multipart/related body.
struct Multipart
{
    Json metadata;
    std::string content;
    std::string contentType;
};

// Cuts the body at the boundary into exactly two parts, then splits each into headers and content.
// On failure it returns nothing and puts the reason in `detail`, which the callers send as the
// message of a 400.
std::optional<Multipart> parseMultipart(const Request& request, std::string& detail)
{
    // The match results point into this text, so it must stay alive as a named variable until the
    // boundary has been read.
    const std::string type = request.header("content-type");
    static const std::regex boundaryPattern(R"(^multipart/related;\s*boundary=\"?([^\";]+)\"?)", std::regex::icase);
    std::smatch match;
    if (!std::regex_search(type, match, boundaryPattern)) {
        detail = "the body must be multipart/related with a boundary";
        return std::nullopt;
    }
    // In the body each boundary is preceded by two dashes, and the closing one is also followed by
    // two, which ends the loop below.
    const std::string delimiter = "--" + match[1].str();
    const std::string& body = request.body;
    std::vector<std::string> parts;
    std::size_t at = body.find(delimiter);
    while (at != std::string::npos) {
        std::size_t start = at + delimiter.size();
        if (body.compare(start, 2, "--") == 0)
            break;
        if (body.compare(start, 2, "\r\n") == 0)
            start += 2;
        // The line break before a boundary belongs to the boundary and not to the content, so
        // searching for both together keeps stored content byte for byte. With boundary B, the
        // body "--B\r\nH\r\n\r\n{}\r\n--B--" gives start 5 and next 12, so the part is
        // "H\r\n\r\n{}".
        const std::size_t next = body.find("\r\n" + delimiter, start);
        if (next == std::string::npos) {
            detail = "a part is not closed by the boundary";
            return std::nullopt;
        }
        parts.push_back(body.substr(start, next - start));
        // Skips the line break so that `at` stands on the dashes of the next delimiter again, as
        // the top of the loop expects: 14 in the example above.
        at = next + 2;
    }
    if (parts.size() != 2) {
        detail = "the body must hold a metadata part and a content part";
        return std::nullopt;
    }
    Multipart result;
    for (std::size_t i = 0; i < 2; ++i) {
        // The first blank line ends the headers. Later blank lines belong to the content and are
        // kept.
        const std::size_t headEnd = parts[i].find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            detail = "a part has no headers";
            return std::nullopt;
        }
        const std::string head = parts[i].substr(0, headEnd);
        const std::string content = parts[i].substr(headEnd + 4);
        static const std::regex typeHeader(R"((?:^|\r\n)content-type:\s*([^\r\n]*))", std::regex::icase);
        std::smatch typeMatch;
        const std::string partType = std::regex_search(head, typeMatch, typeHeader) ? typeMatch[1].str() : "";
        if (i == 0) {
            // With these arguments a syntax error gives a discarded value instead of an exception,
            // so malformed metadata ends in the failure below.
            auto metadata = Json::parse(content, nullptr, false);
            // Comparing just the start of the type lets parameters through, such as
            // "application/json; charset=UTF-8". A part without a content type has an empty one
            // here and is refused.
            if (partType.rfind("application/json", 0) != 0 || metadata.is_discarded() || !metadata.is_object()) {
                detail = "the first part must be the JSON metadata";
                return std::nullopt;
            }
            result.metadata = std::move(metadata);
        } else {
            result.content = content;
            result.contentType = partType;
        }
    }
    return result;
}

std::optional<Reply> checkMultipart(const Request& request)
{
    if (request.param("uploadType") != "multipart")
        return driveError(400, "invalidParameter", "uploadType must be multipart");
    return std::nullopt;
}

// Checks all parameters first, then filters, sorts and cuts to the page size, in that order, so
// the page holds the first files of the sorted result and not of the stored order.
Reply list(State& state, const Request& request)
{
    const NameQuery query = parseQuery(request.param("q"));
    if (!query.valid)
        return driveError(400, "invalid", "Invalid Value: q");
    const std::string spaces = request.param("spaces");
    const bool appData = spaces == "appDataFolder";
    if (!spaces.empty() && spaces != "appDataFolder" && spaces != "drive")
        return driveError(400, "invalid", "Invalid Value: spaces");
    long long pageSize = 100;
    if (request.hasParam("pageSize")) {
        try {
            pageSize = std::stoll(request.param("pageSize"));
        } catch (...) {
            // stoll throws on text that is no number and on overflow. Both become -1, which the
            // range check below turns into the same 400 as a number out of range.
            pageSize = -1;
        }
        if (pageSize < 1 || pageSize > 1000)
            return driveError(400, "invalid", "Invalid Value: pageSize");
    }
    const std::string orderBy = request.param("orderBy");
    if (!orderBy.empty() && orderBy != "modifiedTime desc" && orderBy != "modifiedTime")
        return driveError(400, "invalid", "Invalid Value: orderBy");

    // Pointers avoid copying file contents. They stay valid because nothing here adds or removes
    // files.
    std::vector<const DriveFile*> found;
    for (const DriveFile& file : state.drive().files) {
        // The two spaces exclude each other: files in appDataFolder appear just when that space is
        // asked for, and an absent `spaces` means the same as "drive".
        if (file.inFolder("appDataFolder") != appData)
            continue;
        if (query.name && file.name != *query.name)
            continue;
        found.push_back(&file);
    }
    if (!orderBy.empty()) {
        const bool descending = orderBy == "modifiedTime desc";
        std::stable_sort(found.begin(), found.end(), [descending](const DriveFile* a, const DriveFile* b) {
            // Sorts by the change counter instead of the time text, because each touch gives a new
            // number, so files changed at the same moment still have a definite order.
            return descending ? a->change > b->change : a->change < b->change;
        });
    }
    const auto fields = fieldList(request.param("fields"));
    Json files = Json::array();
    // Files beyond the page size are left out, and the reply has no token for a next page.
    for (std::size_t i = 0; i < found.size() && static_cast<long long>(i) < pageSize; ++i)
        files.push_back(found[i]->resource(fields.empty() ? std::vector<std::string>{"id", "name", "mimeType"} : fields));
    return json(Json{{"files", files}});
}

Reply getFile(State& state, const Request& request)
{
    DriveFile* file = state.drive().find(fileIdOf(request, kFiles));
    if (!file)
        return driveError(404, "notFound", "File not found.");
    // alt=media returns the bare content with the file's own type; otherwise the reply is the
    // metadata as JSON, limited to `fields`.
    if (request.param("alt") == "media") {
        Reply reply;
        reply.contentType = file->mimeType.empty() ? "application/octet-stream" : file->mimeType;
        reply.body = file->content;
        return reply;
    }
    return json(file->resource(fieldList(request.param("fields"))));
}

Reply deleteFile(State& state, const Request& request)
{
    auto& files = state.drive().files;
    const std::string id = fileIdOf(request, kFiles);
    const auto it = std::find_if(files.begin(), files.end(), [&](const DriveFile& f) { return f.id == id; });
    if (it == files.end())
        return driveError(404, "notFound", "File not found.");
    // Erasing moves the later files, so pointers to them from DriveFiles::find no longer hold.
    // lastId stays as it is, so the id of a deleted file is not given out again.
    files.erase(it);
    Reply reply;
    reply.status = 204;
    return reply;
}

// The file is built in a local variable and added after the last check, so a refused request
// leaves no trace. Without a name it is stored under an empty one, and without parents it is
// listed in the drive space.
Reply create(State& state, const Request& request)
{
    if (auto error = checkMultipart(request))
        return *error;
    std::string detail;
    const auto parts = parseMultipart(request, detail);
    if (!parts)
        return driveError(400, "badContent", detail);
    DriveFile file;
    const Json& metadata = parts->metadata;
    if (const auto name = metadata.find("name"); name != metadata.end()) {
        if (!name->is_string())
            return driveError(400, "invalid", "name must be a text");
        file.name = name->get<std::string>();
    }
    if (const auto parents = metadata.find("parents"); parents != metadata.end()) {
        if (!parents->is_array())
            return driveError(400, "invalid", "parents must be a list of texts");
        for (const auto& parent : *parents) {
            if (!parent.is_string())
                return driveError(400, "invalid", "parents must be a list of texts");
            file.parents.push_back(parent.get<std::string>());
        }
    }
    const auto mime = metadata.find("mimeType");
    // A mimeType in the metadata wins over the content type of the second part. One that is not a
    // text is passed over without an error. If both are empty, getFile serves the content as
    // application/octet-stream.
    file.mimeType = mime != metadata.end() && mime->is_string() ? mime->get<std::string>() : parts->contentType;
    file.content = parts->content;
    const DriveFile& stored = state.drive().add(std::move(file));
    return json(stored.resource(fieldList(request.param("fields"))));
}

// Changes the stored file in place, so the checks that can refuse the request come before the
// first write. An unknown id is answered with 404 before the body is parsed.
Reply update(State& state, const Request& request)
{
    if (auto error = checkMultipart(request))
        return *error;
    DriveFile* file = state.drive().find(fileIdOf(request, kUploadFiles));
    if (!file)
        return driveError(404, "notFound", "File not found.");
    std::string detail;
    const auto parts = parseMultipart(request, detail);
    if (!parts)
        return driveError(400, "badContent", detail);
    const Json& metadata = parts->metadata;
    // The mere presence of "parents" is refused, even if the value equals the current one; a file
    // keeps the folders it was made with.
    if (metadata.contains("parents"))
        return driveError(403, "fieldNotWritable",
                          "The resource body includes fields which are not directly writable.");
    if (const auto name = metadata.find("name"); name != metadata.end()) {
        if (!name->is_string())
            return driveError(400, "invalid", "name must be a text");
        file->name = name->get<std::string>();
    }
    // Unlike create, this doesn't fall back to the content type of the part: without a mimeType in
    // the metadata the file keeps its old one, just as it keeps its name.
    if (const auto mime = metadata.find("mimeType"); mime != metadata.end() && mime->is_string())
        file->mimeType = mime->get<std::string>();
    file->content = parts->content;
    // Gives the file the highest change number, which puts it first in a list ordered by
    // "modifiedTime desc". It has to come before the reply is built, so that the reply shows the
    // new time.
    state.drive().touch(*file);
    return json(file->resource(fieldList(request.param("fields"))));
}

// POST /_standin/drive/files {name, parents, mimeType, content}.
Reply seedFile(State& state, const Request& request)
{
    std::optional<Reply> error;
    const auto body = objectBody(request, error);
    if (!body)
        return *error;
    BodyReader reader{*body, {}};
    DriveFile file;
    file.name = reader.requiredText("name");
    file.mimeType = reader.optionalText("mimeType", "application/json");
    file.content = reader.optionalText("content");
    // One check after the three reads is enough, since the reader holds on to an error.
    if (reader.error)
        return *reader.error;
    if (const auto parents = body->find("parents"); parents != body->end()) {
        if (!parents->is_array())
            return failure(400, "invalid_request", "parents must be a list of texts");
        for (const auto& parent : *parents) {
            if (!parent.is_string())
                return failure(400, "invalid_request", "parents must be a list of texts");
            file.parents.push_back(parent.get<std::string>());
        }
    }
    const DriveFile& stored = state.drive().add(std::move(file));
    return json(Json{{"success", true}, {"id", stored.id}});
}

// Lists the files of both spaces in the order they were made, with their content, which the normal
// resource leaves out.
Reply allFiles(State& state)
{
    Json list = Json::array();
    for (const DriveFile& file : state.drive().files) {
        Json item = file.resource();
        item["content"] = file.content;
        list.push_back(std::move(item));
    }
    return json(list);
}

}  // namespace

// Looks at the direct parents by exact text; folders inside folders are not followed.
bool DriveFile::inFolder(const std::string& folder) const
{
    return std::find(parents.begin(), parents.end(), folder) != parents.end();
}

Json DriveFile::resource(const std::vector<std::string>& fields) const
{
    Json all = Json::object();
    all["kind"] = "drive#file";
    all["id"] = id;
    all["name"] = name;
    all["mimeType"] = mimeType;
    all["parents"] = parents;
    all["modifiedTime"] = modifiedTime;
    // The size counts bytes and is sent as text, as the Drive interface does with 64-bit numbers.
    all["size"] = std::to_string(content.size());
    if (fields.empty())
        return all;
    Json chosen = Json::object();
    for (const std::string& field : fields) {
        // Unknown names are skipped without an error: {"id", "owners"} gives an object with just
        // the id.
        if (all.contains(field))
            chosen[field] = all[field];
    }
    return chosen;
}

// Returns null for an unknown id. The pointer leads into the vector, so use it before the next
// add, erase or clear.
DriveFile* DriveFiles::find(const std::string& id)
{
    const auto it = std::find_if(files.begin(), files.end(), [&](const DriveFile& f) { return f.id == id; });
    return it == files.end() ? nullptr : &*it;
}

DriveFile& DriveFiles::add(DriveFile file)
{
    // Replaces any id the caller has set. The first file after a clear is "drivefile1".
    file.id = "drivefile" + std::to_string(++lastId);
    files.push_back(std::move(file));
    // Touches the stored element, as the parameter has been moved from. The returned reference
    // holds until the vector next changes.
    touch(files.back());
    return files.back();
}

void DriveFiles::touch(DriveFile& file)
{
    // Counts up before assigning, so the first change is 1 and the newest change is always the
    // highest.
    file.change = ++lastChange;
    file.modifiedTime = nowUtcText();
}

void addDriveRoutes(Server& server, State& state)
{
    // Wraps a handler so that the token is checked first; a request without one gets 401 before
    // its path, parameters or body are looked at.
    const auto authorised = [](Handler handler) {
        return [handler = std::move(handler)](const Request& request) {
            if (auto error = checkAuth(request))
                return *error;
            return handler(request);
        };
    };
    // The handlers hold `state` by reference, so it must live as long as the server can call them.
    server.route("GET", kFiles, authorised([&state](const Request& r) { return list(state, r); }));
    server.routePrefix("GET", kFiles + "/", authorised([&state](const Request& r) { return getFile(state, r); }));
    server.routePrefix("DELETE", kFiles + "/", authorised([&state](const Request& r) { return deleteFile(state, r); }));
    server.route("POST", kUploadFiles, authorised([&state](const Request& r) { return create(state, r); }));
    server.routePrefix("PATCH", kUploadFiles + "/", authorised([&state](const Request& r) { return update(state, r); }));

    // The control routes are not wrapped in `authorised`, so tests can reach them without a token.
    server.route("GET", std::string(kControlPrefix) + "drive/files", [&state](const Request&) { return allFiles(state); });
    server.route("POST", std::string(kControlPrefix) + "drive/files",
                 [&state](const Request& r) { return seedFile(state, r); });
}

}  // namespace standin
