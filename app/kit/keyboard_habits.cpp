#include "kit/keyboard_habits.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>

namespace ledgio {

namespace {

// The focused, usable button a Return or Enter press goes to; null otherwise.
QAbstractButton* pressedButton(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return nullptr;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return nullptr;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || button != QApplication::focusWidget() || !button->isEnabled() || !button->isVisible())
        return nullptr;
    return button;
}

}  // namespace

void KeyboardHabits::install()
{
    auto* app = QCoreApplication::instance();
    if (!app || app->findChild<KeyboardHabits*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new KeyboardHabits(app));
}

bool KeyboardHabits::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // Tab leaves a list or table instead of walking its cells; the
        // arrows move between its rows.
        if (auto* view = qobject_cast<QAbstractItemView*>(watched))
            view->setTabKeyNavigation(false);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        // Shift+F10 opens the context menu of the focused widget, as the menu
        // key does: in a list, over its current row.
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier && widget
            && widget == QApplication::focusWidget() && widget->contextMenuPolicy() != Qt::NoContextMenu
            && widget->contextMenuPolicy() != Qt::PreventContextMenu) {
            QPoint at = widget->rect().center();
            if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->currentIndex().isValid())
                at = view->viewport()->mapTo(view, view->visualRect(view->currentIndex()).center());
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
            QCoreApplication::sendEvent(widget, &menu);
            return true;
        }
    }
    QAbstractButton* button = pressedButton(watched, event);
    if (!button)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The focused button takes the key before any shortcut of the window.
        event->accept();
        return false;
    }
    if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
        button->click();
    return true;
}

}  // namespace ledgio
