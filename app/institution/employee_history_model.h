#pragma once

#include "institution/entry_history_model.h"

namespace ledgio {

// The payroll entries of one employee, newest first: a round glyph of the
// type, the type's label, the note, the date and the amount without sign,
// all in the colour of the type. setEmployee() after every change of the
// employee.
class EmployeeHistoryModel : public EntryHistoryModel
{
    Q_OBJECT

public:
    EmployeeHistoryModel(QString language, QString currency, QObject* parent = nullptr);

    void setEmployee(const Record& employee) { setRecord(employee); }

    // The colour of an entry type: teal for a pay, green for a bonus, red
    // for the rest.
    static QColor colorOf(const QString& type);

private:
    Look lookOf(const QString& type) const override;
};

}  // namespace ledgio
