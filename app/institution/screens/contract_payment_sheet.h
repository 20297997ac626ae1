#pragma once

#include "institution/contract_finance.h"
#include "kit/form_sheet.h"

#include <functional>

class QCheckBox;
class QDialog;
class QLineEdit;
class QPushButton;

namespace ledgio {

// The sheet that adds or edits a payment of a contract: amount, note, the
// payment day (2020-01-01 to 2100-01-01) and the paid switch. Save hands
// what it holds to `onSave` and closes; an amount that is not above 0
// keeps it open with the reason under the field.
class ContractPaymentSheet : public FormSheet
{
    Q_OBJECT

public:
    ContractPaymentSheet(const QString& language, const QString& currency, const QString& heading,
                         ContractFinance::PaymentInput start,
                         std::function<void(const ContractFinance::PaymentInput&)> onSave, QWidget* parent = nullptr);

    bool save() override;

    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* noteField() const { return m_note; }
    QPushButton* dateButton() const { return m_dateButton; }
    QCheckBox* paidSwitch() const { return m_paid; }
    QDialog* openDatePicker();

private:
    void showDate();

    std::function<void(const ContractFinance::PaymentInput&)> m_onSave;
    DateTime m_date;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_note = nullptr;
    QPushButton* m_dateButton = nullptr;
    QCheckBox* m_paid = nullptr;
};

}  // namespace ledgio
