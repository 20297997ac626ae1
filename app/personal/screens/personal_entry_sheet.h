#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "kit/form_sheet.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;

namespace ledgio {

// The sheet that adds one income or expense entry: the amount, the
// description, the category of the type, an optional reminder title and
// the entry's date (today unless another day from 2020 on is picked).
// An empty amount keeps it open without a word; an amount that is no
// finite number says why under the field. Otherwise the new entry goes to
// `onSave`, which closes the sheet when its write has ended.
class PersonalEntrySheet : public FormSheet
{
    Q_OBJECT

public:
    using OnSave = std::function<void(Record entry, PersonalEntrySheet* sheet)>;

    PersonalEntrySheet(const QString& lang, const QString& currency, const QString& type, OnSave onSave,
                       QWidget* parent = nullptr);

    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* descriptionField() const { return m_description; }
    QComboBox* categoryChoice() const { return m_category; }
    QCheckBox* reminderSwitch() const { return m_reminder; }
    QLineEdit* reminderTitleField() const { return m_reminderTitle; }
    QPushButton* dateButton() const { return m_dateButton; }
    const DateTime& date() const { return m_date; }

    QDialog* openDatePicker();
    bool save() override;
    // Save and cancel stay disabled, and the sheet open, while the entry is written.
    void setWorking(bool working);

private:
    void showDate();

    QString m_type;
    OnSave m_onSave;
    DateTime m_date;
    bool m_working = false;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_category = nullptr;
    QCheckBox* m_reminder = nullptr;
    QLineEdit* m_reminderTitle = nullptr;
    QPushButton* m_dateButton = nullptr;
};

// The dialog that sets the monthly budget: one amount field, filled with
// the budget when one is set. Text that is no finite number sets 0.
class PersonalBudgetSheet : public FormSheet
{
    Q_OBJECT

public:
    using OnSave = std::function<void(double budget, PersonalBudgetSheet* sheet)>;

    PersonalBudgetSheet(const QString& lang, const QString& currency, double budget, OnSave onSave,
                        QWidget* parent = nullptr);

    QLineEdit* budgetField() const { return m_field; }
    bool save() override;
    void setWorking(bool working);

private:
    OnSave m_onSave;
    bool m_working = false;
    QLineEdit* m_field = nullptr;
};

}  // namespace ledgio
