#pragma once

#include "core/date_time.h"
#include "institution/employee_payroll.h"
#include "kit/form_sheet.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QLineEdit;
class QPushButton;

namespace ledgio {

// The sheet that adds or edits one employee: name, position, phone, monthly
// salary, hire date (a past day) and salary date (a day from today on).
// "save" keeps the sheet open while the name is empty or the salary is a
// figure no salary can be; otherwise it hands the form to `onSave`, shows
// that it is working until the save has ended, and closes.
class EmployeeSheet : public FormSheet
{
    Q_OBJECT

public:
    EmployeeSheet(const QString& language, const QString& currency, const QString& heading, const Record& start,
                  std::function<QCoro::Task<>(EmployeePayroll::Form)> onSave, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* positionField() const { return m_position; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* salaryField() const { return m_salary; }
    QPushButton* hireDateButton() const { return m_hireButton; }
    QPushButton* salaryDateButton() const { return m_salaryButton; }
    const std::optional<DateTime>& hireDate() const { return m_hireDate; }
    const std::optional<DateTime>& salaryDate() const { return m_salaryDate; }

    // The calendar of one of the two dates: the hire date offers the days
    // from 1 January 2000 to today, the salary date the days from today to
    // 1 January ten years on. A picked day replaces the date with its
    // midnight; dismissing it changes nothing.
    QDialog* openDatePicker(bool hireDate);
    bool save() override;

private:
    void showDates();
    QCoro::Task<> saveRun(EmployeePayroll::Form form);

    std::function<QCoro::Task<>(EmployeePayroll::Form)> m_onSave;
    std::optional<DateTime> m_hireDate;
    std::optional<DateTime> m_salaryDate;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_position = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_salary = nullptr;
    QPushButton* m_hireButton = nullptr;
    QPushButton* m_salaryButton = nullptr;
    bool m_saving = false;
};

}  // namespace ledgio
