#pragma once

#include "kit/record_rows_model.h"

namespace ledgio {

// The running expenses of one month as rows, in list order: the note (the
// expense's title), the category, the date, the amount in red, and the
// delete button. It reads the screen's list of the month in place; reload()
// after every change.
class InstExpenseListModel : public RecordRowsModel
{
    Q_OBJECT

public:
    enum Column { NoteColumn, CategoryColumn, DateColumn, AmountColumn, ActionsColumn, ColumnCount };

    InstExpenseListModel(const RecordList& expenses, QString language, QString currency, QObject* parent = nullptr);

protected:
    QVariant cell(const Record& expense, int column, int role) const override;
    QVariant heading(int section) const override;
};

}  // namespace ledgio
