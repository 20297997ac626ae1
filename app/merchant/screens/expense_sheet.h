#pragma once

#include "core/date_time.h"
#include "kit/form_sheet.h"

#include <QString>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;

namespace ledgio {

// The content of the sheet that adds or edits one shop expense: the note,
// the amount, the category and the date. "save" with an empty note does
// nothing; otherwise it hands the four values to `onSave` and closes.
class ExpenseSheet : public FormSheet
{
    Q_OBJECT

public:
    struct Values
    {
        QString title;
        QString amountText;
        QString category;
        DateTime date;
    };

    ExpenseSheet(const QString& language, const QString& currency, const QString& heading, Values start,
                 std::function<void(const Values&)> onSave, QWidget* parent = nullptr);

    QLineEdit* noteField() const { return m_note; }
    QLineEdit* amountField() const { return m_amount; }
    QComboBox* categoryChoice() const { return m_category; }
    QPushButton* dateButton() const { return m_dateButton; }
    const DateTime& date() const { return m_date; }

    // Opens the date picker on the current date; a picked day replaces the
    // date with its midnight, dismissing it changes nothing.
    QDialog* openDatePicker();
    bool save() override;

private:
    void showDate();

    std::function<void(const Values&)> m_onSave;
    DateTime m_date;
    QLineEdit* m_note = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_category = nullptr;
    QPushButton* m_dateButton = nullptr;
};

}  // namespace ledgio
