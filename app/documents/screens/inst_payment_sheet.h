#pragma once

#include "documents/inst_document.h"
#include "documents/inst_payment.h"
#include "kit/form_sheet.h"

#include <QDate>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ledgio {

// The sheet of one payment of `document`'s schedule: the label (with three
// chips that fill it), the amount, whether it is paid (ticked; left
// unticked it is planned) and its date. Saving an amount above 0 and not
// above the document's total hands the payment to `onSaved`; an amount
// above the total keeps the sheet open with the reason under the field; a
// blank or 0 amount closes the sheet with nothing stored.
class InstPaymentSheet : public FormSheet
{
    Q_OBJECT

public:
    InstPaymentSheet(const QString& language, const QString& currency, const InstDocument& document,
                     std::optional<InstPayment> payment, std::function<void(InstPayment)> onSaved,
                     QWidget* parent = nullptr);

    bool save() override;
    QLineEdit* labelField() const { return m_label; }
    QLineEdit* amountField() const { return m_amount; }
    QCheckBox* paidSwitch() const { return m_paid; }
    // The day picked in the date box, at local midnight.
    void pickDay(int year, int month, int day);
    // The local day of the date shown (paid on, or planned), if any.
    std::optional<QDate> chosenDay() const;
    QPushButton* dateButton() const { return m_date; }

private:
    void showDate();

    QString m_currency;
    InstDocument m_document;
    InstPayment m_payment;
    QLineEdit* m_label = nullptr;
    QLineEdit* m_amount = nullptr;
    QCheckBox* m_paid = nullptr;
    QPushButton* m_date = nullptr;
    std::optional<std::string> m_paidDate;
    std::optional<std::string> m_dueDate;
    std::function<void(InstPayment)> m_onSaved;
};

}  // namespace ledgio
