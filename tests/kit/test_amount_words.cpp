/*
 * Checks the wording that amountInWords gives for an amount of money in French, English and
 * Arabic, and the amounts it declines. Each data function fills a table that Qt Test feeds row by
 * row to the function of the same name without the _data suffix. One pair compares the full text,
 * covering the sign, rounding to cents, currency look-up and number grammar. The other expects no
 * result at all once an amount reaches one thousand billion or is not finite.
 */
#include "kit/amount_in_words.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace ledgio;

class AmountWordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void words_data();
    void words();
    void refusesOutOfRange_data();
    void refusesOutOfRange();
};

void AmountWordsTest::words_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");

    const QString usd = QStringLiteral("USD");
    // The expected text is read as UTF-8 because it holds accents and Arabic letters; Latin-1
    // would turn each of those into several wrong characters.
    auto row = [&](const char* name, const char* lang, const QString& currency, double amount, const char* expected) {
        QTest::newRow(name) << QString::fromLatin1(lang) << currency << amount << QString::fromUtf8(expected);
    };
    row("fr zero", "fr", usd, 0, "Zéro dollars");
    row("en zero", "en", usd, 0, "Zero dollars only");
    row("fr 21.5", "fr", usd, 21.5, "Vingt et un dollars et cinquante centimes");
    row("en 21.5", "en", usd, 21.5, "Twenty-one dollars and fifty cents only");
    row("fr 1080", "fr", usd, 1080, "Mille quatre-vingts dollars");
    row("en 1080", "en", usd, 1080, "One thousand eighty dollars only");
    // The sign word goes in front of the finished phrase, so the number keeps its capital: "moins
    // Deux", not "Moins deux".
    row("fr -2000000", "fr", usd, -2000000, "moins Deux millions dollars");
    row("en -2000000", "en", usd, -2000000, "minus Two million dollars only");
    row("ar 1250.25", "ar", usd, 1250.25, "ألف ومئتان وخمسون دولار وخمسة وعشرون من المئة فقط لا غير");
    // Arabic changes the scale word with the count: a dual without a numeral for 2000, the
    // singular after thirteen, the plural after three.
    row("ar 2000", "ar", usd, 2000, "ألفان دولار فقط لا غير");
    row("ar 13000", "ar", usd, 13000, "ثلاثة عشر ألف دولار فقط لا غير");
    row("ar 3000000", "ar", usd, 3000000, "ثلاثة ملايين دولار فقط لا غير");
    row("ar 100000", "ar", usd, 100000, "مئة ألف دولار فقط لا غير");
    row("ar negative", "ar", usd, -21, "سالب واحد وعشرون دولار فقط لا غير");

    // Rounding of the cents.
    row("0.004 is zero", "en", usd, 0.004, "Zero dollars only");
    row("0.01", "en", usd, 0.01, "Zero dollars and one cents only");
    // 5.999 is 599.9 cents, which rounds to 600 and so gives six dollars with no cents part. 5.994
    // is 599.4 cents and stays at 599.
    row("5.999 carries", "en", usd, 5.999, "Six dollars only");
    row("5.994", "en", usd, 5.994, "Five dollars and ninety-nine cents only");
    // The sign has to be judged after rounding: -0.004 comes to 0 cents, and "minus Zero" must not
    // appear.
    row("negative rounding to zero", "en", usd, -0.004, "Zero dollars only");
    row("negative zero", "fr", usd, -0.0, "Zéro dollars");

    // Currency look-up.
    row("trimmed lower-case code", "en", QStringLiteral(" usd "), 12, "Twelve dollars only");
    row("unknown code as given", "en", QStringLiteral("TND"), 12, "Twelve TND only");
    row("GBP unknown", "en", QStringLiteral("GBP"), 1, "One GBP only");
    row("EGP in French", "fr", QStringLiteral("EGP"), 2, "Deux livres");
    // The language picks the words and the currency name separately, so "de" gets each from a
    // different fallback.
    row("other language: Arabic words, English name", "de", QStringLiteral("EGP"), 2, "اثنان pounds فقط لا غير");

    // French numbers.
    row("fr 100", "fr", usd, 100, "Cent dollars");
    row("fr 101", "fr", usd, 101, "Cent un dollars");
    row("fr 200", "fr", usd, 200, "Deux cents dollars");
    row("fr 1000", "fr", usd, 1000, "Mille dollars");
    row("fr 1001", "fr", usd, 1001, "Mille un dollars");
    row("fr 1000000", "fr", usd, 1000000, "Un million dollars");
    row("fr 71", "fr", usd, 71, "Soixante et onze dollars");
    row("fr 91", "fr", usd, 91, "Quatre-vingt-onze dollars");
    row("fr 80 cents", "fr", usd, 0.8, "Zéro dollars et quatre-vingts centimes");
    // "Cent" and "quatre-vingt" lose their plural s before "mille" but keep it before "millions",
    // as the rows for 300000000 and 80000000 show.
    row("fr 200000", "fr", usd, 200000, "Deux cent mille dollars");
    row("fr 80000", "fr", usd, 80000, "Quatre-vingt mille dollars");
    row("fr 21000", "fr", usd, 21000, "Vingt et un mille dollars");
    row("fr 300000000", "fr", usd, 300000000, "Trois cents millions dollars");
    row("fr 80000000", "fr", usd, 80000000, "Quatre-vingts millions dollars");
    row("fr 2 milliards", "fr", usd, 2000000000, "Deux milliards dollars");

    // English numbers.
    row("en 105", "en", usd, 105, "One hundred five dollars only");
    row("en largest", "en", usd, 999999999999.0,
        "Nine hundred ninety-nine billion nine hundred ninety-nine million nine hundred ninety-nine thousand "
        "nine hundred ninety-nine dollars only");
}

void AmountWordsTest::words()
{
    QFETCH(QString, lang);
    QFETCH(QString, currency);
    QFETCH(double, amount);
    QFETCH(QString, expected);
    const auto text = amountInWords(lang, currency, amount);
    // QVERIFY leaves the function on failure, so an empty result is never dereferenced below.
    QVERIFY(text);
    QCOMPARE(*text, expected);
}

void AmountWordsTest::refusesOutOfRange_data()
{
    QTest::addColumn<double>("amount");
    QTest::newRow("one thousand billion") << 1e12;
    // Below 1e12 as given, but its cents round up to exactly 1e12, so the limit has to hold for
    // the rounded amount too.
    QTest::newRow("carried up to the limit") << 999999999999.999;
    QTest::newRow("negative beyond") << -5e12;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << std::nan("");
}

void AmountWordsTest::refusesOutOfRange()
{
    QFETCH(double, amount);
    for (const char* lang : {"ar", "en", "fr"})
        QVERIFY(!amountInWords(QString::fromLatin1(lang), QStringLiteral("USD"), amount));
}

// No widgets are used, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(AmountWordsTest)
#include "test_amount_words.moc"
