#pragma once

#include "core/date_time.h"
#include "kit/record_rows_model.h"
#include "kit/row_roles.h"

namespace ledgio {

// The institution's employees as rows, in list order: the initial, the name
// with the position under it (and the "Unpaid" tag on a due row), the
// salary, what the institution still owes, the next salary date, and the
// row buttons. Due rows answer DueRole true. reload() after every change;
// the due state is taken against the clock of that reload.
class EmployeeListModel : public RecordRowsModel
{
    Q_OBJECT

public:
    enum Column { AvatarColumn, NameColumn, SalaryColumn, BalanceColumn, NextSalaryColumn, ActionsColumn, ColumnCount };
    static constexpr int DueRole = RowRoles::Position + 20;

    EmployeeListModel(const RecordList& employees, QString language, QString currency, QObject* parent = nullptr);

    double totalSalaries() const { return m_totalSalaries; }
    int owedCount() const { return m_owedCount; }
    int dueCount() const { return m_dueCount; }

protected:
    QVariant cell(const Record& employee, int column, int role) const override;
    QVariant heading(int section) const override;
    void recount() override;

private:
    DateTime m_now;
    double m_totalSalaries = 0.0;
    int m_owedCount = 0;
    int m_dueCount = 0;
};

}  // namespace ledgio
