#pragma once

#include "utils/json.h"

#include <QAbstractTableModel>
#include <QString>

namespace ledgio {

// The shop's expenses as rows, in list order: note, category, date, amount
// and actions. It reads the frame's own list; reload() after every change.
class ExpenseListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NoteColumn, CategoryColumn, DateColumn, AmountColumn, ActionsColumn, ColumnCount };

    ExpenseListModel(RecordList& expenses, QString language, QString currency, QObject* parent = nullptr);

    void reload();
    double total() const { return m_total; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const QString& key) const;

    RecordList& m_expenses;
    QString m_language;
    QString m_currency;
    int m_rowCount = 0;
    double m_total = 0.0;
};

}  // namespace ledgio
