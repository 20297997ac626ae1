#pragma once

#include "kit/form_sheet.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace ledgio {

// The sheet that records one payroll entry of an employee: an amount and a
// note, in the colour of the entry's type. "save" keeps the sheet open and
// says why while the amount is no figure above 0; otherwise it hands the
// amount and the note to `onSave` once, shows that it is working until the
// save has ended, and closes.
class PayrollEntrySheet : public FormSheet
{
    Q_OBJECT

public:
    PayrollEntrySheet(const QString& language, const QString& type, const QString& currency,
                      std::function<QCoro::Task<>(double amount, QString note)> onSave, QWidget* parent = nullptr);

    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* noteField() const { return m_note; }

    bool save() override;

private:
    QCoro::Task<> saveRun(double amount, QString note);

    std::function<QCoro::Task<>(double, QString)> m_onSave;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_note = nullptr;
    bool m_saving = false;
};

}  // namespace ledgio
