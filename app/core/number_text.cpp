#include "core/number_text.h"

#include "l10n/app_localizations.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace ledgio {

namespace {

// Shortest fixed-notation digits that read back to the same value.
std::string shortestFixed(double value)
{
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string numberText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    const double magnitude = std::fabs(value);
    if (magnitude != 0.0 && (magnitude >= 1e21 || magnitude < 1e-6)) {
        std::array<char, 64> buffer{};
        const auto result =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
        return std::string(buffer.data(), result.ptr);
    }
    std::string text = shortestFixed(value);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

std::optional<double> parseNumber(std::string_view text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseNumber(const QString& text)
{
    const std::string utf8 = text.toStdString();
    return parseNumber(std::string_view(utf8));
}

namespace {

// `decimals` places of the decimal value of `amount`, rounded half away
// from zero: the digits without a sign, and whether any of them is not 0.
struct Rounded
{
    std::string whole;
    std::string fraction;
    bool zero = true;
};

Rounded roundedDigits(double amount, int decimals)
{
    // Round on the shortest decimal digits, so that 0.125 and 1.005 round up
    // the way people read them, not the way binary fractions fall.
    std::string digits = shortestFixed(std::fabs(amount));
    std::string whole = digits;
    std::string fraction;
    if (const auto dot = digits.find('.'); dot != std::string::npos) {
        whole = digits.substr(0, dot);
        fraction = digits.substr(dot + 1);
    }
    const bool roundUp = static_cast<int>(fraction.size()) > decimals && fraction[decimals] >= '5';
    fraction.resize(static_cast<std::size_t>(decimals), '0');
    std::string kept = whole + fraction;
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9') {
            kept[i] = '0';
            --i;
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i];
    }
    Rounded rounded;
    rounded.whole = kept.substr(0, kept.size() - decimals);
    rounded.fraction = kept.substr(kept.size() - decimals);
    rounded.zero = kept.find_first_not_of('0') == std::string::npos;
    return rounded;
}

// The marks a figure is written with: what stands between the groups of
// three digits of its whole part (nothing for none) and before its decimals.
struct FigureMarks
{
    QString group;
    QChar decimal;
};

QString amountText(double amount, int decimals, const FigureMarks& marks)
{
    if (!std::isfinite(amount))
        return QStringLiteral("0");
    Rounded rounded = roundedDigits(amount, decimals <= 0 ? 2 : decimals);
    if (decimals <= 0 && rounded.fraction.find_first_not_of('0') == std::string::npos)
        rounded.fraction.clear();
    QString text;
    if (amount < 0 && !rounded.zero)
        text += QLatin1Char('-');
    const std::size_t size = rounded.whole.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (i > 0 && (size - i) % 3 == 0)
            text += marks.group;
        text += QLatin1Char(rounded.whole[i]);
    }
    if (!rounded.fraction.empty())
        text += marks.decimal + QString::fromStdString(rounded.fraction);
    return text;
}

const FigureMarks kPlainMarks{QString(), QLatin1Char('.')};

// French groups with a no-break space (the narrow one is missing from the
// bundled fonts) and writes a decimal comma; Arabic and English group with
// commas and write a decimal point, the marks typed numbers are read with.
FigureMarks shownMarks(const QString& lang)
{
    if (lang == QLatin1String("fr"))
        return {QString(QChar(0x00A0)), QLatin1Char(',')};
    return {QStringLiteral(","), QLatin1Char('.')};
}

}  // namespace

QString formatAmount(double amount, int decimals)
{
    return amountText(amount, decimals, kPlainMarks);
}

QString shownAmount(double amount, const QString& lang)
{
    if (!std::isfinite(amount))
        return QStringLiteral("—");
    return amountText(amount, 0, shownMarks(lang));
}

QString shownAmount(double amount)
{
    return shownAmount(amount, typingLanguage());
}

QString shownMoney(double amount, const QString& currency, const QString& lang)
{
    return shownAmount(amount, lang) + QLatin1Char(' ') + currency;
}

QString shownMoney(double amount, const QString& currency)
{
    return shownMoney(amount, currency, typingLanguage());
}

std::optional<std::int64_t> toCents(double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e15)
        return std::nullopt;
    // Most figures (every price typed in cents) lie far from half a cent:
    // their nearest cent is the one their digits round to, without writing
    // them out. Below 1e12 a double and its shortest digits differ by far
    // less than the quarter of a cent kept as a margin here; the others,
    // near a half, are rounded on their digits.
    const double scaled = amount * 100;
    const double nearest = std::nearbyint(scaled);
    if (std::fabs(amount) < 1e12 && std::fabs(scaled - nearest) < 0.25)
        return static_cast<std::int64_t>(nearest);
    const Rounded rounded = roundedDigits(amount, 2);
    std::int64_t cents = 0;
    for (const char c : rounded.whole + rounded.fraction)
        cents = cents * 10 + (c - '0');
    return amount < 0 ? -cents : cents;
}

double moneyCents(double amount)
{
    const std::optional<std::int64_t> cents = toCents(amount);
    return cents ? double(*cents) : amount * 100;
}

double centsExact(double amount)
{
    // A figure beyond counting in cents stays as it is, to be refused as
    // too large where it matters.
    const std::optional<std::int64_t> cents = toCents(amount);
    return cents ? double(*cents) / 100 : amount;
}

QString editableNumber(double value, const QString& lang)
{
    if (!std::isfinite(value))
        return {};
    std::string text = shortestFixed(value == 0.0 ? 0.0 : value);
    if (lang == QLatin1String("fr")) {
        if (const auto dot = text.find('.'); dot != std::string::npos)
            text[dot] = ',';
    }
    return QString::fromStdString(text);
}

QString editableNumber(double value)
{
    return editableNumber(value, typingLanguage());
}

QString isolatedLtr(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

QString withoutBidiControls(const QString& text)
{
    const auto isControl = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    };
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!isControl(c))
            out += c;
    }
    return out;
}

QString isolatedText(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QChar(0x2068) + withoutBidiControls(text) + QChar(0x2069);
}

// --- numbers people type ------------------------------------------------------

namespace {

QString& chosenTypingLanguage()
{
    static QString lang = QStringLiteral("ar");
    return lang;
}

// One piece of a typed number after its characters are sorted out.
enum class Mark : char { Comma = ',', Point = '.', Decimal = 'd', Group = 'g', Blank = ' ' };

bool isPadding(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// A blank that may stand between thousands in French and Arabic: the plain
// one and the no-break ones French text is written with.
bool isGroupBlank(char16_t c)
{
    return c == u' ' || c == 0x00A0 || c == 0x202F;
}

TypedNumber refused(NumberProblem problem)
{
    TypedNumber reading;
    reading.problem = problem;
    return reading;
}

}  // namespace

void setTypingLanguage(const QString& lang)
{
    chosenTypingLanguage() = lang;
}

QString typingLanguage()
{
    return chosenTypingLanguage();
}

bool withinNumberLimit(double value)
{
    return std::isfinite(value) && std::fabs(value) < kNumberLimit;
}

TypedNumber readTypedNumber(const QString& text, const QString& lang, NumberField field)
{
    // Plain blanks around the number are padding; anything else around it
    // (a no-break blank, a direction mark) is part of what was typed.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isPadding(text.at(first).unicode()))
        ++first;
    while (last > first && isPadding(text.at(last - 1).unicode()))
        --last;
    if (first == last)
        return refused(NumberProblem::Blank);

    bool negative = false;
    if (const char16_t c = text.at(first).unicode(); c == u'+' || c == u'-' || c == 0x2212) {
        negative = c != u'+';
        ++first;
    }

    // Digits and marks, in order: each digit run and each mark between them.
    std::string digits;
    std::vector<std::pair<Mark, std::size_t>> marks;  // the mark and the digits before it
    for (qsizetype i = first; i < last; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= u'0' && u <= u'9')
            digits += char(u);
        else if (u >= 0x0660 && u <= 0x0669)
            digits += char('0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            digits += char('0' + (u - 0x06F0));
        else if (u == u',')
            marks.emplace_back(Mark::Comma, digits.size());
        else if (u == u'.')
            marks.emplace_back(Mark::Point, digits.size());
        else if (u == 0x066B)
            marks.emplace_back(Mark::Decimal, digits.size());
        else if (u == 0x066C)
            marks.emplace_back(Mark::Group, digits.size());
        else if (isGroupBlank(u))
            marks.emplace_back(Mark::Blank, digits.size());
        else
            return refused(NumberProblem::NotANumber);  // a letter, a sign, a format mark
    }
    if (digits.empty())
        return refused(NumberProblem::NotANumber);

    // The digits that follow mark `k` before the next mark or the end.
    auto digitsAfter = [&](std::size_t k) {
        const std::size_t end = k + 1 < marks.size() ? marks[k + 1].second : digits.size();
        return end - marks[k].second;
    };
    // English and Arabic group with a comma, as amounts are shown in both;
    // French groups with a point (or a blank).
    const bool english = lang == QLatin1String("en");
    const Mark languageGroup = lang == QLatin1String("fr") ? Mark::Point : Mark::Comma;
    const auto count = [&](Mark mark) {
        return std::count_if(marks.begin(), marks.end(), [mark](const auto& m) { return m.first == mark; });
    };
    // With both a comma and a point, the last of them is the decimal mark and
    // the other groups, in every language: "1,250.5" and "1.250,5" are the
    // same number wherever they were copied from.
    std::optional<Mark> lastOfBoth;
    if (count(Mark::Comma) > 0 && count(Mark::Point) > 0) {
        for (auto m = marks.rbegin(); m != marks.rend() && !lastOfBoth; ++m) {
            if (m->first == Mark::Comma || m->first == Mark::Point)
                lastOfBoth = m->first;
        }
    }
    // The digits before the first mark are none or begin with 0: they can
    // only be the whole part of a decimal, never the first group.
    const bool startsWithZero = marks.empty() || marks.front().second == 0 || digits.front() == '0';
    // Sort each mark into a decimal mark or a thousands mark.
    std::optional<std::size_t> decimalAt;  // digits before the decimal mark
    std::optional<Mark> groupKind;
    std::vector<std::size_t> groupsAt;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        const Mark mark = marks[k].first;
        bool isDecimal = false;
        switch (mark) {
        case Mark::Decimal:
            isDecimal = true;
            break;
        case Mark::Group:
            break;
        case Mark::Blank:
            if (english)
                return refused(NumberProblem::NotANumber);
            break;
        case Mark::Comma:
        case Mark::Point:
            if (lastOfBoth)
                isDecimal = mark == *lastOfBoth;  // two of it are refused below
            else if (count(mark) > 1)
                isDecimal = mark != languageGroup;  // several decimal marks are refused below
            else
                // A group never starts a number with 0: "0,005" and "0.285"
                // are decimals in every language, as is ".500".
                isDecimal = digitsAfter(k) != 3 || mark != languageGroup || startsWithZero;
            break;
        }
        if (isDecimal) {
            if (decimalAt)
                return refused(NumberProblem::Grouping);
            decimalAt = marks[k].second;
            continue;
        }
        if (decimalAt || (groupKind && *groupKind != mark))
            return refused(NumberProblem::Grouping);
        groupKind = mark;
        groupsAt.push_back(marks[k].second);
    }
    // Thousands marks: one to three digits first, the first of them not 0,
    // then groups of exactly three.
    if (!groupsAt.empty()) {
        const std::size_t wholeEnd = decimalAt.value_or(digits.size());
        if (groupsAt.front() < 1 || groupsAt.front() > 3 || digits.front() == '0')
            return refused(NumberProblem::Grouping);
        for (std::size_t g = 0; g < groupsAt.size(); ++g) {
            const std::size_t next = g + 1 < groupsAt.size() ? groupsAt[g + 1] : wholeEnd;
            if (next - groupsAt[g] != 3)
                return refused(NumberProblem::Grouping);
        }
    }

    std::string plain = negative ? "-" : "";
    const std::size_t wholeDigits = decimalAt.value_or(digits.size());
    plain += wholeDigits == 0 ? std::string("0") : digits.substr(0, wholeDigits);
    if (wholeDigits < digits.size())
        plain += "." + digits.substr(wholeDigits);
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec == std::errc::result_out_of_range || (result.ec == std::errc() && !withinNumberLimit(value)))
        return refused(NumberProblem::TooLarge);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size())
        return refused(NumberProblem::NotANumber);
    if (value == 0.0)
        value = 0.0;  // no "-0"
    if (field != NumberField::Amount && value < 0)
        return refused(NumberProblem::Negative);
    if (field == NumberField::Positive && value == 0)
        return refused(NumberProblem::Zero);
    if (field == NumberField::Rate && value > 100)
        return refused(NumberProblem::AboveHundred);
    TypedNumber reading;
    reading.value = value;
    return reading;
}

TypedNumber readTypedNumber(const QString& text, NumberField field)
{
    return readTypedNumber(text, chosenTypingLanguage(), field);
}

TypedWholeNumber readTypedWholeNumber(const QString& text, NumberField field)
{
    TypedWholeNumber reading;
    const TypedNumber number = readTypedNumber(text, field);
    if (!number.value) {
        reading.problem = number.problem;
        return reading;
    }
    if (std::trunc(*number.value) != *number.value) {
        reading.problem = NumberProblem::NotWhole;
        return reading;
    }
    reading.value = static_cast<std::int64_t>(*number.value);
    return reading;
}

QString numberProblemText(NumberProblem problem, const QString& lang)
{
    switch (problem) {
    case NumberProblem::None:
        return {};
    case NumberProblem::Blank:
        return LedgioLocalizations::t(lang, QStringLiteral("number.blank"));
    case NumberProblem::NotANumber:
        return LedgioLocalizations::t(lang, QStringLiteral("number.not_a_number"));
    case NumberProblem::NotWhole:
        return LedgioLocalizations::t(lang, QStringLiteral("number.not_whole"));
    case NumberProblem::Negative:
        return LedgioLocalizations::t(lang, QStringLiteral("number.negative"));
    case NumberProblem::TooLarge:
        return LedgioLocalizations::t(lang, QStringLiteral("number.too_large"));
    case NumberProblem::Grouping:
        return LedgioLocalizations::t(lang, QStringLiteral("number.grouping"));
    case NumberProblem::AboveHundred:
        return LedgioLocalizations::t(lang, QStringLiteral("number.above_hundred"));
    case NumberProblem::Zero:
        return LedgioLocalizations::t(lang, QStringLiteral("number.zero"));
    }
    return {};
}

}  // namespace ledgio
