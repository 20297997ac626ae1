/*
 * Turns numbers into text and back without regard to the system's locale, and wraps text in
 * Unicode direction marks for mixed right-to-left lines. Amounts are rounded on their decimal
 * digits, not on the binary value.
 */
#include "utils/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace ledgio {

namespace {

// Shortest fixed-notation digits that read back to the same value.
std::string shortestFixed(double value)
{
    // Large enough for any double in fixed notation: the largest has 309 digits, the smallest over
    // 320 decimals.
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
    // Zero is kept out of the small-number test so that it reads "0.0". 5 gives "5.0", 1e21 gives
    // "1e+21".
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
    // from_chars accepts neither a leading plus nor blanks, so both are removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "1,5" and "12abc" are refused. The finite test catches
    // "inf" and "nan", which from_chars reads.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseNumber(const QString& text)
{
    const std::string utf8 = text.toStdString();
    return parseNumber(std::string_view(utf8));
}

// `decimals` must be zero or more. 1.005 with 2 decimals keeps "100", sees the next digit 5, and
// becomes "101", then "1.01".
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
        // Carries over nines: 9.996 keeps "999", which turns to "000" and gets a 1 in front,
        // giving "10.00".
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
    // A value that rounds to zero loses its minus: -0.004 gives "0.00".
    const bool allZero = kept.find_first_not_of('0') == std::string::npos;
    if (amount < 0 && !allZero)
        text.insert(text.begin(), '-');
    return QString::fromStdString(text);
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
    // The wrapped text takes its direction from its own first strong letter. Inner controls go
    // first, since a stray closing mark would end the isolate early.
    return QChar(0x2068) + withoutBidiControls(text) + QChar(0x2069);
}

QString formatMoney(double amount, int decimals, const QString& currency)
{
    return formatAmount(amount, decimals) + QLatin1Char(' ') + currency;
}

}  // namespace ledgio
