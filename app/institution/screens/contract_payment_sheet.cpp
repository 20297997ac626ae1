/*
 * Collects one payment in a form and passes it on without storing anything itself. The text fields
 * and the switch hold their own state, while the date lives in m_date and the button merely shows
 * it, so a change of m_date is followed by showDate(). save() checks the amount, hands the held
 * values to the callback and then closes the route.
 */
#include "institution/screens/contract_payment_sheet.h"

#include "core/local_day.h"
#include "core/number_text.h"
#include "institution/screens/contract_widgets.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/unsaved_input.h"
#include "l10n/app_localizations.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ledgio {

ContractPaymentSheet::ContractPaymentSheet(const QString& language, const QString& currency, const QString& heading,
                                           ContractFinance::PaymentInput start,
                                           std::function<void(const ContractFinance::PaymentInput&)> onSave,
                                           QWidget* parent)
    : FormSheet(language, heading, parent), m_onSave(std::move(onSave)), m_date(start.date)
{
    // Captures the parameter by reference, which is fine for a helper used in this constructor
    // alone.
    const auto t = [&language](const char* key) { return LedgioLocalizations::t(language, QString::fromLatin1(key)); };
    m_amount = new QLineEdit(start.amountText, this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_amount);
    m_note = new QLineEdit(start.note, this);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_dateButton = new QPushButton(this);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { openDatePicker(); });
    m_paid = new QCheckBox(t("mark_paid"), this);
    m_paid->setObjectName(QStringLiteral("paidSwitch"));
    m_paid->setChecked(start.paid);

    const QString amountLabel = QStringLiteral("%1 (%2)").arg(t("amount"), currency);
    m_amount->setAccessibleName(amountLabel);
    m_note->setAccessibleName(t("note"));
    m_dateButton->setAccessibleName(t("date"));
    form()->addRow(amountLabel, FieldProblem::wrap(m_amount));
    // Watched as not negative, which is looser than save(): an amount of 0 is turned down there.
    watchNumber(m_amount, NumberField::NonNegative);
    form()->addRow(t("note"), m_note);
    form()->addRow(QString(), m_dateButton);
    form()->addRow(QString(), m_paid);
    setFieldOrder({m_amount, m_note, m_dateButton, m_paid});
    saveOnReturn(m_amount);
    saveOnReturn(m_note);
    showDate();
    m_amount->setFocus();
    // This test covers the date and the switch by comparing them with their opening values, so a
    // switch flipped twice counts as unchanged. The opening values are copied into the lambda
    // because it outlives the constructor's parameters.
    UnsavedInput::watch(
        this,
        [this, openingDate = start.date, openingPaid = start.paid] {
            return !(m_date == openingDate) || m_paid->isChecked() != openingPaid;
        },
        UnsavedInput::discardQuestion(language));
}

void ContractPaymentSheet::showDate()
{
    // Both texts go through one arg() call, so a percent sign in the first is not taken for a
    // place to fill.
    m_dateButton->setText(QStringLiteral("📅 %1: %2 ✎")
                              .arg(LedgioLocalizations::t(language(), QStringLiteral("date")),
                                   ContractFinance::fmtDate(toQString(m_date.toIso()))));
}

QDialog* ContractPaymentSheet::openDatePicker()
{
    // A date outside the offered days opens on the nearest one; the payment
    // keeps its date unless a day is picked.
    return ContractWidgets::openDayPicker(this, language(), ContractFinance::dayOf(m_date),
                                          ContractFinance::firstPaymentDay(), ContractFinance::lastPaymentDay(),
                                          [this](const QDate& day) {
                                              // A picked day becomes its local midnight, so a time
                                              // of day held before is dropped. The change stays in
                                              // the sheet until save().
                                              m_date = localMidnight(day);
                                              showDate();
                                          });
}

bool ContractPaymentSheet::save()
{
    // The amount has to be usable before anything is handed on; otherwise the sheet stays open
    // with its input untouched.
    if (!ContractFinance::paymentAmount(m_amount->text())) {
        // Two kinds of refusal are told apart. Text that does not read as a number gets the
        // message for its own problem; text that reads well but is refused as a payment, such as
        // "0", is told that the amount must be above zero.
        const NumberProblem problem = readTypedNumber(m_amount->text()).problem;
        FieldProblem::show(m_amount, problem == NumberProblem::None
                                             ? LedgioLocalizations::t(language(), QStringLiteral("contracts.amount_above_zero"))
                                             : numberProblemText(problem, language()));
        return false;
    }
    // Runs before the route closes, while the fields can still be read. The amount goes out as
    // typed text, so the receiver has to read the number itself. An empty callback is skipped, as
    // calling it would throw.
    if (m_onSave)
        m_onSave(ContractFinance::PaymentInput{m_amount->text(), m_note->text(), m_date, m_paid->isChecked()});
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

}  // namespace ledgio
