/*
 * Tests the reading, scoring and writing of session CSV files. Synthetic files are built with
 * SessionText, Group and Join, or read from fixture files. They are loaded through LoadSessionText
 * or LoadSessionFile into the course's LoadedSession, scored with ComputeSessionScores, and
 * written with SessionFileText or SaveSessionFile. Many tests load, score, write and load again,
 * checking that the rewritten text reads back to the same tables and that writing it once more
 * gives the same bytes. Each test builds its own TestCourse with a fresh folder, registrations and
 * recorded messages, so tests share only the constant header strings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/Registrations.h"
#include "core/Scoring.h"
#include "core/SessionFile.h"
#include "core/Text.h"
#include "tests/support/Fakes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TestCourse;

// The five column titles that follow each question name on the Question line. Written lines are
// compared against this string, so its spacing must match the writer's output exactly.
const std::string kTitles =
    "Score   ,  Final Answer Time, Number of Attempts, First Response,  Time ";

// Joins with CRLF and adds no final line end, so {"a", "b"} gives "a\r\nb". Callers that want a
// trailing line end append "\r\n" themselves.
std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

// A session file with the given line 1, question names and vote lines. Every question gets
// start/stop times, correct answer 0 and points A=2, others 0, with count 1 for each letter.
std::string SessionText(const std::string& line1, const std::vector<std::string>& names,
                        const std::vector<std::string>& votes) {
    // line1 is kept verbatim as the settings line. The four header lines and five response lines
    // follow it, so vote lines always start at index 10.
    std::vector<std::string> lines{line1};
    // Each header line starts with its label and empty fields, and every question appends one
    // column group to each line, so the groups of all lines stay aligned.
    std::string l2 = "Question, ,", l3 = "Start Time, , ", l4 = "Stop Time, ,",
                l5 = "Correct Answer, ,";
    for (const auto& n : names) {
        l2 += " ,\"" + n + "\" ," + kTitles;
        l3 += " ,10:00,, , , ,";
        l4 += " ,10:01,, , , ,";
        l5 += " ,0,, , , ,";
    }
    lines.insert(lines.end(), {l2, l3, l4, l5});
    // Builds one Response line per letter A to E. Each question gets count 1, with points 2 for A
    // and 0 for every other letter.
    for (const char* letter : {"A", "B", "C", "D", "E"}) {
        std::string l = std::string("Response ") + letter + ",    ,   ,";
        for (size_t q = 0; q < names.size(); ++q)
            l += std::string(" 1 ,") + (letter[0] == 'A' ? " 2 " : " 0 ") + ",, , , ,";
        lines.push_back(l);
    }
    // Vote lines come after the ten header lines, which is why later checks index the first record
    // line as lines[10].
    lines.insert(lines.end(), votes.begin(), votes.end());
    return Join(lines);
}

// Parses to Performance -1, Participation 1, Min Reply 1 and Min Correct 1, with the quoted
// session name "S" stored as Questions[0].Name.
const std::string kLine1 =
    "Scoring,  Performance = -1 , Participation =  1 , Min Reply =  1 , Min Correct =  1 ,\"S\"";

// One vote group: answer, score, final answer time, attempts, first response, time.
std::string Group(const std::string& answer, const std::string& first = "") {
    // For example, Group("B", "X") gives "B , 2 , 1 , 1 , X , 1 , ": the answer B, score 2, and X
    // as the first response.
    return answer + " , 2 , 1 , 1 , " + (first.empty() ? answer : first) + " , 1 , ";
}

// Copies each piece into a std::string so the result no longer depends on the lifetime of text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::string_view l : SplitLines(text)) out.emplace_back(l);
    return out;
}

// Round trip on a fixture: read from disk, check the parsed fields and scores, save and compare
// with the expected bytes, then read again, rescore and save again unchanged.
TEST(SessionFile, ReviewSessionIsWrittenByteForByteAndRescoredAfterReading) {
    TestCourse tc;
    Course& c = tc.course;
    // D4E5F6 is registered to S999, yet record 2 is expected as S200: the student set by hand in
    // the file is kept over the registration.
    AddRemoteRegistration(c, "A1B2C3", "S100");
    AddRemoteRegistration(c, "D4E5F6", "S999");
    const fs::path data = fs::path(VELMORA_TEST_DATA) / "session";
    tc.WriteFile("SessionData/L2401011002.csv", ReadBytes(data / "review.csv"));
    const fs::path file = tc.dir.path() / "SessionData" / "L2401011002.csv";

    // LoadSessionFile fills c.Session in place, and s refers to it, so every later load is seen
    // through s.
    LoadSessionFile(c, file);
    LoadedSession& s = c.Session;
    ASSERT_EQ(s.QuestionCount, 3);
    ASSERT_EQ(s.VoteRecCount, 4);  // the empty and the two-field line take no record
    EXPECT_EQ(s.Questions[0].Name, "Week 3 review");
    // Questions and VoteRecs are used from index 1; index 0 of Questions holds the session name.
    // The trailing space of the read name is kept.
    EXPECT_EQ(s.Questions[3].Name, "warm-up ");
    EXPECT_TRUE(s.Questions[3].Deleted);
    EXPECT_EQ(s.Questions[1].CorrectAnswer, 1);
    EXPECT_EQ(s.MinCorrect, 1);
    const std::vector<std::pair<std::string, std::string>> ids{
        {"A1B2C3", "S100"}, {"D4E5F6", "S200"}, {"123456789ABC", "S300"}, {"77", "#77"}};
    // Record 4 has the unregistered remote "77", so its student becomes "#" followed by the
    // remote.
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(s.VoteRecs[r].RemoteID, ids[r - 1].first);
        EXPECT_EQ(s.VoteRecs[r].StudentID, ids[r - 1].second);
    }

    ComputeSessionScores(c);
    EXPECT_TRUE(s.Questions[2].Anonymous);
    std::vector<double> totals;
    // Answers[0].Score holds each record's total.
    for (int r = 1; r <= 4; ++r) totals.push_back(s.VoteRecs[r].Answers[0].Score);
    // Min Correct 1: records that earned no points get no participation.
    EXPECT_EQ(totals, (std::vector<double>{3, 0, 3, 0}));

    // With an empty remote, an empty clear value and delete false, no owner is changed. The save
    // returns true and shows no message.
    ASSERT_TRUE(SaveSessionFile(c, file, "", "", false));
    EXPECT_TRUE(tc.messages.shown.empty());
    const std::string expected = ReadBytes(data / "review_written.csv");
    EXPECT_EQ(ReadBytes(file), expected);
    // The write also changes the tables: MinCorrect is set to 0 and question names are
    // upper-cased.
    EXPECT_EQ(s.MinCorrect, 0);
    EXPECT_EQ(s.Questions[1].Name, "CAPITAL OF FRANCE");

    // Read back: Min Correct is now 0, so answering alone earns the participation point.
    LoadSessionFile(c, file);
    ComputeSessionScores(c);
    ASSERT_EQ(s.VoteRecCount, 4);
    totals.clear();
    for (int r = 1; r <= 4; ++r) totals.push_back(s.VoteRecs[r].Answers[0].Score);
    EXPECT_EQ(totals, (std::vector<double>{3, 1, 3, 1}));
    EXPECT_EQ(s.VoteRecs[2].StudentID, "S200");           // hand-set student kept
    EXPECT_EQ(s.VoteRecs[3].StudentID, "#123456789ABC");  // 12-character remote: no student
    // The rewrite upper-cases the name and drops its trailing space; the deleted flag survives the
    // round trip.
    EXPECT_EQ(s.Questions[3].Name, "WARM-UP");
    EXPECT_TRUE(s.Questions[3].Deleted);

    // Writing the rewritten session again changes nothing.
    ASSERT_TRUE(SaveSessionFile(c, file, "", "", false));
    EXPECT_EQ(ReadBytes(file), expected);
}

// One settings-line input with the values expected after loading. A questionCount of 0 marks a
// line that makes the whole load fail.
struct SettingsCase {
    const char* line1;
    double perf;
    double participation;
    int minReply;
    int minCorrect;
    const char* name;
    bool excluded;
    int questionCount;
};

TEST(SessionFile, ReadsSettingsLine) {
    // Traces: "Scoring" alone gives defaults of 0, 1, 1 and 1. A non-numeric Performance stays 0,
    // Participation keeps 2.5, and Min Reply 2.5 and Min Correct 3.5 are expected as 2 and 4.
    // Unnamed fields are taken by position, and a "|y" at the end of the name marks the session
    // excluded. A Min Reply of 40000 and a Min Correct of -32769 make the load fail.
    const SettingsCase cases[] = {
        {"Scoring", 0, 1, 1, 1, "", false, 1},
        {kLine1.c_str(), -1, 1, 1, 1, "S", false, 1},
        {"Scoring, Performance = abc, Participation = 2.5, Min Reply = 2.5, Min Correct = 3.5", 0,
         2.5, 2, 4, "", false, 1},
        {"Scoring, 7, 3, 4, 0,  Lab 2 |y ", 7, 3, 4, 0, "Lab 2 ", true, 1},
        {"Scoring, P = 1, Q = 1, Min Reply = 40000", 0, 1, 1, 1, "", false, 0},
        {"Scoring, P = 1, Q = 1, R = 1, Min Correct = -32769", 1, 1, 1, 1, "", false, 0},
    };
    for (const auto& tcase : cases) {
        SCOPED_TRACE(tcase.line1);
        TestCourse tc;
        LoadSessionText(tc.course, SessionText(tcase.line1, {"Q1"}, {}));
        const LoadedSession& s = tc.course.Session;
        EXPECT_EQ(s.QuestionCount, tcase.questionCount);
        // After a failed load only the question count is meaningful, so the other fields are not
        // checked.
        if (tcase.questionCount == 0) continue;
        EXPECT_EQ(s.PerfMaxPoints, tcase.perf);
        EXPECT_EQ(s.ParticipationPoints, tcase.participation);
        EXPECT_EQ(s.MinReply, tcase.minReply);
        EXPECT_EQ(s.MinCorrect, tcase.minCorrect);
        // The session name and its exclusion flag live in Questions[0], like a question's name and
        // Deleted flag.
        EXPECT_EQ(s.Questions[0].Name, tcase.name);
        EXPECT_EQ(s.Questions[0].Deleted, tcase.excluded);
    }
}

// Only question 1's correct-answer field varies: "3", " 3 " and "C" give 3; "c", "", " A" and "X"
// give 0; "BC" and "2.5" give 2.
TEST(SessionFile, ReadsQuestionsAndCorrectAnswers) {
    struct Case {
        const char* field;
        int expected;
    } cases[] = {{"3", 3},  {" 3 ", 3}, {"C", 3}, {"c", 0},  {"", 0},
                 {"BC", 2}, {" A", 0},  {"X", 0}, {"2.5", 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.field);
        TestCourse tc;
        std::vector<std::string> lines = Lines(SessionText(kLine1, {"Q5 |y", "z"}, {}));
        // Replaces the Correct Answer line (index 4): question 1 gets the field under test and
        // question 2 gets 1.
        lines[4] = std::string("Correct Answer, , ,") + k.field + ",, , , , ,1,, , , ,";
        LoadSessionText(tc.course, Join(lines));
        const LoadedSession& s = tc.course.Session;
        ASSERT_EQ(s.QuestionCount, 2);
        EXPECT_EQ(s.Questions[1].CorrectAnswer, k.expected);
        // The "|y" after "Q5 " marks the question deleted and is cut from the name, leaving the
        // space before it.
        EXPECT_EQ(s.Questions[1].Name, "Q5 ");
        EXPECT_TRUE(s.Questions[1].Deleted);
        EXPECT_EQ(s.Questions[2].Name, "z");
        EXPECT_FALSE(s.Questions[2].Deleted);
        // SessionText gives each of the five letters count 1, and the expected ResponseCount[0] is
        // 5; Points[1] is letter A's 2.
        EXPECT_EQ(s.Questions[1].ResponseCount[0], 5);
        EXPECT_EQ(s.Questions[1].Points[1], 2);
    }
}

// A header field that does not convert, or that is outside 16 bits, discards the whole session,
// vote lines included, so both counts stay 0.
TEST(SessionFile, HeaderFieldThatIsNoNumberMeansNoSession) {
    const struct {
        int line;  // 0-based line index
        const char* text;
    } cases[] = {
        {6, "Response B,    ,   , x , 0 ,, , , ,"},      // count not a number
        {7, "Response C,    ,   , 1 , pts ,, , , ,"},    // points not a number
        {8, "Response D,    ,   , 40000 , 0 ,, , , ,"},  // count beyond 16 bits
        {9, "Response E,    ,   , 1"},                   // points field missing
        {4, "Correct Answer, , ,99999,, , , ,"},         // answer beyond 16 bits
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        TestCourse tc;
        std::vector<std::string> lines =
            Lines(SessionText(kLine1, {"Q1"}, {"#A1, , 2 ," + Group("A")}));
        // Line indices: 0 settings, 1 Question, 2 Start Time, 3 Stop Time, 4 Correct Answer, and 5
        // to 9 the Response lines A to E.
        lines[k.line] = k.text;
        LoadSessionText(tc.course, Join(lines));
        EXPECT_EQ(tc.course.Session.QuestionCount, 0);
        EXPECT_EQ(tc.course.Session.VoteRecCount, 0);
    }
}

TEST(SessionFile, ShortFiles) {
    const std::string full = SessionText(kLine1, {"Q1", "Q2"}, {});
    std::vector<std::string> lines = Lines(full);
    TestCourse tc;
    const LoadedSession& s = tc.course.Session;

    // Empty text yields no questions.
    LoadSessionText(tc.course, "");
    EXPECT_EQ(s.QuestionCount, 0);
    // The settings line alone still sets the session name, but no question is taken.
    LoadSessionText(tc.course, lines[0] + "\r\n");
    EXPECT_EQ(s.QuestionCount, 0);
    EXPECT_EQ(s.Questions[0].Name, "S");

    // Ending inside the header keeps the questions and what was read of them.
    LoadSessionText(tc.course, Join({lines[0], lines[1], lines[2]}));
    ASSERT_EQ(s.QuestionCount, 2);
    EXPECT_EQ(s.Questions[2].StartTime, "10:00");
    EXPECT_EQ(s.Questions[2].StopTime, "");

    // Only the ten header lines, with a final line end.
    LoadSessionText(tc.course, full + "\r\n");
    EXPECT_EQ(s.QuestionCount, 2);
    EXPECT_EQ(s.VoteRecCount, 0);

    // A path that was never written loads as an empty session.
    LoadSessionFile(tc.course, tc.dir.path() / "SessionData" / "L0000000000.csv");
    EXPECT_EQ(s.QuestionCount, 0);
}

TEST(SessionFile, ReadsVoteLines) {
    TestCourse tc;
    Course& c = tc.course;
    AddRemoteRegistration(c, "D4", "S-D4");
    AddRemoteRegistration(c, "E5", "S-E5");
    // Six lines, four records. The empty line and "#D4, ,x", which reaches no group field, take
    // none. "#0A1B2C" loses its "#" and then its "0", giving remote "A1B2C".
    LoadSessionText(c,
                    SessionText(kLine1, {"Q1", "Q2", "Q3"},
                                {
                                    "#0A1B2C, , 2 ," + Group("A") + Group("B", "X"),
                                    "",
                                    "#D4, ,x",
                                    "#D4, , 1 , , 2",
                                    "##00E5,\"S7\", bad ," + Group("ab") + Group(" ") + Group("X"),
                                    "#lone, \n 3 ,A \n 1",
                                }));
    const LoadedSession& s = c.Session;
    ASSERT_EQ(s.VoteRecCount, 4);

    const VoteRec& first = s.VoteRecs[1];
    // "A1B2C" is unregistered, so its student is "#" plus the remote.
    EXPECT_EQ(first.RemoteID, "A1B2C");
    EXPECT_EQ(first.StudentID, "#A1B2C");
    EXPECT_EQ(first.Answers[0].Score, 2);
    // Group("B", "X"): the answer B reads as 2, and the letter X in the first-response column
    // reads as kAnonymous.
    EXPECT_EQ(first.Answers[2].Response, 2);
    EXPECT_EQ(first.Answers[2].FirstResponse, kAnonymous);
    EXPECT_EQ(first.Answers[2].Attempts, 1);
    // A line with fewer groups fills only its own.
    EXPECT_EQ(first.Answers[3].Response, kNoAnswer);
    EXPECT_EQ(first.Answers[3].Score, 0);
    // Answers has one entry per question plus entry 0 for the total.
    ASSERT_EQ(first.Answers.size(), 4u);

    // A group is taken when its first two fields exist; the missing ones read as empty.
    EXPECT_EQ(s.VoteRecs[2].StudentID, "S-D4");
    EXPECT_EQ(s.VoteRecs[2].Answers[1].Response, kNoAnswer);
    // In "#D4, , 1 , , 2" the group is "" and "2": no answer, with score 2.
    EXPECT_EQ(s.VoteRecs[2].Answers[1].Score, 2);
    EXPECT_EQ(s.VoteRecs[2].Answers[1].FirstResponse, kNoAnswer);

    // "##00E5" loses every leading "#" and then the zeros, so it is found under registration E5.
    // The total "bad" does not convert and leaves the score at 0; "ab" reads as 2, " " as
    // kNoAnswer and "X" as kAnonymous.
    const VoteRec& third = s.VoteRecs[3];
    EXPECT_EQ(third.RemoteID, "E5");
    EXPECT_EQ(third.StudentID, "S7");      // the line's student wins over the registration
    EXPECT_EQ(third.Answers[0].Score, 0);  // unconvertible total left alone
    EXPECT_EQ(third.Answers[1].Response, 2);
    EXPECT_EQ(third.Answers[2].Response, kNoAnswer);
    EXPECT_EQ(third.Answers[3].Response, kAnonymous);

    // A lone LF stays in the line and separates fields like a comma.
    EXPECT_EQ(s.VoteRecs[4].RemoteID, "lone");
    // The fields split at the LFs into "#lone", " ", " 3 ", "A " and " 1": a total of 3 and one
    // group with answer A and score 1.
    EXPECT_EQ(s.VoteRecs[4].Answers[0].Score, 3);
    EXPECT_EQ(s.VoteRecs[4].Answers[1].Response, 1);
    EXPECT_EQ(s.VoteRecs[4].Answers[1].Score, 1);
}

TEST(SessionFile, RemoteOfOnlyZerosOrHashesKeepsOneCharacter) {
    // Leading "#" and then leading "0" come off, but one character always stays: such a remote
    // is still found under its registration, or stands for a remote of nobody.
    struct Case {
        const char* field;
        const char* remote;
        const char* student;
    };
    const Case cases[] = {
        {"#0000", "0", "S-ZERO"},  // registered as "00"
        {" 000 ", "0", "S-ZERO"},
        {"###", "#", "##"},
        {"#", "#", "##"},
    };
    TestCourse tc;
    AddRemoteRegistration(tc.course, "00", "S-ZERO");
    std::vector<std::string> votes;
    // Each case becomes one vote line with total 2 and a single A group, so record r comes from
    // case r - 1.
    for (const Case& c : cases) votes.push_back(std::string(c.field) + ", , 2 ," + Group("A"));
    LoadSessionText(tc.course, SessionText(kLine1, {"Q1"}, votes));
    const LoadedSession& s = tc.course.Session;
    ASSERT_EQ(s.VoteRecCount, 4);
    for (int r = 1; r <= 4; ++r) {
        const Case& c = cases[r - 1];
        EXPECT_EQ(s.VoteRecs[static_cast<std::size_t>(r)].RemoteID, c.remote) << c.field;
        EXPECT_EQ(s.VoteRecs[static_cast<std::size_t>(r)].StudentID, c.student) << c.field;
    }
}

// A remote is written so that reading it back gives the same remote: writing the session again
// gives the same bytes. The polling program writes a remote with a "#" inside after "#0"; the
// reader takes "#" and then "0" off, so it is written that way again, not after a plain "#" that
// the next reading would take off with the remote's own.
TEST(SessionFile, ARewrittenRemoteReadsBackAsTheSameRemote) {
    struct Case {
        const char* field;    // as the polling program wrote it
        const char* written;  // by the first rewrite, and every rewrite after it
        const char* row;      // the remote's gradebook row after the rewrite
    };
    const Case cases[] = {
        {"#00A1B2C3", "#A1B2C3, ,", "#A1B2C3"},
        {"#0#26DF8", "#0#26DF8, ,", "##26DF8"},
        {"0#26DF8", "#0#26DF8, ,", "##26DF8"},
        {"###", "##, ,", "##"},
        {"#0#123456789ABC", "#123456789ABC, ,", "#123456789ABC"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.field);
        TestCourse tc;
        Course& c = tc.course;
        // Loads, scores and writes with no remote options. Calling it on its own output checks
        // that the written text is a fixed point.
        const auto rewrite = [&c](const std::string& bytes) {
            LoadSessionText(c, bytes);
            ComputeSessionScores(c);
            return SessionFileText(c, "", "", false);
        };
        const std::string once =
            rewrite(SessionText(kLine1, {"Q1"}, {std::string(k.field) + ", , 2 ," + Group("A")}));
        // rfind with position 0 tests a prefix: the last line, the only vote line, must start with
        // the expected remote and empty student.
        EXPECT_EQ(Lines(once).back().rfind(k.written, 0), 0u) << Lines(once).back();
        EXPECT_EQ(rewrite(once), once);
        // The student checked is the one after the second rewrite, when the remote has settled.
        EXPECT_EQ(c.Session.VoteRecs[1].StudentID, k.row);
    }
}

// AnswerLetter maps codes 0 to 7 to a space, A to E, an empty string and X; codes outside that
// range give an empty string.
TEST(SessionFile, AnswerCodesAndLetters) {
    const struct {
        const char* text;
        int code;
    } codes[] = {{"A ", 1}, {"a", 1}, {"AB", 2}, {"e", 5}, {"CX", 7},
                 {"xA", 7}, {"", 6},  {" ", 6},  {"Z9", 6}};
    for (const auto& k : codes) EXPECT_EQ(GetAnswerCode(k.text), k.code) << k.text;
    const char* letters[] = {" ", "A", "B", "C", "D", "E", "", "X"};
    for (int16_t code = 0; code <= 7; ++code) EXPECT_EQ(AnswerLetter(code), letters[code]);
    EXPECT_EQ(AnswerLetter(8), "");
    EXPECT_EQ(AnswerLetter(-1), "");
}

TEST(SessionFile, EveryLoadStartsFromEmptyTables) {
    TestCourse tc;
    Course& c = tc.course;
    // Both records answer X on question 1, and scoring marks that question anonymous; the next
    // load must clear the mark.
    LoadSessionText(c, SessionText(kLine1, {"Q1", "Q2", "Q3"},
                                   {"#A1,\"S1\", 6 ," + Group("X") + Group("A") + Group("B"),
                                    "#A2, , 6 ," + Group("X") + Group("A") + Group("B")}));
    ComputeSessionScores(c);
    ASSERT_TRUE(c.Session.Questions[1].Anonymous);
    // Set by hand so the next load can show that it resets MinCorrect rather than keeping it.
    c.Session.MinCorrect = 5;

    // The second session has a bare "Scoring" line, one question and one vote line whose group is
    // "" and "x".
    LoadSessionText(c, SessionText("Scoring", {"N"}, {"#B1, , 1 , , x"}));
    const LoadedSession& s = c.Session;
    ASSERT_EQ(s.QuestionCount, 1);
    ASSERT_EQ(s.VoteRecCount, 1);
    // Two entries, the session name and one question, so nothing of the three earlier questions
    // remains.
    EXPECT_EQ(s.Questions.size(), 2u);
    EXPECT_FALSE(s.Questions[1].Anonymous);
    EXPECT_EQ(s.Questions[1].MaxPoints, 0);
    EXPECT_EQ(s.Questions[0].Name, "");
    // The bare settings line restores the default of 1.
    EXPECT_EQ(s.MinCorrect, 1);
    const VoteRec& rec = s.VoteRecs[1];
    ASSERT_EQ(rec.Answers.size(), 2u);
    EXPECT_EQ(rec.StudentID, "#B1");
    // The unconvertible "x" leaves the score at 0, and the empty answer gives kNoAnswer with no
    // attempts.
    EXPECT_EQ(rec.Answers[0].Score, 1);
    EXPECT_EQ(rec.Answers[1].Response, kNoAnswer);
    EXPECT_EQ(rec.Answers[1].Score, 0);
    EXPECT_EQ(rec.Answers[1].Attempts, 0);
    EXPECT_FALSE(s.CutShort);

    // The written file holds nothing of the first session either.
    ComputeSessionScores(c);
    const std::string text = SessionFileText(c, "", "", false);
    EXPECT_EQ(text.find("A1"), std::string::npos);
    // Ten header lines plus the single vote line.
    EXPECT_EQ(Lines(text).size(), 11u);
}

TEST(SessionFile, TablesStopAtTheirLimits) {
    std::vector<std::string> names;
    // Exactly kMaxSessionQuestions questions, with one vote line holding a group for each, fit
    // without setting CutShort.
    for (int q = 1; q <= kMaxSessionQuestions; ++q) names.push_back("Q" + std::to_string(q));
    std::string vote = "#A1, , 0 ,";
    for (int q = 1; q <= kMaxSessionQuestions; ++q) vote += Group("A");

    TestCourse tc;
    const LoadedSession& s = tc.course.Session;
    LoadSessionText(tc.course, SessionText(kLine1, names, {vote}));
    EXPECT_EQ(s.QuestionCount, kMaxSessionQuestions);
    EXPECT_FALSE(s.CutShort);
    ASSERT_EQ(s.VoteRecCount, 1);
    EXPECT_EQ(s.VoteRecs[1].Answers[kMaxSessionQuestions].Response, 1);

    // One question more keeps the count at the limit and sets CutShort.
    names.push_back("Q167");
    LoadSessionText(tc.course, SessionText(kLine1, names, {vote}));
    EXPECT_EQ(s.QuestionCount, kMaxSessionQuestions);
    EXPECT_TRUE(s.CutShort);

    std::vector<std::string> votes;
    for (int r = 1; r <= kMaxVoteRecs; ++r)
        votes.push_back("#R" + std::to_string(r) + ", , 2 ," + Group("A"));
    LoadSessionText(tc.course, SessionText(kLine1, {"Q1"}, votes));
    EXPECT_EQ(s.VoteRecCount, kMaxVoteRecs);
    EXPECT_FALSE(s.CutShort);
    // One vote line beyond kMaxVoteRecs is dropped; the last record kept is the one numbered
    // kMaxVoteRecs, so the lines dropped are those at the end.
    votes.push_back("#R4001, , 2 ," + Group("A"));
    LoadSessionText(tc.course, SessionText(kLine1, {"Q1"}, votes));
    EXPECT_EQ(s.VoteRecCount, kMaxVoteRecs);
    EXPECT_TRUE(s.CutShort);
    EXPECT_EQ(s.VoteRecs[kMaxVoteRecs].RemoteID, "R4000");
}

TEST(SessionFile, SessionCutShortIsNeverWrittenBack) {
    TestCourse tc;
    std::vector<std::string> votes;
    for (int r = 1; r <= kMaxVoteRecs + 1; ++r)
        votes.push_back("#R" + std::to_string(r) + ", , 2 ," + Group("A"));
    const std::string original = SessionText(kLine1, {"Q1"}, votes);
    tc.WriteFile("SessionData/L2401011002.csv", original);
    const fs::path file = tc.dir.path() / "SessionData" / "L2401011002.csv";

    LoadSessionFile(tc.course, file);
    ASSERT_TRUE(tc.course.Session.CutShort);
    ComputeSessionScores(tc.course);
    // Even with a remote to delete, a cut-short session is refused: the call returns false and
    // shows one message naming the file.
    EXPECT_FALSE(SaveSessionFile(tc.course, file, "R1", "", true));
    ASSERT_EQ(tc.messages.shown.size(), 1u);
    EXPECT_NE(tc.messages.shown[0].text.find(file.string()), std::string::npos);
    EXPECT_EQ(ReadBytes(file), original);
    // A successful write sets MinCorrect to 0, as the first test shows, so the 1 seen here means
    // the write never touched the tables.
    EXPECT_EQ(tc.course.Session.MinCorrect, 1);  // tables untouched as well
}

// Writer: the remote options, checked on the lines that change.
TEST(SessionFile, RemoteOptions) {
    const std::vector<std::string> votes{
        "#A1B2C3, , 2 ," + Group("A"),
        "#D4E5F6,\"S-hand\", 2 ," + Group("A"),
        "#77, , 0 ," + Group("B"),
    };
    // remote, clear and del are passed to SessionFileText; voteLines holds the expected
    // record-line prefixes and studentsAfterReading the students after reading the output.
    struct Case {
        const char* name;
        const char* remote;
        const char* clear;
        bool del;
        std::vector<std::string> voteLines;  // the record lines, up to the first group
        const char* countA;                  // written count of answer A
        std::vector<std::string> studentsAfterReading;
    };
    // Only the delete and clear-registered cases change lines. Deleting "a1b2c3" matches remote
    // A1B2C3 despite the case and drops the count of A from 2 to 1. Clearing D4E5F6 writes an
    // empty student, so reading falls back to registration S-D. Clearing the unregistered 77
    // changes nothing.
    const Case cases[] = {
        {"plain",
         "A1B2C3",
         "",
         false,
         {"#A1B2C3, , 2 ,", "#D4E5F6,\"S-hand\", 2 ,", "#77, , 0 ,"},
         " 2 ",
         {"S-A", "S-hand", "#77"}},
        {"delete",
         "a1b2c3",
         "",
         true,
         {"#D4E5F6,\"S-hand\", 2 ,", "#77, , 0 ,"},
         " 1 ",
         {"S-hand", "#77"}},
        {"clear registered",
         "D4E5F6",
         "S-hand",
         false,
         {"#A1B2C3, , 2 ,", "#D4E5F6,\"\", 2 ,", "#77, , 0 ,"},
         " 2 ",
         {"S-A", "S-D", "#77"}},
        {"clear unregistered",
         "77",
         "#77",
         false,
         {"#A1B2C3, , 2 ,", "#D4E5F6,\"S-hand\", 2 ,", "#77, , 0 ,"},
         " 2 ",
         {"S-A", "S-hand", "#77"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestCourse tc;
        Course& c = tc.course;
        AddRemoteRegistration(c, "A1B2C3", "S-A");
        AddRemoteRegistration(c, "D4E5F6", "S-D");
        LoadSessionText(c, SessionText(kLine1, {"Q1"}, votes));
        ComputeSessionScores(c);
        const std::string text = SessionFileText(c, k.remote, k.clear, k.del);
        const std::vector<std::string> lines = Lines(text);
        // Ten header lines plus one line per record kept.
        ASSERT_EQ(lines.size(), 10 + k.voteLines.size());
        for (size_t i = 0; i < k.voteLines.size(); ++i)
            EXPECT_EQ(lines[10 + i].substr(0, k.voteLines[i].size()), k.voteLines[i]);
        // The Response A line carries the count of A from the records that remain, with A's points
        // still 2.
        EXPECT_EQ(lines[5], std::string("Response A,    ,   ,") + k.countA + ", 2 ,, , , ,");

        LoadSessionText(c, text);
        ASSERT_EQ(c.Session.VoteRecCount, static_cast<int>(k.studentsAfterReading.size()));
        for (int r = 1; r <= c.Session.VoteRecCount; ++r)
            EXPECT_EQ(c.Session.VoteRecs[r].StudentID, k.studentsAfterReading[r - 1]);
    }
}

TEST(SessionFile, WriterKeepsEveryNameOnItsLine) {
    TestCourse tc;
    Course& c = tc.course;
    LoadSessionText(c, SessionText(kLine1, {"Q1", "Q2", "Q3"},
                                   {"#A1, , 0 ," + Group("X") + Group("A") + Group("A")}));
    ComputeSessionScores(c);
    LoadedSession& s = c.Session;
    // The names and the student hold quotes, CR, LF, an apostrophe, a comma and surrounding
    // spaces, and question 2 is deleted.
    s.Questions[0].Name = "Week \"3\"\r\nreview";
    s.Questions[1].Name = "say \"hi\"\nnow\r";
    s.Questions[2].Name = "Deleted :- 'q2'";
    s.Questions[2].Deleted = true;
    s.Questions[3].Name = "  it's, ok  ";
    s.Questions[1].StartTime = "1234567890123456789";
    s.VoteRecs[1].StudentID = "Sam \"J\"";

    const std::string text = SessionFileText(c, "", "", false);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 11u);
    // The session name loses its quotes and line breaks but keeps its case.
    EXPECT_EQ(lines[0].substr(lines[0].find(",\"")), ",\"Week 3review\"");
    // Question names are upper-cased and lose quotes, apostrophes, line breaks and surrounding
    // spaces. The deleted question is written as "Q2|Y".
    EXPECT_EQ(lines[1], "Question, , ,\"SAY HINOW\" ," + kTitles + " ,\"Q2|Y\" ," + kTitles +
                            " ,\"ITS, OK\" ," + kTitles);
    // The deleted name is also changed in the tables, to "Q2".
    EXPECT_EQ(s.Questions[2].Name, "Q2");
    // The start time is cut to its first 15 characters.
    EXPECT_EQ(lines[2].substr(0, 32), "Start Time, ,  ,123456789012345,");

    // Anonymous question: "X" in both letter columns and "0" as every letter's points;
    // the raw total counts the other two questions, deleted or not.
    EXPECT_EQ(lines[10],
              "#A1,\"Sam J\", 4 ,X ,  0  ,  1  ,  1  , X ,  1  , A ,  2  ,  1  ,  1  , "
              "A ,  1  , A ,  2  ,  1  ,  1  , A ,  1  , ");
    EXPECT_EQ(lines[5].substr(0, 27), "Response A,    ,   , 1 ,0,,");

    // Reading the output back restores the names as written, the deleted flag from "|Y", and the
    // student without quotes.
    LoadSessionText(c, text);
    EXPECT_EQ(s.QuestionCount, 3);
    EXPECT_EQ(s.Questions[0].Name, "Week 3review");
    EXPECT_EQ(s.Questions[3].Name, "ITS, OK");
    EXPECT_TRUE(s.Questions[2].Deleted);
    EXPECT_EQ(s.VoteRecs[1].StudentID, "Sam J");
    EXPECT_EQ(s.VoteRecs[1].Answers[3].Response, 1);
}

TEST(SessionFile, QuotedRemoteAndTimesCannotSplitTheirLine) {
    // A remote ID and times that came in quoted, holding a comma, a quote or a line break, are
    // written without them: the vote line keeps its student and every answer.
    TestCourse tc;
    Course& c = tc.course;
    std::string text = SessionText(kLine1, {"Q1", "Q2"},
                                   {"\"#12,34\",\"S9\", 4 ," + Group("A") + Group("A")});
    // Question 1's start time becomes a quoted field holding a comma and an LF.
    text.replace(text.find(" ,10:00,"), 8, " ,\"10:00,\n05\",");
    LoadSessionText(c, text);
    ComputeSessionScores(c);
    // The quoted remote reads as one field; its leading "#" comes off and the comma stays.
    ASSERT_EQ(c.Session.VoteRecs[1].RemoteID, "12,34");

    const std::string written = SessionFileText(c, "", "", false);
    const std::vector<std::string> lines = Lines(written);
    ASSERT_EQ(lines.size(), 11u);
    // The writer drops the comma and LF from the time, giving "10:0005".
    EXPECT_EQ(lines[2].substr(0, 24), "Start Time, ,  ,10:0005,");
    // Without the comma the remote cannot split its line, so the student and both groups keep
    // their columns.
    EXPECT_EQ(lines[10].substr(0, 16), "#1234,\"S9\", 4 ,A");

    LoadSessionText(c, written);
    ASSERT_EQ(c.Session.VoteRecCount, 1);
    EXPECT_EQ(c.Session.VoteRecs[1].RemoteID, "1234");
    EXPECT_EQ(c.Session.VoteRecs[1].StudentID, "S9");
    EXPECT_EQ(c.Session.VoteRecs[1].Answers[1].Response, 1);
    EXPECT_EQ(c.Session.VoteRecs[1].Answers[2].Response, 1);
}

TEST(SessionFile, FailedWritesAreReportedAndLeaveTheFile) {
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only file" : "missing folder");
        TestCourse tc;
        const std::string original = SessionText(kLine1, {"Q1"}, {"#A1, , 2 ," + Group("A")});
        tc.WriteFile("SessionData/L2401011002.csv", original);
        fs::path file = tc.dir.path() / "SessionData" / "L2401011002.csv";
        if (readOnly) {
            // Removes every write bit so that opening the file for writing fails.
            fs::permissions(
                file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
        }
        LoadSessionFile(tc.course, file);
        ComputeSessionScores(tc.course);
        // The session is loaded from the real file; only the save target moves into a folder that
        // does not exist.
        if (!readOnly) file = tc.dir.path() / "Missing" / "L2401011002.csv";

        EXPECT_FALSE(SaveSessionFile(tc.course, file, "", "", false));
        ASSERT_EQ(tc.messages.shown.size(), 1u);
        // The exact message text, with a reason that depends on the failure.
        EXPECT_EQ(tc.messages.shown[0].text,
                  "Unable to store changes to file " + file.string() + " Changes not saved!\r\nReason: " +
                      (readOnly ? "the file is read-only." : "no such file or directory."));
        EXPECT_EQ(tc.messages.shown[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(tc.messages.shown[0].icon, MsgIcon::None);
        if (readOnly)
            EXPECT_EQ(ReadBytes(file), original);
        else
            EXPECT_FALSE(fs::exists(file));
    }
}

// Reading only the owners and totals of the vote lines (as loading does for every session but
// the last) gives each line the student, remote and total of reading it whole and scoring it,
// over every session file of the fixtures and the demo course, under every participation rule,
// and over lines cut short, junk lines, caps and negative points.
TEST(SessionFile, TotalsReadAsTheLinesAreReadAgreeWithTheWholeReadScored) {
    // Collects every .csv file whose name starts with L or l under both roots.
    std::vector<std::pair<std::string, std::string>> sessions;
    for (const fs::path& root : {fs::path(VELMORA_TEST_DATA), fs::path(VELMORA_EXAMPLES)}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && (name[0] == 'L' || name[0] == 'l') && entry.path().extension() == ".csv")
                sessions.emplace_back(entry.path().string(), test::ReadBytes(entry.path()));
        }
    }
    // Guards against finding no files, which would let the comparisons pass vacuously.
    ASSERT_GE(sessions.size(), 15u);
    // A hand-built header with a Performance of 3, a participation of 1.5, negative points (B on
    // Q1 is -3, A on Q2 is -1) and a point value above Performance (B on Q2 is 4).
    const std::string header =
        "Scoring,  Performance = 3 , Participation = 1.5 , Min Reply = 1 , Min Correct = 1 ,\"Capped\"\r\n"
        "Question, , ,\"Q1\" ,Score   ,  Final Answer Time, Number of Attempts, First Response,  Time  ,"
        "\"Q2\" ,Score   ,  Final Answer Time, Number of Attempts, First Response,  Time  ,"
        "\"Q3\" ,Score   ,  Final Answer Time, Number of Attempts, First Response,  Time \r\n"
        "Start Time, ,  ,1,, , , , ,2,, , , , ,3,, , , ,\r\nStop Time, , ,1,, , , , ,2,, , , , ,3,, , , ,\r\n"
        "Correct Answer, , ,1,, , , , ,2,, , , , ,0,, , , ,\r\n"
        "Response A,    ,   , 1 , 2 ,, , , , 1 , -1 ,, , , , 1 , 2 ,, , , ,\r\n"
        "Response B,    ,   , 1 , -3 ,, , , , 1 , 4 ,, , , , 1 , 1 ,, , , ,\r\n"
        "Response C,    ,   , 0 , 0 ,, , , , 0 , 0 ,, , , , 0 , 0 ,, , , ,\r\n"
        "Response D,    ,   , 0 , 0 ,, , , , 0 , 0 ,, , , , 0 , 0 ,, , , ,\r\n"
        "Response E,    ,   , 0 , 0 ,, , , , 0 , 0 ,, , , , 0 , 0 ,, , , ,";
    // Record #2 has only one group, "junk line" has none, and #3 answers X on Q1.
    sessions.emplace_back("capped", header + "\r\n#1, , 0 ,B , 0 , 1 , 1 ,B , 1 , B , 0 , 1 , 1 , B , 1 , A , 0 , 1 , 1 , A , 1 , "
                                             "\r\n#2,\"S2\", 0 ,A , 0 , 1 , 1 ,A , 1 , "  // one group of three
                                             "\r\njunk line\r\n#3, , 0 ,X , 0 , 1 , 1 ,X , 1 , B , 0 , 1 , 1 , B , 1 , C , 0 , 1 , 1 , C , 1 , "
                                             "\r\n#4, , 0 ,A , 0 , 1 , 1 ,A , 1 , A , 0 , 1 , 1 , A , 1 , B , 0 , 1 , 1 , B , 1 , ");

    test::TestCourse t;
    // "1" registers the remote of line #1, so owner lookup is exercised on the capped session too.
    AddRemoteRegistration(t.course, "1", "S1");
    AddRemoteRegistration(t.course, "R01", "S100");
    // Built once and passed to both readers, so both resolve remotes to students from the same
    // table.
    const RemoteOwnerTable owners(t.course);
    for (const auto& [name, text] : sessions) {
        // Each participation rule from 0 to 4 goes to both ComputeSessionScores and
        // ReadSessionTotals.
        for (int16_t rule = 0; rule <= 4; ++rule) {
            SCOPED_TRACE(name + ", rule " + std::to_string(rule));
            LoadedSession whole;
            // Reads into a standalone LoadedSession, not the course's, so the two reads cannot
            // affect each other.
            ReadSessionText(whole, text, owners);
            if (whole.QuestionCount > 0) ComputeSessionScores(whole, rule);
            LoadedSession streamed;
            std::vector<std::tuple<std::string, std::string, double>> lines;
            // The callback receives student, remote and total once per record, in order, so lines
            // can be compared with VoteRecs by position.
            ReadSessionTotals(streamed, text, owners, rule,
                              [&](const std::string& student, const std::string& remote, double total) {
                                  lines.emplace_back(student, remote, total);
                              });
            ASSERT_EQ(streamed.QuestionCount, whole.QuestionCount);
            EXPECT_EQ(streamed.Questions[0].Name, whole.Questions[0].Name);
            EXPECT_EQ(streamed.CutShort, whole.CutShort);
            // When no session loads, only the question count, session name and CutShort are
            // compared.
            if (whole.QuestionCount == 0) continue;
            ASSERT_EQ(static_cast<int>(lines.size()), whole.VoteRecCount);
            EXPECT_EQ(streamed.VoteRecCount, whole.VoteRecCount);
            for (int r = 1; r <= whole.VoteRecCount; ++r) {
                const VoteRec& rec = whole.VoteRecs[static_cast<std::size_t>(r)];
                const auto& [student, remote, total] = lines[static_cast<std::size_t>(r - 1)];
                EXPECT_EQ(student, rec.StudentID) << r;
                EXPECT_EQ(remote, rec.RemoteID) << r;
                EXPECT_EQ(total, rec.Answers[0].Score) << r;
            }
        }
    }
}

}  // namespace
}  // namespace velmora
