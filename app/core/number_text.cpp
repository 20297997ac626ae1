#include "core/number_text.h"

#include "l10n/app_localizations.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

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

QString formatAmount(double amount, int decimals)
{
    if (!std::isfinite(amount))
        return QStringLiteral("0");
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
    std::string text = kept.substr(0, kept.size() - decimals);
    if (decimals > 0)
        text += "." + kept.substr(kept.size() - decimals);
    const bool allZero = kept.find_first_not_of('0') == std::string::npos;
    if (amount < 0 && !allZero)
        text.insert(text.begin(), '-');
    return QString::fromStdString(text);
}

QString formatAmountTrimmed(double amount, int decimals)
{
    const QString full = formatAmount(amount, decimals);
    if (decimals <= 0)
        return full;
    const qsizetype dot = full.indexOf(QLatin1Char('.'));
    for (qsizetype i = dot + 1; i < full.size(); ++i) {
        if (full.at(i) != QLatin1Char('0'))
            return full;
    }
    QString whole = full.left(dot);
    return whole == QLatin1String("-0") ? QStringLiteral("0") : whole;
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

QString formatMoney(double amount, int decimals, const QString& currency)
{
    return formatAmount(amount, decimals) + QLatin1Char(' ') + currency;
}

// --- numbers people type ------------------------------------------------------

namespace {

bool isDirectionMark(char16_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

bool withinNumberLimit(double value)
{
    return std::isfinite(value) && std::fabs(value) < kNumberLimit;
}

TypedNumber readTypedNumber(const QString& text)
{
    TypedNumber reading;
    std::string ascii;
    ascii.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            ascii += char('0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            ascii += char('0' + (u - 0x06F0));
        else if (u == 0x066B || u == u',')
            ascii += '.';
        else if (isDirectionMark(u))
            continue;
        else if (c.isSpace())
            ascii += ' ';
        else if (u < 0x80)
            ascii += char(u);
        else
            ascii += '?';  // no part of a number
    }
    std::string_view view(ascii);
    while (!view.empty() && view.front() == ' ')
        view.remove_prefix(1);
    while (!view.empty() && view.back() == ' ')
        view.remove_suffix(1);
    if (view.empty()) {
        reading.problem = NumberProblem::Blank;
        return reading;
    }
    const std::string_view whole = view;
    if (view.front() == '+')
        view.remove_prefix(1);
    // Only digits, one sign, one mark and an exponent: no "inf", "nan" or hex.
    const bool plain = !view.empty() && view.find_first_not_of("0123456789.-eE") == std::string_view::npos
                       && view.find_first_of("0123456789") != std::string_view::npos;
    double value = 0;
    const auto result = plain ? std::from_chars(view.data(), view.data() + view.size(), value)
                              : std::from_chars_result{view.data(), std::errc::invalid_argument};
    if (result.ptr != view.data() + view.size() || result.ec == std::errc::invalid_argument) {
        reading.problem = NumberProblem::NotANumber;
        return reading;
    }
    // Out of range is far too large, unless the exponent was negative
    // (a figure too small to hold, no amount of anyone's).
    if (result.ec == std::errc::result_out_of_range) {
        const bool tiny = whole.find("e-") != std::string_view::npos || whole.find("E-") != std::string_view::npos;
        reading.problem = tiny ? NumberProblem::NotANumber : NumberProblem::TooLarge;
        return reading;
    }
    if (!withinNumberLimit(value)) {
        reading.problem = NumberProblem::TooLarge;
        return reading;
    }
    reading.value = value == 0.0 ? 0.0 : value;  // no "-0"
    return reading;
}

TypedWholeNumber readTypedWholeNumber(const QString& text)
{
    TypedWholeNumber reading;
    const TypedNumber number = readTypedNumber(text);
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
    }
    return {};
}

}  // namespace ledgio
