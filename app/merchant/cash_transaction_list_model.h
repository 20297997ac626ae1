#pragma once

#include "kit/record_rows_model.h"

namespace ledgio {

// The cash box history as rows, in list order (newest first): the in/out
// badge, the reason with the notes under it, the date, the signed amount and
// the delete button. It reads the frame's own list; reload() after every
// change.
class CashTransactionListModel : public RecordRowsModel
{
    Q_OBJECT

public:
    enum Column { BadgeColumn, ReasonColumn, DateColumn, AmountColumn, ActionsColumn, ColumnCount };

    CashTransactionListModel(const RecordList& cash, QString language, QString currency, QObject* parent = nullptr);

    static QColor inColor();
    static QColor outColor();

protected:
    QVariant cell(const Record& entry, int column, int role) const override;
    QVariant heading(int section) const override;
};

}  // namespace ledgio
