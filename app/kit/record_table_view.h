#pragma once

#include <QString>
#include <QKeySequence>
#include <QTableView>

#include <functional>

class QAbstractItemModel;
class QAction;

namespace ledgio {

// The rows of a list of records: one row per record drawn by the row
// delegate, with its edit and delete buttons in the actions column, F2 and
// Delete on the current row, and the same two in the context menu, each
// offered once something answers it. A view that opens rows also reports a
// click outside the buttons and Return or Enter on the current row; in one
// that does not, Return and Enter edit it. Tab leaves the view. The signals
// carry the row as shown.
class RecordTableView : public QTableView
{
    Q_OBJECT

public:
    RecordTableView(QAbstractItemModel* model, int actionsColumn, int rowHeight, bool opensRows,
                    const QString& language, QWidget* parent = nullptr);

    // Gives `view` the look of a list of records over `model`: whole rows
    // chosen one at a time, nothing edited in place, no grid, rows of
    // `rowHeight`, the columns stretched but for the actions column of
    // `actionsWidth`, and a context menu of the row actions over a row (a
    // right click on it, or the menu key on the current row), none where
    // there is no row.
    static void arrange(QTableView* view, QAbstractItemModel* model, int actionsColumn, int actionsWidth,
                        int rowHeight);
    // Adds a row action to the context menu of `view`: `shortcut` on the
    // view and the menu entry run `onRow` with the current row.
    static QAction* addRowAction(QTableView* view, const QString& text, const QKeySequence& shortcut,
                                 std::function<void(int row)> onRow);
    // Sizes `column` of `view` to its text over the rows in sight, whenever
    // the list changes while it is shown. Hidden, it keeps its width: a
    // hidden list would be measured over every row, each time it changes.
    static void fitToRowsInSight(QTableView* view, int column);

    // Does for `row` what Return on it does: opens it in a view that opens
    // rows, edits it in one that does not (once something answers).
    void chooseRow(int row);

Q_SIGNALS:
    void editRequested(int row);
    void deleteRequested(int row);
    void openRequested(int row);

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    // Edit and Delete are offered, in the menu and by their keys, only once
    // something answers them: a list that only opens its rows offers neither.
    void offerAnsweredActions();

    bool m_opensRows = false;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
};

}  // namespace ledgio
