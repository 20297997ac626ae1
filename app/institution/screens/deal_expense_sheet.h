#pragma once

#include "core/date_time.h"
#include "kit/form_sheet.h"

#include <QCoroTask>

#include <functional>

class QDialog;
class QLineEdit;
class QPushButton;

namespace ledgio {

// The sheet that adds a deal expense: what it was spent on, the amount and
// the day (2020-01-01 to 2100-01-01; the moment the sheet opened until a day
// is picked). A blank description or an amount not above 0 keeps it open
// with the reason under the field. Save stays disabled while the add runs,
// and the sheet closes when `add` answers true.
class DealExpenseSheet : public FormSheet
{
    Q_OBJECT

public:
    using Add = std::function<QCoro::Task<bool>(QString description, DateTime date, double amount)>;

    DealExpenseSheet(const QString& language, const QString& currency, DateTime opened, Add add,
                     QWidget* parent = nullptr);

    bool save() override;

    QLineEdit* descriptionField() const { return m_description; }
    QLineEdit* amountField() const { return m_amount; }
    QPushButton* dateButton() const { return m_dateButton; }
    QDialog* openDatePicker();
    const DateTime& date() const { return m_date; }

private:
    void showDate();
    QCoro::Task<> run(QString description, DateTime date, double amount);

    Add m_add;
    DateTime m_date;
    bool m_running = false;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_amount = nullptr;
    QPushButton* m_dateButton = nullptr;
};

}  // namespace ledgio
