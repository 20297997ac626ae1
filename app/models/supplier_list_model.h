#pragma once

#include "models/supplier_record.h"
#include "utils/json.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace ledgio {

// The shop's suppliers as rows, in list order: name, phone, debt, last
// payment and actions. It reads the frame's own list; reload() after every
// change of it.
class SupplierListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, PhoneColumn, DebtColumn, LastPaymentColumn, ActionsColumn, ColumnCount };

    SupplierListModel(RecordList& suppliers, QString language, QString currency, QObject* parent = nullptr);

    void reload();
    const SupplierRecord::Summary& summary() const { return m_summary; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const char* key) const;

    RecordList& m_suppliers;
    QString m_language;
    QString m_currency;
    std::vector<QString> m_lastPayments;  // "" when never paid
    int m_rowCount = 0;
    SupplierRecord::Summary m_summary;
};

}  // namespace ledgio
