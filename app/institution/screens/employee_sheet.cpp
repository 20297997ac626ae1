#include "institution/screens/employee_sheet.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "institution/inst_fields.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/theme.h"
#include "kit/unsaved_input.h"
#include "l10n/app_localizations.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ledgio {

namespace {

QDate dayOf(const DateTime& moment)
{
    return QDateTime::fromMSecsSinceEpoch(moment.millisSinceEpoch()).date();
}

QLineEdit* field(const QString& name, const QString& text, QWidget* parent)
{
    auto* line = new QLineEdit(text, parent);
    line->setObjectName(name);
    return line;
}

}  // namespace

EmployeeSheet::EmployeeSheet(const QString& language, const QString& currency, const QString& heading,
                             const Record& start, std::function<QCoro::Task<>(EmployeePayroll::Form)> onSave,
                             QWidget* parent)
    : FormSheet(language, heading, parent), m_onSave(std::move(onSave)),
      m_hireDate(inst::date(start, "hireDate")), m_salaryDate(inst::date(start, "salaryDate"))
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
    form()->addRow(QStringLiteral("💼 ") + t("position"), m_position);
    form()->addRow(QStringLiteral("📞 ") + t("employee_phone"), m_phone);
    form()->addRow(QStringLiteral("💵 ") + salaryLabel, FieldProblem::wrap(m_salary));
    form()->addRow(QString(), m_hireButton);
    form()->addRow(QString(), m_salaryButton);
    for (QLineEdit* line : {m_name, m_position, m_phone, m_salary})
        saveOnReturn(line);
    setFieldOrder({m_name, m_position, m_phone, m_salary, m_hireButton, m_salaryButton});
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
    const auto show = [this](QPushButton* button, const char* key, const std::optional<DateTime>& date) {
        const QString label = LedgioLocalizations::t(language(), QString::fromLatin1(key));
        // A field to tap rather than an action: the date in black once one
        // is chosen, the label alone in grey before.
        const QString look = QStringLiteral("QPushButton { background: white; color: %1; font-weight: normal; "
                                            "border: 1px solid #BDBDBD; border-radius: 8px; padding: 8px 12px; "
                                            "text-align: %2; }");
        const QString side = language() == QLatin1String("ar") ? QStringLiteral("right") : QStringLiteral("left");
        if (date) {
            button->setText(QStringLiteral("📅 %1: %2")
                                    .arg(label, isolatedLtr(EmployeePayroll::dateText(toQString(date->toIso())))));
            button->setStyleSheet(look.arg(QStringLiteral("black"), side));
        } else {
            button->setText(QStringLiteral("📅 ") + label);
            button->setStyleSheet(look.arg(QColor(LedgioTheme::kGreyText).name(), side));
        }
    };
    show(m_hireButton, "hire_date", m_hireDate);
    show(m_salaryButton, "salary_date", m_salaryDate);
}

QDialog* EmployeeSheet::openDatePicker(bool hireDate)
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(
            LedgioLocalizations::t(language(), hireDate ? QStringLiteral("hire_date") : QStringLiteral("salary_date")));
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    const QDate today = dayOf(Clock::now());
    if (hireDate)
        calendar->setDateRange(QDate(2000, 1, 1), today);
    else
        calendar->setDateRange(today, QDate(today.year() + 10, 1, 1));
    const std::optional<DateTime>& current = hireDate ? m_hireDate : m_salaryDate;
    // A date outside the range shows its nearest day that can be picked.
    calendar->setSelectedDate(
            std::clamp(current ? dayOf(*current) : today, calendar->minimumDate(), calendar->maximumDate()));
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(LedgioLocalizations::t(language(), QStringLiteral("save")));
    buttons->button(QDialogButtonBox::Cancel)->setText(LedgioLocalizations::t(language(), QStringLiteral("cancel")));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    QPointer<EmployeeSheet> self(this);
    connect(dialog, &QDialog::accepted, this, [self, calendar, hireDate] {
        if (!self)
            return;
        const QDate day = calendar->selectedDate();
        const DateTime midnight = DateTime::fromLocalParts(day.year(), day.month(), day.day());
        (hireDate ? self->m_hireDate : self->m_salaryDate) = midnight;
        self->showDates();
    });
    dialog->setLayoutDirection(layoutDirection());
    dialog->open();
    return dialog;
}

bool EmployeeSheet::save()
{
    if (m_saving)
        return false;
    if (m_name->text().isEmpty()) {
        FieldProblem::show(m_name, LedgioLocalizations::t(language(), QStringLiteral("employees.name_required")));
        return false;
    }
    const std::optional<double> salary = EmployeePayroll::readSalary(m_salary->text());
    if (!salary) {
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
    m_saving = true;
    detached(saveRun(std::move(form)));
    return true;
}

QCoro::Task<> EmployeeSheet::saveRun(EmployeePayroll::Form form)
{
    QPointer<EmployeeSheet> self(this);
    saveButton()->setEnabled(false);
    cancelButton()->setEnabled(false);
    saveButton()->setText(LedgioLocalizations::t(language(), QStringLiteral("employees.saving")));
    if (m_onSave)
        co_await m_onSave(std::move(form));
    if (self)
        Navigator::closeRoute(self, QVariant(true));
}

}  // namespace ledgio
