#include "shell/ledgio_main.h"
#include "main_window.h"

#include "core/platform/platform_registry.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // No organisation name: the stores go to $XDG_DATA_HOME/Ledgio and the
    // preferences to $XDG_CONFIG_HOME/Ledgio.
    QApplication::setApplicationName(QStringLiteral("Ledgio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    ledgio::MainWindow window(ledgio::PlatformRegistry::instance());
    ledgio::appMain(window.contentView());

    // Closing the last window quits; what was queued for the stores is
    // written before the process ends.
    const int status = app.exec();
    ledgio::finishPendingWork();
    return status;
}
