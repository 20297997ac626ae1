#pragma once

#include "core/date_time.h"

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

// Called by the host once its event loop has ended: every store job
// already queued runs to its end, then the pushes they started get at most
// `pushGrace` to leave (what is not pushed goes with the next start's sync).
// A wait longer than a moment shows a small "saving" window.
void finishPendingWork(int pushGraceMs = 3000);

}  // namespace ledgio
