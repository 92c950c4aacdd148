// Damaged and hostile session files: the reader, the scoring and the writer must never read
// past a table or crash, whatever the bytes. Run under the sanitizers.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/Numbers.h"
#include "core/Registrations.h"
#include "core/Scoring.h"
#include "core/SessionFile.h"
#include "core/Text.h"
#include "tests/support/Fakes.h"

namespace velmora {
namespace {

using test::TestCourse;

// Reads the reference session file from the test data folder; every damaged input in these tests
// is derived from these bytes or from its header.
std::string Golden() {
    return test::ReadBytes(std::filesystem::path(VELMORA_TEST_DATA) / "session" / "review.csv");
}

// Tables are indexed from 1, so each must hold slot 0 plus count entries, and each vote record
// needs one answer slot per question plus slot 0.
void ExpectTablesFitCounts(const LoadedSession& s) {
    ASSERT_GE(s.QuestionCount, 0);
    ASSERT_LE(s.QuestionCount, kMaxSessionQuestions);
    ASSERT_GE(s.VoteRecCount, 0);
    ASSERT_LE(s.VoteRecCount, kMaxVoteRecs);
    ASSERT_GE(static_cast<int>(s.Questions.size()), s.QuestionCount + 1);
    ASSERT_GE(static_cast<int>(s.VoteRecs.size()), s.VoteRecCount + 1);
    for (int r = 1; r <= s.VoteRecCount; ++r)
        ASSERT_EQ(static_cast<int>(s.VoteRecs[r].Answers.size()), s.QuestionCount + 1);
}

class SessionFuzz : public ::testing::Test {
  protected:
    // Registers the two remote IDs that Run hands to SessionFileText, so both writer variants name
    // a known registration.
    SessionFuzz() {
        AddRemoteRegistration(tc.course, "A1B2C3", "S100");
        AddRemoteRegistration(tc.course, "77", "S77");
    }

    // Load, score and write; a written session must read back with its questions.
    void Run(const std::string& bytes, int variant) {
        Course& c = tc.course;
        LoadSessionText(c, bytes);
        ExpectTablesFitCounts(c.Session);
        // Scoring runs between two table checks, so scoring that changes a count without resizing
        // its table is caught.
        ComputeSessionScores(c);
        ExpectTablesFitCounts(c.Session);
        // Kept before writing, and compared after reading the written text back only when the
        // damaged input gave at least one question.
        const int questions = c.Session.QuestionCount;
        // The variant picks the remote ID and the flag: 0 gives "A1B2C3" and true, 1 gives "77"
        // and false, 3 gives "A1B2C3" and false.
        const std::string written =
            SessionFileText(c, variant % 3 == 0 ? "A1B2C3" : "77", "x", variant % 2 == 0);
        ASSERT_FALSE(written.ends_with("\r\n"));
        LoadSessionText(c, written);
        ExpectTablesFitCounts(c.Session);
        if (questions > 0) {
            ASSERT_EQ(c.Session.QuestionCount, questions) << written;
        }
        ComputeSessionScores(c);
        // Runs last, on the original bytes, because Rewrite loads into the same course and
        // replaces the session just checked.
        ASSERT_NO_FATAL_FAILURE(ExpectRewriteKeptByRewrite(bytes));
    }

    // What writing the session back unchanged gives (as "Set and Close" without an edit, a rename
    // to the same name or a rewrite of every session writes it); none when it is not written.
    std::optional<std::string> Rewrite(const std::string& bytes) {
        Course& c = tc.course;
        LoadSessionText(c, bytes);
        // A session with no questions, or one whose load was cut short, is not written, so the
        // stability check has nothing to compare.
        if (c.Session.QuestionCount <= 0 || c.Session.CutShort) return std::nullopt;
        ComputeSessionScores(c);
        return SessionFileText(c, "", "", false);
    }

    // Writing a written session again gives the same bytes.
    void ExpectRewriteKeptByRewrite(const std::string& bytes) {
        const std::optional<std::string> once = Rewrite(bytes);
        if (!once) return;
        // The first rewrite may differ from damaged input, but writing its own output again must
        // give identical bytes; the input is printed to reproduce a failure.
        const std::optional<std::string> twice = Rewrite(*once);
        ASSERT_TRUE(twice.has_value()) << *once;
        ASSERT_EQ(*twice, *once) << "from:\n" << bytes;
    }

    // One course per test, shared by Run and Rewrite; each load replaces the session left by the
    // previous one.
    TestCourse tc;
};

TEST_F(SessionFuzz, TruncatedAtEveryByte) {
    const std::string golden = Golden();
    ASSERT_FALSE(golden.empty());
    // Lengths run from 0 to the full size inclusive, covering empty text and the whole file; the
    // length also serves as the variant, so both remote IDs and both flag values are exercised.
    for (size_t n = 0; n <= golden.size(); ++n) {
        ASSERT_NO_FATAL_FAILURE(Run(golden.substr(0, n), static_cast<int>(n))) << "length " << n;
    }
}

TEST_F(SessionFuzz, FlippedBytes) {
    const std::string golden = Golden();
    // A fixed seed makes every failing case reproducible from its index.
    std::mt19937 rng(20240101);
    const std::string special = ",\"\r\n #0123456789.-eEXxAaBb|Y";
    for (int i = 0; i < 3000; ++i) {
        std::string bytes = golden;
        // One to eight flips per case; half take characters the CSV splitter and number reader
        // treat specially, half any byte.
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int f = 0; f < flips; ++f) {
            const size_t at = rng() % bytes.size();
            bytes[at] =
                rng() % 2 ? special[rng() % special.size()] : static_cast<char>(rng() % 256);
        }
        ASSERT_NO_FATAL_FAILURE(Run(bytes, i)) << "case " << i;
    }
}

TEST_F(SessionFuzz, RandomCsvJunk) {
    const std::string golden = Golden();
    // The golden file up to its first vote line, so the junk replaces the vote lines below a sound
    // header.
    const std::string header = golden.substr(0, golden.find("#0A1B2C3"));
    std::mt19937 rng(7);
    const std::string alphabet = ",,,,\"\r\n  #0123456789.-+eAXb|Yz";
    for (int i = 0; i < 1500; ++i) {
        std::string junk;
        // Lengths 0 to 599, so empty junk is included.
        const size_t length = rng() % 600;
        for (size_t k = 0; k < length; ++k) junk += alphabet[rng() % alphabet.size()];
        // Junk alone, and junk in place of the vote lines of a sound header.
        ASSERT_NO_FATAL_FAILURE(Run(junk, i)) << "case " << i;
        ASSERT_NO_FATAL_FAILURE(Run(header + junk, i)) << "case " << i;
    }
}

TEST_F(SessionFuzz, HugeAndOddNumbersInTheHeader) {
    const std::string golden = Golden();
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        for (std::string_view l : SplitLines(golden)) out.emplace_back(l);
        return out;
    }();
    // Values beyond the double range, non-finite words, hex, malformed and empty text.
    const char* values[] = {"99999", "-32769", "32767", "1e308", "-1e308", "1e400", "1e-400", "nan",
                            "inf",   "0x10",   "1.5.5", "",      "-",      "+.5",   "1E+16"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        // Padded with spaces as the golden file pads its fields.
        const std::string value = std::string(" ") + v + " ";
        std::vector<std::vector<std::string>> variants;
        // Each scoring setting of line 1.
        for (int item = 0; item < 4; ++item) {
            std::string l1 = "Scoring";
            for (int k = 0; k < 4; ++k) l1 += std::string(", X =") + (k == item ? value : " 1 ");
            auto copy = lines;
            copy[0] = l1;
            variants.push_back(copy);
        }
        // Counts and points of lines 6-10, the correct answer, and a vote line's numbers.
        auto copy = lines;
        for (int l = 5; l < 10; ++l)
            copy[l] = std::string("Response A,    ,   ,") + value + "," + value + ",, , , ," +
                      value + "," + value + ",, , , ,";
        copy[4] = "Correct Answer, , ," + value + ",, , , , ," + value + ",, , , ,";
        std::string vote = "#1," + value + "," + value + ",";
        for (int k = 0; k < 12; ++k) vote += value + ",";
        copy.push_back(vote);
        variants.push_back(copy);

        for (const auto& variant : variants) {
            std::string bytes;
            // Lines are joined with CRLF and the last line has no line break.
            for (size_t i = 0; i < variant.size(); ++i) bytes += (i ? "\r\n" : "") + variant[i];
            // Variants 0 and 1 give both remote IDs and both flag values.
            ASSERT_NO_FATAL_FAILURE(Run(bytes, 0));
            ASSERT_NO_FATAL_FAILURE(Run(bytes, 1));
        }
    }
}

// Vote-line numbers must read exactly as the general number conversion reads them (an
// unconvertible field leaves the value at 0).
TEST_F(SessionFuzz, VoteNumbersReadLikeToDouble) {
    const std::string golden = Golden();
    const std::string header = golden.substr(0, golden.find("#0A1B2C3"));
    std::mt19937 rng(99);
    // Weighted toward digits, with dots, signs, spaces and exponent letters, so valid and invalid
    // numbers both appear.
    const std::string alphabet = "0123456789000999..--+ eE";
    for (int i = 0; i < 5000; ++i) {
        std::string number;
        const size_t length = 1 + rng() % 22;
        for (size_t k = 0; k < length; ++k) number += alphabet[rng() % alphabet.size()];
        // The same text fills two number fields of one vote line, the second with a trailing
        // space; both must read alike.
        LoadSessionText(tc.course, header + "#1, ," + number + ",A ," + number + " , , , , , ");
        ASSERT_EQ(tc.course.Session.VoteRecCount, 1);
        const double expected = ToDouble(number).value_or(0);
        const VoteRec& rec = tc.course.Session.VoteRecs[1];
        for (double got : {rec.Answers[0].Score, rec.Answers[1].Score}) {
            // Checked apart from the equality below because == treats -0 and 0 as equal.
            ASSERT_EQ(std::signbit(got), std::signbit(expected)) << number;
            ASSERT_EQ(got, expected) << number;
        }
    }
}

TEST_F(SessionFuzz, OverlongLines) {
    const std::string golden = Golden();
    // Far more fields than any session line may hold.
    std::string manyFields(5000, ',');
    std::string wideQuestions = "Question, ,";
    // Each of the 300 groups adds a question column and five more fields.
    for (int q = 0; q < 300; ++q) wideQuestions += " ,\"Q\" ,a,b,c,d,e";
    std::string wideVote = "#9, , 1 ,";
    for (int q = 0; q < 300; ++q) wideVote += "A , 1 , 1 , 1 , A , 1 , ";
    const std::string header = golden.substr(0, golden.find("#0A1B2C3"));
    const std::string cases[] = {
        header + manyFields,
        header + wideVote,
        "Scoring\r\n" + wideQuestions + "\r\n" + manyFields + "\r\n" + wideVote,
        std::string(200000, '"') + "\r\n" + wideQuestions,
        "Scoring\r\n" + wideQuestions + "\r\n" + wideVote,
    };
    int i = 0;
    for (const std::string& bytes : cases) ASSERT_NO_FATAL_FAILURE(Run(bytes, i++)) << "case " << i;
}

}  // namespace
}  // namespace velmora
