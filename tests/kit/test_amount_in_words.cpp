// Amounts written out in words in French, English and Arabic.
#include "kit/amount_in_words.h"
#include "core/number_text.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace ledgio;

// Compares the exact sentence amountInWords() returns for a language, a currency code and an
// amount. words() takes hand-written rows for the grammar of each language, and a second French
// table is generated from the currencies' singular, plural and gender. A sweep over half cents
// ties the words to the figure formatAmount() prints, so that the two cannot disagree on one
// document. The last test covers amounts that get no words at all: the function returns an
// optional, which is empty for them.
class AmountInWordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void words_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");

        // English
        QTest::newRow("en zero") << "en" << "USD" << 0.0 << "Zero dollars only";
        // English and Arabic close with a fixed ending, "only" here; French has none. The cents
        // are named only when they are not zero.
        QTest::newRow("en 21.5") << "en" << "USD" << 21.5 << "Twenty-one dollars and fifty cents only";
        QTest::newRow("en 1080") << "en" << "USD" << 1080.0 << "One thousand eighty dollars only";
        // The sign comes first in lower case, and the number after it keeps its capital.
        QTest::newRow("en -2000000") << "en" << "USD" << -2000000.0 << "minus Two million dollars only";
        QTest::newRow("en 105") << "en" << "USD" << 105.0 << "One hundred five dollars only";
        // Amounts are rounded to whole cents before they are worded: 0.004 gives 0 cents, so no
        // cents are named.
        QTest::newRow("en 0.004") << "en" << "USD" << 0.004 << "Zero dollars only";
        QTest::newRow("en 0.01") << "en" << "USD" << 0.01 << "Zero dollars and one cent only";
        // 5.999 rounds to 6.00, so the extra cent must carry into the whole part; otherwise the
        // words would speak of five dollars and a hundred cents.
        QTest::newRow("en 5.999 carries") << "en" << "USD" << 5.999 << "Six dollars only";
        QTest::newRow("en 5.994") << "en" << "USD" << 5.994 << "Five dollars and ninety-nine cents only";
        // In binary 0.29 * 100 comes out just below 29, so cutting off the fraction would give
        // twenty-eight.
        QTest::newRow("en 0.29") << "en" << "USD" << 0.29 << "Zero dollars and twenty-nine cents only";
        // Halves round on the decimal text, as the printed figure does: 1.005
        // prints "1.01" and 0.145 prints "0.15".
        QTest::newRow("en 1.005") << "en" << "USD" << 1.005 << "One dollar and one cent only";
        QTest::newRow("en 0.145") << "en" << "USD" << 0.145 << "Zero dollars and fifteen cents only";
        // The nearest double to 2.675 lies slightly below it, so rounding the binary value would
        // give 67 cents. The rounding goes away from zero, and the sign does not change it.
        QTest::newRow("en -2.675") << "en" << "USD" << -2.675 << "minus Two dollars and sixty-eight cents only";
        QTest::newRow("fr 8.345") << "fr" << "EUR" << 8.345 << "Huit euros et trente-cinq centimes";
        QTest::newRow("ar 1.005") << "ar" << "USD" << 1.005 << "واحد دولار وواحد من المئة فقط لا غير";
        // The code is trimmed and matched without regard to case before it is looked up.
        QTest::newRow("en code trimmed") << "en" << " usd " << 12.0 << "Twelve dollars only";
        // A code with no known name is used as the name itself and takes no plural; "One CHF"
        // further down shows the same word for one.
        QTest::newRow("en unknown code") << "en" << "CHF" << 12.0 << "Twelve CHF only";
        QTest::newRow("en code as given") << "en" << "XYZ" << 12.0 << "Twelve XYZ only";
        QTest::newRow("en pounds") << "en" << "EGP" << 3.0 << "Three pounds only";
        // The sign is judged after rounding: -0.004 becomes zero, and zero is never called minus.
        QTest::newRow("en negative rounding to zero") << "en" << "USD" << -0.004 << "Zero dollars only";
        // Negative zero compares equal to zero but carries a sign bit, so a test on that bit alone
        // would print "minus".
        QTest::newRow("en negative zero") << "en" << "USD" << -0.0 << "Zero dollars only";
        QTest::newRow("en one riyal") << "en" << "SAR" << 1.0 << "One riyal only";
        QTest::newRow("en one euro and a cent") << "en" << "EUR" << 1.01 << "One euro and one cent only";
        QTest::newRow("en unknown one") << "en" << "CHF" << 1.0 << "One CHF only";
        // The largest whole amount accepted, with all four groups of three digits filled.
        QTest::newRow("en largest")
            << "en" << "USD" << 999999999999.0
            << "Nine hundred ninety-nine billion nine hundred ninety-nine million nine hundred ninety-nine "
               "thousand nine hundred ninety-nine dollars only";

        // French
        QTest::newRow("fr zero") << "fr" << "USD" << 0.0 << "Zéro dollar";
        QTest::newRow("fr 21.5") << "fr" << "USD" << 21.5 << "Vingt et un dollars et cinquante centimes";
        // "Mille" takes no "un" before it, and "quatre-vingts" keeps its s because nothing follows
        // it in the number.
        QTest::newRow("fr 1080") << "fr" << "USD" << 1080.0 << "Mille quatre-vingts dollars";
        // After a round million the currency is joined by "de", since "million" is a noun in
        // French.
        QTest::newRow("fr -2000000") << "fr" << "USD" << -2000000.0 << "moins Deux millions de dollars";
        QTest::newRow("fr 100") << "fr" << "EUR" << 100.0 << "Cent euros";
        QTest::newRow("fr 101") << "fr" << "EUR" << 101.0 << "Cent un euros";
        // "Cents" takes its s when multiplied and last, as in 200; with a further number after it
        // the s goes, as in the group 999.
        QTest::newRow("fr 200") << "fr" << "EUR" << 200.0 << "Deux cents euros";
        QTest::newRow("fr 1000") << "fr" << "USD" << 1000.0 << "Mille dollars";
        QTest::newRow("fr 1001") << "fr" << "EUR" << 1001.0 << "Mille un euros";
        // "de" is shortened to "d'" before a vowel.
        QTest::newRow("fr 1000000") << "fr" << "EUR" << 1000000.0 << "Un million d'euros";
        // 71 is built on sixty plus eleven and takes "et"; 72 is joined by a hyphen.
        QTest::newRow("fr 71") << "fr" << "EUR" << 71.0 << "Soixante et onze euros";
        QTest::newRow("fr 72") << "fr" << "EUR" << 72.0 << "Soixante-douze euros";
        // Unlike 21 or 71, 81 and 91 take no "et", and "vingt" loses its s before the number that
        // follows.
        QTest::newRow("fr 81") << "fr" << "EUR" << 81.0 << "Quatre-vingt-un euros";
        QTest::newRow("fr 91") << "fr" << "EUR" << 91.0 << "Quatre-vingt-onze euros";
        // "Cent" and "vingt" lose their s before "mille", which is a number word. Before
        // "millions" they keep it, as the rows for 300000000 and 80000000 show.
        QTest::newRow("fr 200000") << "fr" << "EUR" << 200000.0 << "Deux cent mille euros";
        QTest::newRow("fr 80000") << "fr" << "EUR" << 80000.0 << "Quatre-vingt mille euros";
        QTest::newRow("fr 21000") << "fr" << "EUR" << 21000.0 << "Vingt et un mille euros";
        // Both cases in one amount: "cent" without s before "mille", and "cents" with it at the
        // end of the number.
        QTest::newRow("fr 200200") << "fr" << "EUR" << 200200.0 << "Deux cent mille deux cents euros";
        QTest::newRow("fr 300000000") << "fr" << "USD" << 300000000.0 << "Trois cents millions de dollars";
        QTest::newRow("fr 80000000") << "fr" << "EUR" << 80000000.0 << "Quatre-vingts millions d'euros";
        QTest::newRow("fr 2000000000") << "fr" << "EUR" << 2000000000.0 << "Deux milliards d'euros";
        QTest::newRow("fr Ouguiya") << "fr" << "mru" << 1.0 << "Une Ouguiya";
        QTest::newRow("fr 80 cents") << "fr" << "USD" << 0.8 << "Zéro dollar et quatre-vingts centimes";
        QTest::newRow("fr negative zero") << "fr" << "USD" << -0.0 << "Zéro dollar";
        QTest::newRow("fr pounds") << "fr" << "EGP" << 2.0 << "Deux livres";
        // Singular below 2, plural from 2, for every currency and the cents.
        QTest::newRow("fr one cent") << "fr" << "USD" << 0.01 << "Zéro dollar et un centime";
        // French starts the plural at two, so 1.5 still takes the singular "dinar".
        QTest::newRow("fr one and a half") << "fr" << "DZD" << 1.5 << "Un dinar et cinquante centimes";
        QTest::newRow("fr ouguiyas") << "fr" << "MRU" << 2.0 << "Deux Ouguiyas";
        // The "de" is needed only when the number ends on the million. In 2000005 the word "cinq"
        // follows, so the currency joins directly.
        QTest::newRow("fr millions and some") << "fr" << "SAR" << 2000005.0 << "Deux millions cinq riyals";

        // A count ending in "un" agrees with a feminine currency word; the
        // "un" of a thousands or millions group does not.
        QTest::newRow("fr une livre") << "fr" << "EGP" << 1.0 << "Une livre";
        QTest::newRow("fr 21 livres") << "fr" << "EGP" << 21.0 << "Vingt et une livres";
        QTest::newRow("fr 71 livres") << "fr" << "EGP" << 71.0 << "Soixante et onze livres";
        // The feminine applies with a hyphen too: "quatre-vingt-un" becomes "quatre-vingt-une".
        QTest::newRow("fr 81 livres") << "fr" << "EGP" << 81.0 << "Quatre-vingt-une livres";
        QTest::newRow("fr 101 livres") << "fr" << "EGP" << 101.0 << "Cent une livres";
        QTest::newRow("fr 1001 livres") << "fr" << "EGP" << 1001.0 << "Mille une livres";
        // The "un" here counts thousands and not pounds, so it stays masculine; compare 1001,
        // where the last "une" counts the pounds.
        QTest::newRow("fr 21000 livres") << "fr" << "EGP" << 21000.0 << "Vingt et un mille livres";
        QTest::newRow("fr million de livres") << "fr" << "EGP" << 1000000.0 << "Un million de livres";
        QTest::newRow("fr million une livres") << "fr" << "EGP" << 1000001.0 << "Un million une livres";
        // The two parts agree separately: "une" with "livres", but "un" with "centime", which is
        // masculine.
        QTest::newRow("fr livre sterling") << "fr" << "GBP" << 31.01 << "Trente et une livres sterling et un centime";
        QTest::newRow("fr une livre sterling") << "fr" << "GBP" << 1.0 << "Une livre sterling";
        QTest::newRow("fr 61 ouguiyas") << "fr" << "MRU" << 61.0 << "Soixante et une Ouguiyas";
        // These rows guard the other side: masculine names must keep "un", whether alone or at the
        // end of 21 and 41.
        QTest::newRow("fr un dinar") << "fr" << "DZD" << 1.0 << "Un dinar";
        QTest::newRow("fr 21 dinars TND") << "fr" << "TND" << 21.0 << "Vingt et un dinars";
        QTest::newRow("fr un dinar KWD") << "fr" << "KWD" << 1.0 << "Un dinar";
        QTest::newRow("fr 41 riyals QAR") << "fr" << "QAR" << 41.0 << "Quarante et un riyals";
        QTest::newRow("fr un riyal") << "fr" << "SAR" << 1.0 << "Un riyal";
        QTest::newRow("fr un dirham") << "fr" << "AED" << 1.0 << "Un dirham";
        QTest::newRow("fr un dirham MAD") << "fr" << "MAD" << 1.0 << "Un dirham";
        QTest::newRow("fr un euro") << "fr" << "EUR" << 1.0 << "Un euro";
        QTest::newRow("fr 21 dollars") << "fr" << "USD" << 21.0 << "Vingt et un dollars";
        QTest::newRow("en dinars") << "en" << "TND" << 12.0 << "Twelve dinars only";
        QTest::newRow("en pounds sterling") << "en" << "GBP" << 12.0 << "Twelve pounds only";
        QTest::newRow("ar KWD") << "ar" << "KWD" << 3.0 << "ثلاثة دينار فقط لا غير";
        QTest::newRow("ar QAR") << "ar" << "QAR" << 3.0 << "ثلاثة ريال فقط لا غير";

        // Arabic
        QTest::newRow("ar 1250.25") << "ar" << "USD" << 1250.25
                                    << "ألف ومئتان وخمسون دولار وخمسة وعشرون من المئة فقط لا غير";
        // Arabic has a dual, so two thousand is the single word "ألفان" with no separate word for
        // two. The currency name keeps one form whatever the count.
        QTest::newRow("ar 2000") << "ar" << "USD" << 2000.0 << "ألفان دولار فقط لا غير";
        // From eleven on, the counted thousand is singular again: "ثلاثة عشر ألف", not "آلاف".
        QTest::newRow("ar 13000") << "ar" << "USD" << 13000.0 << "ثلاثة عشر ألف دولار فقط لا غير";
        // Counts from three to ten take the plural, for millions as for thousands.
        QTest::newRow("ar 3000000") << "ar" << "USD" << 3000000.0 << "ثلاثة ملايين دولار فقط لا غير";
        QTest::newRow("ar 100000 dollars") << "ar" << "USD" << 100000.0 << "مئة ألف دولار فقط لا غير";
        QTest::newRow("ar 3000") << "ar" << "MRU" << 3000.0 << "ثلاثة آلاف أوقية فقط لا غير";
        // Ten is the last count with the plural "آلاف"; the next row, eleven, goes back to "ألف".
        QTest::newRow("ar 10000") << "ar" << "MRU" << 10000.0 << "عشرة آلاف أوقية فقط لا غير";
        QTest::newRow("ar 11000") << "ar" << "MRU" << 11000.0 << "أحد عشر ألف أوقية فقط لا غير";
        QTest::newRow("ar 100000") << "ar" << "MRU" << 100000.0 << "مئة ألف أوقية فقط لا غير";
        // The unit is spoken before the ten, "one and twenty", unlike English and French.
        QTest::newRow("ar 21") << "ar" << "SAR" << 21.0 << "واحد وعشرون ريال فقط لا غير";
        QTest::newRow("ar 0") << "ar" << "SAR" << 0.0 << "صفر ريال فقط لا غير";
        QTest::newRow("ar negative") << "ar" << "DZD" << -3.0 << "سالب ثلاثة دينار فقط لا غير";
        QTest::newRow("ar negative 21") << "ar" << "USD" << -21.0 << "سالب واحد وعشرون دولار فقط لا غير";
        QTest::newRow("ar 2000000") << "ar" << "AED" << 2000000.0 << "مليونان درهم فقط لا غير";
        // A language other than the three falls back to Arabic number words and the Arabic ending,
        // with the English currency name in its plural.
        QTest::newRow("other language: Arabic words, English name") << "de" << "USD" << 2.0 << "اثنان dollars فقط لا غير";
        QTest::newRow("other language: pounds") << "de" << "EGP" << 2.0 << "اثنان pounds فقط لا غير";
    }
    void words()
    {
        QFETCH(QString, language);
        QFETCH(QString, currency);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        const auto text = amountInWords(language, currency, amount);
        // Checked first, because the next line reads the optional without asking whether it holds
        // a value.
        QVERIFY(text.has_value());
        QCOMPARE(*text, expected);
    }

    // French, for every currency the settings offer: the name is singular
    // for zero and one ("Zéro dollar", "Un dollar", "Un dollar et
    // quatre-vingt-dix-neuf centimes"), plural from two, joined by "de" or
    // "d'" after a round million; a count ending in "un" agrees with a
    // feminine name; one centime, and centimes from two.
    void frenchWordsForEveryCurrency_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // Each row holds a code, the singular, the plural and the gender. The last one repeats USD
        // in lower case to show that case does not matter for the lookup.
        const struct
        {
            const char* code;
            const char* one;
            const char* many;
            bool feminine;
        } currencies[] = {
            {"USD", "dollar", "dollars", false},   {"EUR", "euro", "euros", false},
            {"SAR", "riyal", "riyals", false},     {"QAR", "riyal", "riyals", false},
            {"AED", "dirham", "dirhams", false},   {"MAD", "dirham", "dirhams", false},
            {"DZD", "dinar", "dinars", false},     {"TND", "dinar", "dinars", false},
            {"KWD", "dinar", "dinars", false},     {"EGP", "livre", "livres", true},
            {"GBP", "livre sterling", "livres sterling", true},
            {"MRU", "Ouguiya", "Ouguiyas", true},  {"MRO", "Ouguiya", "Ouguiyas", true},
            {"usd", "dollar", "dollars", false},
        };
        for (const auto& c : currencies) {
            // The names are read as UTF-8, so a name with an accent could be added to the table as
            // it is.
            const QString one = QString::fromUtf8(c.one);
            const QString many = QString::fromUtf8(c.many);
            const QString un = c.feminine ? QStringLiteral("une") : QStringLiteral("un");
            // The joining word brings its own space: "de " ends with one, while "d'" sits directly
            // against the name. Among these names, "euros" and "Ouguiyas" start with a vowel and
            // give "d'euros" and "d'Ouguiyas".
            const QString of = QStringLiteral("aeiouyAEIOUY").contains(many.front()) ? QStringLiteral("d'") : QStringLiteral("de ");
            // The expected sentence is assembled from the currency's parts, so 12 amounts times 14
            // currencies give 168 rows. "un" or "une" is capitalised where it opens the number,
            // also after "moins". The amount -0.001 rounds to zero and must lose its sign. The
            // largest, 999999999999.99, lies just under the limit, where doubles are still about
            // 0.0001 apart, so its 99 cents survive.
            const struct
            {
                double amount;
                QString words;
            } rows[] = {
                {0.0, QStringLiteral("Zéro ") + one},
                {-0.001, QStringLiteral("Zéro ") + one},
                {0.01, QStringLiteral("Zéro ") + one + QStringLiteral(" et un centime")},
                {0.02, QStringLiteral("Zéro ") + one + QStringLiteral(" et deux centimes")},
                {1.0, un.left(1).toUpper() + un.mid(1) + QLatin1Char(' ') + one},
                {1.99, un.left(1).toUpper() + un.mid(1) + QLatin1Char(' ') + one
                           + QStringLiteral(" et quatre-vingt-dix-neuf centimes")},
                {-1.0, QStringLiteral("moins ") + un.left(1).toUpper() + un.mid(1) + QLatin1Char(' ') + one},
                {2.0, QStringLiteral("Deux ") + many},
                {21.0, QStringLiteral("Vingt et ") + un + QLatin1Char(' ') + many},
                {1000000.0, QStringLiteral("Un million ") + of + many},
                {2000000.5, QStringLiteral("Deux millions ") + of + many + QStringLiteral(" et cinquante centimes")},
                {999999999999.99, QStringLiteral("Neuf cent quatre-vingt-dix-neuf milliards neuf cent quatre-vingt-dix-neuf "
                                                 "millions neuf cent quatre-vingt-dix-neuf mille neuf cent "
                                                 "quatre-vingt-dix-neuf ")
                                      + many + QStringLiteral(" et quatre-vingt-dix-neuf centimes")},
            };
            // The code and the amount name the row in a failure report; three decimals keep -0.001
            // from showing as zero.
            for (const auto& row : rows)
                QTest::addRow("%s %s", c.code, qPrintable(QString::number(row.amount, 'f', 3)))
                    << QString::fromLatin1(c.code) << row.amount << row.words;
        }
    }
    void frenchWordsForEveryCurrency()
    {
        QFETCH(QString, currency);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        const auto text = amountInWords(QStringLiteral("fr"), currency, amount);
        QVERIFY(text.has_value());
        QCOMPARE(*text, expected);
    }

    // Every half cent up to 40 and around a large total: the words name the
    // whole part and the cents of the printed figure.
    void wordsAgreeWithThePrintedFigure()
    {
        // The second base repeats the sweep at a size where a double has fewer digits left for the
        // fraction, so the halves fall on other binary values.
        for (const double base : {0.0, 123456.0}) {
            // Counts whole cents from 0.00 to 39.99; the half cent is added as a digit below.
            for (int cents = 0; cents < 4000; ++cents) {
                // The figure is built as text so that its third decimal is exactly 5. For cents =
                // 145 and base 0, 145 / 100 gives 1 and 145 % 100 gives 45, so the text is
                // "1.455". The padding to two digits matters: without it, 5 cents would become
                // ".55" instead of ".055".
                const QString text = QString::number(base + cents / 100, 'f', 0) + QLatin1Char('.')
                                     + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0')) + QLatin1Char('5');
                // The nearest double may lie just above or just below the half, which is where
                // rounding on the binary value would go either way.
                const double amount = text.toDouble();
                const QString printed = formatAmount(amount, 2);
                const auto words = amountInWords(QStringLiteral("en"), QStringLiteral("USD"), amount);
                const auto wordsOfPrinted = amountInWords(QStringLiteral("en"), QStringLiteral("USD"), printed.toDouble());
                // Both must hold a value before they are dereferenced in the comparison.
                QVERIFY(words && wordsOfPrinted);
                QVERIFY2(*words == *wordsOfPrinted, qPrintable(text + QStringLiteral(" prints ") + printed
                                                               + QStringLiteral(" but reads ") + *words));
            }
        }
    }

    void amountsOutOfRangeAreRefused_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
        QTest::newRow("nan") << std::nan("");
        // The limit itself is excluded, on both sides of zero: 999999999999 is worded and 1e12 is
        // not.
        QTest::newRow("one thousand billion") << 1e12;
        QTest::newRow("negative one thousand billion") << -1e12;
        QTest::newRow("five thousand billion below zero") << -5e12;
        // Below the limit as given, but it rounds to 1000000000000.00, so the range has to be
        // judged on the rounded amount.
        QTest::newRow("rounds up to one thousand billion") << 999999999999.999;
    }
    void amountsOutOfRangeAreRefused()
    {
        QFETCH(double, amount);
        // The refusal does not depend on the language, so each amount is tried in all three.
        for (const char* language : {"fr", "en", "ar"})
            QVERIFY(!amountInWords(QString::fromLatin1(language), QStringLiteral("USD"), amount).has_value());
    }
};

// Only text is produced, so no GUI application is started.
QTEST_GUILESS_MAIN(AmountInWordsTest)
#include "test_amount_in_words.moc"
