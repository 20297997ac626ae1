#include "shell/ledgio_main.h"
#include "shell/single_instance.h"
#include "main_window.h"
#include "standard_folders.h"

#include "core/platform/platform_registry.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv)
{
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
