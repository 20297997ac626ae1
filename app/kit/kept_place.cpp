#include "kit/kept_place.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace ledgio {

namespace {

// Whether `widget` is on `page` to stay: inside it, outside `skip`, and
// neither it nor a widget between them hidden on purpose. A row on its way
// out is hidden before it goes; one just built waits for its layout to show
// it, and counts.
bool onPage(const QWidget* widget, const QWidget* page, const QWidget* skip)
{
    if (!widget || !page || widget == page || !page->isAncestorOf(widget))
        return false;
    if (skip && (skip == widget || skip->isAncestorOf(widget)))
        return false;
    for (const QWidget* w = widget; w && w != page; w = w->parentWidget()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    }
    return true;
}

// The widgets of `page` of that type and object name, in the order the page
// holds them.
template <typename Widget>
QList<Widget*> named(const QWidget* page, const QString& name, const QWidget* skip = nullptr)
{
    QList<Widget*> found;
    for (Widget* widget : page->findChildren<Widget*>(name)) {
        if (onPage(widget, page, skip))
            found << widget;
    }
    return found;
}

}  // namespace

KeptPlace KeptPlace::of(const QWidget* page)
{
    KeptPlace place;
    if (!page)
        return place;
    QWidget* focus = QApplication::focusWidget();
    if (focus && !focus->objectName().isEmpty() && onPage(focus, page, nullptr)) {
        place.m_control.name = focus->objectName();
        place.m_control.rank = static_cast<int>(named<QWidget>(page, focus->objectName()).indexOf(focus));
    }
    QHash<QString, int> ranks;
    for (QAbstractScrollArea* area : page->findChildren<QAbstractScrollArea*>()) {
        if (!onPage(area, page, nullptr))
            continue;
        const int rank = ranks[area->objectName()]++;
        place.m_scrolled << Scrolled{Spot{area->objectName(), rank}, area->verticalScrollBar()->value()};
    }
    return place;
}

QWidget* KeptPlace::control(const QWidget* page, const QWidget* skip) const
{
    if (!page || !keepsControl())
        return nullptr;
    const QList<QWidget*> same = named<QWidget>(page, m_control.name, skip);
    if (same.isEmpty())
        return nullptr;
    // The row gone, the one that took its place, or the last one left.
    QWidget* found = same.at(std::clamp(m_control.rank, 0, static_cast<int>(same.size()) - 1));
    return found->isEnabled() && (found->focusPolicy() & Qt::TabFocus) ? found : nullptr;
}

bool KeptPlace::giveKeyboard(QWidget* control, const QWidget* page)
{
    if (!control || !control->isEnabled() || !onPage(control, page, nullptr))
        return false;
    // A row built just now is shown by its layout at the next turn of the
    // event loop; it is shown at once, so that it can take the keyboard.
    QList<QWidget*> waiting;
    for (QWidget* w = control; w && w != page; w = w->parentWidget()) {
        if (w->isHidden())
            waiting.prepend(w);
    }
    for (QWidget* w : std::as_const(waiting))
        w->show();
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

void KeptPlace::restore(QWidget* page) const
{
    if (!page)
        return;
    if (QWidget* again = control(page))
        giveKeyboard(again, page);
    for (const Scrolled& scrolled : m_scrolled) {
        const QList<QAbstractScrollArea*> areas = named<QAbstractScrollArea>(page, scrolled.area.name);
        if (scrolled.area.rank < areas.size())
            areas.at(scrolled.area.rank)->verticalScrollBar()->setValue(scrolled.value);
    }
}

}  // namespace ledgio
