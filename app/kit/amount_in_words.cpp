#include "kit/amount_in_words.h"

#include "core/number_text.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <cmath>
#include <cstdint>

namespace ledgio {

namespace {

enum class Lang { French, English, Arabic };

constexpr std::int64_t kBillion = 1'000'000'000;
constexpr std::int64_t kMillion = 1'000'000;
constexpr std::int64_t kThousand = 1'000;
constexpr std::int64_t kLimit = 1'000'000'000'000;

const std::array<const char*, 20> kFrUnits = {"",     "un",       "deux",     "trois",    "quatre",
                                              "cinq", "six",      "sept",     "huit",     "neuf",
                                              "dix",  "onze",     "douze",    "treize",   "quatorze",
                                              "quinze", "seize",  "dix-sept", "dix-huit", "dix-neuf"};
const std::array<const char*, 7> kFrTens = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

const std::array<const char*, 20> kEnUnits = {"",        "one",     "two",       "three",    "four",
                                              "five",    "six",     "seven",     "eight",    "nine",
                                              "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                              "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const std::array<const char*, 10> kEnTens = {"",      "",      "twenty",  "thirty", "forty",
                                             "fifty", "sixty", "seventy", "eighty", "ninety"};

const std::array<const char*, 20> kArUnits = {
    "",         "واحد",      "اثنان",     "ثلاثة",     "أربعة",     "خمسة",     "ستة",
    "سبعة",     "ثمانية",    "تسعة",      "عشرة",      "أحد عشر",   "اثنا عشر", "ثلاثة عشر",
    "أربعة عشر", "خمسة عشر", "ستة عشر",  "سبعة عشر", "ثمانية عشر", "تسعة عشر"};
const std::array<const char*, 10> kArTens = {"", "", "عشرون", "ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
const std::array<const char*, 10> kArHundreds = {"",       "مئة",     "مئتان",  "ثلاثمئة", "أربعمئة",
                                                 "خمسمئة", "ستمئة", "سبعمئة", "ثمانمئة", "تسعمئة"};

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// French below one hundred. Before "mille" the plural s of "quatre-vingts" drops.
QString frTwo(int n, bool beforeMille)
{
    if (n < 20)
        return u(kFrUnits[n]);
    const int tens = n / 10;
    const int unit = n % 10;
    if (n < 70) {
        if (unit == 0)
            return u(kFrTens[tens]);
        if (unit == 1)
            return u(kFrTens[tens]) + QStringLiteral(" et un");
        return u(kFrTens[tens]) + QLatin1Char('-') + u(kFrUnits[unit]);
    }
    if (n < 80) {
        if (n == 71)
            return QStringLiteral("soixante et onze");
        return QStringLiteral("soixante-") + u(kFrUnits[n - 60]);
    }
    if (n == 80)
        return beforeMille ? QStringLiteral("quatre-vingt") : QStringLiteral("quatre-vingts");
    if (n < 90)
        return QStringLiteral("quatre-vingt-") + u(kFrUnits[unit]);
    return QStringLiteral("quatre-vingt-") + u(kFrUnits[n - 80]);
}

// French below one thousand; "deux cents" but "deux cent mille".
QString frThree(int n, bool beforeMille)
{
    const int hundreds = n / 100;
    const int rest = n % 100;
    QStringList parts;
    if (hundreds == 1)
        parts << QStringLiteral("cent");
    else if (hundreds > 1)
        parts << u(kFrUnits[hundreds]) + (rest > 0 || beforeMille ? QStringLiteral(" cent") : QStringLiteral(" cents"));
    if (rest > 0)
        parts << frTwo(rest, beforeMille);
    return parts.join(QLatin1Char(' '));
}

QString frToWords(std::int64_t n)
{
    if (n == 0)
        return QStringLiteral("zéro");
    QStringList pieces;
    const int billions = static_cast<int>(n / kBillion);
    const int millions = static_cast<int>(n / kMillion % 1000);
    const int thousands = static_cast<int>(n / kThousand % 1000);
    const int rest = static_cast<int>(n % 1000);
    // "millions" and "milliards" are nouns: their counts keep the plural s.
    if (billions == 1)
        pieces << QStringLiteral("un milliard");
    else if (billions > 1)
        pieces << frThree(billions, false) + QStringLiteral(" milliards");
    if (millions == 1)
        pieces << QStringLiteral("un million");
    else if (millions > 1)
        pieces << frThree(millions, false) + QStringLiteral(" millions");
    if (thousands == 1)
        pieces << QStringLiteral("mille");
    else if (thousands > 1)
        pieces << frThree(thousands, true) + QStringLiteral(" mille");
    if (rest > 0)
        pieces << frThree(rest, false);
    return pieces.join(QLatin1Char(' '));
}

QString enThree(int n)
{
    const int hundreds = n / 100;
    const int rest = n % 100;
    QStringList parts;
    if (hundreds > 0)
        parts << u(kEnUnits[hundreds]) + QStringLiteral(" hundred");
    if (rest > 0 && rest < 20)
        parts << u(kEnUnits[rest]);
    else if (rest >= 20)
        parts << (rest % 10 == 0 ? u(kEnTens[rest / 10]) : u(kEnTens[rest / 10]) + QLatin1Char('-') + u(kEnUnits[rest % 10]));
    return parts.join(QLatin1Char(' '));
}

QString enToWords(std::int64_t n)
{
    if (n == 0)
        return QStringLiteral("zero");
    QStringList pieces;
    const std::array<std::pair<std::int64_t, const char*>, 3> groups = {
        {{kBillion, "billion"}, {kMillion, "million"}, {kThousand, "thousand"}}};
    for (const auto& [size, word] : groups) {
        const int count = static_cast<int>(n / size % 1000);
        if (count > 0)
            pieces << enThree(count) + QLatin1Char(' ') + u(word);
    }
    if (n % 1000 > 0)
        pieces << enThree(static_cast<int>(n % 1000));
    return pieces.join(QLatin1Char(' '));
}

QString arThree(int n)
{
    const int hundreds = n / 100;
    const int rest = n % 100;
    QStringList parts;
    if (hundreds > 0)
        parts << u(kArHundreds[hundreds]);
    if (rest > 0 && rest < 20)
        parts << u(kArUnits[rest]);
    else if (rest >= 20)
        parts << (rest % 10 == 0 ? u(kArTens[rest / 10])
                                 : u(kArUnits[rest % 10]) + QStringLiteral(" و") + u(kArTens[rest / 10]));
    return parts.join(QStringLiteral(" و"));
}

QString arToWords(std::int64_t n)
{
    if (n == 0)
        return QStringLiteral("صفر");
    struct Group
    {
        std::int64_t size;
        const char* one;
        const char* two;
        const char* many;
    };
    const std::array<Group, 3> groups = {{{kBillion, "مليار", "ملياران", "مليارات"},
                                          {kMillion, "مليون", "مليونان", "ملايين"},
                                          {kThousand, "ألف", "ألفان", "آلاف"}}};
    QStringList pieces;
    for (const Group& group : groups) {
        const int count = static_cast<int>(n / group.size % 1000);
        if (count == 1)
            pieces << u(group.one);
        else if (count == 2)
            pieces << u(group.two);
        else if (count >= 3 && count <= 10)
            pieces << arThree(count) + QLatin1Char(' ') + u(group.many);
        else if (count > 10)
            pieces << arThree(count) + QLatin1Char(' ') + u(group.one);
    }
    if (n % 1000 > 0)
        pieces << arThree(static_cast<int>(n % 1000));
    return pieces.join(QStringLiteral(" و"));
}

// The Arabic or English name of the currency for `count` whole units;
// French names are frenchCurrency's. A code without a name is written as
// it is.
QString currencyName(const QString& code, const QString& language, std::int64_t count)
{
    struct Names
    {
        const char* ar;
        const char* en;      // one
        const char* enMany;  // any other count
    };
    static const QHash<QString, Names> table = {
        {QStringLiteral("MRU"), {"أوقية", "Ouguiya", "Ouguiya"}}, {QStringLiteral("MRO"), {"أوقية", "Ouguiya", "Ouguiya"}},
        {QStringLiteral("USD"), {"دولار", "dollar", "dollars"}},   {QStringLiteral("EUR"), {"يورو", "euro", "euros"}},
        {QStringLiteral("SAR"), {"ريال", "riyal", "riyals"}},      {QStringLiteral("AED"), {"درهم", "dirham", "dirhams"}},
        {QStringLiteral("MAD"), {"درهم", "dirham", "dirhams"}},    {QStringLiteral("DZD"), {"دينار", "dinar", "dinars"}},
        {QStringLiteral("EGP"), {"جنيه", "pound", "pounds"}},      {QStringLiteral("TND"), {"دينار", "dinar", "dinars"}},
        {QStringLiteral("GBP"), {"جنيه", "pound", "pounds"}},      {QStringLiteral("QAR"), {"ريال", "riyal", "riyals"}},
        {QStringLiteral("KWD"), {"دينار", "dinar", "dinars"}},
    };
    const auto it = table.constFind(code.trimmed().toUpper());
    if (it == table.constEnd())
        return code;
    if (language == QLatin1String("ar"))
        return u(it->ar);
    return u(count == 1 ? it->en : it->enMany);
}

// The French name of a currency: singular, plural, and whether the word
// is feminine (une livre, vingt et une livres; un dinar).
struct FrenchCurrency
{
    const char* one;
    const char* many;
    bool feminine;
};

// Every currency the settings offer. A code without a French name is
// written as it is, and counted as masculine.
const FrenchCurrency* frenchCurrencyOf(const QString& code)
{
    static const QHash<QString, FrenchCurrency> table = {
        {QStringLiteral("MRU"), {"Ouguiya", "Ouguiyas", true}},
        {QStringLiteral("MRO"), {"Ouguiya", "Ouguiyas", true}},
        {QStringLiteral("USD"), {"dollar", "dollars", false}},
        {QStringLiteral("EUR"), {"euro", "euros", false}},
        {QStringLiteral("SAR"), {"riyal", "riyals", false}},
        {QStringLiteral("QAR"), {"riyal", "riyals", false}},
        {QStringLiteral("AED"), {"dirham", "dirhams", false}},
        {QStringLiteral("MAD"), {"dirham", "dirhams", false}},
        {QStringLiteral("DZD"), {"dinar", "dinars", false}},
        {QStringLiteral("TND"), {"dinar", "dinars", false}},
        {QStringLiteral("KWD"), {"dinar", "dinars", false}},
        {QStringLiteral("EGP"), {"livre", "livres", true}},
        {QStringLiteral("GBP"), {"livre sterling", "livres sterling", true}},
    };
    const auto it = table.constFind(code.trimmed().toUpper());
    return it == table.constEnd() ? nullptr : &*it;
}

// The French count of `count` whole units of the currency: a count ending
// in "un" takes the currency's gender (une livre, vingt et une livres, cent
// une livres, un million une livres); the "un" of a thousands or millions
// group stays as it is (vingt et un mille livres, un million de livres).
QString frenchCount(const QString& code, std::int64_t count)
{
    QString words = frToWords(count);
    const FrenchCurrency* names = frenchCurrencyOf(code);
    if (names && names->feminine && words.endsWith(QLatin1String("un")))
        words += QLatin1Char('e');
    return words;
}

// The French name of the currency for `count` whole units: singular below
// 2 ("zéro dollar", "un dollar"), plural from 2, and after a round number
// of millions or billions joined by "de" ("deux millions de dollars", "un
// million d'euros").
QString frenchCurrency(const QString& code, std::int64_t count)
{
    const FrenchCurrency* names = frenchCurrencyOf(code);
    const QString name = names ? u(count < 2 ? names->one : names->many) : code;
    if (count < kMillion || count % kMillion != 0 || name.isEmpty())
        return name;
    static const QString vowels = QStringLiteral("aeiouyAEIOUY");
    return vowels.contains(name.front()) ? QStringLiteral("d'") + name : QStringLiteral("de ") + name;
}

QString capitalised(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

}  // namespace

std::optional<QString> amountInWords(const QString& language, const QString& currency, double amount)
{
    if (!std::isfinite(amount))
        return std::nullopt;
    const double absolute = std::fabs(amount);
    if (absolute >= static_cast<double>(kLimit))
        return std::nullopt;
    // The cents of the printed figure: the shortest decimal text rounded half
    // away from zero, so that 1.005 reads "one cent" as it prints "1.01", and
    // a fraction of .995 or more carries into the whole part.
    const QString figure = formatAmount(absolute, 2);
    const qsizetype dot = figure.indexOf(QLatin1Char('.'));
    const std::int64_t whole = figure.left(dot).toLongLong();
    const std::int64_t cents = figure.mid(dot + 1).toLongLong();
    if (whole >= kLimit)
        return std::nullopt;
    // An amount that reads as zero is not negative, whatever its sign.
    const bool negative = amount < 0 && (whole > 0 || cents > 0);

    const Lang lang = language == QLatin1String("fr")   ? Lang::French
                      : language == QLatin1String("en") ? Lang::English
                                                        : Lang::Arabic;
    switch (lang) {
    case Lang::French: {
        QString text = frenchCount(currency, whole) + QLatin1Char(' ') + frenchCurrency(currency, whole);
        if (cents > 0)
            text += QStringLiteral(" et ") + frToWords(cents) + (cents == 1 ? QStringLiteral(" centime") : QStringLiteral(" centimes"));
        text = capitalised(text.trimmed());
        return negative ? QStringLiteral("moins ") + text : text;
    }
    case Lang::English: {
        // One dollar, one cent; any other count takes the plural.
        QString text = enToWords(whole) + QLatin1Char(' ') + currencyName(currency, language, whole);
        if (cents > 0)
            text += QStringLiteral(" and ") + enToWords(cents) + (cents == 1 ? QStringLiteral(" cent") : QStringLiteral(" cents"));
        text = capitalised((text + QStringLiteral(" only")).trimmed());
        return negative ? QStringLiteral("minus ") + text : text;
    }
    case Lang::Arabic:
        break;
    }
    QString text = arToWords(whole) + QLatin1Char(' ') + currencyName(currency, language, whole);
    if (cents > 0)
        text += QStringLiteral(" و") + arToWords(cents) + QStringLiteral(" من المئة");
    text = (text + QStringLiteral(" فقط لا غير")).trimmed();
    return negative ? QStringLiteral("سالب ") + text : text;
}

}  // namespace ledgio
