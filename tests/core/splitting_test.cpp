// The one-pass readers of the session loader against the general ones they stand in for: the
// field splitter that hands out views against SplitCSVLine, the line reader against SplitLines,
// the field number reader against ToDouble, and the number formatting that appends to a file's
// text against PaddedNumber and PlainNumber. Checked on every line and field of the damaged
// session files of the session fuzz test and on random lines.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/Limits.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "tests/support/Fakes.h"

namespace velmora {
namespace {

std::string Golden() {
    return test::ReadBytes(std::filesystem::path(VELMORA_TEST_DATA) / "session" / "review.csv");
}

// The damaged session files of the fuzz test: the golden file cut at every byte and with bytes
// flipped, and lines of random CSV junk.
std::vector<std::string> Corpus() {
    const std::string golden = Golden();
    std::vector<std::string> corpus;
    for (std::size_t n = 0; n <= golden.size(); n += 7) corpus.push_back(golden.substr(0, n));
    std::mt19937 rng(20240101);
    const std::string special = ",\"\r\n #0123456789.-eEXxAaBb|Y";
    for (int i = 0; i < 800; ++i) {
        std::string bytes = golden;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int f = 0; f < flips; ++f) {
            const std::size_t at = rng() % bytes.size();
            bytes[at] = rng() % 2 ? special[rng() % special.size()] : static_cast<char>(rng() % 256);
        }
        corpus.push_back(bytes);
    }
    const std::string alphabet = ",,,,\"\r\n  #0123456789.-+eAXb|Yz";
    for (int i = 0; i < 400; ++i) {
        std::string junk;
        const std::size_t length = rng() % 600;
        for (std::size_t k = 0; k < length; ++k) junk += alphabet[rng() % alphabet.size()];
        corpus.push_back(junk);
    }
    return corpus;
}

// The view splitter gives SplitCSVLine's fields and last index for this line and bound.
void ExpectSplitLikeSplitCSVLine(std::string_view line, int bound) {
    std::vector<std::string> expected;
    const int expectedLast = SplitCSVLine(line, expected, bound);
    std::vector<std::string_view> fields;
    std::string scratch;
    const int last = SplitCSVFields(line, fields, bound, scratch);
    ASSERT_EQ(last, expectedLast) << "[" << line << "] bound " << bound;
    ASSERT_GE(fields.size(), static_cast<std::size_t>(std::max(bound, 0)) + 1);
    for (int i = 0; i <= last; ++i)
        ASSERT_EQ(fields[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)])
            << "[" << line << "] bound " << bound << " field " << i;
}

TEST(FieldSplitter, AgreesWithSplitCSVLineOnTheFuzzCorpus) {
    for (const std::string& text : Corpus()) {
        for (std::string_view line : SplitLines(text)) {
            for (int bound : {kSessionFieldBound, 2, 0}) {
                ASSERT_NO_FATAL_FAILURE(ExpectSplitLikeSplitCSVLine(line, bound));
            }
        }
    }
}

TEST(FieldSplitter, AgreesWithSplitCSVLineOnRandomLines) {
    // Quotes, empty fields, line feeds and carriage returns, and lines around the field bound,
    // in lines long and short enough for the eight-byte steps and the bytes after them.
    std::mt19937 rng(17);
    const std::string alphabet = ",,,,,\"\"\n\r  aB1.x";
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const std::size_t length = i % 10 == 0 ? 900 + rng() % 3000 : rng() % 40;
        for (std::size_t k = 0; k < length; ++k) line += alphabet[rng() % alphabet.size()];
        const int bound = i % 3 == 0 ? static_cast<int>(rng() % 12) : kSessionFieldBound;
        ASSERT_NO_FATAL_FAILURE(ExpectSplitLikeSplitCSVLine(line, bound));
    }
    // Exactly at the bound: the last field of a full array, with and without a further comma.
    for (const int fields : {kSessionFieldBound, kSessionFieldBound + 1, kSessionFieldBound + 2}) {
        std::string line;
        for (int f = 0; f < fields; ++f) line += (f ? "," : "") + std::to_string(f);
        ASSERT_NO_FATAL_FAILURE(ExpectSplitLikeSplitCSVLine(line, kSessionFieldBound));
        ASSERT_NO_FATAL_FAILURE(ExpectSplitLikeSplitCSVLine(line + ",", kSessionFieldBound));
        ASSERT_NO_FATAL_FAILURE(ExpectSplitLikeSplitCSVLine("\"q\"," + line, kSessionFieldBound));
    }
}

TEST(FieldSplitter, FieldsOfAQuotedLineOutliveTheNextSplitOfAPlainOne) {
    // Views of a plain line point into the line; only a quoted line uses the scratch text.
    std::vector<std::string_view> fields;
    std::string scratch;
    ASSERT_EQ(SplitCSVFields("#1,\"Smith, John\", 2 ", fields, 9, scratch), 2);
    EXPECT_EQ(fields[1], "Smith, John");
    const std::string plain = "a,b";
    ASSERT_EQ(SplitCSVFields(plain, fields, 9, scratch), 1);
    EXPECT_EQ(fields[0].data(), plain.data());
    EXPECT_EQ(fields[1], "b");
}

TEST(LineReader, AgreesWithSplitLines) {
    std::mt19937 rng(5);
    std::vector<std::string> texts = Corpus();
    const std::string alphabet = "\r\n\r\nab ,";
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        const std::size_t length = rng() % 30;
        for (std::size_t k = 0; k < length; ++k) text += alphabet[rng() % alphabet.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        std::vector<std::string_view> lines;
        LineReader reader(text);
        for (std::string_view line; reader.Next(line);) lines.push_back(line);
        ASSERT_EQ(lines, SplitLines(text)) << "[" << text << "]";
    }
}

void ExpectReadLikeToDouble(std::string_view text) {
    const std::optional<double> expected = ToDouble(text);
    double got = -12345.5;  // left alone when the text is no number
    ASSERT_EQ(ReadFieldNumber(text, got), expected.has_value()) << "[" << text << "]";
    const double want = expected.value_or(-12345.5);
    ASSERT_EQ(std::signbit(got), std::signbit(want)) << "[" << text << "]";
    if (std::isnan(want))
        ASSERT_TRUE(std::isnan(got)) << "[" << text << "]";
    else
        ASSERT_EQ(got, want) << "[" << text << "]";
}

TEST(FieldNumberReader, AgreesWithToDoubleOnTheFuzzCorpusAndRandomText) {
    std::vector<std::string_view> fields;
    std::string scratch;
    for (const std::string& text : Corpus()) {
        for (std::string_view line : SplitLines(text)) {
            const int last = SplitCSVFields(line, fields, kSessionFieldBound, scratch);
            for (int i = 0; i <= last; ++i)
                ASSERT_NO_FATAL_FAILURE(ExpectReadLikeToDouble(fields[static_cast<std::size_t>(i)]));
        }
    }
    // Short decimals on both sides of the fifteen digits the shortcut takes, and everything
    // it must leave to the general reader.
    std::mt19937 rng(99);
    const std::string alphabet = "0123456789000999..--+ eE";
    for (int i = 0; i < 200000; ++i) {
        std::string number;
        const std::size_t length = 1 + rng() % 22;
        for (std::size_t k = 0; k < length; ++k) number += alphabet[rng() % alphabet.size()];
        ASSERT_NO_FATAL_FAILURE(ExpectReadLikeToDouble(number));
    }
    for (const char* text : {"", " ", "-", ".", "-.", " -0 ", "-0.0", "5.", ".5", "123456789012345",
                             "1234567890123456", "0.00000000000001", "999999999999999.", "1e5",
                             "1,5", "\t1", "0x10", "nan", "inf", "--1", "1-"})
        ASSERT_NO_FATAL_FAILURE(ExpectReadLikeToDouble(text));
}

TEST(NumberFormatting, AppendingGivesTheSameTextAsPaddedAndPlainNumber) {
    std::mt19937_64 rng(3);
    for (int i = 0; i < 50000; ++i) {
        double v = 0;
        switch (i % 3) {
            case 0:
                v = static_cast<double>(static_cast<int64_t>(rng() % 2000000) - 1000000);
                break;
            case 1:
                v = static_cast<double>(static_cast<int64_t>(rng() % 200000) - 100000) / 100.0;
                break;
            default: {
                const uint64_t bits = rng();
                std::memcpy(&v, &bits, sizeof v);
                break;
            }
        }
        std::string padded = "x";
        AppendPaddedNumber(padded, v);
        ASSERT_EQ(padded, "x" + PaddedNumber(v));
        std::string plain = "y";
        AppendPlainNumber(plain, v);
        ASSERT_EQ(plain, "y" + PlainNumber(v));
    }
}

}  // namespace
}  // namespace velmora
