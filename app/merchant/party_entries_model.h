#pragma once

#include "merchant/party_record.h"
#include "core/json.h"

#include <QAbstractTableModel>
#include <QString>

namespace ledgio {

// The entries of one customer or supplier, newest first: the amount without
// its sign with the note under it, and the date. Customers show a charge
// (above 0) as a green arrow up and anything else as a red arrow down;
// suppliers show an amount owed (0 or more) as a red arrow up and a payment
// as a green check mark. reload() after every change of the record.
class PartyEntriesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using Kind = PartyRecord::Kind;
    enum Column { AmountColumn, DateColumn, ColumnCount };

    PartyEntriesModel(Record& party, Kind kind, QString currency, QObject* parent = nullptr);

    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const Json* entryAt(int row) const;

    Record& m_party;
    Kind m_kind;
    QString m_currency;
    int m_rowCount = 0;
};

}  // namespace ledgio
