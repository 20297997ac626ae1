#pragma once

class QWidget;

namespace ledgio {

// The application's single entry point, called once by the host after it has
// registered the platform services: runs the start-up sequence and then shows
// the root screen inside `view`, the content area of the main window. A start-up
// that fails shows the reason and quits the application.
void appMain(QWidget* view);

}  // namespace ledgio
