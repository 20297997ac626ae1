#pragma once

#include <QString>
#include <Qt>

#include <functional>

class QWidget;

namespace ledgio::test {

// Drives a window by keys alone, always into the topmost route: a key meant
// for a popup that lands on the page behind it fails the step instead.
class KeyboardDriver
{
public:
    explicit KeyboardDriver(std::function<QWidget*()> window) : m_window(std::move(window)) {}

    static QWidget* focused();
    // The innermost route on top, through popups that hold navigators of their own.
    QWidget* topRoute() const;
    bool keyboardOnTop() const;
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool type(const QString& text);
    // Tabs until the focus is on a wanted control (80 steps at most).
    bool tabTo(const std::function<bool(QWidget*)>& wanted);
    static std::function<bool(QWidget*)> called(const char* objectName);

private:
    std::function<QWidget*()> m_window;
};

}  // namespace ledgio::test
