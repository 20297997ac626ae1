/*
 * Writes a money amount in French, English or Arabic words. The amount is first rounded to whole
 * units and cents, and the whole part is cut into groups of three digits. Each language has its
 * own pair of writers: one for a number below a thousand, one that joins the groups with their
 * scale words. The entry point at the end does the range checks on which the table lookups rely,
 * then adds the currency's name, the cents and the closing words.
 */
#include "utils/amount_words.h"

#include <QStringList>

#include <cmath>
#include <cstdint>

namespace ledgio {

namespace {

enum class Lang { French, English, Arabic };

// Keeps the billions group at 999 or less. One more would make that group 1000, whose hundreds
// digit would be 10, while kArHundreds ends at index 9.
constexpr double kLimit = 1e12;  // one thousand billion

QString u8(const char* text) { return QString::fromUtf8(text); }

struct CurrencyNames
{
    // Must be in upper case, because currencyName() raises the code it looks for before comparing.
    const char* code;
    const char* arabic;
    const char* french;
    const char* english;
};

constexpr CurrencyNames kCurrencies[] = {
    {"MRU", "أوقية", "Ouguiya", "Ouguiya"}, {"MRO", "أوقية", "Ouguiya", "Ouguiya"},
    {"USD", "دولار", "dollars", "dollars"}, {"EUR", "يورو", "euros", "euros"},
    {"SAR", "ريال", "riyals", "riyals"},     {"AED", "درهم", "dirhams", "dirhams"},
    {"MAD", "درهم", "dirhams", "dirhams"},   {"DZD", "دينار", "dinars", "dinars"},
    {"EGP", "جنيه", "livres", "pounds"},
};

// The index is the number itself, 0 to 19. Entry 0 is blank because zero gets its word only when
// the whole number is zero.
constexpr const char* kFrUnits[] = {"",         "un",       "deux",     "trois",    "quatre",
                                    "cinq",     "six",      "sept",     "huit",     "neuf",
                                    "dix",      "onze",     "douze",    "treize",   "quatorze",
                                    "quinze",   "seize",    "dix-sept", "dix-huit", "dix-neuf"};
// Indexed by the tens digit. It stops at sixty because frTwo() builds 70 to 99 on "soixante" and
// "quatre-vingt".
constexpr const char* kFrTens[] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

constexpr const char* kEnUnits[] = {"",        "one",     "two",       "three",    "four",
                                    "five",    "six",     "seven",     "eight",    "nine",
                                    "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                    "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr const char* kEnTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

constexpr const char* kArUnits[] = {"",         "واحد",     "اثنان",     "ثلاثة",     "أربعة",
                                    "خمسة",     "ستة",      "سبعة",      "ثمانية",    "تسعة",
                                    "عشرة",     "أحد عشر",  "اثنا عشر",  "ثلاثة عشر", "أربعة عشر",
                                    "خمسة عشر", "ستة عشر",  "سبعة عشر",  "ثمانية عشر", "تسعة عشر"};
// The first two entries are blank fillers: numbers below 20 come from kArUnits.
constexpr const char* kArTens[] = {"", "", "عشرون", "ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
constexpr const char* kArHundreds[] = {"",      "مئة",   "مئتان",  "ثلاثمئة", "أربعمئة",
                                       "خمسمئة", "ستمئة", "سبعمئة", "ثمانمئة", "تسعمئة"};

// The parts of a whole number, each 0 to 999 as long as the number stays under kLimit.
struct Groups
{
    std::int64_t billions;
    std::int64_t millions;
    std::int64_t thousands;
    std::int64_t rest;
};

// Expects n to be zero or more. 1234567890 gives 1 billion, 234 millions, 567 thousands and a rest
// of 890.
Groups split(std::int64_t n)
{
    return {n / 1000000000, (n / 1000000) % 1000, (n / 1000) % 1000, n % 1000};
}

// Raises only the first character, so a currency code further on in the text keeps its case.
QString cap(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

// The lookup ignores case and outer spaces, so " usd " finds USD. A code that is not in the table
// comes back exactly as it was passed, not in the trimmed upper-case form.
QString currencyName(Lang lang, const QString& code)
{
    const QString key = code.trimmed().toUpper();
    for (const auto& entry : kCurrencies) {
        if (key == QLatin1String(entry.code)) {
            switch (lang) {
            case Lang::Arabic: return u8(entry.arabic);
            case Lang::French: return u8(entry.french);
            case Lang::English: return u8(entry.english);
            }
        }
    }
    return code;
}

// --- French ---------------------------------------------------------------

QString frTwo(int n)
{
    // Takes 0 to 99. Zero would give an empty text, so frThree() asks only for a rest above zero.
    if (n < 20)
        return u8(kFrUnits[n]);
    const int tens = n / 10;
    const int unit = n % 10;
    if (tens < 7) {
        if (unit == 0)
            return u8(kFrTens[tens]);
        // From 21 to 61 the one is joined with "et" and no hyphen: 21 is "vingt et un", 22 is
        // "vingt-deux".
        if (unit == 1)
            return u8(kFrTens[tens]) + QStringLiteral(" et un");
        return u8(kFrTens[tens]) + QLatin1Char('-') + u8(kFrUnits[unit]);
    }
    // The seventies count on from sixty: 75 reads entry 15 and gives "soixante-quinze". Only 71
    // takes "et".
    if (tens == 7)
        return n == 71 ? QStringLiteral("soixante et onze") : QStringLiteral("soixante-") + u8(kFrUnits[n - 60]);
    // 80 alone ends in s; with a unit behind it the s goes, and 81 takes no "et":
    // "quatre-vingt-un".
    if (tens == 8)
        return unit == 0 ? QStringLiteral("quatre-vingts") : QStringLiteral("quatre-vingt-") + u8(kFrUnits[unit]);
    // The nineties count on from eighty: 95 reads entry 15 and gives "quatre-vingt-quinze".
    return QStringLiteral("quatre-vingt-") + u8(kFrUnits[n - 80]);
}

// `beforeMille`: the count multiplies "mille", which takes no plural, and in
// front of it "cent" and "quatre-vingt" lose their s ("deux cent mille").
QString frThree(int n, bool beforeMille = false)
{
    // "cent" takes its s only when multiplied and last: 200 is "deux cents", 201 "deux cent un",
    // and 100 is "cent" without "un".
    const int hundreds = n / 100;
    const int rest = n % 100;
    QStringList parts;
    if (hundreds == 1)
        parts << QStringLiteral("cent");
    else if (hundreds > 1)
        parts << u8(kFrUnits[hundreds]) + (rest == 0 && !beforeMille ? QStringLiteral(" cents") : QStringLiteral(" cent"));
    if (rest > 0) {
        QString two = frTwo(rest);
        if (beforeMille && rest == 80)
            two = QStringLiteral("quatre-vingt");
        parts << two;
    }
    return parts.join(QLatin1Char(' '));
}

// Groups that are zero are left out, so zero itself needs its own word. 1280000 splits into 1
// million and 280 thousands and gives "un million deux cent quatre-vingt mille".
QString frToWords(std::int64_t n)
{
    if (n == 0)
        return QStringLiteral("zéro");
    const Groups g = split(n);
    QStringList pieces;
    if (g.billions == 1)
        pieces << QStringLiteral("un milliard");
    else if (g.billions > 1)
        pieces << frThree(int(g.billions)) + QStringLiteral(" milliards");
    // "million" and "milliard" are nouns, so the count before them keeps its plural s: 200000000
    // is "deux cents millions". That is why beforeMille is passed for the thousands alone.
    if (g.millions == 1)
        pieces << QStringLiteral("un million");
    else if (g.millions > 1)
        pieces << frThree(int(g.millions)) + QStringLiteral(" millions");
    if (g.thousands == 1)
        pieces << QStringLiteral("mille");
    else if (g.thousands > 1)
        pieces << frThree(int(g.thousands), true) + QStringLiteral(" mille");
    if (g.rest > 0)
        pieces << frThree(int(g.rest));
    return pieces.join(QLatin1Char(' '));
}

// --- English --------------------------------------------------------------

QString enThree(int n)
{
    // The hundreds and the rest are joined by a space, without "and": 345 gives "three hundred
    // forty-five".
    const int hundreds = n / 100;
    const int rest = n % 100;
    QStringList parts;
    if (hundreds > 0)
        parts << u8(kEnUnits[hundreds]) + QStringLiteral(" hundred");
    if (rest > 0 && rest < 20)
        parts << u8(kEnUnits[rest]);
    else if (rest >= 20)
        parts << (rest % 10 == 0 ? u8(kEnTens[rest / 10])
                                 : u8(kEnTens[rest / 10]) + QLatin1Char('-') + u8(kEnUnits[rest % 10]));
    return parts.join(QLatin1Char(' '));
}

// Scale words stay in the singular and empty groups are skipped: 2000015 gives "two million
// fifteen".
QString enToWords(std::int64_t n)
{
    if (n == 0)
        return QStringLiteral("zero");
    const Groups g = split(n);
    QStringList pieces;
    if (g.billions > 0)
        pieces << enThree(int(g.billions)) + QStringLiteral(" billion");
    if (g.millions > 0)
        pieces << enThree(int(g.millions)) + QStringLiteral(" million");
    if (g.thousands > 0)
        pieces << enThree(int(g.thousands)) + QStringLiteral(" thousand");
    if (g.rest > 0)
        pieces << enThree(int(g.rest));
    return pieces.join(QLatin1Char(' '));
}

// --- Arabic ---------------------------------------------------------------

const QString& arAnd()
{
    // There is a space only in front of the "and" letter, because Arabic writes it attached to the
    // word that follows.
    static const QString joiner = QStringLiteral(" ") + u8("و");
    return joiner;
}

// Takes 0 to 999. The unit comes before the ten, so 45 is written as five, "and", forty; the
// hundreds come first, joined the same way.
QString arThree(int n)
{
    const int hundreds = n / 100;
    const int rest = n % 100;
    QStringList parts;
    if (hundreds > 0)
        parts << u8(kArHundreds[hundreds]);
    if (rest > 0 && rest < 20)
        parts << u8(kArUnits[rest]);
    else if (rest >= 20)
        parts << (rest % 10 == 0 ? u8(kArTens[rest / 10]) : u8(kArUnits[rest % 10]) + arAnd() + u8(kArTens[rest / 10]));
    return parts.join(arAnd());
}

// Picks the form of the scale word by count, which must be above zero. One and two have forms of
// their own and need no number; 3 to 10 take the plural, and from 11 on the singular returns. So
// 5000 uses `plural` and 15000 uses `one`.
QString arGroup(std::int64_t count, const char* one, const char* two, const char* plural)
{
    if (count == 1)
        return u8(one);
    if (count == 2)
        return u8(two);
    if (count <= 10)
        return arThree(int(count)) + QLatin1Char(' ') + u8(plural);
    return arThree(int(count)) + QLatin1Char(' ') + u8(one);
}

QString arToWords(std::int64_t n)
{
    if (n == 0)
        return u8("صفر");
    const Groups g = split(n);
    QStringList pieces;
    if (g.billions > 0)
        pieces << arGroup(g.billions, "مليار", "ملياران", "مليارات");
    if (g.millions > 0)
        pieces << arGroup(g.millions, "مليون", "مليونان", "ملايين");
    if (g.thousands > 0)
        pieces << arGroup(g.thousands, "ألف", "ألفان", "آلاف");
    if (g.rest > 0)
        pieces << arThree(int(g.rest));
    return pieces.join(arAnd());
}

}  // namespace

std::optional<QString> amountInWords(const QString& language, const QString& currency, double amount)
{
    // NaN and infinity have to leave here, since converting them to an integer further down would
    // be undefined.
    if (!std::isfinite(amount))
        return std::nullopt;
    // Dropping the sign first makes floor() cut towards zero: -2.5 becomes 2 and 50 cents, where
    // floor(-2.5) would be -3.
    const double absolute = std::fabs(amount);
    double whole = std::floor(absolute);
    if (whole >= kLimit)
        return std::nullopt;
    double cents = std::round((absolute - whole) * 100.0);  // halves away from zero
    // The cents can round up to a full unit: 1.999 gives 100 cents, which become 2 and 0. The
    // limit is checked again because 999999999999.999 passes the first test and reaches it only
    // here.
    if (cents >= 100.0) {
        whole += 1.0;
        cents = 0.0;
        if (whole >= kLimit)
            return std::nullopt;
    }
    const auto wholeCount = static_cast<std::int64_t>(whole);
    const auto centCount = static_cast<std::int64_t>(cents);
    // An amount that rounds to nothing is not written as a negative one.
    const bool negative = amount < 0 && (wholeCount > 0 || centCount > 0);

    const Lang lang = language == QLatin1String("fr")   ? Lang::French
                      : language == QLatin1String("en") ? Lang::English
                                                        : Lang::Arabic;
    // The currency's column: a language other than the three reads the English one.
    const Lang nameColumn = language == QLatin1String("ar") ? Lang::Arabic
                            : lang == Lang::Arabic           ? Lang::English
                                                             : lang;
    const QString name = currencyName(nameColumn, currency);
    switch (lang) {
    case Lang::French: {
        // For example, 80.25 in EUR gives "Quatre-vingts euros et vingt-cinq centimes".
        QString text = frToWords(wholeCount) + QLatin1Char(' ') + name;
        if (centCount > 0)
            text += QStringLiteral(" et ") + frToWords(centCount) + QStringLiteral(" centimes");
        // Trimming drops the space left at the end when the currency is empty and there are no
        // cents.
        text = cap(text.trimmed());
        return negative ? QStringLiteral("moins ") + text : text;
    }
    case Lang::English: {
        // For example, 12.5 in USD gives "Twelve dollars and fifty cents only".
        QString text = enToWords(wholeCount) + QLatin1Char(' ') + name;
        if (centCount > 0)
            text += QStringLiteral(" and ") + enToWords(centCount) + QStringLiteral(" cents");
        text += QStringLiteral(" only");
        text = cap(text.trimmed());
        return negative ? QStringLiteral("minus ") + text : text;
    }
    case Lang::Arabic: {
        QString text = arToWords(wholeCount) + QLatin1Char(' ') + name;
        if (centCount > 0)
            text += arAnd() + arToWords(centCount) + u8(" من المئة");
        text += u8(" فقط لا غير");
        text = text.trimmed();
        return negative ? u8("سالب ") + text : text;
    }
    }
    return std::nullopt;
}

}  // namespace ledgio
