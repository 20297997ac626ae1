#pragma once

#include "core/json.h"

#include <QAbstractTableModel>
#include <QString>

namespace ledgio {

// The payroll entries of one employee, newest first: a round glyph of the
// type, the type's label, the note ("—" for an entry without one), the date
// (today's for an unreadable one) and the amount without sign, all in the
// colour of the type. setEmployee() after every change of the employee.
class EmployeeHistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { GlyphColumn, TypeColumn, NoteColumn, DateColumn, AmountColumn, ColumnCount };

    EmployeeHistoryModel(QString language, QString currency, QObject* parent = nullptr);

    void setEmployee(const Record& employee);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The colour of an entry type: teal for a pay, green for a bonus, red
    // for the rest.
    static QColor colorOf(const QString& type);

private:
    QString m_language;
    QString m_currency;
    Json m_entries = Json::array();  // oldest first, as stored
};

}  // namespace ledgio
