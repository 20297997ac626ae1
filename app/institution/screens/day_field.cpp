#include "institution/screens/day_field.h"

#include "core/number_text.h"
#include "institution/day_text.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ledgio {

namespace {

QDate dayOf(const DateTime& moment)
{
    return QDateTime::fromMSecsSinceEpoch(moment.millisSinceEpoch()).date();
}

}  // namespace

void DayField::show(QPushButton* field, const QString& label, const std::optional<DateTime>& day,
                    const QString& language)
{
    // A field to tap rather than an action: the day in black once one is
    // chosen, the label alone in grey before.
    const QString look = QStringLiteral("QPushButton { background: white; color: %1; font-weight: normal; "
                                        "border: 1px solid #BDBDBD; border-radius: 8px; padding: 8px 12px; "
                                        "text-align: %2; }");
    const QString side = language == QLatin1String("ar") ? QStringLiteral("right") : QStringLiteral("left");
    if (day) {
        field->setText(QStringLiteral("📅 %1: %2").arg(label, isolatedLtr(dayText(*day))));
        field->setStyleSheet(look.arg(QStringLiteral("black"), side));
    } else {
        field->setText(QStringLiteral("📅 ") + label);
        field->setStyleSheet(look.arg(QColor(LedgioTheme::kGreyText).name(), side));
    }
}

QDialog* DayField::open(QWidget* parent, const QString& title, const std::optional<DateTime>& current, bool pastOnly,
                        const QString& language, std::function<void(const DateTime&)> onPicked)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    const QDate today = dayOf(Clock::now());
    if (pastOnly)
        calendar->setDateRange(QDate(2000, 1, 1), today);
    else
        calendar->setDateRange(today, QDate(today.year() + 10, 1, 1));
    calendar->setSelectedDate(
            std::clamp(current ? dayOf(*current) : today, calendar->minimumDate(), calendar->maximumDate()));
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
        if (onPicked)
            onPicked(DateTime::fromLocalParts(day.year(), day.month(), day.day()));
    });
    dialog->setLayoutDirection(parent ? parent->layoutDirection() : Qt::LeftToRight);
    dialog->open();
    return dialog;
}

}  // namespace ledgio
