#include "shell/ledgio_main.h"
#include "shell/single_instance.h"
#include "main_window.h"
#include "standard_folders.h"

#include "core/platform/platform_registry.h"

#include <QApplication>
#include <QStyleFactory>

#if defined(__GLIBC__) && defined(__linux__)
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#endif

namespace {

#if defined(__GLIBC__) && defined(__linux__)
constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kLargePages = "glibc.malloc.hugetlb=1";

// A shop's lists are megabytes of text, read, joined and written whole, each
// in memory of its own; touching fresh memory a small page at a time is much
// of what that costs. The allocator takes large pages when asked as the
// program starts, never later: the program starts once more, asking, before
// anything else is done. Another setting of the allocator's is kept as it is.
void startWithLargePages(char** argv)
{
    const char* tunables = std::getenv(kTunables);
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb"))
        return;
    const std::string asked = tunables && *tunables ? std::string(tunables) + ":" + kLargePages : std::string(kLargePages);
    if (::setenv(kTunables, asked.c_str(), 1) != 0)
        return;
    // By its own path, so that it keeps its name among the processes.
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        ::execv(path, argv);
    }
    // Not started again: on as it is, with small pages.
    if (tunables)
        ::setenv(kTunables, tunables, 1);
    else
        ::unsetenv(kTunables);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__) && defined(__linux__)
    startWithLargePages(argv);
#endif
    QApplication app(argc, argv);
    // No organisation name: the stores go to $XDG_DATA_HOME/Ledgio and the
    // preferences to $XDG_CONFIG_HOME/Ledgio.
    QApplication::setApplicationName(QStringLiteral("Ledgio"));

    // One process per data folder: a second start shows the first one's
    // window and ends here, before anything is opened or written.
    ledgio::SingleInstance instance(ledgio::StandardFolders().applicationSupport());
    if (!instance.claim()) {
        instance.askFirstToShow();
        return 0;
    }

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    ledgio::MainWindow window(ledgio::PlatformRegistry::instance());
    QObject::connect(&instance, &ledgio::SingleInstance::showRequested, &window,
                     [&window] { ledgio::SingleInstance::bringToFront(&window); });
    ledgio::appMain(window.contentView());

    // Closing the last window quits; what was queued for the stores is
    // written before the process ends.
    const int status = app.exec();
    ledgio::finishPendingWork();
    return status;
}
