#include "main_window.h"

#include "generated_plugin_registrant.h"

namespace ledgio {

MainWindow::MainWindow(PlatformRegistry& registry, QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Ledgio"));

    m_contentView = new QWidget;
    m_contentView->setObjectName(QStringLiteral("contentView"));
    // Taking the view must not move or resize the window.
    const QRect frame = geometry();
    setCentralWidget(m_contentView);
    setGeometry(frame);

    registerGeneratedPlugins(registry, *this);
}

}  // namespace ledgio
