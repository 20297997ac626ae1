#pragma once

namespace ledgio {

class MainWindow;
class PlatformRegistry;

// Registers the real platform services with `registry`, always in the same
// order; the window manager is bound to `window`.
void registerGeneratedPlugins(PlatformRegistry& registry, MainWindow& window);

}  // namespace ledgio
