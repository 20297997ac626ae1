#pragma once

#include <QObject>

#include <functional>
#include <utility>

class QModelIndex;
class QTableView;

namespace ledgio {

// Gives each row of a table the height `heightOf` tells as the row comes
// into sight: opening, searching or reloading a list of thousands of rows
// measures only the rows on screen, never every row. A row not seen yet
// keeps the default height; once shown it takes the height it needs in the
// same turn, before it is painted, and the current row stays whole in view
// when it grows. Lives as long as the view.
class ShownRowHeights : public QObject
{
public:
    using HeightOf = std::function<int(const QModelIndex& row)>;

    ShownRowHeights(QTableView* view, HeightOf heightOf);

    // Fits the rows in sight now.
    void fit();

    // The first and last rows of `view` in sight, as far as its header
    // knows them; {0, -1} when none. Never more rows than the viewport can
    // hold at the header's smallest row height.
    static std::pair<int, int> rowsInSight(const QTableView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* m_view;
    HeightOf m_heightOf;
    bool m_fitting = false;
};

}  // namespace ledgio
