/*
 * Gives a fresh calendar widget one of three languages per data row through setCalendarLanguage,
 * then checks a day name, a month name and a number as the widget's own locale writes them.
 */
#include "kit/day_picker.h"

#include <QCalendarWidget>
#include <QTest>

using namespace ledgio;

// Date pickers speak the chosen language, with the Western digits the rest of
// the application shows.
class CalendarLanguageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("sunday");
        QTest::addColumn<QString>("january");
        QTest::newRow("ar") << "ar" << QStringLiteral("الأحد") << QStringLiteral("يناير");
        QTest::newRow("fr") << "fr" << QStringLiteral("dim.") << QStringLiteral("janvier");
        QTest::newRow("en") << "en" << QStringLiteral("Sun") << QStringLiteral("January");
    }
    void namesFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, sunday);
        QFETCH(QString, january);
        QCalendarWidget calendar;
        setCalendarLanguage(&calendar, language);
        const QLocale shown = calendar.locale();
        // QLocale counts the days from Monday as 1, so 7 is Sunday.
        QCOMPARE(shown.dayName(7, QLocale::ShortFormat), sunday);
        QCOMPARE(shown.standaloneMonthName(1), january);
        // Matters most for the "ar" row: an Arabic locale can write 15 as ١٥, which would fail
        // here.
        QCOMPARE(shown.toString(15), QStringLiteral("15"));
    }
};

QTEST_MAIN(CalendarLanguageTest)
#include "test_day_picker.moc"
