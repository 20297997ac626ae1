/*
 * Turns mouse, keyboard and context menu input on a list of cards into two signals, openRequested
 * and actionTriggered. Button clicks come from the delegate's own signal, passed on unchanged; the
 * shortcuts, a click on the card and the menu ask takes() first. A press and the release after it
 * work as a pair through m_pressed.
 */
#include "kit/record_card_list.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>

namespace ledgio {

RecordCardList::RecordCardList(QList<RecordCardDelegate::Action> actions, bool opensRows, int deleteAction,
                               QWidget* parent)
    : QListView(parent), m_opensRows(opensRows), m_deleteAction(deleteAction)
{
    m_delegate = new RecordCardDelegate(std::move(actions), this);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Rows are laid out a screenful at a time, so that a long list opens at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_delegate, &RecordCardDelegate::actionTriggered, this, &RecordCardList::actionTriggered);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // WidgetShortcut limits the key to the moments when the list itself has the focus, so
        // Return in a neighbouring field opens nothing here. Key_Enter is the keypad's key.
        auto* open = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, [this] {
            if (m_opensRows && takes(currentIndex()))
                Q_EMIT openRequested(currentIndex());
        });
    }
    auto* remove = new QShortcut(QKeySequence(QKeySequence::Delete), this, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        if (m_deleteAction >= 0)
            runOnCurrent(m_deleteAction);
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showMenu(at); });
}

// A row answers input when it exists, is enabled and is not a heading.
bool RecordCardList::takes(const QModelIndex& index) const
{
    return index.isValid() && (index.flags() & Qt::ItemIsEnabled)
           && !index.data(CardRoles::HeadingRole).toBool();
}

QRect RecordCardList::actionRect(int row, int action) const
{
    if (!model())
        return {};
    const QModelIndex index = model()->index(row, 0);
    const QRect rowRect = visualRect(index);
    if (!rowRect.isValid())
        return {};
    return m_delegate->actionRect(rowRect, layoutDirection(), index, action);
}

void RecordCardList::runOnCurrent(int action)
{
    const QModelIndex current = currentIndex();
    if (takes(current) && m_delegate->shownActions(current).contains(action))
        Q_EMIT actionTriggered(current, action);
}

void RecordCardList::mousePressEvent(QMouseEvent* event)
{
    // A persistent index follows its row if rows are inserted above it before the release.
    m_pressed = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void RecordCardList::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    bool onButton = false;
    if (index.isValid()) {
        for (int action : m_delegate->shownActions(index))
            onButton = onButton || m_delegate->actionRect(visualRect(index), layoutDirection(), index, action).contains(at);
    }
    // A release opens the card where the press began: pressing row 3 and letting go over row 4
    // opens nothing. Two points in empty space compare equal as invalid indexes, and takes()
    // refuses them.
    const bool open = m_opensRows && event->button() == Qt::LeftButton && !onButton && index == m_pressed
                      && takes(index);
    // The base handler passes the release to the delegate, whose actionTriggered may lead a
    // listener to delete this list; the pointer is then null and openRequested is not emitted.
    QPointer<RecordCardList> self(this);
    QListView::mouseReleaseEvent(event);
    if (self && open)
        Q_EMIT openRequested(index);
}

void RecordCardList::showMenu(const QPoint& at)
{
    const QModelIndex index = indexAt(at);
    if (index.isValid())
        setCurrentIndex(index);
    const QModelIndex current = currentIndex();
    if (!takes(current))
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(layoutDirection());
    // popup() returns at once, so rows may move or go while the menu is open; the entries hold a
    // persistent index and check it when chosen.
    const QPersistentModelIndex row(current);
    if (m_opensRows && !m_openText.isEmpty()) {
        menu->addAction(m_openText, this, [this, row] {
            if (row.isValid())
                Q_EMIT openRequested(row);
        });
    }
    for (int action : m_delegate->shownActions(current)) {
        menu->addAction(m_delegate->actions().at(action).tooltip, this, [this, row, action] {
            if (row.isValid())
                Q_EMIT actionTriggered(row, action);
        });
    }
    const QRect rowRect = visualRect(current);
    // With no row under the point, the menu is for the current row and opens at its centre.
    menu->popup(viewport()->mapToGlobal(index.isValid() ? at : rowRect.center()));
}

}  // namespace ledgio
