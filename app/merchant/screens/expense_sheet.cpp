/*
 * Edits the values of one expense, which come in as a Values and go out as a new one, so the
 * caller's copy stays untouched until saving. The amount is text both ways, and turning it into a
 * number is left to the caller. The date has no input widget: it lives in m_date, a button shows
 * it, and each change must be followed by showDate(). save() checks the note, then the amount,
 * then calls back and closes.
 */
#include "merchant/screens/expense_sheet.h"

#include "core/local_day.h"
#include "core/number_text.h"
#include "kit/day_picker.h"
#include "kit/field_problem.h"
#include "kit/snack.h"

#include "l10n/app_localizations.h"
#include "merchant/merchant_expense.h"
#include "kit/navigator.h"
#include "kit/unsaved_input.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ledgio {

ExpenseSheet::ExpenseSheet(const QString& language, const QString& currency, const QString& heading, Values start,
                           std::function<void(const Values&)> onSave, QWidget* parent)
    : FormSheet(language, heading, parent), m_onSave(std::move(onSave)), m_date(start.date)
{
    m_note = new QLineEdit(start.title, this);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_amount = new QLineEdit(start.amountText, this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_amount);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("categoryChoice"));
    // Each entry shows a translated label but carries the category key as its data, so what is
    // saved does not depend on the language.
    for (const auto& category : MerchantExpense::categories())
        m_category->addItem(LedgioLocalizations::t(language, category.labelKey), category.key);
    // findData() gives -1 for a category that is not in the list; max() turns that into 0, so the
    // first category is chosen and the box is never left empty-handed by an unknown key.
    m_category->setCurrentIndex(std::max(0, m_category->findData(start.category)));
    m_dateButton = new QPushButton(this);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { openDatePicker(); });
    // The row below holds a layout and not the field itself, and QFormLayout makes a buddy only
    // for a widget. The name is therefore set by hand here and for the amount; the category row
    // gets its buddy from the form.
    m_note->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("note")));
    form()->addRow(LedgioLocalizations::t(language, QStringLiteral("note")), FieldProblem::wrap(m_note));
    const QString amountLabel = QStringLiteral("%1 (%2)").arg(LedgioLocalizations::t(language, QStringLiteral("amount")), currency);
    m_amount->setAccessibleName(amountLabel);
    form()->addRow(amountLabel, FieldProblem::wrap(m_amount));
    watchNumber(m_amount, NumberField::NonNegative, NumberFields::Blank::Refused);
    form()->addRow(LedgioLocalizations::t(language, QStringLiteral("category")), m_category);
    form()->addRow(QString(), m_dateButton);

    setFieldOrder({m_note, m_amount, m_category, m_dateButton});
    saveOnReturn(m_note);
    saveOnReturn(m_amount);
    // The date button was created without text and gets its first label here.
    showDate();
    m_note->setFocus();
    // A date picked and not saved is input too.
    UnsavedInput::watch(
        this, [this, opening = start.date] { return !(m_date == opening); }, UnsavedInput::discardQuestion(language));
}

void ExpenseSheet::showDate()
{
    m_dateButton->setText(QStringLiteral("%1: %2").arg(LedgioLocalizations::t(language(), QStringLiteral("date")),
                                                       MerchantExpense::fmtDate(m_date)));
}

// The picker answers later, when this sheet may already be gone, so the callback holds a QPointer
// and does nothing once it is null. The last day on offer is worked out from the clock at each
// opening.
QDialog* ExpenseSheet::openDatePicker()
{
    QPointer<ExpenseSheet> self(this);
    return openDayPicker(this, LedgioLocalizations::t(language(), QStringLiteral("date")), language(),
                         localDay(m_date),
                         MerchantExpense::firstPickableDay(), MerchantExpense::lastPickableDay(Clock::now()),
                         [self](const QDate& day) {
                             if (!self)
                                 return;
                             // The time of day is dropped: 14:30 on 5 March, with 7 March picked,
                             // becomes 00:00 on 7 March.
                             self->m_date = localMidnight(day);
                             self->showDate();
                         });
}

// The checks return one at a time, so with both fields wrong only the note's problem is shown at
// first. Trimming serves the test alone: a note of spaces is refused, but an accepted one is
// handed on exactly as typed.
bool ExpenseSheet::save()
{
    if (m_note->text().trimmed().isEmpty()) {
        FieldProblem::show(m_note, LedgioLocalizations::t(language(), QStringLiteral("form.note_required")));
        return false;
    }
    // An amount that is blank, or no number of 0 or more within the limit
    // ("inf", "1e400", "12..5", "-3"), is refused with the reason; the sheet
    // stays open.
    const NumberProblem problem = readTypedNumber(m_amount->text(), NumberField::NonNegative).problem;
    if (problem != NumberProblem::None) {
        FieldProblem::show(m_amount, numberProblemText(problem, language()));
        return false;
    }
    // The category goes out as its key, not as the label shown. The callback runs before the route
    // closes, and the true then tells the opener that the sheet was saved.
    if (m_onSave)
        m_onSave(Values{m_note->text(), m_amount->text(), m_category->currentData().toString(), m_date});
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

}  // namespace ledgio
