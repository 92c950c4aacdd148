/*
 * Table-driven tests of the shared text helpers. They cover SplitCSVLine's field splitting and
 * overflow rule, trimming of spaces only, Windows-1252 case folding and conversion to and from
 * Unicode and UTF-8, remote ID stripping and padding, CR and CRLF line splitting and joining, and
 * bounded substrings. Each case gives the exact output expected, so any change to these rules
 * fails here.
 */
#include "core/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;

namespace {

// upperBound is the highest field index the array must hold; lastIndex is the index of the last
// field kept, or -1 when there is none.
struct SplitCase {
    std::string line;
    int upperBound;
    int lastIndex;
    std::vector<std::string> fields;  // fields 0..lastIndex
};

}  // namespace

// Tracing "a,b,c,d" with bound 2: a and b fill fields 0 and 1, and since no index lies beyond the
// bound, c and d join with ":" in field 2. Its trailing comma in "a,b,c,d," adds an empty piece,
// giving "c:d:". An empty line, or one made only of quotes, gives -1.
TEST(SplitCSVLine, CasesTable) {
    const std::vector<SplitCase> cases = {
        {"", 9, -1, {}},
        {"\"\"", 9, -1, {}},
        {"\"\"\"\"", 9, -1, {}},
        {"a", 9, 0, {"a"}},
        {"a,", 9, 0, {"a"}},
        {",", 9, 0, {""}},
        {",,", 9, 1, {"", ""}},
        {"a,,b", 9, 2, {"a", "", "b"}},
        // Only the last empty field is dropped.
        {"a,,", 9, 1, {"a", ""}},
        {"x,\"y,z\",w", 9, 2, {"x", "y,z", "w"}},
        {"\"Smith, John\",12", 9, 1, {"Smith, John", "12"}},
        {"a,\"\"", 9, 0, {"a"}},
        // Quotes anywhere toggle and vanish; doubled quotes leave nothing.
        {"a\"\"b", 9, 0, {"ab"}},
        {"ab\"c,d\"e,f", 9, 1, {"abc,de", "f"}},
        // An unclosed quote runs to the end of the line.
        {"a,\"b,c", 9, 1, {"a", "b,c"}},
        // Line feed separates like a comma outside quotes; CR stays in the field.
        {"a\nb", 9, 1, {"a", "b"}},
        {"\"a\nb\",c", 9, 1, {"a\nb", "c"}},
        {"a\rb,c", 9, 1, {"a\rb", "c"}},
        // Spaces and tabs stay.
        {" a ,\tb", 9, 1, {" a ", "\tb"}},
        // Overflow joins into the last field with ":".
        {"a,b,c,d", 2, 2, {"a", "b", "c:d"}},
        {"a,b,c,d,", 2, 2, {"a", "b", "c:d:"}},
        {"a,b,\"c,d\",e", 2, 2, {"a", "b", "c,d:e"}},
        {"a,b", 0, 0, {"a:b"}},
        {"a\nb,c", 1, 1, {"a", "b:c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line [" + c.line + "] bound " + std::to_string(c.upperBound));
        std::vector<std::string> fields;
        const int last = SplitCSVLine(c.line, fields, c.upperBound);
        ASSERT_EQ(last, c.lastIndex);
        // The array is grown to at least upperBound+1 entries even when fewer fields are found.
        ASSERT_GE(fields.size(), static_cast<std::size_t>(c.upperBound) + 1);
        // Only fields up to the returned index are compared; entries past it may hold anything.
        for (int i = 0; i <= last; ++i) EXPECT_EQ(fields[i], c.fields[i]) << "field " << i;
    }
}

TEST(SplitCSVLine, ReusedArrayKeepsHigherFieldsAndClearsWrittenOnes) {
    std::vector<std::string> fields;
    // Fields past the new last index keep their old content: after "x,y", fields 2 and 3 still
    // hold three and four.
    ASSERT_EQ(SplitCSVLine("one,two,three,four", fields, 5), 3);
    ASSERT_EQ(SplitCSVLine("x,y", fields, 5), 1);
    EXPECT_EQ(fields[0], "x");
    EXPECT_EQ(fields[1], "y");
    EXPECT_EQ(fields[2], "three");
    EXPECT_EQ(fields[3], "four");
    // The dropped trailing field was written empty; a larger array stays as large.
    ASSERT_EQ(SplitCSVLine("p,", fields, 5), 0);
    // "p," returns 0, yet field 1 was still written, as an empty string.
    EXPECT_EQ(fields[1], "");
    std::vector<std::string> big(20, "old");
    SplitCSVLine("a", big, 3);
    // The array is never shrunk below its existing size.
    EXPECT_EQ(big.size(), 20u);
    EXPECT_EQ(big[0], "a");
}

// Only the space character is trimmed; tabs stay on both sides.
TEST(TrimHelpers, SpacesOnly) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(TrimView(" x "), "x");
    EXPECT_EQ(TrimLeadingSpaces("  x "), "x ");
    EXPECT_EQ(TrimLeadingSpaces("   "), "");
    EXPECT_EQ(TrimTrailingSpaces("  x "), "  x");
    EXPECT_EQ(TrimTrailingSpaces(""), "");
}

TEST(CaseHelpers, Windows1252Letters) {
    // a-z, accented lower case incl. š œ ž ÿ; ß and ÷ have no capital here.
    EXPECT_EQ(UpperCase("abz\xE0\xE9\xFE\x9A\x9C\x9E\xFF"), "ABZ\xC0\xC9\xDE\x8A\x8C\x8E\x9F");
    // Bytes without a counterpart, digits and punctuation pass through unchanged, in both
    // directions.
    EXPECT_EQ(UpperCase("\xDF\xF7\xB5""1#"), "\xDF\xF7\xB5""1#");
    EXPECT_EQ(LowerCase("ABZ\xC0\xC9\xDE\x8A\x8C\x8E\x9F"), "abz\xE0\xE9\xFE\x9A\x9C\x9E\xFF");
    EXPECT_EQ(LowerCase("\xD7"), "\xD7");
}

TEST(CaseHelpers, CompareSearchRemove) {
    // IsSameText trims spaces and ignores case, accented Windows-1252 letters included. Tabs and
    // inner spaces still count, and an empty string equals one of spaces.
    EXPECT_TRUE(IsSameText(" abc", "ABC "));
    EXPECT_FALSE(IsSameText("abc", "ab c"));
    EXPECT_FALSE(IsSameText("\tabc", "abc"));
    EXPECT_TRUE(IsSameText("Jos\xE9", "JOS\xC9"));
    EXPECT_TRUE(IsSameText("", "   "));

    EXPECT_TRUE(ContainsNoCase("Question 5 |y", "|Y"));
    EXPECT_FALSE(ContainsNoCase("abc", "abcd"));
    // An empty needle is found in any text.
    EXPECT_TRUE(ContainsNoCase("abc", ""));

    EXPECT_EQ(RemoveAllNoCase("Q1 |y|Y", "|Y"), "Q1 ");
    EXPECT_EQ(RemoveAllNoCase("DELETED :- 'q2'", "deleted :- '"), "q2'");
    // Matches are removed left to right without overlap, so "aaa" minus "aa" leaves "a".
    EXPECT_EQ(RemoveAllNoCase("aaa", "aa"), "a");
    EXPECT_EQ(RemoveChar("#1#2#", '#'), "12");
}

TEST(RemoteIDs, StripAndCompare) {
    struct Strip {
        std::string in, zeros, hashes;
    };
    // Both strippers always leave at least one character: "000" becomes "0", and "#" stays "#".
    // Zero stripping stops at the first other character, so "0#5" becomes "#5".
    for (const Strip& c : std::vector<Strip>{
             {"000", "0", "000"}, {"0012", "12", "0012"}, {"", "", ""},
             {"##5", "##5", "5"}, {"#", "#", "#"}, {"0#5", "#5", "0#5"}}) {
        std::string z = c.in, h = c.in;
        StripLeadingZeros(z);
        StripLeadingHashes(h);
        EXPECT_EQ(z, c.zeros) << c.in;
        EXPECT_EQ(h, c.hashes) << c.in;
        // The returning form gives the same result as the in-place StripLeadingHashes.
        EXPECT_EQ(RemoveLeadingHashes(c.in), c.hashes) << c.in;
    }

    // IsSameRemoteID trims spaces, removes hashes, then zeros, then ignores case. An empty ID does
    // not match "0", which keeps one digit.
    EXPECT_TRUE(IsSameRemoteID("#00A1B2C3", "a1b2c3"));
    EXPECT_TRUE(IsSameRemoteID("0", "#000"));
    EXPECT_FALSE(IsSameRemoteID("", "0"));
    EXPECT_TRUE(IsSameRemoteID(" #12 ", "0012"));
    // Hashes go first, then zeros: 0#5 keeps its hash.
    EXPECT_FALSE(IsSameRemoteID("0#5", "5"));
    EXPECT_FALSE(IsSameRemoteID("0#5", "#5"));
    EXPECT_TRUE(IsSameRemoteID("0#5", "00#5"));

    // NormalRemoteID strips the same way and upper-cases; "#000" keeps a single zero.
    EXPECT_EQ(NormalRemoteID(" #00a1b2 "), "A1B2");
    EXPECT_EQ(NormalRemoteID("#000"), "0");
}

TEST(RemoteIDs, Padding) {
    // Every hash is removed, not only leading ones ("1#2" gives "12"). The rest is left-padded
    // with zeros to eight characters, longer IDs stay whole, and empty becomes eight zeros.
    EXPECT_EQ(PadRemoteID("#12"), "00000012");
    EXPECT_EQ(PadRemoteID("#1A2B"), "00001A2B");
    EXPECT_EQ(PadRemoteID("1#2"), "00000012");
    EXPECT_EQ(PadRemoteID("ABCDEF123456"), "ABCDEF123456");
    EXPECT_EQ(PadRemoteID("#12345678"), "12345678");
    EXPECT_EQ(PadRemoteID(""), "00000000");
}

TEST(Lines, SplitAtCrOrCrLfOnly) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Only CR or CRLF ends a line; a lone LF stays inside it. A final terminator adds no empty
    // line, so "\r\n" gives one empty line and "" gives none. In "a\r\r\n", the CR ends a and the
    // CRLF ends an empty line.
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\r\nc", {"a\nb", "c"}},
        {"a\n", {"a\n"}},
        {"\r\n", {""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\r\n", {"a", ""}},
        {"\n\r\n", {"\n"}},
    };
    for (const auto& c : cases) {
        const auto got = SplitLines(c.text);
        ASSERT_EQ(got.size(), c.lines.size()) << testing::PrintToString(c.text);
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.lines[i]);
    }
}

TEST(Lines, JoinWithCrLf) {
    // CRLF goes between lines and, when the flag is true, after the last; an empty list gives ""
    // even then.
    EXPECT_EQ(JoinLines({"a", "b"}, false), "a\r\nb");
    EXPECT_EQ(JoinLines({"a", "b"}, true), "a\r\nb\r\n");
    EXPECT_EQ(JoinLines({}, true), "");
    EXPECT_EQ(JoinLines({""}, true), "\r\n");
}

TEST(Cp1252, TypographicRangeRoundTrips) {
    const char32_t expected[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Each byte from 0x80 to 0x9F must map to the listed code point and back to the same byte.
    for (int c = 0x80; c <= 0x9F; ++c) {
        EXPECT_EQ(Cp1252ToUnicode(static_cast<unsigned char>(c)), expected[c - 0x80]) << c;
        EXPECT_EQ(UnicodeToCp1252(expected[c - 0x80]), c) << c;
    }
    std::string all;
    // Every byte except 0 must survive the trip to UTF-8 and back.
    for (int c = 1; c <= 0xFF; ++c) all += static_cast<char>(c);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80 \xE9"), "\xE2\x82\xAC \xC3\xA9");
}

TEST(Cp1252, CharactersWithoutCodeBecomeQuestionMarks) {
    // U+0080 (C1 control whose code holds the euro sign), a CJK letter, an emoji,
    // and broken sequences (lone continuation byte, truncated lead byte).
    EXPECT_EQ(UnicodeToCp1252(0x80), -1);
    EXPECT_EQ(UnicodeToCp1252(0x0100), -1);
    EXPECT_EQ(Utf8ToCp1252("a\xC2\x80" "b\xE4\xB8\xAD" "c\xF0\x9F\x98\x80" "d"), "a?b?c?d");
    // A lone continuation byte and a lead byte cut off at the end each become one "?".
    EXPECT_EQ(Utf8ToCp1252("x\x80y\xC3"), "x?y?");
}

TEST(ShortHelpers, LeftMidAndPad) {
    // LeftText returns at most n characters.
    EXPECT_EQ(LeftText("abcdef", 3), "abc");
    EXPECT_EQ(LeftText("ab", 15), "ab");
    // A piece of a short file name never reads past its end.
    EXPECT_EQ(MidText("L24010810", 4, 2), "01");
    EXPECT_EQ(MidText("L24010810", 8, 4), "10");
    EXPECT_EQ(MidText("L24010810", 10, 2), "");
    EXPECT_EQ(MidText("L24010810", 0, 2), "");
    // PadRight pads with spaces to the width and never truncates.
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadRight("abcdef", 4), "abcdef");
}
