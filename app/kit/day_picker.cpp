/*
 * Opens a calendar dialog for choosing one day within a range and hands the day to a callback.
 * Confirming by button or by activating a day ends in the dialog's accepted signal, and only there
 * is the selection read; cancelling calls nothing. The calendar's language setup is a function of
 * its own, so it can serve any other calendar widget too.
 */
#include "kit/day_picker.h"

#include "l10n/app_localizations.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ledgio {

void setCalendarLanguage(QCalendarWidget* calendar, const QString& language)
{
    // English is the fallback for every language other than "ar" and "fr".
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    if (language == QLatin1String("ar"))
        locale = QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates);  // standard month names, Western digits
    else if (language == QLatin1String("fr"))
        locale = QLocale(QLocale::French, QLocale::France);
    calendar->setLocale(locale);
    // A screen reader names the grid of days and the month arrows, which
    // show no text of their own.
    const QString days = LedgioLocalizations::t(language, QStringLiteral("calendar.days"));
    calendar->setAccessibleName(days);
    // These children are found by the object names Qt gives them inside the calendar. A lookup
    // that finds nothing is skipped, which leaves that part without a name but does no other harm.
    if (auto* view = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview")))
        view->setAccessibleName(days);
    for (const auto& [button, key] : {std::pair{"qt_calendar_prevmonth", "calendar.previous_month"},
                                      std::pair{"qt_calendar_nextmonth", "calendar.next_month"}}) {
        if (auto* arrow = calendar->findChild<QWidget*>(QString::fromLatin1(button))) {
            const QString name = LedgioLocalizations::t(language, QString::fromLatin1(key));
            arrow->setAccessibleName(name);
            arrow->setToolTip(name);
        }
    }
}

// The range must be in order, first not after last, because std::clamp is undefined otherwise.
QDialog* openDayPicker(QWidget* parent, const QString& title, const QString& language, const QDate& shown,
                       const QDate& first, const QDate& last, std::function<void(const QDate&)> onPicked)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("datePicker"));
    // The returned pointer is valid only until the dialog closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setLayoutDirection(parent ? parent->layoutDirection() : Qt::LeftToRight);
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    setCalendarLanguage(calendar, language);
    calendar->setObjectName(QStringLiteral("calendar"));
    // Days only, as every picker of the program shows them: no week numbers.
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    // A day outside the range moves to the nearer end: with 1 to 31 March, 15 April selects 31
    // March. An invalid date selects the first day.
    calendar->setSelectedDate(shown.isValid() ? std::clamp(shown, first, last) : first);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // The standard buttons keep their roles and only their words change, so the one labelled
    // "save" still emits accepted.
    buttons->button(QDialogButtonBox::Ok)->setText(LedgioLocalizations::t(language, QStringLiteral("save")));
    buttons->button(QDialogButtonBox::Cancel)->setText(LedgioLocalizations::t(language, QStringLiteral("cancel")));
    // Words alone, as on the program's other buttons, without the toolkit's stock pictures.
    for (QAbstractButton* button : buttons->buttons())
        button->setIcon(QIcon());
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // A double click or Enter on a day confirms it without the button.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    // The calendar is a child of the dialog, so it still exists when this runs. The callback is
    // moved into the handler, and an empty one is allowed.
    QObject::connect(dialog, &QDialog::accepted, dialog, [calendar, onPicked = std::move(onPicked)] {
        const QDate day = calendar->selectedDate();
        if (onPicked && day.isValid())
            onPicked(day);
    });
    // open returns at once, so the day arrives later through onPicked and not from this call.
    dialog->open();
    return dialog;
}

}  // namespace ledgio
