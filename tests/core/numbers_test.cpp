/*
 * Tests how numbers become text and how text becomes numbers. Numbers go out in two forms at 15
 * significant digits: padded, with a sign slot and a trailing space, and plain. Decimal rounding
 * works on that 15-digit text: half to even, or half away from zero for fixed two decimals. Text
 * is read back without following the process locale. Conversion to 16-bit integers rounds the
 * binary value half to even and then checks the range.
 */
#include "core/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <random>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace velmora;

TEST(NumberText, PaddedAndPlainTable) {
    struct Case {
        double value;
        const char* padded;
        const char* plain;
    };
    const std::vector<Case> cases = {
        {0, " 0 ", "0"},
        {-0.0, " 0 ", "0"},
        {3, " 3 ", "3"},
        {100, " 100 ", "100"},
        {-1, "-1 ", "-1"},
        {0.5, " .5 ", "0.5"},
        {-0.25, "-.25 ", "-0.25"},
        {12.75, " 12.75 ", "12.75"},
        {0.1 + 0.2, " .3 ", "0.3"},
        {1.0 / 3, " .333333333333333 ", "0.333333333333333"},
        {2.0 / 3, " .666666666666667 ", "0.666666666666667"},
        {-100.0 / 3, "-33.3333333333333 ", "-33.3333333333333"},
        {0.0001, " .0001 ", "0.0001"},
        {0.00001, " 1E-05 ", "1E-05"},
        {1e-10, " 1E-10 ", "1E-10"},
        {-1.5e-7, "-1.5E-07 ", "-1.5E-07"},
        {123456789012345, " 123456789012345 ", "123456789012345"},
        {1e15, " 1E+15 ", "1E+15"},
        {1e16, " 1E+16 ", "1E+16"},
        {1234567890123456, " 1.23456789012346E+15 ", "1.23456789012346E+15"},
        {1e100, " 1E+100 ", "1E+100"},
        // Rounding at 15 digits carries into a new digit.
        {9.9999999999999999, " 10 ", "10"},
        {999999999999999.9, " 1E+15 ", "1E+15"},
        {0.99999999999999999, " 1 ", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(PaddedNumber(c.value), c.padded);
        EXPECT_EQ(PlainNumber(c.value), c.plain);
    }
}

TEST(NumberText, ShortcutGivesTheGeneralText) {
    // Whole numbers and short decimals take a shortcut; any value must come out as the general
    // conversion writes it. Values near the shortcut's edges come from every side: r / 10^k for
    // every k (also past the shortcut's), the doubles next to them, sums that drift (0.1 + 0.2),
    // the exponent-form limits, and arbitrary bit patterns.
    std::mt19937_64 random(20240101);
    // The hex float in the failure message shows the exact bits of the value that differed.
    const auto check = [](double v) {
        ASSERT_EQ(PaddedNumber(v), NumberTextGeneral(v, true)) << std::hexfloat << v;
        ASSERT_EQ(PlainNumber(v), NumberTextGeneral(v, false)) << std::hexfloat << v;
    };
    const double edges[] = {0.0001, 0.001, 1e15, 1e15 - 1, 999999999999999.5, 1e14 + 0.5,
                            0.5,    9.5,   32767, -32768, 0.1 + 0.2,         1e-4 * 3};
    // Each edge is also tried negated, one step toward zero and one step away from zero, since 2 *
    // e + 1 lies beyond e on its own side.
    for (double e : edges) {
        for (double v : {e, -e, std::nextafter(e, 0.0), std::nextafter(e, 2 * e + 1)}) check(v);
    }
    std::uniform_int_distribution<int> scale(0, 9);
    std::uniform_int_distribution<int> digits(1, 17);
    // The value of i % 4 picks the source: half the values are short decimals, one in four are
    // drifting sums, one in four are raw bit patterns.
    for (int i = 0; i < 100000; ++i) {
        double v = 0;
        switch (i % 4) {
            case 0:
            case 1: {  // r / 10^k with up to 17 digits in r
                const double limit = std::pow(10.0, digits(random));
                // The top 53 bits of the random word, scaled by 2^-53, give a fraction in [0, 1)
                // with every bit a double can hold.
                const double unit = std::ldexp(static_cast<double>(random() >> 11), -53);
                const double r = std::floor(unit * limit);
                v = r / std::pow(10.0, scale(random));
                // Case 1 moves one step from the decimal value, so neighbours a shortcut might
                // take for the short decimal are compared too.
                if (i % 4 == 1) v = std::nextafter(v, (random() & 1) ? 0.0 : 1e300);
                break;
            }
            case 2: {  // a running total of short decimals, as scores add up
                double sum = 0;
                const int terms = 1 + static_cast<int>(random() % 20);
                for (int t = 0; t < terms; ++t) {
                    // random() % 200 gives 0 to 199; divided by 20 and minus 5 this is a step of
                    // 0.05 between -5 and 4.95.
                    sum += static_cast<double>(random() % 200) / 20.0 - 5;
                }
                v = sum;
                break;
            }
            default: {  // any finite value
                const uint64_t bits = random();
                std::memcpy(&v, &bits, sizeof v);
                // Random bits can give NaN or infinity; those are replaced so only finite values
                // are compared.
                if (!std::isfinite(v)) v = 1.0;
                break;
            }
        }
        // Flipping the sign half the time brings negative values into every source.
        if (random() & 1) v = -v;
        check(v);
    }
}

// Plain text keeps 15 significant digits, so the value read back may differ in its last bits but
// must print the same.
TEST(NumberText, PlainTextReadsBackAsTheSame15DigitValue) {
    for (double v : {1.0 / 3, 2.675, -1e-10, 6.02e23, 0.1 + 0.7, 1234.5678}) {
        const auto back = ToDouble(PlainNumber(v));
        ASSERT_TRUE(back.has_value()) << v;
        EXPECT_EQ(PlainNumber(*back), PlainNumber(v));
        // The allowed gap is relative: 1/3 reads back as 0.333333333333333, about 3.3e-16 off,
        // within 3.3e-15.
        EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14);
    }
}

// Rounding acts on the 15-digit decimal text, not the binary value. A negative count of decimals
// rounds to tens: 125 gives 120 and 135 gives 140.
TEST(Rounding, HalfEvenOnTheDecimalText) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    const std::vector<Case> cases = {
        {0.5, 0, 0},      {1.5, 0, 2},     {2.5, 0, 2},     {-2.5, 0, -2},  {-3.5, 0, -4},
        {2.4999, 0, 2},   {2.5001, 0, 3},  {0.4, 0, 0},     {99.5, 0, 100},
        // 2.675 is stored below its decimal text; rounding acts on "2.675".
        {2.675, 2, 2.68}, {2.665, 2, 2.66}, {1.005, 2, 1.0}, {1.015, 2, 1.02},
        {0.125, 2, 0.12}, {0.135, 2, 0.14}, {-0.125, 2, -0.12},
        {0.1 + 0.2, 2, 0.3}, {0.001, 1, 0},  {9.995, 2, 10.0},
        {125, -1, 120},   {135, -1, 140},
        // Beyond 15 significant digits nothing changes.
        {1234567890123456.0, 0, 1234567890123456.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value) + " at " + std::to_string(c.decimals));
        EXPECT_EQ(RoundHalfEven(c.value, c.decimals), c.expected);
    }
    // With no count of decimals given, rounding is to a whole number, and the ties still go to the
    // even one.
    EXPECT_EQ(RoundHalfEven(6.5), 6);
    EXPECT_EQ(RoundHalfEven(7.5), 8);
    // No minus zero.
    EXPECT_FALSE(std::signbit(RoundHalfEven(-0.4)));
    EXPECT_FALSE(std::signbit(RoundHalfEven(-0.004, 2)));
}

// On the same decimal text this form rounds halves away from zero: 2.665 gives "2.67", where
// RoundHalfEven gives 2.66. Values that round to zero lose their minus sign, and 1e20 is written
// in full without an exponent.
TEST(Rounding, FixedTwoDecimalsHalvesAwayFromZero) {
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "0.00"},         {12.5, "12.50"},     {0.5, "0.50"},       {2.675, "2.68"},
        {2.665, "2.67"},     {1.005, "1.01"},     {0.125, "0.13"},     {-0.125, "-0.13"},
        {-1.5, "-1.50"},     {9.995, "10.00"},    {0.004, "0.00"},     {-0.004, "0.00"},
        {1.0 / 3, "0.33"},   {1234.5, "1234.50"}, {1e20, "100000000000000000000.00"},
        {0.1 + 0.2, "0.30"}, {-0.005, "-0.01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFixed2(c.value), c.text) << testing::PrintToString(c.value);
    }
}

TEST(NumericText, IsNumericAndToDouble) {
    struct Case {
        const char* text;
        bool numeric;
        double value;
    };
    const std::vector<Case> cases = {
        {"3", true, 3},        {" 3 ", true, 3},       {"-1", true, -1},
        {"+2", true, 2},       {".5", true, 0.5},      {"5.", true, 5},
        {" -.25 ", true, -0.25}, {"1E-10", true, 1e-10}, {"2.5e+3", true, 2500},
        {"12.75", true, 12.75},
        {"", false, 0},        {"   ", false, 0},      {".", false, 0},
        {"-", false, 0},       {"+.", false, 0},      {"1E", false, 0},
        {"1e+", false, 0},     {"E5", false, 0},      {"1,5", false, 0},
        {"1 2", false, 0},     {"- 1", false, 0},     {"\t1", false, 0},
        {"abc", false, 0},     {"A", false, 0},       {"&H10", false, 0},
        {"inf", false, 0},     {"nan", false, 0},     {"0x10", false, 0},
        {"1e999", false, 0},   {"Performance = 3", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsNumeric(c.text), c.numeric);
        const auto v = ToDouble(c.text);
        // The assertion keeps the dereference below to texts that parsed.
        ASSERT_EQ(v.has_value(), c.numeric);
        if (v) {
            EXPECT_EQ(*v, c.value);
        }
    }
}

// Under a locale with a decimal comma, parsing and formatting must still use the point.
TEST(NumericText, DoesNotFollowTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The locale name is copied because the pointer setlocale returns may be overwritten by the
    // next setlocale call.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    EXPECT_EQ(ToDouble("12.75"), 12.75);
    EXPECT_FALSE(IsNumeric("12,75"));
    EXPECT_EQ(PaddedNumber(12.75), " 12.75 ");
    EXPECT_EQ(FormatFixed2(0.5), "0.50");
    // Reached even after a failed EXPECT, so later tests run under the old LC_NUMERIC.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// The longest leading numeric part counts: "2ex" gives 2 because an exponent without digits is not
// taken, and text with no number gives 0.
TEST(NumericText, LeadingNumber) {
    EXPECT_EQ(LeadingNumberValue(".5"), 0.5);
    EXPECT_EQ(LeadingNumberValue("12.50"), 12.5);
    EXPECT_EQ(LeadingNumberValue("  7 points"), 7);
    EXPECT_EQ(LeadingNumberValue("-3.5abc"), -3.5);
    EXPECT_EQ(LeadingNumberValue("2e3x"), 2000);
    EXPECT_EQ(LeadingNumberValue("2ex"), 2);
    EXPECT_EQ(LeadingNumberValue("x12"), 0);
    EXPECT_EQ(LeadingNumberValue(""), 0);
    EXPECT_EQ(LeadingNumberValue("."), 0);
}

// The value is rounded half to even first and only then range-checked: 32767.5 rounds to 32768 and
// is refused, while -32768.5 rounds to -32768 and is kept.
TEST(Int16, RangeAndHalfEven) {
    EXPECT_EQ(ToInt16(32767), 32767);
    EXPECT_EQ(ToInt16(-32768), -32768);
    EXPECT_EQ(ToInt16(32767.4), 32767);
    EXPECT_EQ(ToInt16(32767.5), std::nullopt);  // rounds to 32768
    EXPECT_EQ(ToInt16(-32768.5), -32768);       // half to even stays in range
    EXPECT_EQ(ToInt16(-32769), std::nullopt);
    EXPECT_EQ(ToInt16(std::nan("")), std::nullopt);
    // The binary value decides: only an exact half is a tie, and it goes to the even number.
    const struct {
        double value;
        int16_t expected;
    } cases[] = {{2.5, 2},  {3.5, 4},  {-2.5, -2}, {0.5, 0}, {1.5, 2},
                 {2.5000000000000004, 3}, {1.4999999999999998, 1},
                 {-1.4999999999999998, -1}, {2.4999999999999996, 2}};
    for (const auto& c : cases) EXPECT_EQ(ToInt16(c.value), c.expected) << c.value;

    // Text is parsed as a number and then rounded like ToInt16, so "1.5" gives 2, "0.5" gives 0
    // and "1e4" gives 10000; text that is not numeric or is out of range gives no value.
    EXPECT_EQ(TextToInt16(" 2 "), 2);
    EXPECT_EQ(TextToInt16("1.5"), 2);
    EXPECT_EQ(TextToInt16("0.5"), 0);
    EXPECT_EQ(TextToInt16("32768"), std::nullopt);
    EXPECT_EQ(TextToInt16("-32768"), -32768);
    EXPECT_EQ(TextToInt16("1e4"), 10000);
    EXPECT_EQ(TextToInt16("C"), std::nullopt);
    EXPECT_EQ(TextToInt16(""), std::nullopt);
}
