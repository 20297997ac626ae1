#pragma once

#include "institution/screens/inst_detail_screen.h"

#include <QString>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace ledgio {

class EmployeeHistoryModel;
class RecordLists;

// The page of one employee inside the employees popup: the balance card,
// the four payroll buttons (pay the salary, advance, bonus, deduction) and
// the history, newest first.
class InstEmployeeDetailScreen : public InstDetailScreen
{
    Q_OBJECT

public:
    InstEmployeeDetailScreen(RecordLists& lists, std::string employeeId, QString language, QString currency,
                             std::function<void()> onChanged, QWidget* parent = nullptr);

    void refresh() override;
    // The entry sheet of a type: "pay", "advance", "bonus" or "deduction".
    void addTx(const QString& type);

    QLabel* salaryLine() const { return m_salary; }
    QLabel* nextSalaryLine() const { return m_next; }
    QTableView* history() const { return m_view; }

private:
    QLabel* m_salary = nullptr;
    QLabel* m_next = nullptr;
    EmployeeHistoryModel* m_model = nullptr;
};

}  // namespace ledgio
