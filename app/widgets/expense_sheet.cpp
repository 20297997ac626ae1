/*
 * Builds an expense form from start values, checks what was typed and hands the result to a
 * callback. The note, amount and category live in their input widgets until save() reads them,
 * while the date lives in m_date, which the calendar dialog changes and showDate() prints on the
 * date button. A save that passes the checks calls the callback and then closes the route with
 * true; Cancel closes the route with no result and leaves the callback alone.
 */
#include "widgets/expense_sheet.h"

#include "utils/number_text.h"
#include "utils/snack.h"

#include "l10n/app_localizations.h"
#include "models/merchant_expense.h"
#include "widgets/navigator.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ledgio {

ExpenseSheet::ExpenseSheet(const QString& language, const QString& currency, const QString& heading, Values start,
                           std::function<void(const Values&)> onSave, QWidget* parent)
    : QWidget(parent), m_language(language), m_onSave(std::move(onSave)), m_date(start.date)
{
    auto t = [&](const QString& key) { return LedgioLocalizations::t(language, key); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 20);
    column->setSpacing(12);
    auto* title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    column->addWidget(title);

    auto* form = new QFormLayout();
    m_note = new QLineEdit(start.title, this);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_amount = new QLineEdit(start.amountText, this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->installEventFilter(this);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("categoryChoice"));
    // Each entry shows the translated label but carries the category's key as its data, so what
    // save() reports does not depend on the language.
    for (const auto& category : MerchantExpense::categories())
        m_category->addItem(t(category.labelKey), category.key);
    // findData gives -1 for a start category that is not in the list; max turns that into 0, so
    // the first entry is selected rather than none.
    m_category->setCurrentIndex(std::max(0, m_category->findData(start.category)));
    m_dateButton = new QPushButton(this);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { openDatePicker(); });
    form->addRow(t(QStringLiteral("note")), m_note);
    form->addRow(QStringLiteral("%1 (%2)").arg(t(QStringLiteral("amount")), currency), m_amount);
    form->addRow(t(QStringLiteral("category")), m_category);
    form->addRow(QString(), m_dateButton);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new QPushButton(t(QStringLiteral("cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new QPushButton(t(QStringLiteral("save")), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Navigator::closeRoute(this); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    setTabOrder(m_note, m_amount);
    setTabOrder(m_amount, m_category);
    setTabOrder(m_category, m_dateButton);
    setTabOrder(m_dateButton, m_cancel);
    setTabOrder(m_cancel, m_save);
    showDate();
    m_note->setFocus();
}

void ExpenseSheet::showDate()
{
    m_dateButton->setText(QStringLiteral("%1: %2").arg(LedgioLocalizations::t(m_language, QStringLiteral("date")),
                                                        MerchantExpense::fmtDate(m_date)));
}

bool ExpenseSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the field handles the release itself, so the selection waits on a
    // zero timer until that is done. A click then selects the whole amount and typing replaces it.
    // With the field as the timer's context, the call is dropped if the field is deleted first.
    if (watched == m_amount && event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, m_amount, [field = m_amount] { field->selectAll(); });
    return QWidget::eventFilter(watched, event);
}

// Returns as soon as the dialog is open: open() does not wait for an answer, so the chosen day
// arrives through the accepted signal. Cancelling leaves m_date as it was. The dialog deletes
// itself on closing, so a caller must not keep the pointer beyond that.
QDialog* ExpenseSheet::openDatePicker()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(LedgioLocalizations::t(m_language, QStringLiteral("date")));
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setDateRange(MerchantExpense::firstPickableDay(), MerchantExpense::lastPickableDay(Clock::now()));
    // The calendar moves a date outside its range to the nearest end, so accepting without a
    // choice then stores that end and not the old date.
    calendar->setSelectedDate(QDateTime::fromMSecsSinceEpoch(m_date.millisSinceEpoch()).date());
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(LedgioLocalizations::t(m_language, QStringLiteral("save")));
    buttons->button(QDialogButtonBox::Cancel)->setText(LedgioLocalizations::t(m_language, QStringLiteral("cancel")));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Activating a day, by a double click or the Return key, counts as OK.
    connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    QPointer<ExpenseSheet> self(this);
    connect(dialog, &QDialog::accepted, this, [self, calendar] {
        if (!self)
            return;
        self->m_date = MerchantExpense::midnightOf(calendar->selectedDate());
        self->showDate();
    });
    // A dialog is a window, and windows do not inherit the layout direction of their parent.
    dialog->setLayoutDirection(layoutDirection());
    dialog->open();
    return dialog;
}

bool ExpenseSheet::save()
{
    // An empty note stops the save without a message, and the sheet stays open.
    if (m_note->text().isEmpty())
        return false;
    // An amount that is typed but is no finite number ("inf", "1e400",
    // "12,5") is refused with the reason; the sheet stays open.
    const QString amount = m_amount->text().trimmed();
    if (!amount.isEmpty() && !parseNumber(amount)) {
        SnackBar bar;
        bar.message = LedgioLocalizations::t(m_language, QStringLiteral("enter_amount"));
        bar.background = QColor::fromRgba(SnackBar::kFailure);
        showAppSnack(this, bar);
        m_amount->setFocus();
        return false;
    }
    // The callback gets the amount as typed: " 12.5 " is checked as "12.5" but passed on with its
    // spaces, and an empty amount is passed on as empty text. It runs before the route closes,
    // while the fields can still be read.
    if (m_onSave)
        m_onSave(Values{m_note->text(), m_amount->text(), m_category->currentData().toString(), m_date});
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

}  // namespace ledgio
