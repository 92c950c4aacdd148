#include "core/Numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <system_error>

namespace velmora {

namespace {

constexpr int kSignificantDigits = 15;

// A finite, non-zero value as at most 15 significant decimal digits: the value is
// 0.d1d2d3... x 10^(exp10 + 1), so the first digit stands at the place 10^exp10.
struct Decimal {
    bool negative = false;
    std::array<char, 24> digits{};
    int length = 0;  // 0 = the value is zero
    int exp10 = 0;
};

Decimal ToDecimal(double value) {
    Decimal d;
    if (value == 0 || !std::isfinite(value)) return d;
    d.negative = value < 0;
    // Exact rounding of the binary value to 15 significant digits.
    std::array<char, 48> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                             std::chars_format::scientific, kSignificantDigits - 1);
    const char* p = buf.data();
    const char* end = res.ptr;
    while (p < end && *p != 'e') {
        if (*p >= '0' && *p <= '9') d.digits[d.length++] = *p;
        ++p;
    }
    int exponent = 0;
    if (p < end) {
        ++p;
        if (p < end && *p == '+') ++p;
        std::from_chars(p, end, exponent);
    }
    d.exp10 = exponent;
    while (d.length > 0 && d.digits[d.length - 1] == '0') --d.length;
    return d;
}

enum class Tie { Even, AwayFromZero };

// Keeps the first keep digits, rounding on the digits dropped. keep may be 0 or negative
// (the rounding place lies above the first digit).
void RoundDigits(Decimal& d, int keep, Tie tie) {
    if (d.length == 0 || keep >= d.length) return;
    if (keep < 0) {
        d.length = 0;
        return;
    }
    const char first = d.digits[keep];
    bool restNonZero = false;
    for (int i = keep + 1; i < d.length; ++i) {
        if (d.digits[i] != '0') restNonZero = true;
    }
    bool up;
    if (tie == Tie::AwayFromZero) {
        up = first >= '5';
    } else {
        const bool lastOdd = keep > 0 && ((d.digits[keep - 1] - '0') % 2 == 1);
        up = first > '5' || (first == '5' && (restNonZero || lastOdd));
    }
    d.length = keep;
    if (up) {
        int i = d.length - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            // All nines (or nothing kept): the value becomes one unit of the next place up.
            d.digits[0] = '1';
            d.length = 1;
            d.exp10 += 1;
        }
    }
    while (d.length > 0 && d.digits[d.length - 1] == '0') --d.length;
}

double FromDecimal(const Decimal& d) {
    if (d.length == 0) return 0.0;
    std::array<char, 40> buf{};
    char* p = buf.data();
    for (int i = 0; i < d.length; ++i) *p++ = d.digits[i];
    *p++ = 'e';
    p = std::to_chars(p, buf.data() + buf.size(), d.exp10 - d.length + 1).ptr;
    double v = 0;
    std::from_chars(buf.data(), p, v);
    return d.negative ? -v : v;
}

// The digit standing at the place 10^place ('0' outside the digits).
char DigitAt(const Decimal& d, int place) {
    const int index = d.exp10 - place;
    return (index >= 0 && index < d.length) ? d.digits[index] : '0';
}

// Number text without sign: plain decimal, or mantissa and exponent for very small or large
// magnitudes (as 1E-10, 1.5E+20). leadingZero puts "0" before the point below 1.
std::string FormatMagnitude(const Decimal& d, bool leadingZero) {
    std::string out;
    if (d.length == 0) return "0";
    if (d.exp10 >= kSignificantDigits || d.exp10 < -4) {
        out += d.digits[0];
        if (d.length > 1) {
            out += '.';
            out.append(d.digits.data() + 1, d.length - 1);
        }
        out += 'E';
        out += d.exp10 < 0 ? '-' : '+';
        const int e = std::abs(d.exp10);
        if (e < 10) out += '0';
        out += std::to_string(e);
        return out;
    }
    if (d.exp10 >= 0) {
        for (int place = d.exp10; place >= 0; --place) out += DigitAt(d, place);
        const int fractionDigits = d.length - (d.exp10 + 1);
        if (fractionDigits > 0) {
            out += '.';
            out.append(d.digits.data() + d.exp10 + 1, fractionDigits);
        }
    } else {
        if (leadingZero) out += '0';
        out += '.';
        out.append(static_cast<std::size_t>(-d.exp10 - 1), '0');
        out.append(d.digits.data(), d.length);
    }
    return out;
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of a decimal number at the start of text: sign, digits with an optional point,
// optional exponent. 0 when the text does not start with a number.
std::size_t NumberPrefixLength(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    bool anyDigit = false;
    while (i < n && IsDigit(text[i])) {
        ++i;
        anyDigit = true;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            ++i;
            anyDigit = true;
        }
    }
    if (!anyDigit) return 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

// Converts a complete number text (as NumberPrefixLength accepts it).
std::optional<double> ParseNumber(std::string_view number) {
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double v = 0;
    auto res = std::from_chars(number.data(), number.data() + number.size(), v,
                               std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != number.data() + number.size()) return std::nullopt;
    return v;
}

std::string_view TrimSpaces(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return text.substr(b, e - b);
}

// Most numbers written are whole or have a few decimals (points, scores, times). Such a value
// is the double nearest to r / 10^k for a whole r below 10^15 and a small k; a decimal of at
// most 15 significant digits comes back unchanged when its nearest double is rounded to 15
// digits, so the text is r with the point put in, exactly what the general conversion gives.
// Returns false for every other value.
// The text at out; the end of the text, or nullptr when the value takes another form.
char* WriteShortDecimal(char* out, double value, bool padded) {
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    static constexpr int64_t kScaleInt[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    constexpr double kLimit = 1e15;  // whole r of at most 15 digits
    const double magnitude = std::fabs(value);
    if (!(magnitude < kLimit)) return nullptr;  // also NaN
    if (value == 0) {
        if (!padded) {
            *out = '0';
            return out + 1;
        }
        std::memcpy(out, " 0 ", 3);
        return out + 3;
    }
    // Below 0.0001 the exponent form begins.
    if (magnitude < 1e-4) return nullptr;
    for (int k = 0; k < static_cast<int>(std::size(kScale)); ++k) {
        const double scaled = std::nearbyint(magnitude * kScale[k]);
        if (!(scaled < kLimit)) return nullptr;
        if (scaled / kScale[k] != magnitude) continue;
        const int64_t whole = static_cast<int64_t>(scaled);
        const int64_t intPart = whole / kScaleInt[k];
        int64_t fraction = whole % kScaleInt[k];
        int fractionDigits = k;
        while (fractionDigits > 0 && fraction % 10 == 0) {
            fraction /= 10;
            --fractionDigits;
        }
        char* p = out;
        if (value < 0) {
            *p++ = '-';
        } else if (padded) {
            *p++ = ' ';
        }
        // The padded form has no "0" before the point.
        if (intPart != 0 || !padded) p = std::to_chars(p, out + kMaxNumberText, intPart).ptr;
        if (fractionDigits > 0) {
            *p++ = '.';
            char* end = p + fractionDigits;
            for (char* q = end; q > p;) {
                *--q = static_cast<char>('0' + fraction % 10);
                fraction /= 10;
            }
            p = end;
        }
        if (padded) *p++ = ' ';
        return p;
    }
    return nullptr;
}

// Whole numbers, the most common of all, straight from their integer digits (the text
// WriteShortDecimal gives them). Zero is left to WriteShortDecimal.
char* WriteWhole(char* out, double value, bool padded) {
    if (!(std::fabs(value) < 1e15)) return nullptr;  // also NaN
    const int64_t whole = static_cast<int64_t>(value);
    if (whole == 0 || static_cast<double>(whole) != value) return nullptr;
    char* p = out;
    if (whole < 0) {
        *p++ = '-';
    } else if (padded) {
        *p++ = ' ';
    }
    p = std::to_chars(p, out + kMaxNumberText, whole < 0 ? -whole : whole).ptr;
    if (padded) *p++ = ' ';
    return p;
}

void AppendNumber(std::string& out, double value, bool padded) {
    char text[kMaxNumberText];
    out.append(text, static_cast<std::size_t>(WriteNumberText(text, value, padded) - text));
}

}  // namespace

std::string NumberTextGeneral(double value, bool padded) {
    if (!std::isfinite(value)) {
        if (!padded) return NonFinite(value);
        // Appended to the blank rather than the blank put before the text: GCC 12 warns falsely
        // (-Wrestrict) on the copy inlined from " " + std::string.
        std::string text(1, ' ');
        return text.append(NonFinite(value)).append(1, ' ');
    }
    const Decimal d = ToDecimal(value);
    std::string out;
    if (d.negative && d.length > 0) {
        out += '-';
    } else if (padded) {
        out += ' ';
    }
    out += FormatMagnitude(d, !padded);
    if (padded) out += ' ';
    return out;
}

char* WriteNumberText(char* out, double value, bool padded) {
    if (char* end = WriteWhole(out, value, padded)) return end;
    if (char* end = WriteShortDecimal(out, value, padded)) return end;
    // Every other form is short too: at most 15 digits, a sign, a point, an exponent, spaces.
    const std::string text = NumberTextGeneral(value, padded);
    const std::size_t n = std::min(text.size(), kMaxNumberText);
    std::memcpy(out, text.data(), n);
    return out + n;
}

std::string PaddedNumber(double value) {
    std::string out;
    AppendNumber(out, value, true);
    return out;
}

std::string PlainNumber(double value) {
    std::string out;
    AppendNumber(out, value, false);
    return out;
}

void AppendPaddedNumber(std::string& out, double value) { AppendNumber(out, value, true); }

void AppendPlainNumber(std::string& out, double value) { AppendNumber(out, value, false); }

bool IsNumeric(std::string_view text) { return ToDouble(text).has_value(); }

std::optional<double> ToDouble(std::string_view text) {
    const std::string_view t = TrimSpaces(text);
    if (t.empty() || NumberPrefixLength(t) != t.size()) return std::nullopt;
    return ParseNumber(t);
}

double LeadingNumberValue(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && text[b] == ' ') ++b;
    const std::string_view t = text.substr(b);
    const std::size_t n = NumberPrefixLength(t);
    if (n == 0) return 0;
    return ParseNumber(t.substr(0, n)).value_or(0);
}

double RoundHalfEven(double value) { return RoundHalfEven(value, 0); }

double RoundHalfEven(double value, int decimals) {
    if (!std::isfinite(value) || value == 0) return value == 0 ? 0.0 : value;
    decimals = std::clamp(decimals, -400, 400);
    Decimal d = ToDecimal(value);
    const int keep = d.exp10 + decimals + 1;
    // Places beyond the 15 significant digits: nothing to decide.
    if (keep >= kSignificantDigits) return value;
    RoundDigits(d, keep, Tie::Even);
    return FromDecimal(d);
}

std::optional<int16_t> ToInt16(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The binary value itself decides a tie (the default rounding mode takes halves to even).
    const double r = std::nearbyint(value);
    if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int16_t>(r);
}

std::optional<int16_t> TextToInt16(std::string_view text) {
    const auto v = ToDouble(text);
    if (!v) return std::nullopt;
    return ToInt16(*v);
}

std::string FormatFixed2(double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d = ToDecimal(value);
    RoundDigits(d, d.exp10 + 3, Tie::AwayFromZero);
    std::string out;
    if (d.length == 0) return "0.00";
    if (d.negative) out += '-';
    if (d.exp10 < 0) {
        out += '0';
    } else {
        for (int place = d.exp10; place >= 0; --place) out += DigitAt(d, place);
    }
    out += '.';
    out += DigitAt(d, -1);
    out += DigitAt(d, -2);
    return out;
}

}  // namespace velmora
