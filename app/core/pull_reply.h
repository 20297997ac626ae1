#pragma once

#include "core/local_db.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ledgio {

// The entries of a pull's reply, in order, up to the first malformed one.
struct PullReply
{
    std::vector<PulledEntry> entries;
    bool complete = false;  // the reply said success and every entry was read
};

// Whether this computer sent `key` of store `dbName` last with a text that
// bears `wireMark` on the wire, and nothing made it new here since.
using SentLast = std::function<bool(const std::string& dbName, const std::string& key, const TextMark& wireMark)>;

// Reads the reply of a pull: {"success": true, "blobs": [{"db_name",
// "key", "data", "updated_at"}, ...]}, blobs absent or null counting as
// none. A reply that is not JSON gives nothing. Entries are taken in order
// up to the first that is not an object of four texts with a readable
// time. The data of an entry that `sentLast` recognises by its text as
// written on the wire is not read: the entry comes with `leftOut` set
// instead. Any other reply reads as the plain JSON reader reads it.
PullReply readPullReply(std::string_view body, const SentLast& sentLast = {});

}  // namespace ledgio
