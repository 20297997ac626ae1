#pragma once

#include <QString>
#include <QTableView>

class QAbstractItemModel;

namespace ledgio {

// The rows of a list of records: one row per record drawn by the row
// delegate, with its edit and delete buttons in the actions column, F2 and
// Delete on the current row, and the same two in the context menu. A view
// that opens rows also reports a click outside the buttons and Return or
// Enter on the current row. The signals carry the row as shown.
class RecordTableView : public QTableView
{
    Q_OBJECT

public:
    RecordTableView(QAbstractItemModel* model, int actionsColumn, int rowHeight, bool opensRows,
                    const QString& language, QWidget* parent = nullptr);

Q_SIGNALS:
    void editRequested(int row);
    void deleteRequested(int row);
    void openRequested(int row);
};

}  // namespace ledgio
