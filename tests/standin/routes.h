#pragma once

// Each group of endpoints adds its handlers to the server's table. A new
// group (Google sign-in, Drive, ...) gets its own file and function here and
// one call in main.cpp.

namespace standin {

class Server;
class State;

void addSyncRoutes(Server& server, State& state);     // "/api/sync/..."
void addServiceRoutes(Server& server, State& state);  // "/api/..."
void addControlRoutes(Server& server, State& state);  // "/_standin/..."
void addDriveRoutes(Server& server, State& state);    // "/drive/v3/...", "/upload/drive/v3/..."
void addGoogleRoutes(Server& server, State& state);   // Google OAuth and userinfo

}  // namespace standin
