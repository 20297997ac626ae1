/*
 * Sends keys to the focused widget of a window given by a callback, and refuses when that widget
 * lies outside the innermost open route. The check in keyboardOnTop guards both press and type,
 * and it rests on topRoute, which works out the route anew each time. Because tabTo moves only
 * through press, it also stops as soon as the focus leaves that route.
 */
#include "support/keyboard_driver.h"

#include "kit/navigator.h"
#include "kit/route_frame.h"

#include <QApplication>
#include <QDebug>
#include <QTest>
#include <QWidget>

namespace ledgio::test {

QWidget* KeyboardDriver::focused()
{
    return QApplication::focusWidget();
}

QWidget* KeyboardDriver::topRoute() const
{
    QWidget* window = m_window();
    Navigator* navigator = Navigator::find(window);
    RouteFrame* top = navigator ? navigator->top() : nullptr;
    while (top) {
        Navigator* inner = nullptr;
        // The search covers all descendants; of several navigators with an open route, the last
        // one listed is followed.
        for (auto* child : top->findChildren<Navigator*>()) {
            if (child->top())
                inner = child;
        }
        if (!inner || inner->top() == top)
            break;
        top = inner->top();
    }
    // With no navigator or no open route, the window itself is the area the focus must be in.
    return top ? static_cast<QWidget*>(top) : window;
}

bool KeyboardDriver::keyboardOnTop() const
{
    QWidget* target = focused();
    return target && topRoute()->isAncestorOf(target);
}

bool KeyboardDriver::press(int key, Qt::KeyboardModifiers modifiers)
{
    if (!keyboardOnTop()) {
        qWarning() << "the keyboard is outside the topmost route:" << focused() << "top:" << topRoute();
        return false;
    }
    QTest::keyClick(focused(), Qt::Key(key), modifiers);
    return true;
}

bool KeyboardDriver::type(const QString& text)
{
    // Gives no warning here, unlike press, so the result is the only sign that nothing was typed.
    if (!keyboardOnTop())
        return false;
    QTest::keyClicks(focused(), text);
    return true;
}

bool KeyboardDriver::tabTo(const std::function<bool(QWidget*)>& wanted)
{
    for (int i = 0; i < 80; ++i) {
        if (focused() && wanted(focused()))
            return true;
        if (!press(Qt::Key_Tab))
            return false;
    }
    qWarning() << "not reached by Tab; last:" << focused();
    return false;
}

std::function<bool(QWidget*)> KeyboardDriver::called(const char* objectName)
{
    return [objectName](QWidget* w) { return w->objectName() == QLatin1String(objectName); };
}

}  // namespace ledgio::test
