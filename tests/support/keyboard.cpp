/*
 * Sends key events to the widget that holds the focus, after checking that it lies in the
 * innermost open route, and prepares the state and window such tests run in. Both press and type
 * make that check, and tabTo moves through press, so focus that escapes a popup ends any of them
 * with false. The predicates from called, named and nameStarts tell tabTo where to stop. The
 * fixture hands its current window to the driver through a callback, so a window must be open
 * before keys are sent.
 */
#include "support/keyboard.h"

#include "core/json_value.h"
#include "kit/keyboard_habits.h"
#include "kit/navigator.h"
#include "kit/route_frame.h"
#include "support/screen_test_kit.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QTest>

namespace ledgio::test {

QWidget* KeyboardDriver::focused()
{
    return QApplication::focusWidget();
}

QWidget* KeyboardDriver::topRoute() const
{
    // Asked anew on each call, so the driver follows a fixture that has replaced its window.
    QWidget* window = m_window();
    Navigator* navigator = Navigator::find(window);
    RouteFrame* top = navigator ? navigator->top() : nullptr;
    // Each pass goes one level deeper: a popup whose own navigator has a route open gives way to
    // that route. Navigators without a route are passed over.
    while (top) {
        Navigator* inner = nullptr;
        for (auto* child : top->findChildren<Navigator*>()) {
            if (child->top())
                inner = child;
        }
        // Without the second test, a navigator that reports the same route again would keep the
        // loop running forever.
        if (!inner || inner->top() == top)
            break;
        top = inner->top();
    }
    return top ? static_cast<QWidget*>(top) : window;
}

bool KeyboardDriver::keyboardOnTop() const
{
    QWidget* target = focused();
    // isAncestorOf does not look past a window's edge, so focus in a separate top-level window
    // counts as outside.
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
    if (!keyboardOnTop()) {
        qWarning() << "the keyboard is outside the topmost route:" << focused() << "top:" << topRoute();
        return false;
    }
    // Taken once: the whole text goes to this widget even if a character moves the focus.
    QWidget* target = focused();
    for (const QChar c : text) {
        // A Latin letter or digit with its key, as QTest sends it; any other
        // character with its text alone, as a keyboard of its layout sends it.
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
    return true;
}

bool KeyboardDriver::tabTo(const std::function<bool(QWidget*)>& wanted)
{
    for (int i = 0; i < 80; ++i) {
        // Tested before each Tab, so a control that already has the focus costs no key. The bound
        // ends the walk when the Tab chain goes round without a match.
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
    // The lambda keeps the pointer, not a copy, so the characters must outlive the predicate, as a
    // string literal does.
    return [objectName](QWidget* w) { return w->objectName() == QLatin1String(objectName); };
}

std::function<bool(QWidget*)> KeyboardDriver::named(const QString& name)
{
    return [name](QWidget* w) {
        const auto* button = qobject_cast<QAbstractButton*>(w);
        // A button with the text "Save" and the accessible name "Save invoice" matches only "Save
        // invoice"; its text counts only when the accessible name is empty.
        return w->accessibleName() == name || (w->accessibleName().isEmpty() && button && button->text() == name);
    };
}

std::function<bool(QWidget*)> KeyboardDriver::nameStarts(const QString& start)
{
    return [start](QWidget* w) { return w->accessibleName().startsWith(start); };
}

void KeyboardFixture::startKeys(const Start& start)
{
    m_platform = std::make_unique<TestPlatform>();
    if (start.documentServices)
        m_services = std::make_unique<FakeDocumentServices>();
    m_state = startEnglishState();
    if (!start.language.isEmpty())
        await(m_state->setLanguage(start.language));
    if (start.owner)
        await(m_state->setOwnerSession());
    KeyboardHabits::install();
}

void KeyboardFixture::stopKeys()
{
    // The reverse of the order of creation, so nothing goes while something built after it still
    // lives.
    m_window.reset();
    m_state.reset();
    m_services.reset();
    m_platform.reset();
}

bool KeyboardFixture::showActive()
{
    showExposed(m_window.get());
    // The application's focus widget belongs to its active window, so focused() needs this before
    // any key is sent.
    QApplication::setActiveWindow(m_window.get());
    if (QTest::qWaitForWindowActive(m_window.get()))
        return true;
    qWarning() << "the window never became active";
    return false;
}

Navigator* KeyboardFixture::openWindow(QSize size)
{
    // Assigning here destroys the previous window, so pointers into it end with this call.
    m_window = screenWindow(size);
    Navigator* root = Navigator::attach(m_window.get());
    return showActive() ? root : nullptr;
}

Json KeyboardFixture::stored(const char* key, const char* store)
{
    // The first fallback serves an absent key, the second a text that does not parse.
    return parseJson(await(LocalDb::named(store).getString(key)).value_or("[]")).value_or(Json::array());
}

QWidget* KeyboardFixture::shown(const char* objectName) const
{
    auto* widget = m_window->findChild<QWidget*>(QString::fromLatin1(objectName));
    return widget && widget->isVisible() ? widget : nullptr;
}

}  // namespace ledgio::test
