#include "kit/shown_row_heights.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>
#include <QScrollBar>
#include <QTableView>

namespace ledgio {

ShownRowHeights::ShownRowHeights(QTableView* view, HeightOf heightOf)
    : QObject(view), m_view(view), m_heightOf(std::move(heightOf))
{
    // Each is answered at once: the view paints the rows after the turn.
    QAbstractItemModel* model = view->model();
    connect(model, &QAbstractItemModel::modelReset, this, &ShownRowHeights::fit);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ShownRowHeights::fit);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ShownRowHeights::fit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ShownRowHeights::fit);
    connect(model, &QAbstractItemModel::dataChanged, this, &ShownRowHeights::fit);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ShownRowHeights::fit);
    // The header learns the rows later than the model tells them.
    connect(view->verticalHeader(), &QHeaderView::sectionCountChanged, this, &ShownRowHeights::fit);
    view->viewport()->installEventFilter(this);
    fit();
}

bool ShownRowHeights::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fit();
    return QObject::eventFilter(watched, event);
}

std::pair<int, int> ShownRowHeights::rowsInSight(const QTableView* view)
{
    const QHeaderView* header = view->verticalHeader();
    const int rows = view->model() ? std::min(view->model()->rowCount(), header->count()) : 0;
    if (rows == 0)
        return {0, -1};
    const int height = view->viewport()->height();
    const int first = std::max(0, view->rowAt(0));
    int last = view->rowAt(height - 1);
    if (last < 0)
        last = rows - 1;
    const int most = height / std::max(1, header->minimumSectionSize()) + 1;
    return {first, std::min({last, rows - 1, first + most})};
}

void ShownRowHeights::fit()
{
    const QAbstractItemModel* model = m_view->model();
    // Setting a height moves the scroll bar, which asks again: one pass at a time.
    if (!model || m_fitting)
        return;
    m_fitting = true;
    const int current = m_view->currentIndex().row();
    bool currentChanged = false;
    // A row that grows pushes the ones after it down, and one that shrinks
    // pulls others into sight: the rows in sight are looked at again until
    // none changes.
    for (int pass = 0; pass < 8; ++pass) {
        const auto [first, last] = rowsInSight(m_view);
        bool changed = false;
        for (int row = first; row <= last; ++row) {
            const int height = m_heightOf(model->index(row, 0));
            if (m_view->rowHeight(row) == height)
                continue;
            m_view->setRowHeight(row, height);
            changed = true;
            currentChanged = currentChanged || row == current;
        }
        if (!changed)
            break;
    }
    // Once the view has laid out the new heights (its scroll range with them).
    if (currentChanged) {
        m_view->doItemsLayout();
        m_view->scrollTo(m_view->currentIndex());
    }
    m_fitting = false;
}

}  // namespace ledgio
