/*
 * Builds the form for one payment and hands a finished copy to the callback once its amount is
 * accepted. The sheet keeps a paid date and a planned date side by side, and the tick box decides
 * which of the two is shown, changed and opened in the calendar. A change of the tick or of the
 * day ends in showDate, which rewrites the date button. Saving stops at the first refusal with the
 * sheet still open; otherwise the callback runs first and the route closes after it.
 */
#include "documents/screens/inst_payment_sheet.h"

#include "core/audit.h"
#include "core/date_time.h"
#include "core/local_day.h"
#include "core/number_text.h"
#include "documents/inst_document_draft.h"
#include "documents/inst_texts.h"
#include "kit/day_picker.h"
#include "kit/desktop_layout.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "l10n/app_localizations.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ledgio {

InstPaymentSheet::InstPaymentSheet(const QString& language, const QString& currency, const InstDocument& document,
                                   std::optional<InstPayment> payment, std::function<void(InstPayment)> onSaved,
                                   QWidget* parent)
    : FormSheet(language, itr(language, payment ? QStringLiteral("edit_payment") : QStringLiteral("add_payment")), parent),
      m_currency(currency), m_document(document), m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("instPaymentSheet"));
    if (payment) {
        m_payment = *payment;
    } else {
        // A new payment gets its id here, before any saving, so the checks against the document
        // and the saved payment use the same one. An edited payment keeps the id it came with.
        m_payment.id = Audit::newId();
    }
    // An empty string counts as no paid date, so such a payment opens unticked instead of ticked
    // with a blank date.
    m_paidDate = m_payment.paidDate && !m_payment.paidDate->empty() ? m_payment.paidDate : std::nullopt;
    m_dueDate = m_payment.dueDate;

    m_label = new QLineEdit(QString::fromStdString(m_payment.label), this);
    m_label->setObjectName(QStringLiteral("paymentLabel"));
    QList<QWidget*> order;
    auto* chips = new QWidget(this);
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    for (const char* key : {"advance", "milestone", "final_payment"}) {
        auto* chip = new QPushButton(itr(language, QString::fromLatin1(key)), chips);
        chip->setObjectName(QStringLiteral("chip_") + QString::fromLatin1(key));
        // A chip replaces the whole label with its own translated text; the amount and the dates
        // stay as they are.
        connect(chip, &QPushButton::clicked, this, [this, chip] { m_label->setText(chip->text()); });
        row->addWidget(chip);
        order << chip;
    }
    row->addStretch();
    form()->addRow(chips);
    form()->addRow(itr(language, QStringLiteral("payment_label")), m_label);
    // An amount of 0 leaves the field blank, so a new payment has no 0 to delete before typing.
    m_amount = new QLineEdit(m_payment.amount > 0 ? editableNumber(m_payment.amount) : QString(), this);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_amount);
    // Return in either line of the sheet saves it, as in the amount.
    for (QLineEdit* line : {m_label, m_amount})
        saveOnReturn(line);
    const QString amountLabel = itr(language, QStringLiteral("amount")) + QStringLiteral(" (") + currency + QLatin1Char(')');
    m_amount->setAccessibleName(amountLabel);
    form()->addRow(amountLabel, FieldProblem::wrap(m_amount));
    watchNumber(m_amount, NumberField::NonNegative);
    // Ticked means paid: the box keeps one label, so that an unticked box
    // never reads as "unpaid" ticked off. The date box under it tells the
    // date paid or planned.
    m_paid = new QCheckBox(itr(language, QStringLiteral("paid")), this);
    m_paid->setObjectName(QStringLiteral("paidSwitch"));
    // The tick is set before its signal is connected, so opening the sheet cannot stamp today's
    // date. That is also why the constructor calls showDate itself further down.
    m_paid->setChecked(m_paidDate.has_value());
    form()->addRow(m_paid);
    m_date = new QPushButton(this);
    m_date->setObjectName(QStringLiteral("paymentDate"));
    form()->addRow(m_date);
    // Ticking fills in the current time only when no paid date is held. Unticking leaves
    // m_paidDate alone, so a tick taken off by mistake and put back shows the earlier date again.
    connect(m_paid, &QCheckBox::toggled, this, [this](bool on) {
        if (on && !m_paidDate)
            m_paidDate = Clock::now().toIso();
        showDate();
    });
    connect(m_date, &QPushButton::clicked, this, [this] {
        // The sheet may be destroyed while the calendar is open. The guarded pointer goes in as a
        // parameter because a coroutine keeps its own copy of its parameters, whereas captures
        // would end with the temporary lambda.
        QPointer<InstPaymentSheet> self(this);
        [](QPointer<InstPaymentSheet> self) -> QCoro::Task<> {
            // It opens on the day chosen so far, today when there is none.
            const QDate shown = self->chosenDay().value_or(
                localDay(Clock::now()));
            const QString language = self->language();
            const auto picked = co_await showAdaptiveSheet<QDate>(self, [shown, language](QWidget* sheet) -> QWidget* {
                auto* calendar = new QCalendarWidget(sheet);
                setCalendarLanguage(calendar, language);
                calendar->setObjectName(QStringLiteral("paymentCalendar"));
                // The range is set before the selected day, which must lie within it. Only a click
                // on a day closes the calendar with a result; leaving it another way keeps the
                // date as it was.
                calendar->setDateRange(QDate(2020, 1, 1), QDate(2100, 1, 1));
                calendar->setSelectedDate(shown);
                calendar->setMinimumSize(360, 280);
                QObject::connect(calendar, &QCalendarWidget::clicked, calendar,
                                 [calendar](QDate date) { Navigator::closeRoute(calendar, date); });
                return calendar;
            });
            if (self && picked && picked->isValid())
                self->pickDay(picked->year(), picked->month(), picked->day());
        }(self);
    });
    showDate();
    // The chips come first, as they stand above the fields.
    order << m_label << m_amount << m_paid << m_date;
    setFieldOrder(order);
}

void InstPaymentSheet::pickDay(int year, int month, int day)
{
    // The day is taken as local and stored as ISO text. It goes to the date the tick box points
    // at, and the other date is untouched: a day picked while unticked changes only the planned
    // one.
    const std::string iso = DateTime::fromLocalParts(year, month, day).toIso();
    if (m_paid->isChecked())
        m_paidDate = iso;
    else
        m_dueDate = iso;
    showDate();
}

// Gives no day when the date in use is unset, empty or does not parse; the calendar then opens on
// today.
std::optional<QDate> InstPaymentSheet::chosenDay() const
{
    const std::optional<std::string>& iso = m_paid->isChecked() ? m_paidDate : m_dueDate;
    if (!iso || iso->empty())
        return std::nullopt;
    const auto when = DateTime::parse(*iso);
    if (!when)
        return std::nullopt;
    return localDay(*when);
}

void InstPaymentSheet::showDate()
{
    const bool paid = m_paid->isChecked();
    m_date->setText(QStringLiteral("📅  ") + itr(language(), paid ? QStringLiteral("paid_on") : QStringLiteral("planned_date"))
                    + QStringLiteral(": ") + isolatedLtr(instDate(paid ? m_paidDate : m_dueDate)));
}

bool InstPaymentSheet::save()
{
    // Works on a copy, so a refusal further down leaves m_payment as it was and the next attempt
    // starts from the same values.
    InstPayment payment = m_payment;
    payment.label = m_label->text().trimmed().toStdString();
    if (payment.label.empty())
        payment.label = itr(language(), QStringLiteral("amount")).toStdString();
    // A refused amount keeps the sheet open with its reason, and what was
    // typed with it; nothing is stored in its place. A blank or 0 amount is
    // refused too, rather than closing the sheet over the typed label.
    const TypedNumber typed = readTypedNumber(m_amount->text(), NumberField::NonNegative);
    if (!typed.value) {
        FieldProblem::show(m_amount, numberProblemText(typed.problem, language()));
        return false;
    }
    // The NonNegative reading lets 0 through, so it needs this refusal of its own.
    if (*typed.value <= 0) {
        FieldProblem::show(m_amount, itr(language(), QStringLiteral("amount_above_zero")));
        return false;
    }
    // The payments, paid and planned, never come to more than the document.
    if (m_document.passesTotal(m_payment.id, *typed.value)) {
        // The reason names both the document's total and what is left to schedule with this
        // payment's id, so the user can see which amount would fit.
        FieldProblem::show(m_amount, LedgioLocalizations::fill(
                                             itr(language(), QStringLiteral("payments_above_total")),
                                             {{QStringLiteral("{total}"), isolatedLtr(shownMoney(m_document.total(), m_currency))},
                                              {QStringLiteral("{left}"),
                                               isolatedLtr(shownMoney(m_document.leftToSchedule(m_payment.id), m_currency))}}));
        return false;
    }
    payment.amount = *typed.value;
    payment.dueDate = m_dueDate;
    // An unticked box saves no paid date, even if one is still held in the sheet. The planned date
    // is saved either way, so marking a payment paid does not lose the day it was planned for.
    payment.paidDate = m_paid->isChecked() ? std::optional<std::string>(m_paidDate.value_or(Clock::now().toIso())) : std::nullopt;
    if (m_onSaved)
        m_onSaved(payment);
    Navigator::closeRoute(this, true);
    return true;
}

}  // namespace ledgio
