/*
 * Builds two form sheets, one for a new income or expense entry and one for the monthly budget,
 * and turns what is typed into values for a caller's callback. Both sheets follow the same path:
 * save() reads the number field, shows a problem under it and returns false if the figure is
 * refused, and otherwise locks the sheet and hands the value over together with the sheet. Nothing
 * is stored here, and neither sheet unlocks itself: the receiver of the callback ends the working
 * state or closes the sheet.
 */
#include "personal/screens/personal_entry_sheet.h"

#include "core/local_day.h"
#include "core/number_text.h"
#include "kit/day_picker.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/theme.h"
#include "kit/unsaved_input.h"
#include "personal/debt_format.h"
#include "personal/personal_entry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ledgio {

namespace {

// Both placeholders are filled in one call, so "Amount" and "EUR" give "Amount (EUR)", and a
// percent sign inside the label is not taken for a placeholder.
QString withCurrency(const QString& label, const QString& currency)
{
    return QStringLiteral("%1 (%2)").arg(label, currency);
}

// A sheet that is saving keeps its buttons off and cannot be closed.
void showSheetWorking(FormSheet* sheet, bool working)
{
    sheet->saveButton()->setEnabled(!working);
    sheet->cancelButton()->setEnabled(!working);
    sheet->setProperty("blocksPop", working);
    if (working)
        sheet->setCursor(Qt::BusyCursor);
    else
        sheet->unsetCursor();
}

}  // namespace

// Any type other than kIncome gets the expense title and the Danger accent. The date starts as the
// current moment, time of day included, and keeps it unless a day is picked.
PersonalEntrySheet::PersonalEntrySheet(const QString& lang, const QString& currency, const QString& type,
                                       OnSave onSave, QWidget* parent)
    : FormSheet(lang,
                ptr(lang, type == QLatin1String(PersonalEntry::kIncome) ? QStringLiteral("addIncome")
                                                                         : QStringLiteral("addExpense")),
                parent),
      m_type(type), m_onSave(std::move(onSave)), m_date(Clock::now())
{
    setObjectName(QStringLiteral("personalEntrySheet"));
    const bool income = type == QLatin1String(PersonalEntry::kIncome);
    setAccent(QColor(income ? LedgioTheme::rgb(ColourRole::Success) : LedgioTheme::rgb(ColourRole::Danger)));

    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_amount);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("categoryChoice"));
    // The translated text is only for display; the key travels as item data, and save() reads
    // that, so the stored category does not depend on the language.
    for (const QString& key : PersonalEntry::categoriesOf(type))
        m_category->addItem(ptr(lang, key), key);
    m_reminder = new QCheckBox(ptr(lang, QStringLiteral("reminder")), this);
    m_reminder->setObjectName(QStringLiteral("reminderSwitch"));
    m_reminderTitle = new QLineEdit(this);
    m_reminderTitle->setObjectName(QStringLiteral("reminderTitleField"));
    // Return in any line of the sheet saves it, as in the amount.
    for (QLineEdit* line : {m_amount, m_description, m_reminderTitle})
        saveOnReturn(line);
    m_dateButton = new QPushButton(this);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    // As wide as the fields above it.
    m_dateButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_dateButton, &QPushButton::clicked, this, [this] { openDatePicker(); });

    const QString amountLabel = withCurrency(ptr(lang, QStringLiteral("amount")), currency);
    m_amount->setAccessibleName(amountLabel);
    m_description->setAccessibleName(ptr(lang, QStringLiteral("description")));
    m_category->setAccessibleName(ptr(lang, QStringLiteral("category")));
    m_reminderTitle->setAccessibleName(ptr(lang, QStringLiteral("reminderTitle")));
    form()->addRow(amountLabel, FieldProblem::wrap(m_amount));
    // The amount is required: blank, it says so under the field at once.
    watchNumber(m_amount, NumberField::NonNegative, NumberFields::Blank::Refused);
    form()->addRow(ptr(lang, QStringLiteral("description")), m_description);
    form()->addRow(ptr(lang, QStringLiteral("category")), m_category);
    form()->addRow(QString(), m_reminder);
    form()->addRow(ptr(lang, QStringLiteral("reminderTitle")), m_reminderTitle);
    form()->addRow(QString(), m_dateButton);
    // The toggled signal fires only on a change, so the row of the unticked reminder has to be
    // hidden by hand once.
    form()->setRowVisible(m_reminderTitle, false);
    connect(m_reminder, &QCheckBox::toggled, this, [this](bool on) { form()->setRowVisible(m_reminderTitle, on); });

    setFieldOrder({m_amount, m_description, m_category, m_reminder, m_reminderTitle, m_dateButton});
    showDate();
    m_amount->setFocus();
    // A picked day or a category chosen and not saved is input too.
    UnsavedInput::watch(
        this,
        [this, opening = m_date, first = m_category->currentIndex()] {
            // The opening date and category index were copied when the sheet was built, so these
            // compare against the starting state. A ticked reminder counts even while its title is
            // blank.
            return !(m_date == opening) || m_category->currentIndex() != first || m_reminder->isChecked();
        },
        UnsavedInput::discardQuestion(lang));
}

// The button's text is not bound to m_date, so this has to run after each change of the date.
void PersonalEntrySheet::showDate()
{
    m_dateButton->setText(
        QStringLiteral("%1: %2").arg(ptr(language(), QStringLiteral("date")), PersonalEntry::pickedDateText(m_date)));
}

// The latest pickable day is worked out at each opening, so a sheet left open past midnight gets a
// fresh limit.
QDialog* PersonalEntrySheet::openDatePicker()
{
    QPointer<PersonalEntrySheet> self(this);
    return openDayPicker(this, ptr(language(), QStringLiteral("date")), language(),
                         localDay(m_date),
                         PersonalEntry::firstPickableDay(), PersonalEntry::lastPickableDay(Clock::now()),
                         [self](const QDate& day) {
                             // The picker's answer comes later through a callback, and the sheet
                             // may be gone by then; the QPointer is null in that case.
                             if (!self)
                                 return;
                             // A picked day replaces the time of day as well: the entry then
                             // carries local midnight of that day.
                             self->m_date = localMidnight(day);
                             self->showDate();
                         });
}

// Returns true once the entry is handed over, which does not mean it was stored.
bool PersonalEntrySheet::save()
{
    // A second call during the write must not hand the same entry over twice.
    if (m_working)
        return false;
    // An empty amount, "inf", "nan", "1e400" or words: nothing is added,
    // and the line under the field says why.
    const TypedNumber amount = readTypedNumber(m_amount->text());
    if (!amount.value) {
        FieldProblem::show(m_amount, numberProblemText(amount.problem, language()));
        return false;
    }
    // An expense is an expense by its type, never by a minus sign.
    if (*amount.value < 0) {
        // "-5" reads as a number, so it passes the check above and is refused here; 0 is accepted.
        FieldProblem::show(m_amount, numberProblemText(NumberProblem::Negative, language()));
        return false;
    }
    // Unticking only hides the title field and leaves its text, so the text is taken only while
    // the box is ticked.
    const QString reminder = m_reminder->isChecked() ? m_reminderTitle->text() : QString();
    Record entry = PersonalEntry::make(m_type, *amount.value, m_description->text(),
                                       m_category->currentData().toString(), reminder, m_date);
    // The lock comes before the callback, so a callback that unlocks the sheet straight away is
    // not overridden afterwards.
    setWorking(true);
    if (m_onSave)
        m_onSave(std::move(entry), this);
    return true;
}

void PersonalEntrySheet::setWorking(bool working)
{
    m_working = working;
    showSheetWorking(this, working);
}

PersonalBudgetSheet::PersonalBudgetSheet(const QString& lang, const QString& currency, double budget, OnSave onSave,
                                         QWidget* parent)
    : FormSheet(lang, ptr(lang, QStringLiteral("setBudget")), parent), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("personalBudgetSheet"));
    setAccent(LedgioTheme::colour(ColourRole::Info));
    // A budget of 0 counts as none and opens a blank field; saving that unchanged gives 0 again.
    m_field = new QLineEdit(budget > 0 ? editableNumber(budget) : QString(), this);
    m_field->setObjectName(QStringLiteral("budgetField"));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    const QString label = withCurrency(ptr(lang, QStringLiteral("monthlyBudget")), currency);
    m_field->setAccessibleName(label);
    selectAllOnClick(m_field);
    saveOnReturn(m_field);
    form()->addRow(label, FieldProblem::wrap(m_field));
    // Unlike the entry's amount, blank is not marked as refused here, because it is a valid
    // answer.
    watchNumber(m_field, NumberField::NonNegative);
    setFieldOrder({m_field});
    m_field->setFocus();
}

bool PersonalBudgetSheet::save()
{
    if (m_working)
        return false;
    // A blank field clears the budget; a refused figure keeps the sheet open
    // with its reason.
    const TypedNumber typed = readTypedNumber(m_field->text(), NumberField::NonNegative);
    // Blank also comes without a value, so the problem has to be checked to tell it from a refused
    // figure.
    if (!typed.value && typed.problem != NumberProblem::Blank) {
        FieldProblem::show(m_field, numberProblemText(typed.problem, language()));
        return false;
    }
    // Only a blank field reaches the fallback: "250" gives 250, blank gives 0.
    const double budget = typed.value.value_or(0.0);
    setWorking(true);
    if (m_onSave)
        m_onSave(budget, this);
    return true;
}

void PersonalBudgetSheet::setWorking(bool working)
{
    m_working = working;
    showSheetWorking(this, working);
}

}  // namespace ledgio
