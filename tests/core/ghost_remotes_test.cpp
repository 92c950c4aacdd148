// Unregistered remotes: the list built from the gradebook, ticks, the filter's criteria and key
// filters, and deleting a remote's votes from every session file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/Gradebook.h"
#include "core/SessionFile.h"
#include "core/Registrations.h"
#include "registration/GhostRemotes.h"
#include "tests/support/Fakes.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A gradebook row as loading leaves it.
void AddRow(Course& course, const std::string& id, double total) {
    StudentRec& row = course.Students[static_cast<std::size_t>(++course.StudentCount)];
    row.StudentID = id;
    row.RemoteID = id;
    row.Score[0] = total;
}

// Rows "#" + id for each remote, after two registered students, over sessionCount sessions.
GhostRemoteList ListOf(Course& course, const std::vector<std::pair<std::string, double>>& remotes,
                       int sessionCount) {
    course.SessionCount = sessionCount;
    AddRow(course, "S1", 9);
    for (const auto& [id, total] : remotes) AddRow(course, "#" + id, total);
    AddRow(course, "S2", 4);
    GhostRemoteList list;
    BuildGhostRemoteList(course, list);
    return list;
}

TEST(GhostRemoteList, ListsRemotesPaddedWithTotalsAndAverages) {
    Course course;
    const GhostRemoteList list =
        ListOf(course, {{"1A2B", 7.5}, {"123456789ABC", 0}, {"#9", -3}, {"77", 1}}, 3);

    ASSERT_EQ(list.Count, 4);
    struct Expected {
        const char* id;
        double total;
        double average;
    };
    const Expected expected[] = {
        {"00001A2B", 7.5, 2.5},          // 7.5 over 3 sessions
        {"123456789ABC", 0, 0},          // 8 characters or more: as held; a total of 0 averages 0
        {"00000009", -3, 0},             // every "#" goes; a negative total averages 0
        {"00000077", 1, 0.33},           // rounded to 2 decimals
    };
    for (int e = 0; e < 4; ++e) {
        const GhostRemoteRec& entry = list.GhostRemotes[static_cast<std::size_t>(e)];
        EXPECT_EQ(entry.RemoteID, expected[e].id);
        EXPECT_EQ(entry.Total, expected[e].total);
        EXPECT_EQ(entry.Average, expected[e].average) << entry.RemoteID;
        EXPECT_EQ(entry.Serial, e);
        EXPECT_FALSE(entry.Selected);
    }
    EXPECT_TRUE(list.GhostRemotes[4].RemoteID.empty());
    EXPECT_EQ(list.GhostRemotes.size(), static_cast<std::size_t>(kUnregisteredLastIndex + 1));
}

TEST(GhostRemoteList, AverageRoundsHalvesToEvenAndNeedsSessions) {
    EXPECT_EQ(GhostRemoteAverage(0.125, 1), 0.12);
    EXPECT_EQ(GhostRemoteAverage(0.375, 1), 0.38);
    EXPECT_EQ(GhostRemoteAverage(5, 0), 0);
    EXPECT_EQ(GhostRemoteAverage(0, 4), 0);
    EXPECT_EQ(GhostRemoteAverage(10, 4), 2.5);
}

TEST(GhostRemoteList, AFullGradebookOfRemotesFitsTheList) {
    Course course;
    course.SessionCount = 1;
    for (int i = 0; i <= kMaxStudents; ++i) course.Students[static_cast<std::size_t>(i)].StudentID = "#R" + std::to_string(i);
    course.StudentCount = kMaxStudents;
    GhostRemoteList list;
    BuildGhostRemoteList(course, list);
    // Rows 0..4000, the whole table, fill entries 0..4000 and nothing beyond.
    EXPECT_EQ(list.Count, kUnregisteredLastIndex + 1);
    EXPECT_EQ(list.GhostRemotes.back().RemoteID, "000R4000");
    EXPECT_EQ(list.GhostRemotes.back().Serial, kUnregisteredLastIndex);
}

TEST(GhostRemoteList, GradebookFormDropsTheDisplayZeros) {
    EXPECT_EQ(GradebookRemoteID("0A1B2C3D"), "A1B2C3D");
    EXPECT_EQ(GradebookRemoteID("00001A2B"), "1A2B");
    EXPECT_EQ(GradebookRemoteID("00000000"), "0");
    EXPECT_EQ(GradebookRemoteID("123456789ABC"), "123456789ABC");
}

TEST(GhostRemoteList, TicksBySerialAndAll) {
    Course course;
    GhostRemoteList list = ListOf(course, {{"A1", 1}, {"A2", 2}, {"A3", 3}}, 1);
    SetGhostSelected(list, 1, true);
    EXPECT_TRUE(list.GhostRemotes[1].Selected);
    EXPECT_EQ(CountSelectedGhosts(list), 1);
    SetGhostSelected(list, 3, true);  // no such entry
    EXPECT_EQ(CountSelectedGhosts(list), 1);
    SelectAllGhosts(list, true);
    EXPECT_EQ(CountSelectedGhosts(list), 3);
    EXPECT_FALSE(list.GhostRemotes[3].Selected);  // blank entries stay unticked
    SelectAllGhosts(list, false);
    EXPECT_EQ(CountSelectedGhosts(list), 0);
}

// The filter, criterion by criterion: which of the listed remotes end up ticked.
struct FilterCase {
    const char* what;
    GhostRemoteFilter filter;
    std::vector<int> selected;
};

TEST(GhostRemoteFilter, SelectsTheUnionOfTheFilledInCriteria) {
    // Entry: remote, total; over 2 sessions the averages are total / 2.
    const std::vector<std::pair<std::string, double>> remotes = {
        {"1A2B", 4},          // 0: 00001A2B, average 2
        {"1A2B3C4D", 5},      // 1: average 2.5
        {"FF00", 6},          // 2: 0000FF00, average 3
        {"BEEF", 8},          // 3: 0000BEEF, average 4
        {"C0DE", 0},          // 4: 0000C0DE, average 0
        {"ABCDEF", 0},        // 5: 00ABCDEF, average 0
        {"D1", 10.5},         // 6: 000000D1, average 5.25
        {"D2", 12},           // 7: 000000D2, average 6
    };
    GhostRemoteFilter f;
    const auto with = [](auto set) {
        GhostRemoteFilter filter;
        set(filter);
        return filter;
    };
    const std::vector<FilterCase> cases = {
        {"all blank", f, {}},
        {"average bounds 2 and 3", with([](auto& x) { x.AverageFrom = "2"; x.AverageTo = "3"; }), {0, 1, 2}},
        {"only the lower bound 3", with([](auto& x) { x.AverageFrom = "3"; }), {2, 3, 6, 7}},
        {"only the upper bound 2", with([](auto& x) { x.AverageTo = "2"; }), {0, 4, 5}},
        {"average equal 2.5 (pasted)", with([](auto& x) { x.AverageEqual = "2.5"; }), {1}},
        {"total equal 0", with([](auto& x) { x.TotalEqual = "0"; }), {4, 5}},
        {"total bounds 5 and 8", with([](auto& x) { x.TotalFrom = " 5 "; x.TotalTo = "8"; }), {1, 2, 3}},
        {"remote equal, unpadded", with([](auto& x) { x.RemoteIdEqual = "1a2b"; }), {}},
        {"remote equal, padded", with([](auto& x) { x.RemoteIdEqual = " 00001a2b "; }), {0}},
        {"remote containing 1A", with([](auto& x) { x.RemoteIdContaining = "1A"; }), {0, 1}},
        {"containing several parts", with([](auto& x) { x.RemoteIdContaining = "ff, beef"; }), {2, 3}},
        {"containing with a comma at the end", with([](auto& x) { x.RemoteIdContaining = "1A,"; }),
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"total 0 with average bounds 5 and 6",
         with([](auto& x) { x.TotalEqual = "0"; x.AverageFrom = "5"; x.AverageTo = "6"; }), {4, 5, 6, 7}},
        {"text that is no number matches nothing", with([](auto& x) { x.TotalEqual = "4,5"; }), {}},
        {"a range with a bound that is no number", with([](auto& x) { x.TotalFrom = "x"; x.TotalTo = "9"; }), {}},
    };
    for (const FilterCase& c : cases) {
        Course course;
        GhostRemoteList list = ListOf(course, remotes, 2);
        SelectAllGhosts(list, true);  // the filter replaces the whole selection
        ApplyGhostRemoteFilter(list, c.filter);
        std::vector<int> selected;
        for (int e = 0; e <= kUnregisteredLastIndex; ++e)
            if (list.GhostRemotes[static_cast<std::size_t>(e)].Selected) selected.push_back(e);
        EXPECT_EQ(selected, c.selected) << c.what;
    }
}

TEST(GhostRemoteFilter, RemoteEqualTicksOnlyTheFirstMatch) {
    Course course;
    GhostRemoteList list = ListOf(course, {{"AB", 1}, {"#AB", 2}}, 1);  // both listed as 000000AB
    GhostRemoteFilter filter;
    filter.RemoteIdEqual = "000000ab";
    ApplyGhostRemoteFilter(list, filter);
    EXPECT_TRUE(list.GhostRemotes[0].Selected);
    EXPECT_FALSE(list.GhostRemotes[1].Selected);
}

TEST(GhostRemoteFilter, NumbersCompareAsTheListShowsThem) {
    Course course;
    // A total summed from sessions of 0.1 and 0.2 points is shown, and found, as 0.3.
    GhostRemoteList list = ListOf(course, {{"A1", 0.1 + 0.2}}, 1);
    GhostRemoteFilter filter;
    filter.TotalEqual = "0.3";
    ApplyGhostRemoteFilter(list, filter);
    EXPECT_TRUE(list.GhostRemotes[0].Selected);
}

TEST(GhostRemoteFilter, KeyFilters) {
    for (int key = 0; key < 256; ++key) {
        const bool digit = key >= '0' && key <= '9';
        const bool hex = (key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f');
        const bool control = key == 8 || key == 13;
        EXPECT_EQ(FilterDigitKey(key), digit || control ? key : 0) << key;
        EXPECT_EQ(FilterHexKey(key), digit || hex || control ? key : 0) << key;
    }
}

// A course folder copied from a fixture, its registrations read and its sessions loaded.
void OpenFixture(TestCourse& t, const char* name) {
    CopyTree(fs::path(VELMORA_TEST_DATA) / name / "course", t.dir.path());
    LoadRemoteIDFile(t.course, t.course.CourseFile("SessionData/RemoteID.csv"));
    LoadSessionData(t.course);
}

std::vector<std::string> RowIds(const Course& course) {
    std::vector<std::string> ids;
    for (int i = 1; i <= course.StudentCount; ++i) ids.push_back(course.Students[static_cast<std::size_t>(i)].StudentID);
    return ids;
}

TEST(GhostRemoteDelete, RemovesTheRemotesVoteLinesFromEverySessionAndReloads) {
    TestCourse t;
    OpenFixture(t, "ghost-delete");
    EXPECT_EQ(RowIds(t.course), (std::vector<std::string>{"S1", "#77", "#A1B2C3D"}));
    const std::string registrations = t.ReadFile("SessionData/RemoteID.csv");

    GhostRemoteList list;
    BuildGhostRemoteList(t.course, list);
    ASSERT_EQ(list.Count, 2);
    EXPECT_EQ(list.GhostRemotes[1].RemoteID, "0A1B2C3D");
    EXPECT_EQ(list.GhostRemotes[1].Total, 1);
    SetGhostSelected(list, 1, true);
    t.progress.messages.clear();

    EXPECT_TRUE(DeleteGhostRemoteVotes(t.course, list));

    const fs::path expected = fs::path(VELMORA_TEST_DATA) / "ghost-delete" / "expected";
    for (const char* file : {"L2409030930.csv", "L2409050930.csv"})
        EXPECT_EQ(t.ReadFile(std::string("SessionData/") + file), ReadBytes(expected / file)) << file;
    // The remote had no registration: the registrations are written back as they were.
    EXPECT_EQ(t.ReadFile("SessionData/RemoteID.csv"), registrations);

    // The course was reloaded without the remote.
    EXPECT_EQ(RowIds(t.course), (std::vector<std::string>{"S1", "#77"}));
    EXPECT_EQ(t.course.Students[1].Score[0], 4);
    EXPECT_EQ(t.progress.captions, (std::vector<std::string>{kGhostDeleteCaption, kGhostReloadCaption}));
    EXPECT_NE(std::find(t.progress.messages.begin(), t.progress.messages.end(), "Lectures Updated Sucessfully"),
              t.progress.messages.end());
    EXPECT_TRUE(t.messages.shown.empty());
}

TEST(GhostRemoteDelete, NothingTickedDeletesNothingButReloads) {
    TestCourse t;
    OpenFixture(t, "ghost-delete");
    const std::string before = t.ReadFile("SessionData/L2409030930.csv");
    GhostRemoteList list;
    BuildGhostRemoteList(t.course, list);
    const int loadsBefore = t.view.updates;

    EXPECT_TRUE(DeleteGhostRemoteVotes(t.course, list));
    EXPECT_EQ(t.ReadFile("SessionData/L2409030930.csv"), before);
    EXPECT_GT(t.view.updates, loadsBefore);  // the grid was redrawn after the reload
    EXPECT_EQ(RowIds(t.course), (std::vector<std::string>{"S1", "#77", "#A1B2C3D"}));
}

// A session that cannot be written keeps its bytes, is reported, and the others are still
// rewritten; the deletion is then not reported as done.
TEST(GhostRemoteDelete, ASessionThatCannotBeWrittenStaysWholeAndTheOthersAreRewritten) {
    TestCourse t;
    CopyTree(fs::path(VELMORA_TEST_DATA) / "ghost-delete" / "course", t.dir.path());
    // A third session holding more questions than the program keeps: cut short on reading,
    // never written back.
    std::string wide = "Scoring,  Performance = -1 , Participation = 0 , Min Reply = 1 , Min Correct = 1 ,\"Wide\"\r\nQuestion, ,";
    std::string vote = "#0A1B2C3D, , 0 ";
    for (int q = 1; q <= kMaxSessionQuestions + 1; ++q) {
        wide += " ,\"Q" + std::to_string(q) + "\" ,Score   ,  Final Answer Time, Number of Attempts, First Response,  Time ";
        vote += ",A , 0 , 1 , 1 ,A , 1 ";
    }
    wide += "\r\nStart Time, ,  ,09:00:00,, , , ,\r\nStop Time, , ,09:01:00,, , , ,\r\nCorrect Answer, , ,1,, , , ,";
    for (char letter = 'A'; letter <= 'E'; ++letter)
        wide += std::string("\r\nResponse ") + letter + ",    ,   , 0 , 0 ,, , , ,";
    wide += "\r\n" + vote;
    t.WriteFile("SessionData/L2409100930.csv", wide);
    // And a read-only one.
    const fs::path readOnly = t.dir.path() / "SessionData" / "L2409050930.csv";
    const std::string readOnlyBefore = ReadBytes(readOnly);
    fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    LoadRemoteIDFile(t.course, t.course.CourseFile("SessionData/RemoteID.csv"));
    LoadSessionData(t.course);
    GhostRemoteList list;
    BuildGhostRemoteList(t.course, list);
    SelectAllGhosts(list, false);
    for (int e = 0; e < list.Count; ++e)
        if (list.GhostRemotes[static_cast<std::size_t>(e)].RemoteID == "0A1B2C3D") SetGhostSelected(list, e, true);
    ASSERT_EQ(CountSelectedGhosts(list), 1);
    t.progress.messages.clear();

    EXPECT_FALSE(DeleteGhostRemoteVotes(t.course, list));

    EXPECT_EQ(t.ReadFile("SessionData/L2409100930.csv"), wide);
    EXPECT_EQ(ReadBytes(readOnly), readOnlyBefore);
    EXPECT_EQ(t.ReadFile("SessionData/L2409030930.csv"),
              ReadBytes(fs::path(VELMORA_TEST_DATA) / "ghost-delete" / "expected" / "L2409030930.csv"));
    ASSERT_EQ(t.messages.shown.size(), 2u);
    EXPECT_NE(t.messages.shown[0].text.find("L2409050930.csv"), std::string::npos);
    EXPECT_NE(t.messages.shown[1].text.find("L2409100930.csv"), std::string::npos);
    EXPECT_EQ(std::find(t.progress.messages.begin(), t.progress.messages.end(), "Lectures Updated Sucessfully"),
              t.progress.messages.end());
}

// ---- deleting many remotes at once ----

// A session file of `questions` questions (points A 2, B 1), its counts lines holding 7 for every
// letter (so that counts kept as read show), and one vote line per remote with the given letters.
struct SessionVote {
    std::string remote;   // empty: a line without a remote ID
    std::string letters;  // one letter per question, "-" for no answer
};

std::string SessionText(const std::string& name, int questions, const std::vector<SessionVote>& votes) {
    std::string text = "Scoring,  Performance = -1 , Participation = 1 , Min Reply = 1 , Min Correct = 0 ,\"" + name + "\"";
    text += "\r\nQuestion, ,";
    for (int q = 1; q <= questions; ++q)
        text += " ,\"Q" + std::to_string(q) + "\" ,Score   ,  Final Answer Time, Number of Attempts, First Response,  Time ";
    text += "\r\nStart Time, , ";
    for (int q = 1; q <= questions; ++q) text += " ,09:0" + std::to_string(q) + ":00,, , , ,";
    text += "\r\nStop Time, ,";
    for (int q = 1; q <= questions; ++q) text += " ,09:0" + std::to_string(q) + ":30,, , , ,";
    text += "\r\nCorrect Answer, ,";
    for (int q = 1; q <= questions; ++q) text += " ,1,, , , ,";
    for (const char* letter : {"A", "B", "C", "D", "E"}) {
        text += std::string("\r\nResponse ") + letter + ",    ,   ,";
        const std::string points = letter[0] == 'A' ? " 2 " : letter[0] == 'B' ? " 1 " : " 0 ";
        for (int q = 1; q <= questions; ++q) text += " 7 ," + points + ",, , , ,";
    }
    for (const SessionVote& vote : votes) {
        text += "\r\n" + (vote.remote.empty() ? std::string() : "#" + vote.remote) + ", , 0 ,";
        for (char letter : vote.letters) {
            const std::string l = letter == '-' ? "" : std::string(1, letter);
            text += l + " , 0 , 3 , 1 ," + l + " , 4 , ";
        }
    }
    return text;
}

// Deleting the votes of the ticked remotes as the command did before: the registration and then
// a rewrite of every session, once per remote, in list order.
void DeleteOneRemoteAtATime(Course& course, const GhostRemoteList& list) {
    for (const GhostRemoteRec& entry : list.GhostRemotes) {
        if (entry.RemoteID.empty() || !entry.Selected) continue;
        const std::string remote = GradebookRemoteID(entry.RemoteID);
        RemoveRemoteRegistration(course, remote);
        UpdateLectures(course, LectureUpdate::DeleteVotesOf(remote).WithoutReload());
    }
    LoadSessionData(course);
}

// Two copies of a course; the ticks chosen by tick (by position in the list) are deleted in one
// pass in the first and one remote at a time in the second, and every file must come out the same.
// Returns the files as the one pass left them.
std::map<std::string, std::string> ExpectOnePassAsOnePerRemote(
    const std::vector<std::pair<std::string, std::string>>& files,
    const std::function<bool(int)>& tick) {
    TestCourse onePass;
    TestCourse perRemote;
    for (TestCourse* t : {&onePass, &perRemote}) {
        for (const auto& [name, bytes] : files) t->WriteFile(name, bytes);
        LoadRemoteIDFile(t->course, t->course.CourseFile("SessionData/RemoteID.csv"));
        LoadSessionData(t->course);
    }
    GhostRemoteList list;
    BuildGhostRemoteList(onePass.course, list);
    for (int e = 0; e < list.Count; ++e) SetGhostSelected(list, e, tick(e));
    std::map<std::string, std::string> written;
    EXPECT_GT(CountSelectedGhosts(list), 0);
    if (CountSelectedGhosts(list) == 0) return written;

    EXPECT_TRUE(DeleteGhostRemoteVotes(onePass.course, list));
    DeleteOneRemoteAtATime(perRemote.course, list);
    for (const auto& [name, bytes] : files) {
        written[name] = onePass.ReadFile(name);
        EXPECT_EQ(written[name], perRemote.ReadFile(name)) << name;
    }
    EXPECT_EQ(RowIds(onePass.course), RowIds(perRemote.course));
    return written;
}

// Scoring calls a question anonymous when the last vote line answered it "X", so a rewrite per
// remote can turn a question anonymous once the lines after an "X" are gone, and a rewrite of a
// session left without lines counts its questions anew.
TEST(GhostRemoteDelete, ManyRemotesAtOnceLeaveTheFilesOfARewritePerRemote) {
    const std::string registrations = "#K1,\"S1\"\r\n#K2,\"S2\"\r\n#K3,\"S3\"\r\n";
    ExpectOnePassAsOnePerRemote(
        {{"SessionData/RemoteID.csv", registrations},
         // Q1: D2's "X" becomes the last answer once D1 is gone (anonymous from the second
         // rewrite on, with the counts the first one made); Q2 anonymous throughout; Q3
         // anonymous from the start by K3's "X".
         {"SessionData/L2409030930.csv",
          SessionText("Tides", 3, {{"K1", "AXB"}, {"K2", "BXA"}, {"D2", "XXA"}, {"K3", "AXX"}, {"D1", "AX-"}})},
         // Only deleted remotes voted: the session is left without lines before the last
         // rewrite, which counts every question anew.
         {"SessionData/L2409050930.csv", SessionText("Waves", 2, {{"D3", "AB"}, {"D1", "XA"}})},
         // D4 answered "X" but never last; nobody deleted is last.
         {"SessionData/L2409100930.csv", SessionText("", 2, {{"D4", "XX"}, {"K1", "AB"}, {"G9", "BA"}})},
         // No deleted remote at all.
         {"SessionData/L2409120930.csv", SessionText("Quiet", 1, {{"K2", "X"}, {"K1", "A"}})}},
        [](int e) { return e < 4; });  // D1..D4 of #D1 #D2 #D3 #D4 #G9

    // Remotes ticked in any number and order, over sessions with "X" answers anywhere.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<std::pair<std::string, std::string>> files{{"SessionData/RemoteID.csv", registrations}};
        for (int session = 0; session < 4; ++session) {
            std::vector<SessionVote> votes;
            const int lines = 1 + static_cast<int>(random() % 7);
            for (int v = 0; v < lines; ++v) {
                const unsigned who = random() % 9;
                std::string letters;
                for (int q = 0; q < 3; ++q) letters += "ABX-"[random() % 4];
                votes.push_back({who < 3 ? "K" + std::to_string(who + 1) : "G" + std::to_string(who), letters});
            }
            files.emplace_back("SessionData/L24091" + std::to_string(session) + "0930.csv",
                               SessionText("S" + std::to_string(session), 3, votes));
        }
        ExpectOnePassAsOnePerRemote(files, [&](int e) { return e == 0 || random() % 3 != 0; });
    }
}

// A vote line without a remote ID is never written back, so the first rewrite per remote drops
// it: from the second rewrite on, the line before it is the last, and decides which questions
// are anonymous.
TEST(GhostRemoteDelete, AVoteLineWithoutARemoteIsGoneAfterTheFirstRewrite) {
    const std::string session = "SessionData/L2409030930.csv";
    // D2's line comes first so that D1 goes in the first rewrite and D2 in the second; the line
    // without a remote answered Q1 "X" and stands after K1's, which answered it A.
    const std::map<std::string, std::string> written = ExpectOnePassAsOnePerRemote(
        {{"SessionData/RemoteID.csv", "#K1,\"S1\"\r\n"},
         {session,
          SessionText("Tides", 2, {{"D2", "BA"}, {"K1", "AA"}, {"", "XA"}, {"D1", "BB"}})}},
        [](int e) { return e > 0; });  // #D1 and #D2 after the row "#" of the line without a remote

    // Only K1's line is left after the ten header lines, and Q1 is not anonymous: answered A,
    // with the two points of an A.
    const std::string& file = written.at(session);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 10);
    EXPECT_NE(file.find("\r\n#K1, , 4 ,A ,  2  , "), std::string::npos) << file;
    EXPECT_NE(file.find("\r\nResponse A,    ,   , 1 , 2 ,"), std::string::npos) << file;
}

// Sessions that cannot be written are told once, in one box naming every file, however many
// remotes are deleted; so is RemoteID.csv.
TEST(GhostRemoteDelete, FailuresOfManyRemotesAreToldInOneBoxListingTheFiles) {
    TestCourse t;
    t.WriteFile("SessionData/RemoteID.csv", "#K1,\"S1\"\r\n");
    for (const char* name : {"L2409030930.csv", "L2409050930.csv", "L2409100930.csv"})
        t.WriteFile(std::string("SessionData/") + name,
                    SessionText("T", 1, {{"K1", "A"}, {"G1", "B"}, {"G2", "A"}, {"G3", "X"}}));
    LoadRemoteIDFile(t.course, t.course.CourseFile("SessionData/RemoteID.csv"));
    LoadSessionData(t.course);
    const fs::path data = t.dir.path() / "SessionData";
    for (const char* name : {"L2409030930.csv", "L2409100930.csv", "RemoteID.csv"})
        fs::permissions(data / name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    const std::string untouched = t.ReadFile("SessionData/L2409030930.csv");
    GhostRemoteList list;
    BuildGhostRemoteList(t.course, list);
    SelectAllGhosts(list, true);
    ASSERT_EQ(CountSelectedGhosts(list), 3);

    EXPECT_FALSE(DeleteGhostRemoteVotes(t.course, list));

    ASSERT_EQ(t.messages.shown.size(), 2u);
    EXPECT_NE(t.messages.shown[0].text.find("Unable to write remote id file"), std::string::npos);
    // The first file's own message, then the other file on a line of its own.
    const std::string sessions = t.messages.shown[1].text;
    const std::string first = UnableToStoreMessage(data / "L2409030930.csv");
    const std::string further = "\r\n" + (data / "L2409100930.csv").string();
    EXPECT_EQ(sessions.substr(0, first.size()), first);
    ASSERT_GE(sessions.size(), further.size());
    EXPECT_EQ(sessions.substr(sessions.size() - further.size()), further);
    EXPECT_EQ(sessions.find("L2409050930.csv"), std::string::npos);
    EXPECT_EQ(t.ReadFile("SessionData/L2409030930.csv"), untouched);
    // The writable session lost every ticked remote's lines.
    EXPECT_EQ(t.ReadFile("SessionData/L2409050930.csv").find("#G"), std::string::npos);
}

}  // namespace
}  // namespace velmora::test
