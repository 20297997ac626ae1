#pragma once

#include "utils/json.h"

#include <QAbstractTableModel>
#include <QString>

namespace ledgio {

// The shop's purchase orders as rows, in list order (newest first):
// supplier with the number of lines, date, total, payment, status and the
// row's actions. It reads the frame's own list; reload() after every change.
class PurchaseListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { SupplierColumn, DateColumn, TotalColumn, PaymentColumn, StatusColumn, ActionsColumn, ColumnCount };
    // The actions cell: the keys of its buttons, in order.
    static constexpr int ActionKeysRole = Qt::UserRole + 200;

    PurchaseListModel(const RecordList& orders, QString language, QString currency, QObject* parent = nullptr);

    void reload();

    // The buttons of a row: "edit", "add_to_inventory" while the order is
    // not received, "share" and "delete".
    static QStringList actionKeysOf(const Record& order);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const char* key) const;

    const RecordList& m_orders;
    QString m_language;
    QString m_currency;
    int m_rowCount = 0;
};

}  // namespace ledgio
