// The scoring dialog's model: the question texts, the edits, "Set and Close" and the session's
// own tables kept from opening to saving.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Gradebook.h"
#include "core/Numbers.h"
#include "core/Registrations.h"
#include "core/SessionFile.h"
#include "gradebook/SessionEdit.h"
#include "gradebook/StudentEdit.h"
#include "scoring/QuestionImages.h"
#include "scoring/ScoringSession.h"
#include "tests/support/Fakes.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Fixture sessions live here and are copied into each course's SessionData folder by the helpers
// below.
const fs::path kData = fs::path(VELMORA_TEST_DATA) / "scoring";
constexpr const char* kReview = "L0812011405.csv";  // 4 questions, 8 students
constexpr const char* kQuiz = "L0812031000.csv";    // 1 question: S1 and S9, 2 points each

// The two fixture sessions loaded into the gradebook (rows sorted by student ID).
struct ScoringCourse {
    // Declared before session, so the course exists when session is built from tc.course; members
    // are constructed in declaration order.
    TestCourse tc;
    ScoringSession session{tc.course};

    // Config.csv is written only for a non-empty config, so the default case runs ReadConfigFile
    // with no such file.
    explicit ScoringCourse(const std::string& config = "") {
        tc.WriteFile(std::string("SessionData/") + kReview, ReadBytes(kData / kReview));
        tc.WriteFile(std::string("SessionData/") + kQuiz, ReadBytes(kData / kQuiz));
        if (!config.empty()) tc.WriteFile("SessionData/Config.csv", config);
        ReadConfigFile(tc.course);
        LoadSessionData(tc.course);
    }
    // "Set Scores" on column k up to question 1.
    QuestionView Open(int k, ScoringLayout layout = ScoringLayout::Normal) {
        // Opens column k, runs Score, then sets question 1 and refreshes; EXPECT lets a failed
        // Open be reported while the test goes on.
        EXPECT_TRUE(session.Open(k));
        session.Score();
        session.State.CurrentQuestion = 1;
        return session.Refresh(layout);
    }
    // Puts any number into CurrentQuestion unchecked; Refresh is what brings it inside the
    // session, as the test with 40 shows.
    QuestionView Show(int q, ScoringLayout layout = ScoringLayout::Normal) {
        session.State.CurrentQuestion = static_cast<int16_t>(q);
        return session.Refresh(layout);
    }
    // Students runs from 1 to StudentCount; a missing ID records a failure and returns slot 0, so
    // callers still get a reference.
    const StudentRec& Row(const std::string& id) const {
        for (int i = 1; i <= tc.course.StudentCount; ++i)
            if (tc.course.Students[static_cast<std::size_t>(i)].StudentID == id)
                return tc.course.Students[static_cast<std::size_t>(i)];
        ADD_FAILURE() << "no row " << id;
        return tc.course.Students[0];
    }
    // The dialog's own copy of question q, not the course's, with questions numbered from 1.
    QuestionRec& Question(int q) { return session.Tables().Questions[static_cast<std::size_t>(q)]; }
};

TEST(QuestionTexts, DatesAndTimesFromFileNames) {
    struct Case {
        const char* file;
        const char* date;
        const char* time;
    };
    // Names read as L and two digits each of year, month, day, hour and minute: L0812011405 gives
    // Dec/01/2008 and 14:05, shown as 02:05 PM. An impossible date keeps its digits as mm/dd/yyyy,
    // hour 00 shows as 12 AM, and an hour past 23 is shown as read without AM or PM.
    for (const Case& c : std::vector<Case>{
             {"L0812011405.csv", "Dec/01/2008", "02:05 PM"},
             {"L0809151030.csv", "Sep/15/2008", "10:30 AM"},
             {"L0801010005.csv", "Jan/01/2008", "12:05 AM"},
             {"L0802291200.csv", "Feb/29/2008", "12:00 PM"},
             {"L0902291200.csv", "02/29/2009", "12:00 PM"},   // no 29th of February in 2009
             {"L0813401405.csv", "13/40/2008", "02:05 PM"},   // month 13 stays as built
             {"L0800152561.csv", "00/15/2008", "25:61"},      // month 0; hour 25 stays
             {"L08.csv", ".c/sv/2008", ":"},                 // too short: whatever the name gives
         }) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(SessionDateText(c.file), c.date);
        EXPECT_EQ(SessionTimeText(c.file), c.time);
    }
}

TEST(QuestionTexts, NumbersPercentagesAndTotals) {
    // Positive fractions lose their leading zero (.5), negative ones keep it (-0.5), and whole
    // values show no decimals.
    EXPECT_EQ(FractionText(0.5), ".5");
    EXPECT_EQ(FractionText(0.25), ".25");
    EXPECT_EQ(FractionText(2), "2");
    EXPECT_EQ(FractionText(0), "0");
    EXPECT_EQ(FractionText(-0.5), "-0.5");
    EXPECT_EQ(FractionText(1.5), "1.5");

    // Whole percentages, halves to the even number.
    EXPECT_EQ(VotePercentText(1, 3), "33");
    EXPECT_EQ(VotePercentText(2, 3), "67");
    // 1/8 is 12.5%, which goes to 12; 3/8 is 37.5%, which goes to 38.
    EXPECT_EQ(VotePercentText(1, 8), "12");
    EXPECT_EQ(VotePercentText(3, 8), "38");
    EXPECT_EQ(VotePercentText(5, 8), "62");
    // A total of 0 gives 0 instead of a division.
    EXPECT_EQ(VotePercentText(4, 0), "0");
    EXPECT_EQ(VotePercentText(32000, 32000), "100");  // the product needs 32 bits

    // The session maximum: two decimals with halves away from zero.
    EXPECT_EQ(TotalPerfPointsText(12.5), "12.50");
    EXPECT_EQ(TotalPerfPointsText(2.005), "2.01");
    EXPECT_EQ(TotalPerfPointsText(0), "0.00");
    // A tiny value rounds to 0.00, and a negative one shows 0.00 as well.
    EXPECT_EQ(TotalPerfPointsText(1E-10), "0.00");
    EXPECT_EQ(TotalPerfPointsText(-3), "0.00");
    // TotalPointsText adds the two texts and formats the sum with two decimals; a second text that
    // is no number counts as 0.
    EXPECT_EQ(TotalPointsText("12.50", "2"), "14.50");
    EXPECT_EQ(TotalPointsText("0.00", ".5"), "0.50");
    EXPECT_EQ(TotalPointsText("0.00", "abc"), "0.00");

    // -1 and 3 come back unchanged, while -2 and a non-number give an empty box.
    EXPECT_EQ(UncappedBoxText("-1"), "-1");
    EXPECT_EQ(UncappedBoxText("3"), "3");
    EXPECT_EQ(UncappedBoxText("-2"), "");
    EXPECT_EQ(UncappedBoxText("abc"), "");

    // Trimmed and upper-cased with apostrophes dropped; text from a '|' on is cut, and the wrapper
    // that DeletedQuestionTitle adds is taken off again.
    EXPECT_EQ(ShownQuestionName(" Don't panic "), "DONT PANIC");
    EXPECT_EQ(ShownQuestionName("q3|y"), "Q3");
    EXPECT_EQ(ShownQuestionName("Deleted :- 'Q3'"), "Q3");
    EXPECT_EQ(DeletedQuestionTitle("Q3"), "Deleted :- 'Q3'");
}

TEST(QuestionTexts, RequirementNotices) {
    EXPECT_EQ(DeleteQuestionNotice(3, 2),
              "Because you are deleting this question and the number of overall questions in your session has "
              "changed, \r\nVelmora will automatically adjust the session's participation points requirements (as "
              "determined in Settings/Preferences).\r\nThe number of required responses needed to earn "
              "participation points will now shift from 3 to 2.\r\n\r\nYou can override this change by manually "
              "entering the new requirement in the \"Minimum Number of Required Responses (to qualify for points)\" "
              "box on the \"Set Scores\" screen.");
    // rfind with position 0 can match only at the start, so comparing its result to 0 tests a
    // prefix.
    const std::string restore = RestoreQuestionNotice(1, 2);
    EXPECT_EQ(restore.rfind("Because you are un-deleting this question and the number of overall questions in "
                            "your session will increase, \r\nVelmora will",
                            0),
              0u);
    EXPECT_NE(restore.find("will now shift from 1 to 2."), std::string::npos);
}

TEST(ScoringView, FirstQuestionInBothLayouts) {
    // Both layouts must give identical texts; only the layout argument changes.
    for (ScoringLayout layout : {ScoringLayout::Normal, ScoringLayout::HighDpi}) {
        SCOPED_TRACE(layout == ScoringLayout::Normal ? "normal" : "120 DPI");
        ScoringCourse c;
        // Column 1 is the kReview session, as CurrentSessionFile confirms.
        const QuestionView v = c.Open(1, layout);
        EXPECT_EQ(c.tc.course.CurrentSession, 1);
        EXPECT_EQ(c.tc.course.CurrentSessionFile, kReview);
        EXPECT_EQ(v.SessionDate, "Dec/01/2008");
        EXPECT_EQ(v.SessionTime, "02:05 PM");
        EXPECT_EQ(v.Students, "8");
        // Totals 5 x 1.5 + 3 x 0.5 = 9 over 8 records: 1.125, a tie that goes to the even digit.
        EXPECT_EQ(v.Average, "1.12");
        EXPECT_EQ(v.PointsAwarded, ".5");
        EXPECT_EQ(v.MinResponses, "2");  // 3 counted questions, requirement 3/4 of them
        EXPECT_EQ(v.CurrentQuestionNo, "1");
        EXPECT_EQ(v.TotalQuestions, "4");
        // Question 3 is marked deleted in the file, leaving 3 of the 4 counted.
        EXPECT_EQ(v.DeletedCount, "1");
        EXPECT_EQ(v.NonDeletedCount, "3");
        EXPECT_FALSE(v.Capped);
        // Maximum 1 + 1.005: the display pattern takes the half away from zero, in both layouts.
        EXPECT_EQ(v.TotalPerfPoints, "2.01");
        // 2.01 plus the .5 participation points gives 2.51.
        EXPECT_EQ(v.TotalPoints, "2.51");
        ASSERT_TRUE(v.HasQuestion);
        EXPECT_FALSE(v.Deleted);
        EXPECT_FALSE(v.Anonymous);
        EXPECT_EQ(v.Title, "PHOTOSYNTHESIS");
        // CorrectIndex 2 is B, the one choice worth a point in the file.
        EXPECT_EQ(v.CorrectIndex, 2);
        EXPECT_EQ(v.Points, (std::array<std::string, 5>{"0", "1", "0", "0", "0"}));
        // 3 voted A and 5 voted B, all 8 students.
        EXPECT_EQ(v.Votes, (std::array<std::string, 5>{"3", "5", "0", "0", "0"}));
        // 3 and 5 of 8: 37.5 and 62.5, both ties to the even number.
        EXPECT_EQ(v.Percents, (std::array<std::string, 5>{"38", "62", "0", "0", "0"}));
        // Showing the question stores its name as shown.
        EXPECT_EQ(c.Question(1).Name, "PHOTOSYNTHESIS");
    }
}

TEST(ScoringView, OtherQuestionsAndTheirStates) {
    ScoringCourse c;
    c.Open(1);
    QuestionView v = c.Show(2);
    EXPECT_EQ(v.Title, "DONT PANIC");
    EXPECT_EQ(c.Question(2).Name, "DONT PANIC");

    v = c.Show(3);  // named Q3|Y in the file
    EXPECT_TRUE(v.Deleted);
    EXPECT_EQ(v.Title, "Deleted :- 'Q3'");
    EXPECT_EQ(v.CorrectIndex, 1);
    EXPECT_EQ(v.Votes[0], "4");
    EXPECT_EQ(v.Percents[0], "0");  // a question that is not counted has no response total
    EXPECT_TRUE(c.Question(3).Deleted);
    EXPECT_EQ(c.Question(3).Name, "Deleted :- 'Q3'");

    v = c.Show(4);
    EXPECT_TRUE(v.Anonymous);
    // The anonymous poll has no correct answer, so its index is 0.
    EXPECT_EQ(v.CorrectIndex, 0);
    EXPECT_EQ(v.Title, "POLL");

    // A question number left over from a larger session is brought inside this one.
    v = c.Show(40);
    // Clamped to 4, the last question of the kReview session.
    EXPECT_EQ(c.session.State.CurrentQuestion, 4);
    EXPECT_EQ(v.CurrentQuestionNo, "4");
}

TEST(ScoringView, NavigationStopsAtBothEnds) {
    ScoringCourse c;
    c.Open(1);
    // At question 1 Previous returns false and leaves the number alone; at 4 Next does the same.
    EXPECT_FALSE(c.session.Previous());
    EXPECT_EQ(c.session.State.CurrentQuestion, 1);
    for (int q = 2; q <= 4; ++q) EXPECT_TRUE(c.session.Next());
    EXPECT_FALSE(c.session.Next());
    EXPECT_EQ(c.session.State.CurrentQuestion, 4);
}

TEST(ScoringEdits, CorrectAnswerGivesTheDefaultPoints) {
    struct Case {
        const char* config;
        int before;  // correct answer before the choice
        int chosen;
        std::array<double, 5> points;
        int correctAfter;
    };
    const std::array<double, 5> kFile{0, 1, 0, 0, 0};
    // Choosing a correct answer gives every choice the any-choice points and the chosen one the
    // correct-choice points on top: with 1 and 2, B gets 3 and the rest 1. An empty config gives 0
    // everywhere, a setting that is no number counts as 0, "---" with a correct answer set clears
    // it and leaves only the any-choice points, and "---" with none set leaves the file's points
    // untouched.
    for (const Case& t : std::vector<Case>{
             {"PerformanceAnyChoice,1\r\nPerformanceCorrectChoice,2\r\n", 2, 2, {1, 3, 1, 1, 1}, 2},
             {"", 2, 4, {0, 0, 0, 0, 0}, 4},
             {"PerformanceAnyChoice,two\r\nPerformanceCorrectChoice,2\r\n", 2, 1, {2, 0, 0, 0, 0}, 1},
             {"PerformanceAnyChoice,1\r\n", 3, 0, {1, 1, 1, 1, 1}, 0},  // "---" clears C
             {"PerformanceAnyChoice,1\r\n", 0, 0, kFile, 0},             // "---" without one
         }) {
        SCOPED_TRACE(std::string(t.config) + " chosen " + std::to_string(t.chosen));
        ScoringCourse c(t.config);
        c.Open(1);
        // Set in the dialog's tables before the choice, because whether "---" clears anything
        // depends on it.
        c.Question(1).CorrectAnswer = static_cast<int16_t>(t.before);
        EXPECT_TRUE(c.session.ChooseCorrectAnswer(t.chosen));
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(c.Question(1).Points[static_cast<std::size_t>(k)], t.points[k - 1]) << k;
        EXPECT_EQ(c.Question(1).CorrectAnswer, t.correctAfter);
    }
    // While the refresh sets the list, a selection changes nothing.
    ScoringCourse c("PerformanceAnyChoice,1\r\n");
    c.Open(1);
    // With events suppressed a choice returns false and leaves answer and points as loaded.
    c.session.State.SuppressEvents = true;
    EXPECT_FALSE(c.session.ChooseCorrectAnswer(4));
    EXPECT_EQ(c.Question(1).CorrectAnswer, 2);
    EXPECT_EQ(c.Question(1).Points[1], 0);
}

TEST(ScoringEdits, PointBoxes) {
    struct Case {
        const char* text;
        bool refreshing;
        bool accepted;
        double stored;  // points for B afterwards
    };
    // Box 1 is B: CheckPoints counts choices from 0 and Points from 1, so the value lands in
    // Points[2], which starts at 1. Numbers with spaces or an exponent are taken; no number, an
    // empty box, an out-of-range value or any value while a refresh runs is refused, and the box
    // gets 1 back.
    for (const Case& t : std::vector<Case>{
             {"1.5", false, true, 1.5},
             {" -2 ", false, true, -2},
             {"1e2", false, true, 100},
             {"abc", false, false, 1},
             {"", false, false, 1},
             {"1e999", false, false, 1},
             {"3", true, false, 1},  // checked while a refresh runs
         }) {
        SCOPED_TRACE(t.text);
        ScoringCourse c;
        c.Open(1);
        c.session.State.Refreshing = t.refreshing;
        const BoxCheck check = c.session.CheckPoints(1, t.text);
        c.session.State.Refreshing = false;
        EXPECT_EQ(check.Refresh, t.accepted);
        EXPECT_EQ(check.KeepFocus, !t.accepted);
        EXPECT_EQ(c.Question(1).Points[2], t.stored);
        if (t.accepted) {
            EXPECT_TRUE(c.tc.messages.shown.empty());
        } else {
            ASSERT_EQ(c.tc.messages.shown.size(), 1u);
            EXPECT_EQ(c.tc.messages.shown[0].text, "Must enter a numberic value for points ");
            // The points message has no title and no icon, unlike the cap's.
            EXPECT_EQ(c.tc.messages.shown[0].title, "");
            EXPECT_EQ(c.tc.messages.shown[0].icon, MsgIcon::None);
            EXPECT_TRUE(check.ReplaceText);
            EXPECT_EQ(check.Text, "1");
        }
    }
    // An accepted value shows at once in the totals.
    ScoringCourse c;
    c.Open(1);
    // B worth 2 instead of 1 lifts the maximum from 2.01 to 3.01.
    c.session.CheckPoints(1, "2");
    EXPECT_EQ(c.session.Refresh(ScoringLayout::Normal).TotalPerfPoints, "3.01");
}

TEST(ScoringEdits, CapBox) {
    ScoringCourse c;
    c.Open(1);
    // Ticked without a value: no cap yet; "abc" is refused and the box shows the cap, -1.
    BoxCheck check = c.session.CheckCap("abc");
    EXPECT_TRUE(check.KeepFocus);
    EXPECT_EQ(check.Text, "-1");
    ASSERT_EQ(c.tc.messages.shown.size(), 1u);
    EXPECT_EQ(c.tc.messages.shown[0].title, "Max Points");
    EXPECT_EQ(c.tc.messages.shown[0].text, "Not a valid number");
    EXPECT_EQ(c.tc.messages.shown[0].icon, MsgIcon::Information);

    // Spaces are trimmed; a cap of 1.5 holds the maximum of 2.01 down to 1.50.
    check = c.session.CheckCap(" 1.5 ");
    EXPECT_TRUE(check.Refresh);
    QuestionView v = c.session.Refresh(ScoringLayout::Normal);
    EXPECT_TRUE(v.Capped);
    EXPECT_EQ(v.CapText, "1.5");
    EXPECT_EQ(v.TotalPerfPoints, "1.50");

    // A blank box asks for the tick to go; RemoveCap then puts back -1, the uncapped value the
    // tables open with.
    check = c.session.CheckCap("  ");
    EXPECT_TRUE(check.Untick);
    c.session.RemoveCap();
    EXPECT_EQ(c.session.Tables().PerfMaxPoints, -1);

    // 0 is a cap like any other, and .5 shows as .5, without a leading zero.
    c.session.CheckCap("0");
    v = c.session.Refresh(ScoringLayout::Normal);
    EXPECT_TRUE(v.Capped);
    EXPECT_EQ(v.CapText, "0");
    EXPECT_EQ(c.session.CheckCap(".5").Refresh, true);
    EXPECT_EQ(c.session.Refresh(ScoringLayout::Normal).CapText, ".5");
}

TEST(ScoringEdits, RequirementBox) {
    struct Case {
        const char* text;
        bool refused;
        const char* title;  // of the message
        int stored;
    };
    // The requirement starts at 2 and Refresh stays false in every case. Values that are taken are
    // stored even at 0 or below, 4.5 going to the even 4; an empty box changes nothing. Above the
    // 4 questions the message is titled Velmora, no number or too low a value gets Min Responses,
    // and a refused box gets 2 back.
    for (const Case& t : std::vector<Case>{
             {"4", false, "", 4},
             {"4.5", false, "", 4},       // halves to even
             {"0", false, "", 0},
             {"-3", false, "", -3},
             {"", false, "", 2},          // empty: nothing changes
             {"5", true, "Velmora", 2},   // more than the 4 questions
             {"5.5", true, "Velmora", 2},
             {"abc", true, "Min Responses", 2},
             {"-40000", true, "Min Responses", 2},  // no requirement of the file can be that low
         }) {
        SCOPED_TRACE(t.text);
        ScoringCourse c;
        c.Open(1);
        const BoxCheck check = c.session.CheckMinResponses(t.text);
        EXPECT_EQ(check.KeepFocus, t.refused);
        EXPECT_FALSE(check.Refresh);
        EXPECT_EQ(c.session.Tables().MinReply, t.stored);
        if (t.refused) {
            ASSERT_EQ(c.tc.messages.shown.size(), 1u);
            EXPECT_EQ(c.tc.messages.shown[0].title, t.title);
            EXPECT_EQ(check.Text, "2");
        } else {
            EXPECT_TRUE(c.tc.messages.shown.empty());
        }
    }
    ScoringCourse c;
    c.Open(1);
    // 7 exceeds the 4 questions, so the Velmora message carries this text.
    c.session.CheckMinResponses("7");
    EXPECT_EQ(c.tc.messages.shown.at(0).text,
              "Minimum number of required responses (to qualify for points) cannot be greater than the total number "
              "of question(s) available for this session");
}

TEST(ScoringEdits, ParticipationPointsBox) {
    ScoringCourse c;
    c.Open(1);
    // A non-number is put back to the current 0.5 silently, without keeping the focus.
    BoxCheck check = c.session.CheckPointsAwarded("abc");
    EXPECT_TRUE(check.ReplaceText);
    EXPECT_EQ(check.Text, "0.5");
    EXPECT_FALSE(check.KeepFocus);
    EXPECT_TRUE(c.tc.messages.shown.empty());
    check = c.session.CheckPointsAwarded("2");
    EXPECT_FALSE(check.ReplaceText);
    EXPECT_EQ(c.session.Tables().ParticipationPoints, 2);
}

TEST(ScoringEdits, NoBoxTakesAValueWhoseTotalsWouldOverflow) {
    enum class Box { Points, Cap, Participation, Requirement };
    struct Case {
        Box box;
        const char* text;
        const char* title;  // of the message; nullptr: put back without one
    };
    // 1e308 is a finite double, yet totals built on it could overflow, so every box refuses it:
    // participation points silently put back 0.5, the others show a message and keep the focus.
    for (const Case& t : std::vector<Case>{
             {Box::Points, "1e308", ""},
             {Box::Points, "-1e308", ""},
             {Box::Cap, "1e308", "Max Points"},
             {Box::Participation, "1e308", nullptr},
             {Box::Participation, "-1e300", nullptr},
             {Box::Requirement, "1e308", "Velmora"},
             {Box::Requirement, "-1e308", "Min Responses"},
         }) {
        SCOPED_TRACE(std::to_string(static_cast<int>(t.box)) + " " + t.text);
        ScoringCourse c;
        c.Open(1);
        BoxCheck check;
        switch (t.box) {
            case Box::Points: check = c.session.CheckPoints(1, t.text); break;
            case Box::Cap: check = c.session.CheckCap(t.text); break;
            case Box::Participation: check = c.session.CheckPointsAwarded(t.text); break;
            case Box::Requirement: check = c.session.CheckMinResponses(t.text); break;
        }
        EXPECT_FALSE(check.Refresh);
        EXPECT_TRUE(check.ReplaceText);
        // Whichever box was tried, all four values keep what they held when the dialog opened.
        EXPECT_EQ(c.Question(1).Points[2], 1);
        EXPECT_EQ(c.session.Tables().PerfMaxPoints, -1);
        EXPECT_EQ(c.session.Tables().ParticipationPoints, 0.5);
        EXPECT_EQ(c.session.Tables().MinReply, 2);
        if (t.title == nullptr) {
            EXPECT_TRUE(c.tc.messages.shown.empty());
            EXPECT_EQ(check.Text, "0.5");
        } else {
            ASSERT_EQ(c.tc.messages.shown.size(), 1u);
            EXPECT_EQ(c.tc.messages.shown[0].title, t.title);
            EXPECT_TRUE(check.KeepFocus);
        }
    }

    // Default points from settings beyond the bound count as 0, like a setting that is no number.
    ScoringCourse settings("PerformanceAnyChoice,1e308\r\nPerformanceCorrectChoice,1e308\r\n");
    settings.Open(1);
    // 1e308 in both settings counts as 0, so choosing A leaves every choice at 0.
    settings.session.ChooseCorrectAnswer(1);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(settings.Question(1).Points[static_cast<std::size_t>(k)], 0) << k;

    // The largest values taken, in every box of every question, still give finite totals in
    // the dialog, the file and the gradebook.
    ScoringCourse c;
    c.Open(1);
    // 1e298 is accepted everywhere: 20 point boxes over 4 questions plus participation points
    // still sum to a finite value.
    const std::string bound = "1e298";
    for (int q = 1; q <= 4; ++q) {
        c.Show(q);
        for (int k = 0; k < 5; ++k) ASSERT_TRUE(c.session.CheckPoints(k, bound).Refresh);
    }
    c.session.CheckPointsAwarded(bound);
    const QuestionView v = c.session.Refresh(ScoringLayout::Normal);
    // Inf in any shown text would mean an overflowed total.
    EXPECT_EQ(v.TotalPerfPoints.find("Inf"), std::string::npos) << v.TotalPerfPoints;
    EXPECT_EQ(v.TotalPoints.find("Inf"), std::string::npos) << v.TotalPoints;
    EXPECT_EQ(v.Average.find("Inf"), std::string::npos) << v.Average;
    ASSERT_TRUE(c.session.SetAndClose());
    const std::string file = c.tc.ReadFile(std::string("SessionData/") + kReview);
    EXPECT_EQ(file.find("Inf"), std::string::npos);
    EXPECT_EQ(file.find("NaN"), std::string::npos);
    EXPECT_TRUE(std::isfinite(c.Row("S4").Score[0]));
    // S4's total is finite yet above 1e298, so the large values really reached the gradebook.
    EXPECT_GT(c.Row("S4").Score[0], 1e298);
}

TEST(ScoringEdits, DeleteAndRestoreShiftTheRequirement) {
    ScoringCourse c;
    c.Open(1);
    // Deleting marks the dialog's question, shows the notice once and lowers MinReply from 2 to 1
    // before any refresh.
    EXPECT_EQ(c.session.DeleteQuestion(), DeleteOutcome::Refresh);
    EXPECT_TRUE(c.Question(1).Deleted);
    ASSERT_EQ(c.tc.messages.shown.size(), 1u);
    EXPECT_EQ(c.tc.messages.shown[0].title, "Deleting a Question");
    EXPECT_EQ(c.tc.messages.shown[0].text, DeleteQuestionNotice(2, 1));  // 3 counted, then 2
    EXPECT_EQ(c.session.Tables().MinReply, 1);
    QuestionView v = c.session.Refresh(ScoringLayout::Normal);
    EXPECT_TRUE(v.Deleted);
    EXPECT_EQ(v.Title, "Deleted :- 'PHOTOSYNTHESIS'");
    EXPECT_EQ(v.NonDeletedCount, "2");
    EXPECT_EQ(c.session.DeleteQuestion(), DeleteOutcome::Nothing);  // already deleted

    EXPECT_EQ(c.session.RestoreQuestion(), DeleteOutcome::Refresh);
    EXPECT_EQ(c.tc.messages.shown.back().title, "Restoring a Question");
    // Restoring moves the requirement back from 1 to 2 with its own notice.
    EXPECT_EQ(c.tc.messages.shown.back().text, RestoreQuestionNotice(1, 2));
    v = c.session.Refresh(ScoringLayout::Normal);
    EXPECT_FALSE(v.Deleted);
    EXPECT_EQ(v.Title, "PHOTOSYNTHESIS");  // the stored "Deleted :- '...'" name comes back bare
    // Restoring a question that is not deleted does nothing either.
    EXPECT_EQ(c.session.RestoreQuestion(), DeleteOutcome::Nothing);

    // Neither runs during a refresh.
    c.session.State.Refreshing = true;
    EXPECT_EQ(c.session.DeleteQuestion(), DeleteOutcome::Nothing);
    c.session.State.Refreshing = false;
}

TEST(ScoringEdits, DeletingTheLastCountedQuestionAsksFirst) {
    ScoringCourse c;
    c.Open(2);  // the quiz: a single question
    // The fake message box returns the queued answer to the next question it asks.
    c.tc.messages.QueueAnswer(MsgResult::No);
    EXPECT_EQ(c.session.DeleteQuestion(), DeleteOutcome::Declined);
    // No keeps the last question, and the session, unchanged.
    EXPECT_FALSE(c.Question(1).Deleted);
    const ShownMessage& ask = c.tc.messages.shown.at(0);
    EXPECT_EQ(ask.title, "Confirm deletion: Last question available in this session.");
    EXPECT_EQ(ask.text,
              "This is the last remaining question in this session. Are you sure you don\x92t want to simply delete "
              "the session?");
    EXPECT_EQ(ask.buttons, MsgButtons::YesNo);
    EXPECT_EQ(ask.icon, MsgIcon::Question);

    c.tc.messages.QueueAnswer(MsgResult::Yes);
    EXPECT_EQ(c.session.DeleteQuestion(), DeleteOutcome::Refresh);
    EXPECT_EQ(c.tc.messages.shown.size(), 2u);  // no notice
    QuestionView v = c.session.Refresh(ScoringLayout::Normal);
    // With no counted question left, participation points and the requirement both show 0.
    EXPECT_EQ(v.NonDeletedCount, "0");
    EXPECT_EQ(v.PointsAwarded, "0");
    EXPECT_EQ(v.MinResponses, "0");

    c.tc.course.Session.ParticipationPoints = 7;  // another command's session: not the dialog's
    // The dialog's participation points, set while the question was deleted, survive the restore;
    // course.Session keeps its own 7.
    c.session.CheckPointsAwarded("3");
    EXPECT_EQ(c.session.RestoreQuestion(), DeleteOutcome::Refresh);
    v = c.session.Refresh(ScoringLayout::Normal);
    EXPECT_EQ(v.PointsAwarded, "3");
    EXPECT_EQ(c.tc.course.Session.ParticipationPoints, 7);
}

TEST(ScoringSave, SetAndCloseWritesTheFileAndMergesTheColumn) {
    ScoringCourse c;
    // Score[0] is the gradebook total and Score[k] column k; S4 has 1.5 before the edit.
    EXPECT_EQ(c.Row("S4").Score[0], 1.5);
    c.Open(1);
    ASSERT_TRUE(c.session.CheckPoints(1, "2").Refresh);
    c.session.Refresh(ScoringLayout::Normal);
    ASSERT_TRUE(c.session.SetAndClose());

    // The written file must match the _set fixture byte for byte.
    EXPECT_EQ(c.tc.ReadFile(std::string("SessionData/") + kReview), ReadBytes(kData / "L0812011405_set.csv"));
    struct Expect {
        const char* id;
        double session;
        bool present;
        double total;
    };
    // S1's total of 2.5 is 0.5 here plus 2 from the quiz.
    for (const Expect& e : std::vector<Expect>{
             {"S1", 0.5, true, 2.5}, {"S3", 0.5, true, 0.5}, {"S4", 2.5, true, 2.5},
             {"S8", 2.5, true, 2.5}, {"S9", 0, false, 2},  // absent from the session: total kept
         }) {
        SCOPED_TRACE(e.id);
        const StudentRec& row = c.Row(e.id);
        EXPECT_EQ(row.Present[1], e.present);
        if (e.present) EXPECT_EQ(row.Score[1], e.session);
        EXPECT_EQ(row.Score[0], e.total);
    }
    // SetAndClose turns event suppression off again.
    EXPECT_FALSE(c.session.State.SuppressEvents);
}

TEST(ScoringSave, AnotherSessionLoadedMeanwhileDoesNotRedirectTheSave) {
    ScoringCourse c;
    c.Open(1);
    c.session.CheckPoints(1, "2");
    // A report or a header click loads the other session and retargets the shared variables.
    Course& course = c.tc.course;
    course.CurrentSession = 2;
    course.CurrentSessionFile = kQuiz;
    LoadSessionFile(course, course.CourseFile(std::string("SessionData/") + kQuiz));
    // The quiz file's bytes after the reload, to show the save never writes them.
    const std::string quizBefore = c.tc.ReadFile(std::string("SessionData/") + kQuiz);

    // Refresh and save still go to the kReview file the dialog opened, leaving the quiz file as it
    // was and the quiz column's scores intact.
    c.session.Refresh(ScoringLayout::Normal);
    ASSERT_TRUE(c.session.SetAndClose());
    EXPECT_EQ(c.tc.ReadFile(std::string("SessionData/") + kQuiz), quizBefore);
    EXPECT_EQ(c.tc.ReadFile(std::string("SessionData/") + kReview), ReadBytes(kData / "L0812011405_set.csv"));
    EXPECT_EQ(c.Row("S9").Score[2], 2);
    EXPECT_EQ(c.Row("S1").Score[0], 2.5);
    EXPECT_EQ(c.Row("S5").Score[1], 2.5);
}

TEST(ScoringSave, ASessionThatMovedOrLeftIsFoundByItsFileName) {
    // A reload moved the session to another column: the save follows it.
    ScoringCourse c;
    c.Open(2);
    // The added copy of the quiz takes a column ahead of both fixtures on reload, so the quiz is
    // now in column 3.
    c.tc.WriteFile("SessionData/L0811011000.csv", ReadBytes(kData / kQuiz));
    LoadSessionData(c.tc.course);
    ASSERT_EQ(c.tc.course.SessionFiles[3], kQuiz);
    // A, box 0, is now worth 5 in the quiz.
    c.session.CheckPoints(0, "5");
    c.session.Refresh(ScoringLayout::Normal);
    ASSERT_TRUE(c.session.SetAndClose());
    EXPECT_EQ(c.Row("S9").Score[3], 5);
    EXPECT_EQ(c.Row("S9").Score[1], 2);  // the new first session is untouched
    // 7 is 5 from the saved quiz in column 3 plus 2 from the untouched copy in column 1.
    EXPECT_EQ(c.Row("S9").Score[0], 7);
}

TEST(ScoringSave, ARemovedOrUnreadSessionIsNotWrittenAndTheMessageSaysWhy) {
    enum class Meanwhile {
        RemovedByTheCommand,
        EmptiedAndReloaded,
        FileDeleted,
        EmptiedBeforeOpening
    };
    struct Case {
        const char* name;
        Meanwhile what;
        std::optional<std::string> fileAfter;  // nullopt: no file
        bool removed;                          // else: unreadable when the dialog opened
    };
    const fs::path quiz = fs::path("SessionData") / kQuiz;
    for (const Case& t : std::vector<Case>{
             {"removed with the session command", Meanwhile::RemovedByTheCommand, "", true},
             {"emptied and the course read again", Meanwhile::EmptiedAndReloaded, "", true},
             {"file deleted", Meanwhile::FileDeleted, std::nullopt, true},
             {"emptied before the opening", Meanwhile::EmptiedBeforeOpening, "", false},
         }) {
        SCOPED_TRACE(t.name);
        ScoringCourse c;
        // Emptied before the opening, so the dialog starts on a session it could not read.
        if (t.what == Meanwhile::EmptiedBeforeOpening) c.tc.WriteFile(quiz.string(), "");
        c.Open(2);
        c.session.CheckPoints(0, "5");
        switch (t.what) {
            case Meanwhile::RemovedByTheCommand:
                ASSERT_TRUE(RemoveSession(c.tc.course, kQuiz));
                break;
            case Meanwhile::EmptiedAndReloaded:
                c.tc.WriteFile(quiz.string(), "");
                LoadSessionData(c.tc.course);
                break;
            case Meanwhile::FileDeleted:
                fs::remove(c.tc.dir.path() / quiz);
                break;
            case Meanwhile::EmptiedBeforeOpening:
                break;
        }
        // Taken after the change, so only the save's effect is checked.
        const double s9 = c.Row("S9").Score[0];
        const std::size_t shown = c.tc.messages.shown.size();
        c.session.Refresh(ScoringLayout::Normal);

        // The save is refused, the file left as the case expects, the total kept, and exactly one
        // message tells why: removal adds a line to the unable-to-store message, while an
        // unreadable session has its own.
        EXPECT_FALSE(c.session.SetAndClose());
        const fs::path path = c.tc.dir.path() / quiz;
        if (t.fileAfter)
            EXPECT_EQ(c.tc.ReadFile(quiz.string()), *t.fileAfter);
        else
            EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(c.Row("S9").Score[0], s9);
        ASSERT_EQ(c.tc.messages.shown.size(), shown + 1);
        EXPECT_EQ(c.tc.messages.shown.back().text,
                  t.removed ? UnableToStoreMessage(path) +
                                  "\r\nThe session was removed while the scoring window was open."
                            : UnreadableSessionMessage(path));
    }
}

TEST(ScoringSave, AFileRewrittenMeanwhileIsNotOverwritten) {
    // The same session renamed, then its votes of R08 deleted, while the dialog is open: writing
    // the dialog's older tables would bring the old name and the deleted votes back.
    for (bool rename : {true, false}) {
        SCOPED_TRACE(rename ? "renamed" : "votes deleted");
        ScoringCourse c;
        c.Open(1);
        c.session.CheckPoints(1, "2");
        if (rename) {
            ASSERT_TRUE(RenameSession(c.tc.course, kReview, "Final review"));
        } else {
            ASSERT_TRUE(UpdateLectures(c.tc.course, LectureUpdate::DeleteVotesOf("R08")));
        }
        // Read after the other command, so the check is that the save leaves its result alone.
        const std::string changed = c.tc.ReadFile(std::string("SessionData/") + kReview);
        const double s4 = c.Row("S4").Score[0];
        c.session.Refresh(ScoringLayout::Normal);
        EXPECT_FALSE(c.session.SetAndClose());
        EXPECT_EQ(c.tc.ReadFile(std::string("SessionData/") + kReview), changed);
        EXPECT_EQ(c.Row("S4").Score[0], s4);
        ASSERT_FALSE(c.tc.messages.shown.empty());
        // The refusal's message names another command as the cause.
        EXPECT_NE(c.tc.messages.shown.back().text.find("changed by another command"), std::string::npos);

        // Opened again, the dialog works on the file as it is now.
        c.Open(1);
        c.session.CheckPoints(1, "2");
        c.session.Refresh(ScoringLayout::Normal);
        EXPECT_TRUE(c.session.SetAndClose());
        // The reopened dialog starts from the current file, so B worth 2 gives S4 2.5 in the
        // session.
        EXPECT_EQ(c.Row("S4").Score[1], 2.5);
    }
}

// One session whose vote lines name no student: R1 and R2 are registered to S1 and S2, R3 to
// nobody; the file is first rewritten as the program writes it.
struct RegisteredCourse {
    TestCourse tc;
    // Built after tc, like ScoringSession in ScoringCourse, because it is given tc.course.
    ScoringSession session{tc.course};

    RegisteredCourse() {
        for (const char* name : {"L0812051000.csv", "RemoteID.csv"})
            tc.WriteFile(std::string("SessionData/") + name, ReadBytes(kData / "registered" / name));
        ReadConfigFile(tc.course);
        // Remote registrations are loaded before the sessions, so vote lines can be credited to S1
        // and S2.
        LoadRemoteIDFile(tc.course, tc.course.CourseFile("SessionData/RemoteID.csv"));
        LoadSessionData(tc.course);
        EXPECT_TRUE(UpdateLectures(tc.course, LectureUpdate::RewriteOnly()));
    }
    // The points of a gradebook row in the session; nullopt when the row is absent from it.
    std::optional<double> Points(const std::string& id) const {
        for (int i = 1; i <= tc.course.StudentCount; ++i) {
            const StudentRec& row = tc.course.Students[static_cast<std::size_t>(i)];
            if (row.StudentID == id && row.Present[1]) return row.Score[1];
        }
        return std::nullopt;
    }
};

TEST(ScoringSave, ARemoteRemovedOrMovedMeanwhileKeepsItsNewOwner) {
    // A remote is taken from its student while the dialog is open (and given to S9, who has no
    // remote yet): R1 of S1 on the first vote line, and R3 on the last, registered to S3 before the
    // opening. The session file's bytes stay as they were: its lines name no student either way.
    struct Line {
        std::string remote;
        std::string owner;  // when the dialog opened
        double points;      // with the dialog's edit
    };
    // R1 is on the first vote line and worth 2, R3 on the last and worth 1 after the edit.
    for (const Line& line : {Line{"R1", "S1", 2}, Line{"R3", "S3", 1}}) {
        for (const std::string newOwner : {"", "S9"}) {
            SCOPED_TRACE(line.remote + (newOwner.empty() ? " removed" : " moved to S9"));
            RegisteredCourse c;
            // R3 is given to S3 first, so both cases start from a remote with an owner.
            if (line.remote == "R3") ASSERT_TRUE(AddStudentRemote(c.tc.course, "R3", "S3", ""));
            ASSERT_TRUE(c.session.Open(1));
            c.session.State.CurrentQuestion = 1;
            c.session.Refresh(ScoringLayout::Normal);
            ASSERT_TRUE(c.session.CheckPoints(1, "1").Refresh);  // B, R3's answer, is worth 1 now
            const std::string before = c.tc.ReadFile("SessionData/L0812051000.csv");
            // Neither removing nor moving a remote rewrites the session file.
            ASSERT_TRUE(RemoveStudentRemote(c.tc.course, line.remote, line.owner, ""));
            if (!newOwner.empty())
                ASSERT_TRUE(AddStudentRemote(c.tc.course, line.remote, newOwner, ""));
            ASSERT_EQ(c.tc.ReadFile("SessionData/L0812051000.csv"), before);

            c.session.Refresh(ScoringLayout::Normal);
            ASSERT_TRUE(c.session.SetAndClose());
            const std::string file = c.tc.ReadFile("SessionData/L0812051000.csv");
            // The saved line starts with # and the remote, then an empty student field and the
            // edited points in PlainNumber form.
            EXPECT_NE(file.find("\r\n#" + line.remote + ", , " + PlainNumber(line.points) + " ,"),
                      std::string::npos)
                << file;
            // The former owner's ID appears nowhere in the saved file.
            EXPECT_EQ(file.find(line.owner), std::string::npos) << file;
            // Who holds each remote's points now.
            std::map<std::string, std::string> holderOf{{"R1", "S1"}, {"R2", "S2"}, {"R3", "#R3"}};
            holderOf[line.remote] = newOwner.empty() ? "#" + line.remote : newOwner;
            const std::map<std::string, double> points{
                {"R1", 2}, {"R2", 2}, {"R3", 1}};  // the edit is in
            // Checked once on the merge by Set and Close and once after reading the files again;
            // both must agree.
            for (bool reloaded : {false, true}) {
                SCOPED_TRACE(reloaded ? "course read again" : "merged by Set and Close");
                if (reloaded) LoadSessionData(c.tc.course);
                for (const auto& [remote, holder] : holderOf)
                    EXPECT_EQ(c.Points(holder), points.at(remote)) << remote;
                // The former owner no longer has points in the session.
                EXPECT_EQ(c.Points(line.owner), std::nullopt);
            }
        }
    }
}

TEST(ScoringSave, AFailedWriteLeavesTheGradebookAsItWas) {
    ScoringCourse c;
    c.Open(1);
    c.session.CheckPoints(1, "2");
    c.session.Refresh(ScoringLayout::Normal);
    const fs::path file = c.tc.dir.path() / "SessionData" / kReview;
    const std::string before = ReadBytes(file);
    // Write bits removed, so the save fails when it writes the file.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(c.session.SetAndClose());
    EXPECT_EQ(ReadBytes(file), before);
    // Column 1 and the total stay at 1.5 and S4 stays present: a failed write merges nothing.
    EXPECT_EQ(c.Row("S4").Score[1], 1.5);
    EXPECT_EQ(c.Row("S4").Score[0], 1.5);
    EXPECT_TRUE(c.Row("S4").Present[1]);
    ASSERT_FALSE(c.tc.messages.shown.empty());
    EXPECT_EQ(c.tc.messages.shown.back().text.find("Unable to store changes to file"), 0u);
}

TEST(QuestionImageFiles, NamedAfterTheSessionAndFoundInAnyCase) {
    TestCourse tc;
    // Lowercase name with an uppercase extension, to be found from the session name
    // L0809151030.csv.
    tc.WriteFile("images/l0809151030_q12.JPG", "x");
    EXPECT_EQ(QuestionImageFile(tc.course, "L0809151030.csv", 12, QuestionImage::Screenshot),
              tc.dir.path() / "images" / "l0809151030_q12.JPG");
    // No chart file exists, so the path is built from the session stem, _C, the number and .jpg.
    EXPECT_EQ(QuestionImageFile(tc.course, "L0809151030.csv", 12, QuestionImage::Chart),
              tc.dir.path() / "images" / "L0809151030_C12.jpg");
    // A session name with no stem gives an empty path.
    EXPECT_TRUE(QuestionImageFile(tc.course, ".csv", 1, QuestionImage::Screenshot).empty());
    EXPECT_EQ(ReadQuestionImage(tc.course, tc.dir.path() / "images" / "l0809151030_q12.JPG"), "x");
    // Only readable files give bytes; a folder or an empty path gives nothing.
    EXPECT_FALSE(ReadQuestionImage(tc.course, tc.dir.path() / "images").has_value());  // a folder is no picture
    EXPECT_FALSE(ReadQuestionImage(tc.course, {}).has_value());
}

}  // namespace
}  // namespace velmora::test
