/*
 * Collects an amount and a note and passes them to the callback given at construction. save()
 * parses the amount and either shows the problem on the field and leaves the sheet open, or sets
 * m_saving and starts saveRun() detached. That coroutine disables both buttons, waits for the
 * callback and then closes the route with true.
 */
#include "institution/screens/payroll_entry_sheet.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "institution/employee_history_model.h"
#include "institution/employee_payroll.h"
#include "institution/screens/inst_screen_kit.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "l10n/app_localizations.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ledgio {

PayrollEntrySheet::PayrollEntrySheet(const QString& language, const QString& type, const QString& currency,
                                     std::function<QCoro::Task<>(double, QString)> onSave, QWidget* parent)
    : FormSheet(language, LedgioLocalizations::t(language, EmployeePayroll::entryTitleKey(type)), parent),
      m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("payrollEntrySheet"));
    setAccent(EmployeeHistoryModel::colorOf(type));
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_amount);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("noteField"));
    // The currency goes into the label, so with USD it ends in "(USD)"; the accessible name
    // repeats it to give assistive tools the unit as well.
    const QString amountLabel =
            QStringLiteral("%1 (%2)").arg(LedgioLocalizations::t(language, QStringLiteral("amount")), currency);
    m_amount->setAccessibleName(amountLabel);
    m_note->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("note")));
    form()->addRow(amountLabel, FieldProblem::wrap(m_amount));
    // A blank amount is no entry: Save waits, with the reason (0 is refused
    // by Save, with its own).
    watchNumber(m_amount, NumberField::NonNegative, NumberFields::Blank::Refused);
    form()->addRow(LedgioLocalizations::t(language, QStringLiteral("note")), m_note);
    saveOnReturn(m_amount);
    saveOnReturn(m_note);
    setFieldOrder({m_amount, m_note});
    m_amount->setFocus();
}

bool PayrollEntrySheet::save()
{
    // m_saving stays set once a run has started, so a second request while the callback is still
    // pending cannot record the entry twice.
    if (m_saving)
        return false;
    const std::optional<double> amount = EmployeePayroll::readEntryAmount(m_amount->text());
    if (!amount) {
        // Nothing or zero is no entry; a negative or unusable figure says why.
        FieldProblem::show(m_amount, inst::amountProblem(m_amount->text(), language()));
        return false;
    }
    m_saving = true;
    // The note is read here and passed by value, so the coroutine holds its own copy.
    detached(saveRun(*amount, m_note->text()));
    return true;
}

QCoro::Task<> PayrollEntrySheet::saveRun(double amount, QString note)
{
    // The sheet can be destroyed during the wait; this pointer then turns null and the closing
    // step is skipped.
    QPointer<PayrollEntrySheet> self(this);
    saveButton()->setEnabled(false);
    cancelButton()->setEnabled(false);
    saveButton()->setText(LedgioLocalizations::t(language(), QStringLiteral("employees.saving")));
    if (m_onSave)
        co_await m_onSave(amount, std::move(note));
    if (self)
        Navigator::closeRoute(self, QVariant(true));
}

}  // namespace ledgio
