#pragma once

#include "utils/json.h"

#include <QAbstractTableModel>
#include <QString>

namespace ledgio {

// The cash box history as rows, in list order (newest first): the in/out
// badge, the reason with the notes under it, the date, the signed amount and
// the delete button. It reads the frame's own list; reload() after every
// change.
class CashTransactionListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { BadgeColumn, ReasonColumn, DateColumn, AmountColumn, ActionsColumn, ColumnCount };

    CashTransactionListModel(const RecordList& cash, QString language, QString currency, QObject* parent = nullptr);

    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QColor inColor();
    static QColor outColor();

private:
    const RecordList& m_cash;
    QString m_language;
    QString m_currency;
    int m_rowCount = 0;
};

}  // namespace ledgio
