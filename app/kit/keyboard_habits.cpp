#include "kit/keyboard_habits.h"

#include "kit/inert_cover.h"
#include "kit/record_table_view.h"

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

#include <algorithm>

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

// A key a search and its results answer: one without modifiers (but the keypad's).
int plainKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return 0;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return 0;
    return key->key();
}

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Takes a key that a shortcut of the window would otherwise catch before the
// control that holds the keyboard sees it (Escape closing a popup, Return a
// row's own shortcut): the control answers it, once.
bool claim(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return false;
    }
    return true;
}

// Leads the keys of a search to the list of what it found.
class ResultsLead : public QObject
{
public:
    ResultsLead(QLineEdit* search, QAbstractItemView* results, std::function<void(const QModelIndex&)> choose)
        : QObject(search), m_search(search), m_results(results), m_choose(std::move(choose))
    {
        search->installEventFilter(this);
        results->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const int key = plainKey(event);
        if (!key || !m_search || !m_results)
            return QObject::eventFilter(watched, event);
        QAbstractItemModel* model = m_results->model();
        const int rows = model && m_results->isVisible() && m_results->isEnabled() ? model->rowCount(m_results->rootIndex()) : 0;
        if (watched == m_search && rows > 0) {
            if (key == Qt::Key_Down || key == Qt::Key_Up) {
                if (!claim(event))
                    return false;
                QModelIndex current = m_results->currentIndex();
                if (!current.isValid() || key == Qt::Key_Down)
                    current = model->index(0, 0, m_results->rootIndex());
                m_results->setFocus(Qt::TabFocusReason);
                m_results->setCurrentIndex(current);
                m_results->scrollTo(current);
                return true;
            }
            if (isReturn(key) && rows == 1) {
                if (!claim(event))
                    return false;
                const QModelIndex only = model->index(0, 0, m_results->rootIndex());
                m_results->setCurrentIndex(only);
                choose(only);
                return true;
            }
        }
        if (watched != m_results)
            return QObject::eventFilter(watched, event);
        const QModelIndex current = m_results->currentIndex();
        if (key == Qt::Key_Escape || (key == Qt::Key_Up && current.row() <= 0)) {
            if (!claim(event))
                return false;
            m_search->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        if (isReturn(key) && current.isValid()) {
            if (!claim(event))
                return false;
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
                choose(current);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void choose(const QModelIndex& index)
    {
        if (m_choose)
            m_choose(index);
        else if (auto* records = qobject_cast<RecordTableView*>(m_results.data()))
            records->chooseRow(index.row());
        else
            Q_EMIT m_results->activated(index);
    }

    QPointer<QLineEdit> m_search;
    QPointer<QAbstractItemView> m_results;
    std::function<void(const QModelIndex&)> m_choose;
};

// Leads the keys of a search to the rows of controls that show what it found.
class RowsLead : public QObject
{
public:
    RowsLead(QLineEdit* search, QWidget* rows, QString rowName)
        : QObject(search), m_search(search), m_area(rows), m_rowName(std::move(rowName))
    {
        search->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, &RowsLead::focusMoved);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_search || !m_area)
            return QObject::eventFilter(watched, event);
        auto* row = qobject_cast<QWidget*>(watched);
        const int key = plainKey(event);
        if (!key)
            return QObject::eventFilter(watched, event);
        const QList<QWidget*> shown = rows();
        if (watched == m_search) {
            if ((key == Qt::Key_Down || key == Qt::Key_Up) && !shown.isEmpty()) {
                if (!claim(event))
                    return false;
                take(shown.first(), Qt::TabFocusReason);
                return true;
            }
            return QObject::eventFilter(watched, event);
        }
        const int at = shown.indexOf(row);
        if (at < 0)
            return QObject::eventFilter(watched, event);
        if (key == Qt::Key_Escape || (key == Qt::Key_Up && at == 0)) {
            if (!claim(event))
                return false;
            m_search->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (!claim(event))
                return false;
            QWidget* next = shown.value(key == Qt::Key_Down ? std::min(at + 1, int(shown.size()) - 1) : at - 1);
            take(next, key == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (auto* area = scrollAreaOf(next))
                area->ensureWidgetVisible(next);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool isRow(const QWidget* widget) const
    {
        return widget && m_area && widget->objectName() == m_rowName && m_area->isAncestorOf(widget);
    }

    // Whether `widget` shows in the area, or will as soon as the layout it
    // was just added to shows it (rows built again as a key is typed).
    bool showing(QWidget* widget) const
    {
        for (QWidget* w = widget; w && w != m_area; w = w->parentWidget()) {
            if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                return false;
        }
        return true;
    }

    // The rows in sight, in the order Tab reaches them, which is the order
    // they read.
    QList<QWidget*> rows() const
    {
        QList<QWidget*> found;
        for (QWidget* w = m_area->nextInFocusChain(); w && w != m_area; w = w->nextInFocusChain()) {
            if (w->objectName() == m_rowName && m_area->isAncestorOf(w) && showing(w) && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus))
                found << w;
        }
        return found;
    }

    // Gives `row` the keyboard, shown first if its layout has not shown it yet.
    void take(QWidget* row, Qt::FocusReason reason) const
    {
        QList<QWidget*> pending;
        for (QWidget* w = row; w && w != m_area; w = w->parentWidget()) {
            if (w->isHidden())
                pending.prepend(w);
        }
        for (QWidget* w : std::as_const(pending))
            w->show();
        row->setFocus(reason);
    }

    QScrollArea* scrollAreaOf(QWidget* widget) const
    {
        for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w))
                return area;
        }
        return nullptr;
    }

    void focusMoved(QWidget* old, QWidget* now)
    {
        if (isRow(now)) {
            now->installEventFilter(this);
            m_place = rows().indexOf(now);
            // A row the mouse pressed is left as the press leaves it.
            m_byKeys = QGuiApplication::mouseButtons() == Qt::NoButton;
            return;
        }
        // A row that loses the keyboard because the rows are built again
        // (it is hidden on its way out) hands it to the row at its place.
        if (!isRow(old) || old->isVisible() || !m_byKeys || !m_area || !m_area->isVisible())
            return;
        const int place = m_place;
        QTimer::singleShot(0, this, [this, place] {
            if (!m_search || !m_area || !m_area->window()->isVisible())
                return;
            if (isRow(QApplication::focusWidget()))
                return;
            const QList<QWidget*> shown = rows();
            if (shown.isEmpty())
                m_search->setFocus(Qt::OtherFocusReason);
            else
                take(shown.value(std::clamp(place, 0, int(shown.size()) - 1)), Qt::TabFocusReason);
        });
    }

    QPointer<QLineEdit> m_search;
    QPointer<QWidget> m_area;
    QString m_rowName;
    int m_place = 0;
    bool m_byKeys = false;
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

void KeyboardHabits::leadToResults(QLineEdit* search, QAbstractItemView* results,
                                   std::function<void(const QModelIndex&)> choose)
{
    if (search && results)
        new ResultsLead(search, results, std::move(choose));
}

void KeyboardHabits::leadToResults(QLineEdit* search, QWidget* rows, const QString& rowName)
{
    if (search && rows)
        new RowsLead(search, rows, rowName);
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
