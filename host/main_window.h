#pragma once

#include <QMainWindow>

namespace ledgio {

class PlatformRegistry;

// The program's one window. Its content view is a plain widget that the
// application fills; the platform services are registered once the view is
// in place. Size, place and title bar are the application's to set, through
// the window manager service.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(PlatformRegistry& registry, QWidget* parent = nullptr);

    QWidget* contentView() const { return m_contentView; }

private:
    QWidget* m_contentView = nullptr;
};

}  // namespace ledgio
