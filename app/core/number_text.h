#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledgio {

// The shortest decimal text that reads back to the same number, with ".0"
// on whole numbers: 3 is "3.0", 0.5 is "0.5", 1e21 is "1e+21".
std::string numberText(double value);

// Reads a whole text as a finite number (blanks around it allowed); nothing
// for anything else, "inf", "nan" and out-of-range values included. For
// stored texts: what people type is read with readTypedNumber below.
std::optional<double> parseNumber(std::string_view text);
std::optional<double> parseNumber(const QString& text);

// A run (an amount, a code, a path) kept in its own left-to-right order
// inside right-to-left text: isolated between U+2066 and U+2069.
QString isolatedLtr(const QString& text);

// User-entered text (a name, a note, a phone, an address) as it is shown:
// the text's own embedding, override and isolate controls (U+202A to U+202E,
// U+2066 to U+2069) are dropped, so that a stored right-to-left override can
// neither reverse it nor move the text around it, and the rest is isolated
// between U+2068 (first strong isolate) and U+2069: it keeps its own
// direction inside text of either direction (text without a letter, a
// phone or a figure, reads left to right). Empty text stays empty.
QString isolatedText(const QString& text);

// The same text without those controls and not isolated, for a caller that
// isolates it itself.
QString withoutBidiControls(const QString& text);

// An amount for people: `decimals` places, rounded half away from zero
// (0.125 shows "0.13"), then a blank and the currency code.
QString formatMoney(double amount, int decimals, const QString& currency);

// The same figure without the currency.
QString formatAmount(double amount, int decimals);

// A figure with `decimals` places when it has a fraction at that precision,
// none when it is whole: 3.5 shows "3.50", 4 and 3.999 show "4".
QString formatAmountTrimmed(double amount, int decimals = 2);

// --- numbers people type ------------------------------------------------------

// No amount, price, quantity or figure worked out from them (a line total,
// a sale total) reaches 10^12 in size: amounts in words stop below it.
inline constexpr double kNumberLimit = 1e12;

// Finite and below kNumberLimit in size.
bool withinNumberLimit(double value);

// Why a typed number is refused.
enum class NumberProblem { None, Blank, NotANumber, NotWhole, Negative, TooLarge };

struct TypedNumber
{
    std::optional<double> value;  // set when problem is None
    NumberProblem problem = NumberProblem::None;
};

struct TypedWholeNumber
{
    std::optional<std::int64_t> value;  // set when problem is None
    NumberProblem problem = NumberProblem::None;
};

// A number as people type it in any language of the app: Arabic-Indic
// (U+0660-U+0669) and Eastern Arabic-Indic (U+06F0-U+06F9) digits read as
// 0-9, and "٫" (U+066B), "," or "." as the decimal mark; blanks around it,
// direction marks and a leading + or - are allowed. Blank, anything else
// than one such number, and figures not finite or of 10^12 and more are
// refused with their problem. Callers store the value, never the typed
// text, so stored numbers keep their usual form.
TypedNumber readTypedNumber(const QString& text);
// The same for a count: a fraction is refused (NotWhole).
TypedWholeNumber readTypedWholeNumber(const QString& text);

// The reason of a refusal, in the language `lang`.
QString numberProblemText(NumberProblem problem, const QString& lang);

}  // namespace ledgio
