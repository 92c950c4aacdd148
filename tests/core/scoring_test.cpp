/*
 * Tests session scoring through ComputeSessionScores, CalcMinReply and CountGradedQuestions. Fill
 * writes a LoadedSession straight into a TestCourse, with no file involved. Questions and each
 * record's answers are 1-based, and slot 0 holds the results: Questions[0] has the session maximum
 * and average, and Answers[0] has a record's total. Most tests are tables of cases, each run under
 * SCOPED_TRACE on a fresh TestCourse.
 */
#include "core/Scoring.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/Fakes.h"

namespace velmora {
namespace {

using test::TestCourse;

// One question to build: up to five point values, a name, and whether it is already deleted.
struct Q {
    std::vector<double> points;  // A..E
    std::string name = "Q";
    bool deleted = false;
};

// Fills the loaded session directly: questions and, per record, one answer code per question.
void Fill(Course& c, const std::vector<Q>& questions, const std::vector<std::vector<int>>& records,
          double perf = -1, double participation = 1, int minCorrect = 1) {
    LoadedSession& s = c.Session;
    // Resetting first lets a test call Fill twice on one course without keeping anything from the
    // earlier session.
    s = LoadedSession{};
    s.QuestionCount = static_cast<int>(questions.size());
    // The extra slot is index 0, which scoring fills with the session-wide results, so questions
    // start at 1.
    s.Questions.resize(questions.size() + 1);
    for (size_t q = 0; q < questions.size(); ++q) {
        QuestionRec& rec = s.Questions[q + 1];
        rec.Name = questions[q].name;
        rec.Deleted = questions[q].deleted;
        for (size_t k = 0; k < questions[q].points.size(); ++k)
            rec.Points[k + 1] = questions[q].points[k];
    }
    s.VoteRecCount = static_cast<int>(records.size());
    s.VoteRecs.resize(records.size() + 1);
    for (size_t r = 0; r < records.size(); ++r) {
        auto& answers = s.VoteRecs[r + 1].Answers;
        // Each record gets a default answer for every question, so a record shorter than the
        // question list leaves its last answers at the default.
        answers.assign(questions.size() + 1, VoteAnswer{});
        for (size_t q = 0; q < records[r].size(); ++q)
            answers[q + 1].Response = static_cast<int16_t>(records[r][q]);
    }
    // A value of -1 is used by the cases for no cap on the total.
    s.PerfMaxPoints = perf;
    s.ParticipationPoints = participation;
    s.MinCorrect = static_cast<int16_t>(minCorrect);
}

// Puts a single PARTICIPATIONREQUIREMENT entry in config slot 1 and sets the count to 1, so it is
// the only entry.
void SetRequirement(Course& c, const char* value) {
    c.ConfigParams[1] = ConfigParamRec{};
    c.ConfigParams[1].Name = "PARTICIPATIONREQUIREMENT";
    c.ConfigParams[1].Value = value;
    c.ConfigParamCount = 1;
}

// Short answer codes for the tables: letters by position, N for no answer, X for an anonymous
// answer.
constexpr int A = 1, B = 2, C = 3, N = kNoAnswer, X = kAnonymous;

// The default requirement with three counted questions is two answers. In "cap after every
// question" the total goes 2, then 4 capped to 3, then 3 - 1 = 2, and participation adds 1 to give
// 3. A record with answers but fewer correct than Min Correct gets 0.
TEST(Scoring, RecordTotals) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> points;  // per question, A..E
        std::vector<int> answers;
        double perf;
        int minCorrect;
        double expected;
    };
    const std::vector<double> two{2, 0, 0, 0, 0};
    const Case cases[] = {
        // Requirement 1 of 3 questions: 2 answers.
        {"no cap", {two, two, two}, {A, A, B}, -1, 1, 5},
        {"cap after every question", {two, two, {-1, 0, 0, 0, 0}}, {A, A, A}, 3, 1, 2 + 1},
        {"participation after the cap", {two, two, two}, {A, A, A}, 3, 1, 3 + 1},
        {"cap zero keeps participation", {two, two, two}, {A, A, N}, 0, 1, 1},
        {"too few answers", {two, two, two}, {A, N, N}, -1, 1, 2},
        {"answered, nothing correct", {two, two, two}, {B, B, N}, -1, 1, 0},
        {"answered, nothing correct, Min Correct 0", {two, two, two}, {B, B, N}, -1, 0, 1},
        {"X counts as answered, earns nothing", {two, two, two}, {X, A, N}, -1, 1, 3},
        {"negative points", {{-1, 0, 0, 0, 0}, two, two}, {A, A, N}, -1, 1, 1 + 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestCourse tc;
        std::vector<Q> qs;
        for (const auto& p : k.points) qs.push_back({p});
        Fill(tc.course, qs, {k.answers}, k.perf, 1, k.minCorrect);
        ComputeSessionScores(tc.course);
        // Every case has three counted questions, so the requirement is always 2.
        EXPECT_EQ(tc.course.Session.MinReply, 2);
        EXPECT_DOUBLE_EQ(tc.course.Session.VoteRecs[1].Answers[0].Score, k.expected);
    }
}

// A question's maximum is its largest point value, never below 0. The session maximum is their
// sum, capped by Performance. With all points at zero it is 1E-10, but with no graded question it
// is 0.
TEST(Scoring, QuestionMaximaAndSessionMaximum) {
    struct Case {
        const char* name;
        std::vector<Q> questions;
        double perf;
        std::vector<double> questionMax;
        double sessionMax;
    };
    const Case cases[] = {
        {"mixed points", {{{2, 0, -1, 0, 0}}, {{-1, -2, -3, -4, -5}}}, -1, {2, 0}, 2},
        {"all zero", {{{0, 0, 0, 0, 0}}}, -1, {0}, 1E-10},
        {"no graded question",
         {{{3, 0, 0, 0, 0}, "Q|Y"}, {{3, 0, 0, 0, 0}, "R", true}},
         -1,
         {0, 0},
         0},
        {"capped", {{{2, 0, 0, 0, 0}}, {{5, 0, 0, 0, 0}}}, 4, {2, 5}, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestCourse tc;
        Fill(tc.course, k.questions, {}, k.perf);
        ComputeSessionScores(tc.course);
        const LoadedSession& s = tc.course.Session;
        for (size_t q = 0; q < k.questionMax.size(); ++q)
            EXPECT_EQ(s.Questions[q + 1].MaxPoints, k.questionMax[q]);
        EXPECT_EQ(s.Questions[0].MaxPoints, k.sessionMax);
        EXPECT_EQ(s.Questions[0].Average, 0);  // no records
    }
}

// Maps the setting to a required answer count for four counted questions. "2.5" acts as "2", "3.5"
// as "4", and " 3 x" as "3". Unparsable, out-of-range, negative and missing values give 3, as "0",
// "1" and "5" do.
TEST(Scoring, ParticipationRequirementSetting) {
    struct Case {
        const char* value;  // nullptr: no such setting
        int required;       // with 4 counted questions
    };
    const Case cases[] = {
        {"0", 3},    {"1", 3},     {"2", 2},      {"3", 4},     {"4", 1},
        {"5", 3},    {"abc", 3},   {nullptr, 3},  {"2.5", 2},   {"3.5", 1},
        {" 3 x", 4}, {"40000", 3}, {"-40000", 3}, {"1e400", 3}, {"-1", 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value ? k.value : "(missing)");
        TestCourse tc;
        const std::vector<double> p{1, 0, 0, 0, 0};
        // Four counted questions; the deleted and the marked one do not count.
        Fill(tc.course, {{p}, {p}, {p}, {p}, {p, "gone", true}, {p, "warm-up|Y"}},
             {{A, A, A, A, A, A}});
        if (k.value) SetRequirement(tc.course, k.value);
        // The "|Y" question must already be deleted here, as after reading, for the four-question
        // count to hold.
        tc.course.Session.Questions[6].Deleted = true;  // as the reader leaves a "|Y" question
        ComputeSessionScores(tc.course);
        EXPECT_EQ(tc.course.Session.MinReply, k.required);
        // CalcMinReply must agree with what scoring stored.
        EXPECT_EQ(CalcMinReply(tc.course), k.required);
    }
}

// A blank name leaves no counted question. CalcMinReply then sets MinReply to 0 itself, and the
// record gets its point plus participation.
TEST(Scoring, RequirementWithoutCountedQuestions) {
    TestCourse tc;
    // A question without a name is scored but not counted for the requirement.
    Fill(tc.course, {{{1, 0, 0, 0, 0}, " "}}, {{A}});
    SetRequirement(tc.course, "4");
    tc.course.Session.MinReply = 9;
    EXPECT_EQ(CountGradedQuestions(tc.course), 0);
    EXPECT_EQ(CalcMinReply(tc.course), 0);
    EXPECT_EQ(tc.course.Session.MinReply, 0);
    ComputeSessionScores(tc.course);
    EXPECT_EQ(tc.course.Session.VoteRecs[1].Answers[0].Score, 1 + 1);

    // With questions counted CalcMinReply only reports.
    Fill(tc.course, {{{1, 0, 0, 0, 0}}}, {{A}});
    tc.course.Session.MinReply = 9;
    // When questions are counted, CalcMinReply only returns the value and leaves the stored 9
    // alone.
    EXPECT_EQ(CalcMinReply(tc.course), 1);
    EXPECT_EQ(tc.course.Session.MinReply, 9);
}

TEST(Scoring, ExcludedAndAnonymousQuestions) {
    TestCourse tc;
    const std::vector<double> p{2, 1, 0, 0, 0};
    Fill(tc.course, {{p, "Q1"}, {p, "Q2"}, {p, "Q3 |y"}, {p, "Q4", true}},
         {{A, X, A, A}, {B, X, B, B}, {N, A, N, N}, {A, X, N, N}});
    LoadedSession& s = tc.course.Session;
    for (int q = 1; q <= 4; ++q) {
        // Seeds the counts and scores with marker values, so the test can see which ones scoring
        // overwrites.
        s.Questions[q].ResponseCount = {99, 2, 1, 0, 0, 0, 7};
        for (int r = 1; r <= 4; ++r) s.VoteRecs[r].Answers[q].Score = 42;
    }
    // The first scoring marks Q3 deleted; from then on it counts for nothing.
    ComputeSessionScores(tc.course);
    // The first pass deletes Q3, so the second pass scores it as excluded.
    ComputeSessionScores(tc.course);

    // Only Q1 and Q2 count: requirement 1 of 2 questions.
    EXPECT_EQ(s.MinReply, 1);
    EXPECT_TRUE(s.Questions[3].Deleted);
    // 2 + 2 from Q1 and Q2 only.
    EXPECT_EQ(s.Questions[0].MaxPoints, 4);
    std::vector<double> totals;
    for (int r = 1; r <= 4; ++r) totals.push_back(s.VoteRecs[r].Answers[0].Score);
    // Record 1 gets 2 for A on Q1, 0 for X, plus 1. Record 2 gets 1 for B plus 1. Record 3 gets 2
    // on Q2 plus 1. Record 4 gets 2 plus 1.
    EXPECT_EQ(totals, (std::vector<double>{3, 2, 2 + 1, 3}));
    EXPECT_DOUBLE_EQ(s.Questions[0].Average, 11.0 / 4);
    // The average divides by all four records, so an N counts as 0.
    EXPECT_DOUBLE_EQ(s.Questions[1].Average, (2 + 1 + 0 + 2) / 4.0);
    EXPECT_DOUBLE_EQ(s.Questions[2].Average, 2 / 4.0);

    // "X" leaves the question score alone; excluded questions keep theirs.
    EXPECT_EQ(s.VoteRecs[1].Answers[2].Score, 42);
    EXPECT_EQ(s.VoteRecs[3].Answers[2].Score, 2);
    EXPECT_EQ(s.VoteRecs[1].Answers[3].Score, 42);
    EXPECT_EQ(s.VoteRecs[1].Answers[4].Score, 42);

    // The last record answered Q2 with "X": anonymous, its total kept as read.
    EXPECT_TRUE(s.Questions[2].Anonymous);
    EXPECT_FALSE(s.Questions[1].Anonymous);
    EXPECT_EQ(s.Questions[2].ResponseCount[0], 99);
    // Q1's count is redone as three answered records, and its slot 6 is cleared. Excluded Q3 keeps
    // its seeded counts.
    EXPECT_EQ(s.Questions[1].ResponseCount[0], 3);
    EXPECT_EQ(s.Questions[1].ResponseCount[6], 0);
    EXPECT_EQ(s.Questions[3].ResponseCount[0], 0);
    EXPECT_EQ(s.Questions[3].ResponseCount[6], 7);

    // Scoring again gives the same results.
    ComputeSessionScores(tc.course);
    // Scoring is repeatable: a third pass leaves totals and kept counts unchanged.
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(s.VoteRecs[r].Answers[0].Score, totals[r - 1]);
    EXPECT_EQ(s.Questions[2].ResponseCount[0], 99);

    // A later record answering with a letter clears the flag.
    s.VoteRecs[4].Answers[2].Response = B;
    ComputeSessionScores(tc.course);
    EXPECT_FALSE(s.Questions[2].Anonymous);
}

}  // namespace
}  // namespace velmora
