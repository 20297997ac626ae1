#pragma once

#include "utils/date_time.h"

#include <QCoroTask>

#include <optional>
#include <string>

class QWidget;

namespace ledgio {

class AppState;
class LedgioApp;

// The application's single entry point, called once by the host after it has
// registered the platform services: runs the start-up sequence and then shows
// the root screen inside `view`, the content area of the main window. A start-up
// that fails shows the reason and quits the application.
void appMain(QWidget* view);

// The start-up sequence itself; throws when a step that is waited for fails.
// Gives the root screen it placed in `view`.
QCoro::Task<LedgioApp*> startApplication(QWidget* view);

// The application state made at start-up (null before).
AppState* appState();

// The two callbacks of every pull: write a pulled entry into its store
// (entries of any other store are ignored), and read an entry's time.
QCoro::Task<> writeBlobFromServer(std::string dbName, std::string key, std::string data, DateTime time);
QCoro::Task<std::optional<std::string>> blobUpdatedAt(std::string dbName, std::string key);

}  // namespace ledgio
