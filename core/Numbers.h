#pragma once
// Number text and rounding of the course files, independent of the process locale.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Shortest decimal text with at most 15 significant digits, "." as the point.
// PaddedNumber: leading space unless negative, no "0" before the point below 1, trailing
// space (3 -> " 3 ", 0.5 -> " .5 ", -0.25 -> "-.25 "). PlainNumber: no spaces, "0" kept
// before the point (0.5, -0.25). Magnitudes below 0.0001 or from 1E+15 on take the exponent
// form, mantissa then "E" and a signed exponent of at least two digits (1E-05, 1.5E-10,
// 1E+15); minus zero is written as zero.
std::string PaddedNumber(double value);
std::string PlainNumber(double value);
// The conversion both take for any value, without their shortcut for whole numbers and short
// decimals (the shortcut must give the same text).
std::string NumberTextGeneral(double value, bool padded);
// The same texts appended straight to out (the writers build whole files this way).
void AppendPaddedNumber(std::string& out, double value);
void AppendPlainNumber(std::string& out, double value);
// The longest of these texts (a sign, 15 digits, a point, an exponent, two spaces, with room).
inline constexpr std::size_t kMaxNumberText = 40;
// Writes the text of PaddedNumber (padded) or PlainNumber at out, which has room for
// kMaxNumberText characters; returns the end of the text.
char* WriteNumberText(char* out, double value, bool padded);

// Is the text (surrounded by spaces allowed) a decimal number: optional sign, digits with an
// optional "." and optional exponent. Empty or blank text is not numeric.
bool IsNumeric(std::string_view text);
// The value of a numeric text; nullopt when IsNumeric is false.
std::optional<double> ToDouble(std::string_view text);
// The same value read from a field of a line, stored in value when the text is a number (value
// is left alone otherwise). Short plain decimals (" 12 ", "-.25", " 26.9 ") are read on the spot:
// at most 15 digits make an exact whole number, and one division by an exact power of ten rounds
// once, to the double nearest the decimal, as the general conversion does. Anything else goes
// through ToDouble.
inline bool ReadFieldNumber(std::string_view text, double& value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text.data();
    const char* e = p + text.size();
    while (p < e && *p == ' ') ++p;
    while (e > p && e[-1] == ' ') --e;
    const bool negative = p < e && *p == '-';
    if (negative) ++p;
    const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10u; };
    uint64_t digits = 0;
    const char* const first = p;
    while (p < e && digit(*p)) digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
    std::ptrdiff_t count = p - first;
    std::ptrdiff_t decimals = 0;
    if (p < e && *p == '.') {
        const char* const point = ++p;
        while (p < e && digit(*p)) digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
        decimals = p - point;
        count += decimals;
    }
    if (p != e || count == 0 || count > 15) {
        const std::optional<double> general = ToDouble(text);
        if (general) value = *general;
        return general.has_value();
    }
    double magnitude = static_cast<double>(digits);
    if (decimals > 0) magnitude /= kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}
// The number at the start of the text (leading spaces skipped), 0 when there is none.
double LeadingNumberValue(std::string_view text);

// Rounds half to even to a whole number.
double RoundHalfEven(double value);
// Rounds half to even to a number of decimals. The decision is taken on the value's decimal
// text of 15 significant digits, so 2.675 to 2 decimals is a tie and gives 2.68.
double RoundHalfEven(double value, int decimals);
// Converts to a 16-bit integer, rounding half to even; nullopt when out of range.
std::optional<int16_t> ToInt16(double value);
// Numeric text to a 16-bit integer (half to even); nullopt when not numeric or out of range.
std::optional<int16_t> TextToInt16(std::string_view text);

// Display patterns "0.00" and "#0.00": two decimals, halves away from zero.
std::string FormatFixed2(double value);

}  // namespace velmora
