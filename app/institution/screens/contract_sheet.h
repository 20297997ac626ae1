#pragma once

#include "institution/contract_finance.h"
#include "kit/form_sheet.h"

#include <functional>
#include <optional>

class QCheckBox;
class QDialog;
class QLineEdit;
class QPushButton;

namespace ledgio {

// The sheet that adds or edits a contract: client, phone, title, value, the
// start day (up to today), the end day (from today on, or none) and the
// monthly switch. Save hands what it holds to `onSave` and closes; a
// missing client or title, or a value that is no amount, keeps it open with
// the reason under the field.
class ContractSheet : public FormSheet
{
    Q_OBJECT

public:
    ContractSheet(const QString& language, const QString& currency, const QString& heading,
                  ContractFinance::ContractInput start,
                  std::function<void(const ContractFinance::ContractInput&)> onSave, QWidget* parent = nullptr);

    bool save() override;

    QLineEdit* clientField() const { return m_client; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* valueField() const { return m_value; }
    QPushButton* startButton() const { return m_startButton; }
    QPushButton* endButton() const { return m_endButton; }
    QPushButton* clearEndButton() const { return m_clearEnd; }
    QCheckBox* monthlySwitch() const { return m_monthly; }
    QDialog* openStartPicker();
    QDialog* openEndPicker();

private:
    void showDates();

    std::function<void(const ContractFinance::ContractInput&)> m_onSave;
    DateTime m_start;
    std::optional<DateTime> m_end;
    QLineEdit* m_client = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_value = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_endButton = nullptr;
    QPushButton* m_clearEnd = nullptr;
    QCheckBox* m_monthly = nullptr;
};

}  // namespace ledgio
