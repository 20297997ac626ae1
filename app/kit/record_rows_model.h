#pragma once

#include "core/json.h"

#include <QAbstractTableModel>
#include <QString>

namespace ledgio {

// A table over a list of records, one row per record in list order. It reads
// the owner's list in place; reload() after every change of the list. Each
// row answers RowRoles::Position with its place in the list, and the cell of
// the actions column, when there is one, RowRoles::Actions; the other cells
// and the headings come from the kind of list.
class RecordRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // `actionsColumn` -1: no column of row buttons.
    RecordRowsModel(const RecordList& records, int columnCount, int actionsColumn, QString language,
                    QString currency, QObject* parent);

    // What `record` shows in `column` for `role`.
    virtual QVariant cell(const Record& record, int column, int role) const = 0;
    // The text over `section`.
    virtual QVariant heading(int section) const = 0;
    // Runs within reload(), for figures over the whole list.
    virtual void recount() {}

    const RecordList& records() const { return m_records; }

    QString m_language;
    QString m_currency;

private:
    const RecordList& m_records;
    int m_columnCount = 0;
    int m_actionsColumn = -1;
    int m_rowCount = 0;
};

}  // namespace ledgio
