#pragma once

#include "core/platform/window_manager.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ledgio {

// Places and shows the host's main window. Does nothing once the window is
// gone.
class MainWindowManager : public WindowManager
{
public:
    MainWindowManager(QWidget* window, std::shared_ptr<ScreenInfo> screens);

    QCoro::Task<> ensureInitialized() override;
    QWidget* window() const override;

    void setTitle(const QString& title) override;
    void setNormalTitleBar() override;
    void leaveFullScreenAndRestore() override;
    void setSize(const QSize& size) override;
    void setMinimumSize(const QSize& size) override;
    void center() override;  // in the available area of the display under the pointer
    void show() override;
    void focus() override;

private:
    // `size`, made no larger than the available area of the display.
    QSize fitted(const QSize& size) const;

    QPointer<QWidget> m_window;
    std::shared_ptr<ScreenInfo> m_screens;
};

}  // namespace ledgio
