/*
 * Collects the terms of a contract in a form and hands them to a callback; the contract list is
 * not touched here. Client, phone, title, value and the monthly switch are read from their
 * controls, while the two dates are held in m_start and m_end and merely shown on buttons. Picking
 * or clearing a day therefore changes the member first and then calls showDates(). On save, one
 * ContractInput is put together, checked by ContractFinance::check() and, if accepted, passed on
 * before the route closes.
 */
#include "institution/screens/contract_sheet.h"

#include "core/local_day.h"
#include "core/number_text.h"
#include "core/shown_dates.h"
#include "institution/screens/contract_widgets.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/unsaved_input.h"
#include "l10n/app_localizations.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ledgio {

// `start` is taken by value and its dates are copied into the members, so the sheet works on its
// own copy and closing it without saving leaves the caller's data alone.
ContractSheet::ContractSheet(const QString& language, const QString& currency, const QString& heading,
                             ContractFinance::ContractInput start,
                             std::function<void(const ContractFinance::ContractInput&)> onSave, QWidget* parent)
    : FormSheet(language, heading, parent), m_onSave(std::move(onSave)), m_start(start.start), m_end(start.end)
{
    const auto t = [&language](const char* key) { return LedgioLocalizations::t(language, QString::fromLatin1(key)); };
    m_client = new QLineEdit(start.client, this);
    m_client->setObjectName(QStringLiteral("clientField"));
    m_phone = new QLineEdit(start.phone, this);
    m_phone->setObjectName(QStringLiteral("phoneField"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_title = new QLineEdit(start.title, this);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_value = new QLineEdit(start.valueText, this);
    m_value->setObjectName(QStringLiteral("valueField"));
    m_value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_value);
    m_startButton = new QPushButton(this);
    m_startButton->setObjectName(QStringLiteral("startDateButton"));
    connect(m_startButton, &QPushButton::clicked, this, [this] { openStartPicker(); });
    m_endButton = new QPushButton(this);
    m_endButton->setObjectName(QStringLiteral("endDateButton"));
    connect(m_endButton, &QPushButton::clicked, this, [this] { openEndPicker(); });
    m_clearEnd = new QPushButton(QStringLiteral("✕"), this);
    m_clearEnd->setObjectName(QStringLiteral("clearEndButton"));
    m_clearEnd->setToolTip(t("contracts.no_end"));
    m_clearEnd->setAccessibleName(m_clearEnd->toolTip());
    // The width follows the button's natural height, which keeps the single sign in a nearly
    // square button at any font size: a height of 24 gives a width of 32.
    m_clearEnd->setFixedWidth(m_clearEnd->sizeHint().height() + 8);
    // An empty m_end is how "no end date" is held. showDates() then changes the button's text and
    // disables this one.
    connect(m_clearEnd, &QPushButton::clicked, this, [this] {
        m_end.reset();
        showDates();
    });
    // The end date and its clearing button share one form row; the stretch gives the date the
    // spare width.
    auto* endRow = new QHBoxLayout();
    endRow->addWidget(m_endButton, 1);
    endRow->addWidget(m_clearEnd);
    m_monthly = new QCheckBox(t("monthly_recurring"), this);
    m_monthly->setObjectName(QStringLiteral("monthlySwitch"));
    m_monthly->setChecked(start.monthlyRecurring);

    const QString valueLabel = QStringLiteral("%1 (%2)").arg(t("contract_value"), currency);
    m_client->setAccessibleName(t("contract_client"));
    m_phone->setAccessibleName(t("shop_phone"));
    m_title->setAccessibleName(t("contract_title"));
    m_value->setAccessibleName(valueLabel);
    m_startButton->setAccessibleName(t("start_date"));
    m_endButton->setAccessibleName(t("end_date"));
    // Client, title and value are wrapped because save() may show a problem at them. The phone is
    // added plain, as save() reports nothing about it.
    form()->addRow(t("contract_client"), FieldProblem::wrap(m_client));
    form()->addRow(t("shop_phone"), m_phone);
    form()->addRow(t("contract_title"), FieldProblem::wrap(m_title));
    form()->addRow(valueLabel, FieldProblem::wrap(m_value));
    watchNumber(m_value, NumberField::NonNegative);
    form()->addRow(t("start_date"), m_startButton);
    form()->addRow(t("end_date"), endRow);
    form()->addRow(QString(), m_monthly);
    // The clearing button comes right after the end date it clears, as in the row on screen. A
    // control added to the form needs its place in this list too.
    setFieldOrder({m_client, m_phone, m_title, m_value, m_startButton, m_endButton, m_clearEnd, m_monthly});
    saveOnReturn(m_client);
    saveOnReturn(m_phone);
    saveOnReturn(m_title);
    saveOnReturn(m_value);
    // The date buttons were made without text, and the clearing button gets its enabled state here
    // as well.
    showDates();
    m_client->setFocus();
    // A day picked or cleared and not saved is input too, and so is the switch.
    UnsavedInput::watch(
        this,
        [this, openingStart = start.start, openingEnd = start.end, openingMonthly = start.monthlyRecurring] {
            return !(m_start == openingStart) || m_end != openingEnd || m_monthly->isChecked() != openingMonthly;
        },
        UnsavedInput::discardQuestion(language));
}

// Has to run after each change of m_start or m_end, since the buttons do not follow the members by
// themselves.
void ContractSheet::showDates()
{
    m_startButton->setText(QStringLiteral("📅 ") + shownDay(ContractFinance::dayOf(m_start)));
    m_endButton->setText(QStringLiteral("📅 ")
                         + (m_end ? shownDay(ContractFinance::dayOf(*m_end))
                                  : LedgioLocalizations::t(language(), QStringLiteral("contracts.no_end_date"))));
    // Without an end there is nothing to clear.
    m_clearEnd->setEnabled(m_end.has_value());
}

QDialog* ContractSheet::openStartPicker()
{
    // The latest start offered depends on the current moment, so the clock is read at each opening
    // and not once for the life of the sheet.
    const DateTime now = Clock::now();
    return ContractWidgets::openDayPicker(this, language(), ContractFinance::dayOf(m_start),
                                          ContractFinance::firstStartDay(), ContractFinance::lastStartDay(now),
                                          [this](const QDate& day) {
                                              // The day is stored as its local midnight, so a time
                                              // of day in the earlier start is not kept.
                                              m_start = localMidnight(day);
                                              showDates();
                                          });
}

QDialog* ContractSheet::openEndPicker()
{
    // Read once and used for both limits, so an opening right at midnight cannot take its first
    // and last day from different dates.
    const DateTime now = Clock::now();
    // A stored end already past opens the picker on today, the nearest day
    // it offers; the stored end stays unless a day is picked.
    const QDate shown = m_end ? ContractFinance::dayOf(*m_end) : ContractFinance::firstEndDay(now);
    // With no end set, the calendar opens on the first day it offers, but m_end stays empty until
    // a day is picked.
    return ContractWidgets::openDayPicker(this, language(), shown, ContractFinance::firstEndDay(now),
                                          ContractFinance::lastEndDay(now), [this](const QDate& day) {
                                              m_end = localMidnight(day);
                                              showDates();
                                          });
}

bool ContractSheet::save()
{
    // The values are matched to the fields of ContractInput by position, so their order here has
    // to follow that struct. Several neighbours are texts, and a swap among them would still
    // compile.
    const ContractFinance::ContractInput input{m_client->text(), m_phone->text(), m_title->text(), m_value->text(),
                                               m_start, m_end, m_monthly->isChecked()};
    // The check gives back one problem at a time, so each attempt marks one field, and a further
    // one shows at the next save.
    switch (ContractFinance::check(input)) {
    case ContractFinance::ContractProblem::NoClient:
        FieldProblem::show(m_client, LedgioLocalizations::t(language(), QStringLiteral("contracts.client_required")));
        return false;
    case ContractFinance::ContractProblem::NoTitle:
        FieldProblem::show(m_title, LedgioLocalizations::t(language(), QStringLiteral("contracts.title_required")));
        return false;
    // The check says that the value is unusable but not why, so the text is read again for the
    // reason. If it reads as a number without a problem, the refusal is put down to the sign and
    // the message for a negative number is shown.
    case ContractFinance::ContractProblem::BadValue: {
        const NumberProblem problem = readTypedNumber(m_value->text()).problem;
        FieldProblem::show(m_value, problem == NumberProblem::None
                                            ? numberProblemText(NumberProblem::Negative, language())
                                            : numberProblemText(problem, language()));
        return false;
    }
    // Named instead of left to a default, so that compilers which warn about unhandled enum values
    // point here when a new problem is added. Without a case of its own, such a problem would fall
    // through to the save below.
    case ContractFinance::ContractProblem::None:
        break;
    }
    // Hands on the very input that was checked, not a second reading of the fields.
    if (m_onSave)
        m_onSave(input);
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

}  // namespace ledgio
