#pragma once

#include "institution/bank_accounts.h"
#include "kit/form_sheet.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace ledgio {

// The sheet of one movement of an account: a deposit, a withdrawal or a
// transfer to another account. It asks for the amount, the target account
// (transfers only) and a note. "save" asks `check` about the movement: an
// amount that is no figure above 0 is told under the field; a withdrawal or
// a transfer above the balance, and a transfer without another account,
// show their reason in red above the buttons. An accepted movement goes to
// `onSave` once, the sheet shows that it is working until the save has
// ended, and closes.
class BankMovementSheet : public FormSheet
{
    Q_OBJECT

public:
    using Check = std::function<BankAccounts::Problem(std::optional<double> amount, const QString& targetId)>;
    using Save = std::function<QCoro::Task<>(double amount, QString note, QString targetId)>;

    // `targets`: the accounts a transfer can go to, as (id, name).
    BankMovementSheet(const QString& language, const QString& type, const QString& currency,
                      const QList<QPair<QString, QString>>& targets, Check check, Save onSave,
                      QWidget* parent = nullptr);

    QLineEdit* amountField() const { return m_amount; }
    QComboBox* targetChoice() const { return m_target; }  // null unless a transfer
    QLineEdit* noteField() const { return m_note; }
    QString errorText() const;

    bool save() override;

private:
    QCoro::Task<> saveRun(double amount, QString note, QString targetId);

    QString m_type;
    Check m_check;
    Save m_onSave;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_target = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_error = nullptr;
    bool m_saving = false;
};

}  // namespace ledgio
