/*
 * Dresses a push button as a date field and opens the calendar that fills it. The chosen day
 * belongs to the caller: show() displays what it is given, and a pick comes back through a
 * callback, so the caller has to store the day and call show() again. Stored moments become
 * calendar days, and picked days become moments, by local time.
 */
#include "institution/screens/day_field.h"

#include "core/local_day.h"
#include "core/number_text.h"
#include "institution/inst_fields.h"
#include "institution/screens/inst_screen_kit.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QDate>
#include <QDialog>
#include <QPushButton>

namespace ledgio {

void DayField::show(QPushButton* field, const QString& label, const std::optional<DateTime>& day,
                    const QString& language)
{
    // A field to tap rather than an action: the day in black once one is
    // chosen, the label alone in grey before.
    const QString look = QStringLiteral("QPushButton { background: @card; color: %1; font-weight: normal; "
                                        "border: 1px solid @borderStrong; border-radius: 8px; padding: 8px 12px; "
                                        "text-align: %2; }");
    const QString side = language == QLatin1String("ar") ? QStringLiteral("right") : QStringLiteral("left");
    if (day) {
        // The date is isolated as left-to-right text, so its digits and separators keep their
        // order inside an Arabic label.
        field->setText(QStringLiteral("📅 %1: %2").arg(label, isolatedLtr(inst::fmtDate(*day))));
        LedgioTheme::setSheet(field, look.arg(QStringLiteral("@text"), side));
    } else {
        field->setText(QStringLiteral("📅 ") + label);
        LedgioTheme::setSheet(field, look.arg(QStringLiteral("@mutedText"), side));
    }
}

QDialog* DayField::open(QWidget* parent, const QString& title, const std::optional<DateTime>& current, bool pastOnly,
                        const QString& language, std::function<void(const DateTime&)> onPicked)
{
    const QDate today = localDay(Clock::now());
    const inst::PickableDays days = inst::pickableDays(pastOnly, today);
    // With no current day this stays empty, and firstShownDay() chooses the start from the allowed
    // days and today.
    const std::optional<QDate> shown = current ? std::optional<QDate>(localDay(*current)) : std::nullopt;
    return inst::openCalendar(parent, title, language, inst::firstShownDay(shown, days, today), days,
                              [onPicked = std::move(onPicked)](const QDate& day) {
                                  // Calling an empty std::function throws, so without a callback a
                                  // pick does nothing.
                                  if (onPicked)
                                      onPicked(localMidnight(day));
                              });
}

}  // namespace ledgio
