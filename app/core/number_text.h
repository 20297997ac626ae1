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

// A figure rounded to `decimals` places, half away from zero on its decimal
// value (the shortest text that reads back as the figure), never on the
// binary fraction: 0.125 and 0.285 with 2 places are "0.13" and "0.29".
// Plain digits with a decimal point and no groups, for a field's text and
// for amounts in words. `decimals` 0 gives no places for a whole figure and
// 2 for one with cents ("2", "3.50").
QString formatAmount(double amount, int decimals);

// An amount as every screen and document shows it in `lang`: rounded to
// cents as formatAmount does, with no decimals when it is whole and two when
// it has cents (2 is "2", 2.005 is "2.01", 3.5 is "3.50"), its whole part in
// groups of three digits. Arabic and English group with "," and write a
// decimal point ("-1,234,567.50"); French groups with a no-break space and
// writes a decimal comma ("-1 234 567,50"). A figure that is not finite (an
// overflowing sum) is "—". Without `lang`, in the chosen language.
QString shownAmount(double amount, const QString& lang);
QString shownAmount(double amount);

// shownAmount, a blank and the currency code: "1,250.75 SAR".
QString shownMoney(double amount, const QString& currency, const QString& lang);
QString shownMoney(double amount, const QString& currency);

// A figure in whole cents, rounded the same way: 0.285 is 29, -0.125 is -13.
// Nothing when it is not finite or too large to count in cents.
std::optional<std::int64_t> toCents(double amount);
// toCents as a real for sums of figures; a figure beyond counting in cents
// stays as it is, times 100, so that it still shows as too large.
double moneyCents(double amount);

// A figure as it is shown and kept: rounded to whole cents the same way, in
// the currency (moneyCents / 100). A line total or a sum is stored in this
// form, so that what is stored is what is shown: 2.31, never
// 2.3099999999999996. A figure beyond counting in cents stays as it is.
double centsExact(double amount);

// Figures added as people see them: each rounded to whole cents, then added
// in cents. Every total of figures that are shown (a sale's, a list's, a
// cash box's) is made this way, so that it is the sum of its rows.
class CentSum
{
public:
    CentSum& add(double amount)
    {
        m_cents += moneyCents(amount);
        return *this;
    }
    CentSum& subtract(double amount)
    {
        m_cents -= moneyCents(amount);
        return *this;
    }
    double cents() const { return m_cents; }
    double value() const { return m_cents / 100; }

private:
    double m_cents = 0;
};

// A stored number as it is put back into a field for editing, so that the
// reader below reads it back as the same number in `lang`: the shortest
// decimal form, no ".0" on whole numbers, and the language's decimal mark
// (1.234 is "1.234" in English and Arabic and "1,234" in French).
QString editableNumber(double value, const QString& lang);
QString editableNumber(double value);

// --- numbers people type ------------------------------------------------------

// No amount, price, quantity or figure worked out from them (a line total,
// a sale total) reaches 10^12 in size: amounts in words stop below it.
inline constexpr double kNumberLimit = 1e12;

// Finite and below kNumberLimit in size.
bool withinNumberLimit(double value);

// Why a typed number is refused.
enum class NumberProblem {
    None,
    Blank,
    NotANumber,
    NotWhole,
    Negative,
    TooLarge,
    // Thousands marks out of their places, or two decimal marks.
    Grouping,
    // A rate above 100 %.
    AboveHundred,
    // 0 where only more than 0 makes sense (a purchase line's quantity).
    Zero,
};

// What a field holds, and so which values it takes: any amount below 10^12
// in size, a price or a quantity (0 or more; a return is an action of its
// own, never a negative line), a count that must be more than 0 (a line's
// quantity where a line of 0 means nothing), or a rate from 0 to 100.
enum class NumberField { Amount, NonNegative, Positive, Rate };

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

// The language whose marks typed numbers follow: the one the user chose
// ("ar", "en" or "fr"). The application state sets it whenever that choice
// is read or changed.
void setTypingLanguage(const QString& lang);
QString typingLanguage();

// A number as people type it, read by the marks of `lang`:
// - Arabic-Indic (U+0660-U+0669) and Eastern Arabic-Indic (U+06F0-U+06F9)
//   digits read as 0-9; "٫" is always the decimal mark and "٬" always
//   groups thousands.
// - Arabic reads "," and "." as English does, the marks its amounts are
//   shown with ("1,250.75"): "," groups thousands and "." is the decimal
//   mark. French reads "," as the decimal mark and "." as a thousands mark.
//   Arabic and French also take a blank between groups; English does not.
// - A comma or a point followed by exactly three digits groups thousands
//   only where the language groups with it and only when the group is well
//   formed from the first digit: a group never starts a number with 0, so
//   "0,005", "0.005" and "00,500" are decimals in every language. Any other
//   single comma or point is the decimal mark in every language: "3,5" and
//   "3.5" are 3.5 everywhere. With both a comma and a point, the last is
//   the decimal mark and the other groups: "1,250.5" and "1.250,5" are
//   1250.5 everywhere.
//   So "1,000" is 1000 in English and Arabic and 1 in French, "1.000" is 1
//   in English and Arabic and 1000 in French.
// - Blanks and tabs around it and one leading + or - are allowed. Groups in
//   the wrong places ("1,00,0") or starting with 0 ("0,005,000"), two
//   decimal marks, a second sign, exponents, hexadecimal, letters,
//   direction and other format marks, and no-break or ideographic blanks
//   around it are refused, as is a value outside the bounds of `field` or
//   not below 10^12 in size.
// Callers store the value, never the typed text, so stored numbers keep
// their usual form.
TypedNumber readTypedNumber(const QString& text, const QString& lang, NumberField field = NumberField::Amount);
// The same in the chosen language.
TypedNumber readTypedNumber(const QString& text, NumberField field = NumberField::Amount);
// The same for a count: a fraction is refused (NotWhole).
TypedWholeNumber readTypedWholeNumber(const QString& text, NumberField field = NumberField::Amount);

// The reason of a refusal, in the language `lang`.
QString numberProblemText(NumberProblem problem, const QString& lang);

}  // namespace ledgio
