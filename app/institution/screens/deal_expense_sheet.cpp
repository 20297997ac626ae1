/*
 * Collects one expense and passes it to the add callback given at construction. save() checks the
 * fields and starts run(), which waits for the callback and closes the sheet on a true answer.
 * m_running spans that wait: run() sets and clears it, and save() reads it to drop a second
 * request. The date has no empty state, since it starts at the opening moment and a pick replaces
 * it.
 */
#include "institution/screens/deal_expense_sheet.h"

#include "core/detached.h"
#include "core/local_day.h"
#include "core/number_text.h"
#include "institution/contract_finance.h"
#include "institution/screens/contract_widgets.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/theme.h"
#include "kit/unsaved_input.h"
#include "l10n/app_localizations.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ledgio {

DealExpenseSheet::DealExpenseSheet(const QString& language, const QString& currency, DateTime opened, Add add,
                                   QWidget* parent)
    : FormSheet(language, LedgioLocalizations::t(language, QStringLiteral("add_expense")), parent),
      m_add(std::move(add)), m_date(opened)
{
    const auto t = [&language](const char* key) { return LedgioLocalizations::t(language, QString::fromLatin1(key)); };
    setAccent(LedgioTheme::colour(ColourRole::Danger));
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_amount);
    m_dateButton = new QPushButton(this);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { openDatePicker(); });

    const QString amountLabel = QStringLiteral("%1 (%2)").arg(t("amount"), currency);
    m_description->setAccessibleName(t("description"));
    m_amount->setAccessibleName(amountLabel);
    m_dateButton->setAccessibleName(t("date"));
    form()->addRow(t("description"), FieldProblem::wrap(m_description));
    form()->addRow(amountLabel, FieldProblem::wrap(m_amount));
    // Saving is stricter than this watch: zero is not negative, yet save() refuses it.
    watchNumber(m_amount, NumberField::NonNegative);
    form()->addRow(QString(), m_dateButton);
    setFieldOrder({m_description, m_amount, m_dateButton});
    saveOnReturn(m_description);
    saveOnReturn(m_amount);
    showDate();
    m_description->setFocus();
    // The date has no text field behind it, so a change is found by comparing with the opening
    // moment. A pick drops the time of day: opened at 14:30, picking that same day gives 00:00 and
    // counts as a change.
    UnsavedInput::watch(
        this, [this, opened] { return !(m_date == opened); }, UnsavedInput::discardQuestion(language));
}

void DealExpenseSheet::showDate()
{
    m_dateButton->setText(QStringLiteral("📅 %1: %2 ✎")
                              .arg(LedgioLocalizations::t(language(), QStringLiteral("date")),
                                   isolatedLtr(ContractFinance::fmtDate(toQString(m_date.toIso())))));
}

QDialog* DealExpenseSheet::openDatePicker()
{
    return ContractWidgets::openDayPicker(this, language(), ContractFinance::dayOf(m_date),
                                          ContractFinance::firstPaymentDay(), ContractFinance::lastPaymentDay(),
                                          [this](const QDate& day) {
                                              m_date = localMidnight(day);
                                              showDate();
                                          });
}

bool DealExpenseSheet::save()
{
    if (m_running)
        return false;
    const QString description = m_description->text().trimmed();
    const std::optional<double> amount = ContractFinance::paymentAmount(m_amount->text());
    // Both fields are checked before returning, so a blank description and a bad amount are
    // reported together.
    bool ok = true;
    if (description.isEmpty()) {
        FieldProblem::show(m_description, LedgioLocalizations::t(language(), QStringLiteral("deals.description_required")));
        ok = false;
    }
    if (!amount) {
        // paymentAmount() says that the text was refused but not why, so it is read again. Text
        // that is a proper number, such as 0, has no reading problem, and the message is then that
        // the amount must be above zero.
        const NumberProblem problem = readTypedNumber(m_amount->text()).problem;
        FieldProblem::show(m_amount, problem == NumberProblem::None
                                             ? LedgioLocalizations::t(language(), QStringLiteral("contracts.amount_above_zero"))
                                             : numberProblemText(problem, language()));
        ok = false;
    }
    if (!ok)
        return false;
    detached(run(description, m_date, *amount));
    // The outcome is not known yet, so the answer is false here too; run() closes the sheet later.
    return false;
}

// The parameters are taken by value because the coroutine outlives the locals of save() once it
// waits.
QCoro::Task<> DealExpenseSheet::run(QString description, DateTime date, double amount)
{
    // The sheet can be destroyed during the wait; after it, no member may be touched until this
    // pointer has been checked.
    QPointer<DealExpenseSheet> self(this);
    m_running = true;
    saveButton()->setEnabled(false);
    setCursor(Qt::BusyCursor);
    const bool added = m_add ? co_await m_add(std::move(description), date, amount) : false;
    if (!self)
        co_return;
    // The sheet becomes usable again whatever the answer, so after a false one the typed values
    // are still there for another attempt.
    m_running = false;
    saveButton()->setEnabled(true);
    unsetCursor();
    if (added)
        Navigator::closeRoute(this, QVariant(true));
}

}  // namespace ledgio
