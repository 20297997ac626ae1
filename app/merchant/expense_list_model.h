#pragma once

#include "kit/record_rows_model.h"

namespace ledgio {

// The shop's expenses as rows, in list order: note, category, date, amount
// and actions. It reads the frame's own list; reload() after every change.
class ExpenseListModel : public RecordRowsModel
{
    Q_OBJECT

public:
    enum Column { NoteColumn, CategoryColumn, DateColumn, AmountColumn, ActionsColumn, ColumnCount };

    ExpenseListModel(RecordList& expenses, QString language, QString currency, QObject* parent = nullptr);

    double total() const { return m_total; }

protected:
    QVariant cell(const Record& expense, int column, int role) const override;
    QVariant heading(int section) const override;
    void recount() override;

private:
    double m_total = 0.0;
};

}  // namespace ledgio
