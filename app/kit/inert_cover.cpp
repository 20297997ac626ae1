#include "kit/inert_cover.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ledgio {

namespace {

const char* const kCount = "inertCoverCount";
const char* const kDisabledByCover = "inertCoverDisabled";

// A covered widget as a screen reader sees it: not showing, with nothing
// inside it, so that no control behind a popup can be found or pressed.
class CoveredAccessible : public QAccessibleWidget
{
public:
    explicit CoveredAccessible(QWidget* widget)
        : QAccessibleWidget(widget)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.disabled = true;
        state.focusable = false;
        state.focused = false;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QStringList actionNames() const override { return {}; }
    void doAction(const QString&) override {}
};

QAccessibleInterface* coveredFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType() || object->property(kCount).toInt() <= 0)
        return nullptr;
    return new CoveredAccessible(static_cast<QWidget*>(object));
}

// The reader's picture of `widget` is made again: covered or not, it asks
// for it anew.
void refreshReader(QWidget* widget, bool covered)
{
    static const bool installed = [] {
        QAccessible::installFactory(coveredFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(widget, covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&changed);
        if (QWidget* parent = widget->parentWidget()) {
            QAccessibleEvent reordered(parent, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&reordered);
        }
    }
}

// Whether `dialog` is a window of `widget`'s or of one inside it.
bool holds(const QWidget* widget, const QWidget* dialog)
{
    for (const QWidget* w = dialog->parentWidget(); w; w = w->parentWidget()) {
        if (w == widget)
            return true;
    }
    return false;
}

// Covers what a modal dialog's window shows for as long as the dialog is open.
class ModalDialogWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow()) {
                if (type == QEvent::Show && dialog->isModal())
                    coverUnder(dialog);
                else if (type == QEvent::Hide)
                    uncoverUnder(dialog);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // What a dialog covers, and the control that had the keyboard before it.
    struct Covered
    {
        QList<QPointer<QWidget>> widgets;
        QPointer<QWidget> focus;
    };

    static void coverUnder(QDialog* dialog)
    {
        if (dialog->property("inertCoverUnder").isValid())
            return;
        QWidget* parent = dialog->parentWidget();
        QWidget* window = parent ? parent->window() : nullptr;
        if (!window)
            return;
        // Everything the window shows but the way down to the dialog: a
        // dialog disabled with its parent would answer nothing itself.
        auto* covered = new Covered;
        // The control that had the keyboard loses it as it is covered; it
        // has it again once the dialog has gone.
        covered->focus = window->focusWidget();
        for (QWidget* level = window; level;) {
            QWidget* down = nullptr;
            for (QObject* child : level->children()) {
                auto* widget = qobject_cast<QWidget*>(child);
                if (!widget || widget->isWindow())
                    continue;
                if (holds(widget, dialog)) {
                    down = widget;
                    continue;
                }
                InertCover::cover(widget);
                covered->widgets.append(widget);
            }
            level = down;
        }
        dialog->setProperty("inertCoverUnder", QVariant::fromValue(static_cast<void*>(covered)));
        // A dialog deleted while it shows lets go of what it covered too.
        QObject::connect(dialog, &QObject::destroyed, dialog, [dialog] { uncoverUnder(dialog); });
    }

    static void uncoverUnder(QDialog* dialog)
    {
        const QVariant held = dialog->property("inertCoverUnder");
        if (!held.isValid())
            return;
        dialog->setProperty("inertCoverUnder", QVariant());
        auto* covered = static_cast<Covered*>(held.value<void*>());
        for (const QPointer<QWidget>& widget : std::as_const(covered->widgets)) {
            if (widget)
                InertCover::uncover(widget);
        }
        giveFocusBack(covered->focus);
        delete covered;
    }

    // The keyboard goes back where it was before the dialog, unless it went
    // elsewhere in that window meanwhile (the dialog's own answer put it
    // somewhere). A window not active yet gives it there once it is.
    static void giveFocusBack(QWidget* widget)
    {
        if (!widget || !widget->isVisible() || !widget->isEnabled() || InertCover::isCovered(widget))
            return;
        QWidget* now = widget->window()->focusWidget();
        if (now && now != widget && now->isVisible() && now->isEnabled())
            return;
        widget->setFocus(Qt::PopupFocusReason);
    }
};

}  // namespace

void InertCover::cover(QWidget* widget)
{
    if (!widget)
        return;
    const int count = widget->property(kCount).toInt();
    widget->setProperty(kCount, count + 1);
    if (count > 0)
        return;
    // Disabled, it takes no press, key, shortcut or focus, from a mouse,
    // the keyboard or a reader's action; what its screen had disabled
    // itself is left to it.
    const bool enabled = !widget->testAttribute(Qt::WA_ForceDisabled);
    widget->setProperty(kDisabledByCover, enabled);
    if (enabled)
        widget->setEnabled(false);
    refreshReader(widget, true);
}

void InertCover::uncover(QWidget* widget)
{
    if (!widget)
        return;
    const int count = widget->property(kCount).toInt();
    if (count <= 0)
        return;
    widget->setProperty(kCount, count - 1 > 0 ? QVariant(count - 1) : QVariant());
    if (count > 1)
        return;
    if (widget->property(kDisabledByCover).toBool())
        widget->setEnabled(true);
    widget->setProperty(kDisabledByCover, QVariant());
    refreshReader(widget, false);
}

bool InertCover::isCovered(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kCount).toInt() > 0)
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

bool InertCover::enabledOnceUncovered(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_ForceDisabled) && !w->property(kDisabledByCover).toBool())
            return false;
        if (w->isWindow())
            break;
    }
    return widget != nullptr;
}

void InertCover::watchModalDialogs()
{
    auto* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(QStringLiteral("modalDialogWatch"), Qt::FindDirectChildrenOnly))
        return;
    auto* watch = new ModalDialogWatch(app);
    watch->setObjectName(QStringLiteral("modalDialogWatch"));
    app->installEventFilter(watch);
}

}  // namespace ledgio
