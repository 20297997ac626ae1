#pragma once

#include "kit/record_rows_model.h"

namespace ledgio {

// The shop's purchase orders as rows, in list order (newest first):
// supplier with the number of lines, date, total, payment, status and the
// row's actions. It reads the frame's own list; reload() after every change.
class PurchaseListModel : public RecordRowsModel
{
    Q_OBJECT

public:
    enum Column { SupplierColumn, DateColumn, TotalColumn, PaymentColumn, StatusColumn, ActionsColumn, ColumnCount };
    // The actions cell: the keys of its buttons, in order.
    static constexpr int ActionKeysRole = Qt::UserRole + 200;

    PurchaseListModel(const RecordList& orders, QString language, QString currency, QObject* parent = nullptr);

    // The buttons of a row: "edit", "add_to_inventory" while the order is
    // not received, "share" and "delete".
    static QStringList actionKeysOf(const Record& order);

protected:
    QVariant cell(const Record& order, int column, int role) const override;
    QVariant heading(int section) const override;
};

}  // namespace ledgio
