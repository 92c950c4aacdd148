/*
 * Tests the gradebook's session loading against real files in a temporary course folder. The
 * helpers build session CSV text and write it under SessionData of a TestCourse, whose fakes
 * record the message boxes, progress texts, grid view and cursor. The tests cover which files are
 * loaded, in what order and under what labels, and how votes merge into student rows through
 * registrations and the roster. They also cover the multiple-remote warning, the limits on
 * sessions, students and list entries, and row sorting. The rest checks how UpdateLectures
 * rewrites sessions and keeps fingerprints, and that whole generated and demo courses load with
 * their expected totals.
 */
#include "core/Gradebook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cms/CourseSystemTable.h"
#include "core/Config.h"
#include "core/Files.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "tests/support/Fakes.h"
#include "tools/CourseGenerator.h"

namespace velmora {
namespace {

using test::TestCourse;

// One vote line of a generated session; a remote and the answer letter it gave.
struct Vote {
    std::string remote;
    std::string student;  // empty: the reader takes the student from the registrations
    char answer;          // A..E on the one question
};

// A session of one question that pays A 1, B 2, ... E 5 points, no cap and no participation
// points, so a vote line's total is the points of its answer.
std::string SessionText(const std::string& name, const std::vector<Vote>& votes) {
    // Header line; the session name is quoted at its end, and the loading tests show that an empty
    // name gives a date label while a name becomes the label.
    std::string text = "Scoring,  Performance = -1 , Participation = 0 , Min Reply = 1 , "
                       "Min Correct = 1 ,\"" + name + "\"\r\n";
    text += "Question, , ,\"Q1\" ,Score   ,  Final Answer Time, Number of Attempts, "
            "First Response,  Time \r\n";
    text += "Start Time, ,  , 10:00:00,, , , ,\r\n";
    text += "Stop Time, , , 10:01:00,, , , ,\r\n";
    text += "Correct Answer, , , 0,, , , ,\r\n";
    // Five response lines, A to E paying 1 to 5 points; the last gets no line break when there are
    // no votes, so the text never ends on an empty line.
    for (int k = 1; k <= 5; ++k) {
        text += "Response ";
        text += static_cast<char>('A' + k - 1);
        text += ",    ,   , 0 , " + std::to_string(k) + " ,, , , ,";
        if (k < 5 || !votes.empty()) text += "\r\n";
    }
    for (std::size_t i = 0; i < votes.size(); ++i) {
        const Vote& v = votes[i];
        // The remote is written with a leading '#', the student quoted or as a single space when
        // empty, and the answer letter in two columns.
        text += "#" + v.remote + "," + (v.student.empty() ? " " : "\"" + v.student + "\"") +
                ", 0 ," + v.answer + " , 0 , 1 , 1 , " + v.answer + " , 1 , ";
        // Vote lines are joined by CRLF, with none after the last.
        if (i + 1 < votes.size()) text += "\r\n";
    }
    return text;
}

void WriteSession(TestCourse& t, const std::string& file, const std::string& name,
                  const std::vector<Vote>& votes) {
    t.WriteFile("SessionData/" + file, SessionText(name, votes));
}

// Rows are 1-based, 1..StudentCount; nullptr when no row has the ID.
const StudentRec* FindRow(const Course& course, const std::string& id) {
    for (int i = 1; i <= course.StudentCount; ++i)
        if (course.Students[i].StudentID == id) return &course.Students[i];
    return nullptr;
}

// IDs in grid order, so sorting and row order can be compared as a whole.
std::vector<std::string> RowIds(const Course& course) {
    std::vector<std::string> ids;
    for (int i = 1; i <= course.StudentCount; ++i) ids.push_back(course.Students[i].StudentID);
    return ids;
}

bool HasMessage(const std::vector<std::string>& messages, const std::string& text) {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

// The date comes from fixed positions after the first character, YYMMDD as MM/DD/20YY;
// "L2401151000.csv" gives 24, 01, 15, so 01/15/2024. Pieces past the end come out short or empty
// ("L240" gives month "0" and no day) instead of reading beyond the name.
TEST(SessionDate, ReadsDateFromFileNameAndNeverPastItsEnd) {
    struct Case {
        std::string name;
        std::string date;
    };
    const Case cases[] = {
        {"L2401151000.csv", "01/15/2024"},
        {"L991231", "12/31/2099"},
        {"L240", "0//2024"},
        {"L", "//20"},
        {"", "//20"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetSessionDate(c.name), c.date) << c.name;
}

// Sessions load in date and time order, lowercase 'l' and '.CSV' included. A second session on a
// day is labelled with "-2", counted even when the first one carries a name such as "Quiz".
TEST(Loading, FindsSessionsInOrderAndLabelsThem) {
    TestCourse t;
    const std::vector<Vote> one = {{"R1", "S1", 'A'}};
    WriteSession(t, "L2401161100.csv", "", one);
    WriteSession(t, "L2401151400.csv", "", one);
    WriteSession(t, "L2401151000.csv", "", one);
    WriteSession(t, "L2401161000.csv", "Quiz", one);
    WriteSession(t, "l2401180900.CSV", "", one);           // found without regard to case
    WriteSession(t, "L2401171.csv", "", one);              // 12 characters: not a session file
    t.WriteFile("SessionData/L2401170800.csv", "Scoring");  // holds no session: no column
    WriteSession(t, "xL2401151000.csv", "", one);          // copy of a removed session

    // Eight files are written; five of them become columns.
    LoadSessionData(t.course);

    const std::vector<std::string> files = {"L2401151000.csv", "L2401151400.csv",
                                            "L2401161000.csv", "L2401161100.csv",
                                            "l2401180900.CSV"};
    const std::vector<std::string> labels = {"01/15/2024", "01/15/2024-2", "Quiz",
                                             "01/16/2024-2", "01/18/2024"};
    // The session arrays are 1-based, like the student rows.
    ASSERT_EQ(t.course.SessionCount, 5);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(t.course.SessionFiles[k], files[k - 1]);
        EXPECT_EQ(GetSessionLabel(t.course, k), labels[k - 1]);
    }
    EXPECT_TRUE(t.messages.shown.empty());
    // The grid opens on the four latest sessions; one student hides the student scroll bar.
    EXPECT_EQ(t.view.maxPages, 5);
    EXPECT_EQ(t.view.pageNo, 1);
    EXPECT_FALSE(t.view.scrollVisible);
    EXPECT_EQ(t.view.updates, 1);
    EXPECT_FALSE(t.progress.loaded);
    EXPECT_EQ(t.progress.messages.front(), "Loading Session Data");
    EXPECT_TRUE(HasMessage(t.progress.messages, "Loading Session Data in Memory - 6 Of 7"));
    // The cursor goes back to default once loading ends.
    EXPECT_EQ(t.cursor.shape, CursorShape::Default);
}

// One hundred valid names, times 0000 to 0139 from i/60 and i%60; i = 99 gives "0139".
TEST(Loading, RefusesTheHundredthSessionFile) {
    TestCourse t;
    const std::string text = SessionText("", {{"R1", "S1", 'B'}});
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) {
        const std::string hhmm = (i / 60 < 10 ? "0" : "") + std::to_string(i / 60) +
                                 (i % 60 < 10 ? "0" : "") + std::to_string(i % 60);
        names.push_back("L240115" + hhmm + ".csv");
        t.WriteFile("SessionData/" + names.back(), text);
    }

    LoadSessionData(t.course);

    // The limit message is plain: no title and no icon.
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].text, "Too many log files, only able to load the first 99");
    EXPECT_EQ(t.messages.shown[0].title, "");
    EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::None);
    ASSERT_EQ(t.course.SessionCount, 99);
    EXPECT_EQ(t.course.SessionFiles[99], names[98]);
    // Every loaded session pays S1 two points for answer B: 2 × 99 = 198.
    EXPECT_DOUBLE_EQ(FindRow(t.course, "S1")->Score[0], 2.0 * 99);

    // Ninety-nine files are no reason for the message.
    std::filesystem::remove(t.dir.path() / "SessionData" / names[99]);
    EXPECT_FALSE(ListSessionFiles(t.course).TooMany);
}

// Registrations tie R1 and R2 to S1 and R4 to S2. S2 is entered in the roster as "s2 " to show
// that matching ignores case and trailing spaces. The sessions make S1 vote with two remotes in
// sessions 1 and 2 but not in 3.
class MergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AddRemoteRegistration(t.course, "R1", "S1"));
        ASSERT_TRUE(AddRemoteRegistration(t.course, "R2", "S1"));
        ASSERT_TRUE(AddRemoteRegistration(t.course, "R4", "S2"));
        SetRosterStudent(t.course, "S1", "John", "Smith");
        SetRosterStudent(t.course, "s2 ", "Jane", "Doe");
        SetRosterStudent(t.course, "S3", "Ann", "Adams");  // never votes
        // Day 1: S1 votes with both remotes (R1 first); an unregistered remote votes.
        WriteSession(t, "L2401151000.csv", "",
                     {{"R1", "", 'C'}, {"R4", "", 'B'}, {"R2", "", 'E'}, {"R9", "", 'A'}});
        // Day 2: S1 again with both remotes, R2 first this time; S2 is absent.
        WriteSession(t, "L2401161000.csv", "", {{"R2", "", 'D'}, {"R1", "", 'A'}});
        // Day 3: S1 alone.
        WriteSession(t, "L2401171000.csv", "", {{"R1", "", 'B'}});
    }
    TestCourse t;
};

// Only a student's first vote line in a session counts. Session 1 takes R1's C (3) over R2's E,
// session 2 takes R2's D (4) over R1's A, and session 3 gives B (2), so the total is 9.
TEST_F(MergeTest, FirstRecordOfAStudentCountsAndTotalsPresentSessions) {
    LoadSessionData(t.course);

    ASSERT_EQ(t.course.SessionCount, 3);
    const StudentRec* s1 = FindRow(t.course, "S1");
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->RemoteID, "R1");
    EXPECT_DOUBLE_EQ(s1->Score[1], 3);
    EXPECT_DOUBLE_EQ(s1->Score[2], 4);
    EXPECT_DOUBLE_EQ(s1->Score[3], 2);
    EXPECT_DOUBLE_EQ(s1->Score[0], 9);

    const StudentRec* s2 = FindRow(t.course, "S2");
    ASSERT_NE(s2, nullptr);
    EXPECT_TRUE(s2->Present[1]);
    EXPECT_FALSE(s2->Present[2]);
    EXPECT_DOUBLE_EQ(s2->Score[0], 2);

    // A remote with no student gets its own row under '#' plus the remote, here paid 1 point for
    // A.
    const StudentRec* unregistered = FindRow(t.course, "#R9");
    ASSERT_NE(unregistered, nullptr);
    EXPECT_DOUBLE_EQ(unregistered->Score[0], 1);

    // A roster student without votes gets a row of absences; "s2 " matches the S2 row.
    const StudentRec* s3 = FindRow(t.course, "S3");
    ASSERT_NE(s3, nullptr);
    EXPECT_EQ(s3->RemoteID, "Unregistered");
    for (int k = 0; k <= 3; ++k) {
        EXPECT_FALSE(s3->Present[k]);
        EXPECT_DOUBLE_EQ(s3->Score[k], 0);
    }
    // Four rows: S1, S2, S3 and #R9.
    EXPECT_EQ(t.course.StudentCount, 4);

    // The roster remembers the first remote seen for a student.
    EXPECT_EQ(GetRosterStudent(t.course, "S1").RemoteID, "R1");
    // Mode 1 (by student ID) from the fake view, the remote without a student last.
    EXPECT_EQ(RowIds(t.course), (std::vector<std::string>{"S1", "S2", "S3", "#R9"}));
}

// S1 used both remotes in sessions 1 and 2, so one warning lists it once, with both remotes and
// both session labels comma-joined; session 3 is not listed.
TEST_F(MergeTest, WarnsOnceAboutStudentsWithSeveralRemotesInOneSession) {
    LoadSessionData(t.course);

    ASSERT_EQ(t.messages.shown.size(), 1u);
    const auto& box = t.messages.shown[0];
    EXPECT_EQ(box.title, "Warning - Multiple clickers Registered with one Student");
    EXPECT_EQ(box.icon, MsgIcon::Exclamation);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    const std::string expected =
        "Warning! The student(s) below appear to be registered to multiple remotes used in the "
        "following session (also listed).\r\n"
        "Often, this occurs when a student is inadvertently registered to the wrong clicker.\r\n"
        "\r\n"
        "To resolve this problem:\r\n"
        "1.Find the below listed student(s) on the main screen of Velmora.\r\n"
        "2.Click on the student's name to view all clickers registered to that student.\r\n"
        "3.Confirm the correct ID with the student, and remove the incorrect clicker ID.\r\n"
        "\r\n"
        "If you have questions or are unsure about how to proceed, contact "
        "support@velmora.example for additional assistance.\r\n"
        "\r\n"
        "SrNo   StudentID          Registered Razaraz(s)             Affected Session(s)\r\n"
        "1         S1                  R1,R2                        01/15/2024,01/16/2024";
    EXPECT_EQ(box.text, expected);
    // The table, from its heading on, is shown as a table (its columns line up).
    EXPECT_EQ(box.table, expected.substr(expected.find("SrNo")));

    // The next load starts a fresh list.
    t.messages.shown.clear();
    std::filesystem::remove(t.dir.path() / "SessionData" / "L2401151000.csv");
    std::filesystem::remove(t.dir.path() / "SessionData" / "L2401161000.csv");
    LoadSessionData(t.course);
    EXPECT_TRUE(t.messages.shown.empty());
    EXPECT_TRUE(t.course.MultipleRazarazList[0].StudentID.empty());
}

// Entries match by student ID ignoring case and trailing spaces, so "s1 " extends S1. Remotes
// merge without case-insensitive duplicates (bbbb2222 matches BBBB2222, only DDDD is added), and
// sessions are appended after a comma.
TEST(MultipleRemoteList, ExtendsEntriesAndCutsReportColumns) {
    Course course;
    AddMultipleRazarazEntry(course, "S1", "AAAA1111,BBBB2222,CCCC", "01/15/2024");
    AddMultipleRazarazEntry(course, "s1 ", "bbbb2222,DDDD", "01/16/2024");
    AddMultipleRazarazEntry(course, "S2", "EEEE5555,FFFF6666,GGGG", "Quiz");
    AddMultipleRazarazEntry(course, "S3", "", "Quiz");

    EXPECT_EQ(course.MultipleRazarazList[0].Razarazs, "AAAA1111,BBBB2222,CCCC,DDDD");
    EXPECT_EQ(course.MultipleRazarazList[0].Sessions, "01/15/2024,01/16/2024");
    // The first line shows 17 characters of the remotes, later lines 21.
    EXPECT_EQ(BuildMultipleRazarazReport(course),
              "1         S1                  AAAA1111,BBBB2222            01/15/2024,01/16/2024\r\n"
              "2         S2                  EEEE5555,FFFF6666,GGG        Quiz\r\n"
              "3         S3                                               Quiz");

    ClearMultipleRazarazList(course);
    EXPECT_EQ(BuildMultipleRazarazReport(course), "");
}

// Every slot from 0 through kMaxMultipleRemoteEntries is taken, so "NEW" finds no room and the
// table does not grow. The ID held by the last slot still gets its session, appended after a comma
// even to an empty list.
TEST(MultipleRemoteList, StopsAtTheEndOfTheTable) {
    Course course;
    for (int i = 0; i <= kMaxMultipleRemoteEntries; ++i)
        course.MultipleRazarazList[i].StudentID = "S" + std::to_string(i);
    AddMultipleRazarazEntry(course, "NEW", "R1", "Quiz");
    AddMultipleRazarazEntry(course, "S4000", "R2", "Quiz");

    EXPECT_EQ(course.MultipleRazarazList.size(),
              static_cast<std::size_t>(kMaxMultipleRemoteEntries + 1));
    EXPECT_EQ(course.MultipleRazarazList[kMaxMultipleRemoteEntries].Sessions, ",Quiz");
}

// Session 1 fills all kMaxStudents rows with R1 onward, so NEW1, NEW2 and the roster-only student
// find no room and one message is shown. Existing rows still take later votes: #R1 has A (1) + B
// (2) = 3.
TEST(Loading, StopsAddingRowsWhenTheGradebookIsFull) {
    TestCourse t;
    std::vector<Vote> votes;
    for (int i = 1; i <= kMaxStudents; ++i) votes.push_back({"R" + std::to_string(i), "", 'A'});
    WriteSession(t, "L2401151000.csv", "", votes);
    WriteSession(t, "L2401161000.csv", "", {{"R1", "", 'B'}, {"NEW1", "", 'A'}, {"NEW2", "", 'A'}});
    SetRosterStudent(t.course, "ROSTERONLY", "Ann", "Adams");

    LoadSessionData(t.course);

    EXPECT_EQ(t.course.StudentCount, kMaxStudents);
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].text, "Too many students, only able to load the first 4000");
    EXPECT_EQ(FindRow(t.course, "#NEW1"), nullptr);
    EXPECT_DOUBLE_EQ(FindRow(t.course, "#R1")->Score[0], 3);
    EXPECT_EQ(t.view.scrollMax, kMaxStudents - 6);
    EXPECT_EQ(t.view.scrollLargeChange, 5);
}

// Mode 0 sorts by last name and then first name: S0 "Al Doe" comes before S2 "Mary Ann Doe". Mode
// 1 sorts by ID. Remote rows always go last in string order of ID, so "#R10" precedes "#R7".
TEST(Sorting, OrdersRowsByModeWithRemoteRowsLast) {
    TestCourse t;
    SetRosterStudent(t.course, "S1", "John", "Smith");
    SetRosterStudent(t.course, "S2", "Mary Ann", "Doe");
    SetRosterStudent(t.course, "S3", "Bo", "Adams");
    SetRosterStudent(t.course, "S0", "Al", "Doe");
    const std::vector<std::string> rows = {"#R7", "S9", "S1", "S2", "#R10", "S5", "S3", "S0"};

    struct Case {
        int mode;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        // By last name: students off the roster (blank names) first, in their previous order.
        {0, {"S9", "S5", "S3", "S0", "S2", "S1", "#R10", "#R7"}},
        {1, {"S0", "S1", "S2", "S3", "S5", "S9", "#R10", "#R7"}},
        // Any other mode keeps the students' order; remote rows still go last, by ID.
        {2, {"S9", "S1", "S2", "S5", "S3", "S0", "#R10", "#R7"}},
    };
    for (const auto& c : cases) {
        // Each case rebuilds the same unsorted rows from scratch.
        t.course.StudentCount = 0;
        for (const auto& id : rows) {
            StudentRec& rec = t.course.Students[++t.course.StudentCount];
            rec = StudentRec{};
            rec.StudentID = id;
            // Each row's score is tied to the length of its ID, so the check after sorting shows
            // that whole records moved, not only the IDs.
            rec.Score[0] = static_cast<double>(id.size());  // rows move whole
        }
        t.view.displayMode = c.mode;
        SortStudents(t.course);
        EXPECT_EQ(RowIds(t.course), c.order) << "mode " << c.mode;
        for (int i = 1; i <= t.course.StudentCount; ++i)
            EXPECT_DOUBLE_EQ(t.course.Students[i].Score[0],
                             static_cast<double>(t.course.Students[i].StudentID.size()));
    }
}

// R9 votes in all three sessions without a student; S1 votes through R1 in the first two, A (1) +
// D (4) = 5 points.
class UpdateLecturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSession(t, "L2401151000.csv", "", {{"R1", "S1", 'A'}, {"R9", "", 'B'}});
        WriteSession(t, "L2401161000.csv", "", {{"R9", "", 'C'}, {"R1", "S1", 'D'}});
        WriteSession(t, "L2401171000.csv", "", {{"R9", "", 'E'}});
        LoadSessionData(t.course);
        ASSERT_EQ(t.course.SessionCount, 3);
        t.progress.messages.clear();
        t.messages.shown.clear();
    }
    std::string Session(const std::string& file) { return t.ReadFile("SessionData/" + file); }
    TestCourse t;
};

TEST_F(UpdateLecturesTest, RewritesEverySessionAndReloads) {
    // Every session is rewritten without R9's lines and the course is reloaded; the progress text
    // names the remote being deleted.
    EXPECT_TRUE(UpdateLectures(t.course, LectureUpdate::DeleteVotesOf("R9")));

    for (const char* file : {"L2401151000.csv", "L2401161000.csv", "L2401171000.csv"})
        EXPECT_EQ(Session(file).find("#R9"), std::string::npos) << file;
    EXPECT_TRUE(HasMessage(t.progress.messages,
                           "Updating Lectures - 2 Of 4   Deleting clicker log(s) for 'R9'"));
    EXPECT_TRUE(HasMessage(t.progress.messages, "Lectures Updated Sucessfully"));
    EXPECT_TRUE(t.messages.shown.empty());
    // Reloaded: the remote's row is gone, S1 keeps its points.
    EXPECT_EQ(FindRow(t.course, "#R9"), nullptr);
    EXPECT_DOUBLE_EQ(FindRow(t.course, "S1")->Score[0], 5);
}

TEST_F(UpdateLecturesTest, ReportsNoSuccessWhenASessionWasNotWritten) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        bool removeFile;  // else the file loses its write permission
    };
    const Case cases[] = {{"read-only file", false}, {"file gone since the load", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp is run again for each case, rewriting the three files and reloading, so both cases
        // start from the same course.
        SetUp();
        const fs::path spoilt = t.dir.path() / "SessionData" / "L2401161000.csv";
        const std::string before = Session("L2401161000.csv");
        if (c.removeFile)
            fs::remove(spoilt);
        else
            fs::permissions(spoilt, fs::perms::owner_write, fs::perm_options::remove);

        // One file failing does not stop the others from being written. The call returns false, no
        // success text is shown, the refresh text still appears, and one error box names the file.
        EXPECT_FALSE(UpdateLectures(t.course, LectureUpdate::DeleteVotesOf("R9").WithoutReload()));

        EXPECT_FALSE(HasMessage(t.progress.messages, "Lectures Updated Sucessfully"));
        EXPECT_TRUE(HasMessage(t.progress.messages, "Refreshing Data....!"));
        ASSERT_EQ(t.messages.shown.size(), 1u);
        EXPECT_EQ(t.messages.shown[0].text.rfind("Unable to store changes to file ", 0), 0u);
        // The other sessions are still written; the spoilt one is left as it was.
        EXPECT_EQ(Session("L2401151000.csv").find("#R9"), std::string::npos);
        EXPECT_EQ(Session("L2401171000.csv").find("#R9"), std::string::npos);
        EXPECT_EQ(fs::exists(spoilt), !c.removeFile);
        if (!c.removeFile) {
            EXPECT_EQ(Session("L2401161000.csv"), before);
            // Write permission is given back so the folder can be cleaned up and the next case can
            // rewrite the file.
            fs::permissions(spoilt, fs::perms::owner_write, fs::perm_options::add);
        }
    }
}

// Session 2 is replaced after the load by kMaxVoteRecs+1 votes, so reading it stops at the limit.
// The file is left as it was rather than written back short, the other sessions are still updated,
// and the call reports failure.
TEST_F(UpdateLecturesTest, LeavesASessionCutShortOnReading) {
    std::vector<Vote> votes;
    for (int i = 1; i <= kMaxVoteRecs + 1; ++i) votes.push_back({"R" + std::to_string(i), "", 'A'});
    WriteSession(t, "L2401161000.csv", "", votes);
    const std::string before = Session("L2401161000.csv");

    EXPECT_FALSE(UpdateLectures(t.course, LectureUpdate::DeleteVotesOf("R9").WithoutReload()));

    EXPECT_EQ(Session("L2401161000.csv"), before);
    EXPECT_FALSE(HasMessage(t.progress.messages, "Lectures Updated Sucessfully"));
    EXPECT_EQ(Session("L2401171000.csv").find("#R9"), std::string::npos);
}

// Each column remembers the bytes it was read from; the program's own rewrite of every session
// moves that to the bytes written, but not for a file that had changed since the load, whose
// column still stands for the old bytes.
TEST_F(UpdateLecturesTest, ColumnsKeepTheFingerprintOfTheBytesTheyStandFor) {
    const auto fingerprintOf = [&](const char* file) { return FingerprintOf(Session(file)); };
    EXPECT_EQ(t.course.SessionFingerprints[1], fingerprintOf("L2401151000.csv"));
    EXPECT_EQ(t.course.SessionFingerprints[3], fingerprintOf("L2401171000.csv"));
    // A copy of the fingerprints taken at load time.
    const auto loaded = t.course.SessionFingerprints;
    // Session 2 gains a vote on disk after the load, so its bytes no longer match its column's
    // fingerprint.
    WriteSession(t, "L2401161000.csv", "", {{"R9", "", 'C'}, {"R1", "S1", 'D'}, {"R2", "", 'A'}});

    EXPECT_TRUE(UpdateLectures(t.course, LectureUpdate::DeleteVotesOf("R9").WithoutReload()));

    EXPECT_EQ(t.course.SessionFingerprints[1], fingerprintOf("L2401151000.csv"));
    // Session 1 was rewritten without R9, so its fingerprint moved to the new bytes.
    EXPECT_NE(t.course.SessionFingerprints[1], loaded[1]);
    // Session 2's column keeps the fingerprint of the bytes it was loaded from.
    EXPECT_EQ(t.course.SessionFingerprints[2], loaded[2]);
    EXPECT_NE(t.course.SessionFingerprints[2], fingerprintOf("L2401161000.csv"));
    EXPECT_EQ(t.course.SessionFingerprints[3], fingerprintOf("L2401171000.csv"));
}

// Reads the course files the way start-up does before loading the sessions.
void OpenCourse(Course& course) {
    ReadConfigFile(course);
    LoadRemoteIDFile(course, course.CourseFile("SessionData/RemoteID.csv"));
    SelectCourseSystem(course, GetConfigValue(course, "CMS", "General"));
}

// Compares the set of row IDs and each total, Score[0], within 1e-9, since totals can be
// fractional, such as 28.5.
void ExpectTotals(const Course& course, const std::map<std::string, double>& expected) {
    std::map<std::string, double> loaded;
    for (int i = 1; i <= course.StudentCount; ++i)
        loaded[course.Students[i].StudentID] = course.Students[i].Score[0];
    ASSERT_EQ(loaded.size(), expected.size());
    for (const auto& [id, total] : expected) {
        ASSERT_TRUE(loaded.count(id)) << id;
        EXPECT_NEAR(loaded[id], total, 1e-9) << id;
    }
}

// A fixed seed makes the generated course the same on every run; the generator returns the totals
// the loader must reach.
TEST(Loading, GeneratedCourseGivesItsExpectedTotals) {
    TestCourse t;
    tools::CourseGeneratorOptions options;
    options.Folder = t.dir.path();
    options.Students = 40;
    options.Sessions = 6;
    options.Questions = 5;
    options.Seed = 7;
    options.RegisteredFraction = 0.7;  // some remotes belong to no student
    options.AttendanceRate = 0.3;      // some roster students never vote
    const tools::GeneratedCourse generated = tools::GenerateCourse(options);

    OpenCourse(t.course);
    LoadSessionData(t.course);

    EXPECT_EQ(t.course.SessionCount, generated.Sessions);
    ExpectTotals(t.course, generated.ExpectedTotals);
    // Students first, remotes without a student after them.
    bool seenRemoteRow = false;
    // Once a '#' row appears, no student row may follow it.
    for (int i = 1; i <= t.course.StudentCount; ++i) {
        const bool remoteRow = t.course.Students[i].StudentID.front() == '#';
        EXPECT_FALSE(seenRemoteRow && !remoteRow) << t.course.Students[i].StudentID;
        seenRemoteRow = seenRemoteRow || remoteRow;
    }
}

// The demo course has ten sessions. Session 7 is labelled by its name and session 8 as a day's
// second session; student 2410226 never voted, so the row shows total 0 and "Unregistered".
TEST(Loading, DemoCourseLoadsWithItsTotals) {
    TestCourse t;
    test::CopyTree(std::filesystem::path(VELMORA_EXAMPLES) / "demo-course", t.dir.path());

    OpenCourse(t.course);
    LoadSessionData(t.course);

    ASSERT_EQ(t.course.SessionCount, 10);
    EXPECT_EQ(GetSessionLabel(t.course, 7), "Quiz review");
    EXPECT_EQ(GetSessionLabel(t.course, 8), "09/24/2024-2");
    ExpectTotals(t.course, {
        {"2410031", 32}, {"2410044", 39}, {"2410058", 31},   {"2410062", 34}, {"2410077", 40},
        {"2410081", 28}, {"2410095", 27}, {"2410103", 28.5}, {"2410117", 51}, {"2410120", 43},
        {"2410134", 39}, {"2410149", 32}, {"2410152", 42},   {"2410166", 44}, {"2410170", 48},
        {"2410185", 30}, {"2410199", 40}, {"2410207", 43},   {"2410211", 34}, {"2410226", 0},
        {"#3F9A0C", 11}, {"#B71E44", 6},
    });
    EXPECT_EQ(FindRow(t.course, "2410226")->RemoteID, "Unregistered");
    // The student with two remotes voted with both in one session.
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].title, "Warning - Multiple clickers Registered with one Student");
    // The searched text starts with CRLF, so it can match only a table row, here row 1 with both
    // of the student's remotes.
    EXPECT_NE(t.messages.shown[0].text.find("\r\n1         2410062             5D20B8,E4471A"),
              std::string::npos);
    EXPECT_NE(t.messages.shown[0].text.find("Quiz review"), std::string::npos);
}

}  // namespace
}  // namespace velmora
