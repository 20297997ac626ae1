/*
 * Shows one employee's pay on the shared record page: salary and next pay date under the balance,
 * four entry buttons and the history. refresh() takes one copy of the employee and derives the
 * labels, the history rows and the card colour from it, so they agree with each other. A button
 * press runs addTx(), whose sheet writes the entry into the list by id and leaves the redraw and
 * the saving to commit().
 */
#include "institution/screens/inst_employee_detail_screen.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/derived_values.h"
#include "institution/employee_history_model.h"
#include "institution/employee_payroll.h"
#include "institution/inst_data_manager.h"
#include "institution/inst_fields.h"
#include "institution/screens/list_save.h"
#include "institution/screens/payroll_entry_sheet.h"
#include "kit/desktop_layout.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/record_row_delegate.h"
#include "kit/record_table_view.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

QString word()
{
    return QString::fromLatin1(InstitutionDataManager::kEmployees);
}

// The type strings do double duty: they name the buttons, such as payButton, and are handed on to
// EmployeePayroll::addEntry, so both sides must agree on them. The order here is the order on
// screen and for Tab.
constexpr InstDetailScreen::Action kActions[] = {
        {"pay", "pay_salary", "💳", ColourRole::PrimaryDeep},
        {"advance", "advance", "🐖", ColourRole::DangerText},
        {"bonus", "bonus", "＋", ColourRole::SuccessText},
        {"deduction", "deduction", "－", ColourRole::DangerText},
};

}  // namespace

InstEmployeeDetailScreen::InstEmployeeDetailScreen(RecordLists& lists, std::string employeeId, QString language,
                                                   QString currency, std::function<void()> onChanged, QWidget* parent)
    : InstDetailScreen(lists, word(), std::move(employeeId), std::move(language), std::move(currency),
                       std::move(onChanged), parent)
{
    // The labels and the model must exist before build(), which places them. The language and
    // currency come from the members, as the parameters were moved into the base.
    m_salary = plainLabel(QString(), m_card, QStringLiteral("salaryLine"));
    m_next = plainLabel(QString(), m_card, QStringLiteral("nextSalaryLine"));
    m_model = new EmployeeHistoryModel(m_language, m_currency, this);
    build({QStringLiteral("instEmployeeDetailScreen"), "employee_balance", {m_salary, m_next}, kActions,
           [this](const QString& type) { addTx(type); }, m_model, EmployeeHistoryModel::AmountColumn, 120,
           EmployeeHistoryModel::GlyphColumn, QStringLiteral("historyRows"), "employees.history",
           "no_salary_history"});
    // build() reacts to later loads, so the first display needs its own call. Inside this
    // constructor the virtual call reaches this class's refresh().
    refresh();
}

void InstEmployeeDetailScreen::refresh()
{
    const std::optional<Record> employee = current();
    if (!employee)
        return;
    const double owed = employeeOutstanding(*employee);
    m_salary->setText(QStringLiteral("%1: %2").arg(
            t("salary"), isolatedLtr(shownMoney(numberOf(*employee, "salary"), m_currency))));
    m_next->setText(QStringLiteral("%1: %2").arg(
            t("next_salary"), isolatedLtr(EmployeePayroll::dateText(inst::text(*employee, "salaryDate")))));
    // The model takes the employee before showBalance(), which uses its row count to choose
    // between the table and the hint.
    m_model->setEmployee(*employee);
    // An amount owed of 250 colours the card red; 0 or a negative amount makes it green.
    showBalance(owed, owed > 0.0 ? LedgioTheme::rgb(ColourRole::DangerText) : LedgioTheme::rgb(ColourRole::SuccessText), m_model->rowCount());
}

void InstEmployeeDetailScreen::addTx(const QString& type)
{
    QPointer<InstEmployeeDetailScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    const std::string id = m_id;
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new PayrollEntrySheet(language, type, currency, [self, id, type](double amount, QString note) {
            // The employee is looked up by id when the sheet is saved, so the entry is applied to
            // the record as it then stands in the list. If the page is gone, ok is false and the
            // list is not touched.
            const bool ok = self && self->m_lists.update(word(), id, [&](Record& employee) {
                EmployeePayroll::addEntry(employee, type, amount, note, Clock::now());
            });
            // The task goes back to the sheet, and commit() accepts the null pointer of a page
            // that has closed.
            return commit(self, ok);
        }, sheet);
    });
}

}  // namespace ledgio
