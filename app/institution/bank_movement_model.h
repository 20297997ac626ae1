#pragma once

#include "core/json.h"

#include <QAbstractTableModel>
#include <QString>

namespace ledgio {

// The movements of one account in list order (newest first): an arrow, the
// label ("Transfer" for both transfer types), the note ("—" for a movement
// without one), the date (today's for an unreadable one) and the amount
// with its sign, green for money in and red for money out. setAccount()
// after every change of the account.
class BankMovementModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { GlyphColumn, TypeColumn, NoteColumn, DateColumn, AmountColumn, ColumnCount };

    BankMovementModel(QString language, QString currency, QObject* parent = nullptr);

    void setAccount(const Record& account);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString m_language;
    QString m_currency;
    Json m_movements = Json::array();
};

}  // namespace ledgio
