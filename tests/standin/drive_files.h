#pragma once

// The files of the Drive stand-in, kept in memory.

#include "exchange.h"

#include <string>
#include <vector>

namespace standin {

struct DriveFile
{
    std::string id;
    std::string name;
    std::string mimeType;
    std::vector<std::string> parents;
    std::string content;
    std::string modifiedTime;  // UTC text
    long long change = 0;      // order of the last change, newest highest

    bool inFolder(const std::string& folder) const;
    // The resource with the members named in `fields` ("id,name" or
    // "files(id,name)"); every member when `fields` is empty.
    Json resource(const std::vector<std::string>& fields = {}) const;
};

struct DriveFiles
{
    std::vector<DriveFile> files;  // in the order they were made
    long long lastChange = 0;
    long long lastId = 0;

    DriveFile* find(const std::string& id);
    DriveFile& add(DriveFile file);  // gives it an id and a change
    void touch(DriveFile& file);
    void clear() { *this = DriveFiles(); }
};

}  // namespace standin
