#include "kit/keyboard_habits.h"

#include "kit/inert_cover.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWheelEvent>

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

// A box whose value the wheel turns: a choice of a list, a figure.
bool turnsWithWheel(const QObject* watched)
{
    return qobject_cast<const QComboBox*>(watched) || qobject_cast<const QAbstractSpinBox*>(watched);
}

bool hasKeyboard(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// Hands the wheel to what lies under `widget`, as an unused wheel goes: from
// parent to parent until one takes it (the scroll area of the page).
void passWheelOn(QWidget* widget, const QWheelEvent* wheel)
{
    QPointF at = wheel->position();
    for (QWidget* w = widget; !w->isWindow() && !w->testAttribute(Qt::WA_NoMousePropagation) && w->parentWidget();) {
        at = w->mapToParent(at);
        w = w->parentWidget();
        QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                           wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                           wheel->pointingDevice());
        passed.ignore();
        QCoreApplication::sendEvent(w, &passed);
        if (passed.isAccepted())
            return;
    }
}

// Whether something in `area` takes the keyboard by Tab.
bool holdsTabControl(const QWidget* area)
{
    if (!area)
        return false;
    for (const QWidget* child : area->findChildren<QWidget*>()) {
        if ((child->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && child->isVisibleTo(area) && child->isEnabled())
            return true;
    }
    return false;
}

// Leads the keys of a search to the list of what it found.
class ResultsLead : public QObject
{
public:
    ResultsLead(QLineEdit* search, QAbstractItemView* results)
        : QObject(search), m_search(search), m_results(results)
    {
        search->installEventFilter(this);
        results->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !m_search || !m_results)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        QAbstractItemModel* model = m_results->model();
        const int rows = model && m_results->isVisible() && m_results->isEnabled() ? model->rowCount(m_results->rootIndex()) : 0;
        if (watched == m_search && rows > 0) {
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                QModelIndex current = m_results->currentIndex();
                if (!current.isValid() || key->key() == Qt::Key_Down)
                    current = model->index(0, 0, m_results->rootIndex());
                m_results->setFocus(Qt::TabFocusReason);
                m_results->setCurrentIndex(current);
                m_results->scrollTo(current);
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && rows == 1) {
                const QModelIndex only = model->index(0, 0, m_results->rootIndex());
                m_results->setCurrentIndex(only);
                Q_EMIT m_results->activated(only);
                return true;
            }
        }
        if (watched == m_results && key->key() == Qt::Key_Up && m_results->currentIndex().row() <= 0) {
            m_search->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QLineEdit> m_search;
    QPointer<QAbstractItemView> m_results;
};

}  // namespace

void KeyboardHabits::tabThrough(QWidget* before, QWidget* area)
{
    if (!before || !area)
        return;
    QWidget* previous = before;
    for (QWidget* control : area->findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || control->focusProxy() || control->isWindow())
            continue;
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void KeyboardHabits::leadToResults(QLineEdit* search, QAbstractItemView* results)
{
    if (search && results)
        new ResultsLead(search, results);
}

void KeyboardHabits::install()
{
    auto* app = QCoreApplication::instance();
    if (!app || app->findChild<KeyboardHabits*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new KeyboardHabits(app));
    // A modal dialog window leaves nothing behind it to press.
    InertCover::watchModalDialogs();
}

bool KeyboardHabits::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // Tab leaves a list or table instead of walking its cells; the
        // arrows move between its rows.
        if (auto* view = qobject_cast<QAbstractItemView*>(watched))
            view->setTabKeyNavigation(false);
        // The wheel gives such a box no keyboard: it has to be clicked or
        // tabbed into before the wheel turns it.
        if (auto* box = qobject_cast<QWidget*>(watched);
            turnsWithWheel(watched) && (box->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            box->setFocusPolicy(Qt::StrongFocus);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        // Tab passes over a scroll area of controls, on to them (or past them
        // with Shift+Tab): it shows no focus of its own to stop at.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* area = qobject_cast<QScrollArea*>(watched);
        if (area && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && holdsTabControl(area->widget())) {
            const bool next = reason == Qt::TabFocusReason;
            QTimer::singleShot(0, area, [area, next] {
                if (!area->hasFocus())
                    return;
                QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab,
                              next ? Qt::NoModifier : Qt::ShiftModifier);
                QCoreApplication::sendEvent(area, &tab);
            });
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Wheel && turnsWithWheel(watched)) {
        // Passing over a box on the way down the page leaves its value alone.
        auto* box = static_cast<QWidget*>(watched);
        if (!hasKeyboard(box)) {
            passWheelOn(box, static_cast<QWheelEvent*>(event));
            return true;
        }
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
