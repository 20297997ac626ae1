#include "kit/day_picker.h"

#include "l10n/app_localizations.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ledgio {

void setCalendarLanguage(QCalendarWidget* calendar, const QString& language)
{
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    if (language == QLatin1String("ar"))
        locale = QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates);  // standard month names, Western digits
    else if (language == QLatin1String("fr"))
        locale = QLocale(QLocale::French, QLocale::France);
    calendar->setLocale(locale);
}

QDialog* openDayPicker(QWidget* parent, const QString& title, const QString& language, const QDate& shown,
                       const QDate& first, const QDate& last, std::function<void(const QDate&)> onPicked)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setLayoutDirection(parent ? parent->layoutDirection() : Qt::LeftToRight);
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    setCalendarLanguage(calendar, language);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(shown.isValid() ? std::clamp(shown, first, last) : first);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(LedgioLocalizations::t(language, QStringLiteral("save")));
    buttons->button(QDialogButtonBox::Cancel)->setText(LedgioLocalizations::t(language, QStringLiteral("cancel")));
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    QObject::connect(dialog, &QDialog::accepted, dialog, [calendar, onPicked = std::move(onPicked)] {
        const QDate day = calendar->selectedDate();
        if (onPicked && day.isValid())
            onPicked(day);
    });
    dialog->open();
    return dialog;
}

}  // namespace ledgio
