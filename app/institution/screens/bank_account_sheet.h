#pragma once

#include "core/json.h"
#include "institution/bank_accounts.h"
#include "kit/form_sheet.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;

namespace ledgio {

// The sheet that adds or edits one account: its name, its type (cash, bank
// or pocket) and its opening balance. "save" keeps the sheet open while
// the name is empty or the opening is a figure no amount can be; otherwise
// it hands the form to `onSave`, shows that it is working until the save
// has ended, and closes.
class BankAccountSheet : public FormSheet
{
    Q_OBJECT

public:
    // `start`: the edited account, or null for a new one.
    BankAccountSheet(const QString& language, const QString& currency, const QString& heading, const Record* start,
                     std::function<QCoro::Task<>(BankAccounts::Form)> onSave, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QComboBox* typeChoice() const { return m_type; }
    QLineEdit* openingField() const { return m_opening; }

    bool save() override;

private:
    QCoro::Task<> saveRun(BankAccounts::Form form);

    std::function<QCoro::Task<>(BankAccounts::Form)> m_onSave;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_opening = nullptr;
    bool m_saving = false;
};

}  // namespace ledgio
