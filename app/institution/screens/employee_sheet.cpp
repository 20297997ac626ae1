/*
 * Edits the details of one employee and hands them as a form to the callback given at
 * construction. The text lives in the fields, while the two dates live in members that showDates()
 * copies to their buttons after each change. save() checks the input and starts saveRun(), which
 * blocks the buttons while the callback runs and then closes the sheet. m_saving is set once and
 * not cleared, so one sheet starts at most one save.
 */
#include "institution/screens/employee_sheet.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "institution/inst_fields.h"
#include "institution/screens/day_field.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/unsaved_input.h"
#include "l10n/app_localizations.h"

#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ledgio {

namespace {

QLineEdit* field(const QString& name, const QString& text, QWidget* parent)
{
    auto* line = new QLineEdit(text, parent);
    line->setObjectName(name);
    return line;
}

}  // namespace

// Either date may be empty: its button then shows the label alone, and the form passes the date on
// empty. The record gives starting values and is not changed here.
EmployeeSheet::EmployeeSheet(const QString& language, const QString& currency, const QString& heading,
                             const Record& start, std::function<QCoro::Task<>(EmployeePayroll::Form)> onSave,
                             QWidget* parent)
    : FormSheet(language, heading, parent), m_onSave(std::move(onSave)),
      m_hireDate(dateOf(start, "hireDate")), m_salaryDate(dateOf(start, "salaryDate"))
{
    setObjectName(QStringLiteral("employeeSheet"));
    const auto t = [&language](const char* key) { return LedgioLocalizations::t(language, QString::fromLatin1(key)); };
    m_name = field(QStringLiteral("nameField"), inst::text(start, "name"), this);
    m_position = field(QStringLiteral("positionField"), inst::text(start, "position"), this);
    m_phone = field(QStringLiteral("phoneField"), inst::text(start, "phone"), this);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_salary = field(QStringLiteral("salaryField"), EmployeePayroll::salaryFieldText(start), this);
    m_salary->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_salary);
    m_hireButton = new QPushButton(this);
    m_hireButton->setObjectName(QStringLiteral("hireDateButton"));
    m_salaryButton = new QPushButton(this);
    m_salaryButton->setObjectName(QStringLiteral("salaryDateButton"));
    connect(m_hireButton, &QPushButton::clicked, this, [this] { openDatePicker(true); });
    connect(m_salaryButton, &QPushButton::clicked, this, [this] { openDatePicker(false); });

    const QString salaryLabel = QStringLiteral("%1 (%2)").arg(t("salary"), currency);
    m_name->setAccessibleName(t("employee_name"));
    m_position->setAccessibleName(t("position"));
    m_phone->setAccessibleName(t("employee_phone"));
    m_salary->setAccessibleName(salaryLabel);
    form()->addRow(QStringLiteral("👤 ") + t("employee_name"), FieldProblem::wrap(m_name));
    // Position and phone have no wrapper for a message because save() accepts them as they are,
    // even empty.
    form()->addRow(QStringLiteral("💼 ") + t("position"), m_position);
    form()->addRow(QStringLiteral("📞 ") + t("employee_phone"), m_phone);
    form()->addRow(QStringLiteral("💵 ") + salaryLabel, FieldProblem::wrap(m_salary));
    watchNumber(m_salary, NumberField::NonNegative);
    form()->addRow(QString(), m_hireButton);
    form()->addRow(QString(), m_salaryButton);
    for (QLineEdit* line : {m_name, m_position, m_phone, m_salary})
        saveOnReturn(line);
    setFieldOrder({m_name, m_position, m_phone, m_salary, m_hireButton, m_salaryButton});
    // Needs both buttons to exist; until this call they have no text.
    showDates();
    m_name->setFocus();
    // A date picked and not saved is input too.
    UnsavedInput::watch(
            this,
            [this, hire = m_hireDate, due = m_salaryDate] { return m_hireDate != hire || m_salaryDate != due; },
            UnsavedInput::discardQuestion(language));
}

void EmployeeSheet::showDates()
{
    DayField::show(m_hireButton, LedgioLocalizations::t(language(), QStringLiteral("hire_date")), m_hireDate, language());
    DayField::show(m_salaryButton, LedgioLocalizations::t(language(), QStringLiteral("salary_date")), m_salaryDate,
                   language());
}

// The flag selects three things together: the title, the date that is read and replaced, and the
// range of days. With true that is the hire date and days up to today, with false the salary date
// and days from today on.
QDialog* EmployeeSheet::openDatePicker(bool hireDate)
{
    // The callback is held by the calendar, so it checks that the sheet still exists before
    // writing to it.
    QPointer<EmployeeSheet> self(this);
    return DayField::open(
            this, LedgioLocalizations::t(language(), hireDate ? QStringLiteral("hire_date") : QStringLiteral("salary_date")),
            hireDate ? m_hireDate : m_salaryDate, hireDate, language(), [self, hireDate](const DateTime& day) {
                if (!self)
                    return;
                (hireDate ? self->m_hireDate : self->m_salaryDate) = day;
                self->showDates();
            });
}

bool EmployeeSheet::save()
{
    // A save already started is not repeated, for instance when Return is pressed in a field while
    // the button is disabled.
    if (m_saving)
        return false;
    if (m_name->text().isEmpty()) {
        FieldProblem::show(m_name, LedgioLocalizations::t(language(), QStringLiteral("employees.name_required")));
        // Checking stops at the first problem, so a bad salary is reported once the name is filled
        // in.
        return false;
    }
    const std::optional<double> salary = EmployeePayroll::readSalary(m_salary->text());
    if (!salary) {
        // readSalary() gives no reason for a refusal, so the text is read again. If it yields a
        // number, as -5 would, the figure itself was refused and is reported as negative;
        // otherwise the reading problem is shown.
        const TypedNumber typed = readTypedNumber(m_salary->text());
        FieldProblem::show(m_salary, numberProblemText(typed.value ? NumberProblem::Negative : typed.problem,
                                                       language()));
        return false;
    }
    EmployeePayroll::Form form;
    form.name = m_name->text();
    form.position = m_position->text();
    form.phone = m_phone->text();
    form.salary = *salary;
    form.hireDate = m_hireDate;
    form.salaryDate = m_salaryDate;
    // Must be set before saveRun() starts, since that coroutine runs within this call up to its
    // first wait.
    m_saving = true;
    detached(saveRun(std::move(form)));
    // True means that the save has started, not that it has ended; the sheet is closed by
    // saveRun().
    return true;
}

// The form is taken by value so that it stays alive in the coroutine after save() has returned.
QCoro::Task<> EmployeeSheet::saveRun(EmployeePayroll::Form form)
{
    QPointer<EmployeeSheet> self(this);
    saveButton()->setEnabled(false);
    // Cancel is blocked as well, so its button cannot close the sheet halfway through a save.
    cancelButton()->setEnabled(false);
    saveButton()->setText(LedgioLocalizations::t(language(), QStringLiteral("employees.saving")));
    if (m_onSave)
        co_await m_onSave(std::move(form));
    // The callback returns no result, so its end alone closes the sheet. The sheet may already be
    // gone by then, hence the check.
    if (self)
        Navigator::closeRoute(self, QVariant(true));
}

}  // namespace ledgio
