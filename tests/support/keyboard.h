#pragma once

#include "core/app_state.h"
#include "core/json.h"
#include "core/local_db.h"
#include "support/fake_document_services.h"
#include "support/test_platform.h"

#include <QAbstractButton>
#include <QSize>
#include <QString>
#include <QWidget>
#include <Qt>

#include <functional>
#include <memory>

namespace ledgio {
class Navigator;
}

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
    // Key by key with its text, as a keyboard of any layout sends it.
    bool type(const QString& text);
    // Tabs until the focus is on a wanted control (80 steps at most).
    bool tabTo(const std::function<bool(QWidget*)>& wanted);

    // What tabTo looks for: a control of that object name; one a screen
    // reader names `name` (by its own name, or a button by its text); one
    // whose name starts so; one of a class, of that object name if given.
    static std::function<bool(QWidget*)> called(const char* objectName);
    static std::function<bool(QWidget*)> named(const QString& name);
    static std::function<bool(QWidget*)> nameStarts(const QString& start);
    template <typename T>
    static std::function<bool(QWidget*)> isA(const char* objectName = nullptr)
    {
        return [objectName](QWidget* w) {
            return qobject_cast<T*>(w) && (!objectName || w->objectName() == QLatin1String(objectName));
        };
    }

private:
    std::function<QWidget*()> m_window;
};

// What a test that drives the real screens by keys starts from: the
// platform's stand-ins, a state in English (or in `language`), the
// program's keyboard habits, and one window at a time that the keys go to.
// A test class derives from QObject and from this.
class KeyboardFixture : protected KeyboardDriver
{
protected:
    struct Start
    {
        bool documentServices = false;  // printing and sharing stand-ins
        bool owner = false;             // the owner signed in
        QString language;               // English when empty
    };

    KeyboardFixture() : KeyboardDriver([this] { return m_window.get(); }) {}

    // From initTestCase.
    void startKeys(const Start& start);
    // From cleanupTestCase: the window first, the platform last.
    void stopKeys();

    // Shows the window and waits until it is active, the keyboard's own;
    // false, with a warning, when it never becomes so.
    bool showActive();
    // A new empty window of `size` with a navigator, shown and active: the
    // navigator, or null (with a warning) when the window never became active.
    Navigator* openWindow(QSize size = {1280, 800});

    // A list or map of a store, [] when absent or unreadable.
    static Json stored(const char* key, const char* store = LocalDb::kMainStore);
    // The widget of that object name in the window while it shows; null otherwise.
    QWidget* shown(const char* objectName) const;

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<FakeDocumentServices> m_services;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
};

}  // namespace ledgio::test
