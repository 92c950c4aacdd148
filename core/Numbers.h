#pragma once
// Number text and rounding of the course files, independent of the process locale.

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

// Is the text (surrounded by spaces allowed) a decimal number: optional sign, digits with an
// optional "." and optional exponent. Empty or blank text is not numeric.
bool IsNumeric(std::string_view text);
// The value of a numeric text; nullopt when IsNumeric is false.
std::optional<double> ToDouble(std::string_view text);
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
