// Loading and rewriting every session on worker threads: any number of threads gives exactly
// the gradebook, messages, progress and files of the loop that reads, scores and merges (or
// writes) one session after another on the window's thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cms/CourseSystemTable.h"
#include "core/Config.h"
#include "core/Gradebook.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "core/Scoring.h"
#include "core/SessionFile.h"
#include "tests/support/Fakes.h"
#include "tools/CourseGenerator.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::TestCourse;

// The first entry matters in both tests: the load test compares every later run with the run at
// kThreadCounts[0], messages included, and the rewrite test reuses that run as `first`, whose
// progress lines the others must match.
const int kThreadCounts[] = {1, 2, 8};

// "%.17g" prints enough significant digits for a double to read back to the same value (0.1 prints
// as 0.10000000000000001), so two loads that differ only in the last bit of a score still give
// different strings.
std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The next search starts past the inserted text (at + to.size()), so a `to` that itself contains
// `from` is not replaced again.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Everything a load leaves behind that anyone can see.
struct LoadResult {
    // One line per student, in gradebook order: the student and remote IDs, then a score and a P/a
    // attendance mark for each column.
    std::vector<std::string> rows;
    std::vector<std::string> sessions;
    std::vector<std::string> warningList;
    std::string warning;
    // Roster students with their remotes.
    std::vector<std::string> rosterRemotes;
    std::vector<std::string> messages;
    std::vector<std::string> progress;
    // Page, page count, scroll range, visible rows, view update count and the progress loaded
    // count, as text.
    std::vector<std::string> view;
    // Question and vote counts of the session left loaded at the end, then each vote's student and
    // first answer score.
    std::string loadedSession;
};

// The gradebook part of a load (what the reference loop below also gives).
void TakeGradebook(const Course& c, LoadResult& r) {
    // Students are indexed from 1, while the inner loop starts at column 0, so column 0 of every
    // row is compared as well.
    for (int i = 1; i <= c.StudentCount; ++i) {
        const StudentRec& row = c.Students[i];
        std::string line = row.StudentID + "|" + row.RemoteID;
        for (int k = 0; k <= c.SessionCount; ++k)
            line += " " + Number(row.Score[k]) + (row.Present[k] ? "P" : "a");
        r.rows.push_back(line);
    }
    // GetSessionLabel is included, so the labels of two sessions on one day (made by AddEdges)
    // must agree as well.
    for (int k = 1; k <= c.SessionCount; ++k)
        r.sessions.push_back(c.SessionFiles[k] + "|" + c.SessionNames[k] + "|" +
                             GetSessionLabel(c, k));
    // Entries with an empty StudentID are left out, so only the filled places of the list are
    // compared.
    for (const MultipleRazarazRec& e : c.MultipleRazarazList)
        if (!e.StudentID.empty())
            r.warningList.push_back(e.StudentID + "|" + e.Razarazs + "|" + e.Sessions);
    r.warning = c.MultipleRazarazWarning;
    // The roster is indexed from 0, unlike Students and SessionFiles.
    for (int i = 0; i < c.RosterCount; ++i)
        r.rosterRemotes.push_back(c.Roster[i].StudentID + "|" + c.Roster[i].RemoteID);
}

LoadResult Take(const TestCourse& t, const fs::path& folder) {
    LoadResult r;
    const Course& c = t.course;
    TakeGradebook(c, r);
    for (const auto& m : t.messages.shown)
        r.messages.push_back(m.title + "|" + std::to_string(static_cast<int>(m.icon)) + "|" +
                             Replace(m.text, folder.string(), "<course>"));
    r.progress = t.progress.messages;
    // Bars are appended after all the text messages, so the order of text is checked and the order
    // of bars is checked, but not how the two interleave.
    for (const auto& [value, maximum] : t.progress.bars)
        r.progress.push_back("bar " + std::to_string(value) + "/" + std::to_string(maximum));
    r.view = {std::to_string(t.view.pageNo), std::to_string(t.view.maxPages),
              std::to_string(t.view.scrollMax), std::to_string(t.view.scrollVisible),
              std::to_string(t.view.updates), std::to_string(t.progress.loaded)};
    const LoadedSession& s = c.Session;
    r.loadedSession = std::to_string(s.QuestionCount) + " " + std::to_string(s.VoteRecCount);
    // Votes are indexed from 1 up to VoteRecCount.
    for (int v = 1; v <= s.VoteRecCount; ++v)
        r.loadedSession += " " + s.VoteRecs[v].StudentID + ":" + Number(s.VoteRecs[v].Answers[0].Score);
    return r;
}

// With messagesToo false only the gradebook parts are compared; ReferenceLoad shows no messages or
// progress of its own, so messages, progress, view and the loaded session are compared only
// between runs of LoadSessionData.
void ExpectSame(const LoadResult& a, const LoadResult& b, bool messagesToo) {
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.sessions, b.sessions);
    EXPECT_EQ(a.warningList, b.warningList);
    EXPECT_EQ(a.warning, b.warning);
    EXPECT_EQ(a.rosterRemotes, b.rosterRemotes);
    if (!messagesToo) return;
    EXPECT_EQ(a.messages, b.messages);
    EXPECT_EQ(a.progress, b.progress);
    EXPECT_EQ(a.view, b.view);
    EXPECT_EQ(a.loadedSession, b.loadedSession);
}

// Reads the course files the way start-up does before loading the sessions.
void OpenCourse(TestCourse& t, const fs::path& folder, int displayMode) {
    // Both folders point at the test course, so the configuration and course files are read from
    // it.
    t.course.CoursePath = folder;
    t.course.ProgramFolder = folder;
    t.view.displayMode = displayMode;
    ReadConfigFile(t.course);
    LoadRemoteIDFile(t.course, t.course.CourseFile("SessionData/RemoteID.csv"));
    SelectCourseSystem(t.course, GetConfigValue(t.course, "CMS", "General"));
    // Reading the configuration and registrations may already show messages and progress; clearing
    // them leaves only what the session load itself shows.
    t.messages.shown.clear();
    t.progress.messages.clear();
}

// The loop a load stands for, built from the single-session functions the scoring dialog and
// the reports use: each file read with the course's own registration lookup, scored and merged
// in turn.
void ReferenceLoad(Course& c) {
    // The warning list, counts and sessions start empty, so the merge below builds the gradebook
    // from the session files alone.
    ClearMultipleRazarazList(c);
    c.MultipleRazarazWarning.clear();
    c.StudentCount = 0;
    c.SessionCount = 0;
    const fs::path folder = c.CourseFile("SessionData");
    for (const std::string& name : ListSessionFiles(c).Names) {
        LoadSessionFile(c, folder / name);
        // A file that yields no questions (an empty one, say) is skipped and takes no session
        // number, so later sessions close up.
        if (c.Session.QuestionCount <= 0) continue;
        // Pre-increment makes session numbers start at 1, matching the 1-based SessionFiles and
        // SessionNames.
        const int k = ++c.SessionCount;
        c.SessionFiles[k] = name;
        c.SessionNames[k] = c.Session.Questions[0].Name;
        MergeSessionIntoGradebook(c, k);
    }
    // Unregistered students are added only after every session has been merged, and sorting comes
    // last so the added rows are sorted too.
    AddUnregisteredStudents(c, c.SessionCount);
    SortStudents(c);
}

// ---- Course folders with every edge ----

std::vector<std::string> Lines(const std::string& text) {
    // Splits on "\r\n". Because the loop runs while start <= size, a trailing break gives a final
    // empty line and empty text gives one empty line: "a\r\nb\r\n" gives {"a", "b", ""}, so
    // Join(Lines(x)) gives back x.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    // The separator goes before every line but the first.
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    return out;
}

// A vote line of the same session for another remote (and student field).
std::string VoteLineFor(const std::string& line, const std::string& remote, const std::string& student) {
    // Position of the second comma: everything from it on is kept and the first two fields are
    // replaced. "#R1,Ann,3,..." with remote "X" and student " " becomes "#X, ,3,...".
    const std::size_t second = line.find(',', line.find(',') + 1);
    return "#" + remote + "," + student + line.substr(second);
}

// Only names starting with 'L' count as session files, which leaves out RemoteID.csv. Sorting
// gives fixed indices, since directory_iterator's order is unspecified.
std::vector<fs::path> SessionPaths(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder / "SessionData"))
        if (entry.path().filename().string().front() == 'L') out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

tools::GeneratedCourse Generate(const fs::path& folder, int students, int sessions, int questions) {
    tools::CourseGeneratorOptions options;
    options.Folder = folder;
    options.Students = students;
    options.Sessions = sessions;
    options.Questions = questions;
    // The seed follows from the sizes, so each course case is rebuilt the same way on every run:
    // 150 students and 12 sessions give 150 * 31 + 12 = 4662.
    options.Seed = static_cast<uint32_t>(students * 31 + sessions);
    options.RegisteredFraction = 0.8;  // some remotes belong to no student
    options.AttendanceRate = 0.8;      // some roster students never vote
    return tools::GenerateCourse(options);
}

// Students voting with two remotes in one session, registrations in conflict, a student set by
// hand, lines with no question group, a session cut short, a session without votes, files that
// hold no session, one too large to read (unless left out), a folder and a short name among the
// files, and two unnamed sessions of one day.
void AddEdges(const fs::path& folder, bool tooLargeFile = true) {
    const fs::path data = folder / "SessionData";
    // Lines leaves an empty last entry for the final "\r\n"; dropping trailing empty entries lets
    // the new registrations follow the last real one.
    std::vector<std::string> registrations = Lines(test::ReadBytes(data / "RemoteID.csv"));
    while (!registrations.empty() && registrations.back().empty()) registrations.pop_back();
    std::vector<std::string> twoRemoteStudents;
    // Takes every fifth registration line (0, 5, ..., 25), so the file must hold at least 26
    // lines.
    for (int i = 0; i < 6; ++i) {
        const std::string line = registrations[static_cast<std::size_t>(i) * 5];
        // The student field is everything after the first comma, quotes included, so it is written
        // back unchanged.
        const std::string student = line.substr(line.find(',') + 1);
        twoRemoteStudents.push_back(student);
        // A second remote for the same student.
        registrations.push_back("#EXTRA" + std::to_string(i) + "," + student);
        // The remote again, for another student: refused as a conflict when read.
        registrations.push_back(line.substr(0, line.find(',')) + ",\"OTHER" + std::to_string(i) + "\"");
    }
    // The final "\r\n" trimmed above is put back.
    test::WriteBytes(data / "RemoteID.csv", Join(registrations) + "\r\n");

    const std::vector<fs::path> sessions = SessionPaths(folder);
    // Every third session (0, 3, 6, ...) gets copies of its last vote under EXTRA0, EXTRA2 and
    // EXTRA4 with a blank student field, one under 00HAND1 with a quoted name that holds a comma,
    // then an empty line and a junk line.
    for (std::size_t i = 0; i < sessions.size(); i += 3) {
        std::vector<std::string> lines = Lines(test::ReadBytes(sessions[i]));
        const std::string vote = lines.back();
        for (int e = 0; e < 6; e += 2) lines.push_back(VoteLineFor(vote, "EXTRA" + std::to_string(e), " "));
        lines.push_back(VoteLineFor(vote, "00HAND1", "\"Hand, Set\""));
        lines.push_back("");
        lines.push_back("junk,1");
        test::WriteBytes(sessions[i], Join(lines));
    }
    {
        std::vector<std::string> lines = Lines(test::ReadBytes(sessions[2]));
        const std::string vote = lines.back();
        // kMaxVoteRecs + 1 extra vote lines push this session past the vote limit, so it is cut
        // short on reading and left unwritten in a rewrite.
        for (int v = 0; v <= kMaxVoteRecs; ++v) lines.push_back(VoteLineFor(vote, "CUT" + std::to_string(v), " "));
        test::WriteBytes(sessions[2], Join(lines));
    }
    // Emptied: this file holds no session.
    test::WriteBytes(sessions[4], "");
    {
        std::vector<std::string> lines = Lines(test::ReadBytes(sessions[5]));
        // Only the first ten lines are kept.
        lines.resize(10);
        test::WriteBytes(sessions[5], Join(lines));
    }
    {
        std::vector<std::string> lines = Lines(test::ReadBytes(sessions[6]));
        lines[6] = "Response A,    ,   , many , 1 ,, , , ,";
        test::WriteBytes(sessions[6], Join(lines));
    }
    // One byte over kMaxSessionFileBytes is enough to make the file too large to read.
    if (tooLargeFile) fs::resize_file(sessions[7], kMaxSessionFileBytes + 1);  // sparse
    // Session 1 again an hour later the same day.
    fs::path sameDay = sessions[1];
    // The character at index 9 of the name is raised by one, so the copy gets a new name from the
    // same session.
    std::string name = sameDay.filename().string();
    name[9] = static_cast<char>(name[9] + 1);
    fs::copy_file(sessions[1], data / name);
    // A folder and a short name that both start with 'L' are added after SessionPaths ran, so
    // neither was changed above.
    fs::create_directory(data / "L2301010000.csv");
    test::WriteBytes(data / "L24.csv", test::ReadBytes(sessions[0]));
}

struct CourseCase {
    const char* name;
    // Builds the course in the given folder; displayMode is passed to OpenCourse.
    std::function<void(const fs::path&)> make;
    int displayMode;
};

const std::vector<CourseCase>& CourseCases() {
    // A function-local static, built on the first call and shared by every later call.
    static const std::vector<CourseCase> cases = {
        {"demo course",
         [](const fs::path& folder) {
             test::CopyTree(fs::path(VELMORA_EXAMPLES) / "demo-course", folder);
         },
         0},
        {"every edge",
         [](const fs::path& folder) {
             Generate(folder, 150, 12, 5);
             AddEdges(folder);
         },
         0},
        {"more than 99 session files", [](const fs::path& folder) { Generate(folder, 30, 103, 2); },
         1},
        {"more than 4000 students", [](const fs::path& folder) { Generate(folder, 4010, 3, 1); }, 1},
    };
    return cases;
}

TEST(ParallelLoad, AnyNumberOfThreadsGivesTheSequentialGradebook) {
    for (const CourseCase& c : CourseCases()) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        c.make(dir.path());

        // The expected gradebook comes from the sequential loop in its own TestCourse, read from
        // the same folder.
        TestCourse reference;
        OpenCourse(reference, dir.path(), c.displayMode);
        ReferenceLoad(reference.course);
        const LoadResult expected = Take(reference, dir.path());
        // With no sessions, every comparison below would hold trivially.
        ASSERT_GT(expected.sessions.size(), 0u);

        std::vector<LoadResult> results;
        for (int threads : kThreadCounts) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            TestCourse t;
            // SessionThreads must be set before LoadSessionData, which reads it.
            t.course.SessionThreads = threads;
            OpenCourse(t, dir.path(), c.displayMode);
            LoadSessionData(t.course);
            results.push_back(Take(t, dir.path()));
            ExpectSame(results.back(), expected, false);
            // Each run after the first is also compared with the first in full, messages and view
            // included.
            if (results.size() > 1) ExpectSame(results.back(), results.front(), true);
        }
        // What the edges must have shown, in the order of the sessions.
        const LoadResult& r = results.front();
        // True when any message contains the text.
        const auto has = [&](const std::string& text) {
            for (const std::string& m : r.messages)
                if (m.find(text) != std::string::npos) return true;
            return false;
        };
        if (std::string(c.name) == "every edge") {
            // In the order of the sessions: the session cut short brings more remotes than the
            // gradebook has rows, a later file is too large, and the warning comes at the end.
            ASSERT_EQ(r.messages.size(), 3u) << ::testing::PrintToString(r.messages);
            EXPECT_EQ(r.messages[0], "|0|Too many students, only able to load the first 4000");
            EXPECT_NE(r.messages[1].find("is larger than 64 MB"), std::string::npos);
            EXPECT_EQ(r.messages[2].rfind("Warning - Multiple clickers Registered with one Student|", 0),
                      0u);
            // The 10 loaded sessions are the ones left once the empty, unreadable and too-large
            // files are skipped.
            EXPECT_EQ(r.sessions.size(), 10u);  // 13 files: one empty, one unreadable, one too large
        }
        if (std::string(c.name) == "more than 99 session files") {
            EXPECT_TRUE(has("Too many log files, only able to load the first 99"));
            EXPECT_EQ(r.sessions.size(), 99u);
        }
        if (std::string(c.name) == "more than 4000 students") {
            EXPECT_TRUE(has("Too many students, only able to load the first 4000"));
            EXPECT_EQ(r.rows.size(), static_cast<std::size_t>(kMaxStudents));
        }
    }
}

// ---- Rewriting every session ----

std::map<std::string, std::string> SessionFiles(const fs::path& folder) {
    // Only regular files are kept, so the folder named like a session file is left out; the map
    // sorts by file name.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder / "SessionData"))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = test::ReadBytes(entry.path());
    return files;
}

struct RewriteResult {
    // True only when every session was written.
    bool allWritten = false;
    std::map<std::string, std::string> files;
    std::vector<std::string> messages;
    std::vector<std::string> progress;
};

// The rewrite of every session that writes each with SaveSessionFile's remote option.
LectureUpdate UpdateWithOption(const std::string& remote, const std::string& clear,
                               bool deleteVotes) {
    // deleteVotes wins over clear, and a non-empty clear means detach, matching the arguments the
    // reference loop passes to SaveSessionFile.
    if (deleteVotes) return LectureUpdate::DeleteVotesOf(remote).WithoutReload();
    if (!clear.empty()) return LectureUpdate::DetachVotesOf(remote).WithoutReload();
    return LectureUpdate::RewriteOnly().WithoutReload();
}

// Loads a copy of the course and rewrites it with the remote option on `threads` threads (0: the
// reference loop of single-session reads, scorings and writes).
RewriteResult Rewrite(const fs::path& source, int threads, const std::string& remote,
                      const std::string& clear, bool deleteVotes,
                      const std::function<void(const fs::path&)>& spoil = {}) {
    TestCourse t;
    // Each run copies the source into its own folder, so every run starts from the same bytes and
    // no run sees another's writes.
    test::CopyTree(source, t.dir.path());
    // Thread count 0 still loads with one thread; only the rewrite differs.
    t.course.SessionThreads = threads == 0 ? 1 : threads;
    OpenCourse(t, t.dir.path(), 1);
    LoadSessionData(t.course);
    // The spoiling happens after the load and before the rewrite, so the file changes between
    // reading and writing.
    if (spoil) spoil(t.dir.path());
    // Load messages are dropped, so only the rewrite's messages are compared.
    t.messages.shown.clear();
    t.progress.messages.clear();
    RewriteResult r;
    if (threads > 0) {
        r.allWritten = UpdateLectures(t.course, UpdateWithOption(remote, clear, deleteVotes));
    } else {
        r.allWritten = true;
        for (int k = 1; k <= t.course.SessionCount; ++k) {
            const fs::path path = t.course.CourseFile("SessionData") / t.course.SessionFiles[k];
            LoadSessionFile(t.course, path);
            ComputeSessionScores(t.course);
            // SaveSessionFile comes first in the &&, so it still runs for every later session
            // after one fails; reversed, short-circuiting would skip the rest.
            r.allWritten = SaveSessionFile(t.course, path, remote, clear, deleteVotes) && r.allWritten;
        }
    }
    r.files = SessionFiles(t.dir.path());
    // Only the text is kept, with each run's own folder replaced by "<course>" so runs in
    // different folders compare equal.
    for (const auto& m : t.messages.shown) r.messages.push_back(Replace(m.text, t.dir.path().string(), "<course>"));
    r.progress = t.progress.messages;
    return r;
}

TEST(ParallelRewrite, AnyNumberOfThreadsWritesTheSameBytes) {
    test::TempDir source;
    Generate(source.path(), 150, 12, 5);
    // Without the too-large file, all three options are compared on the same set of written files.
    AddEdges(source.path(), false);  // a file too large to read takes no part in a rewrite
    struct Option {
        const char* what;
        std::string remote;
        std::string clear;
        bool deleteVotes;
    };
    const Option options[] = {
        {"no remote option", "", "", false},
        {"votes of a remote deleted", "EXTRA0", "", true},
        {"a remote detached from its student", "HAND1", "x", false},
    };
    for (const Option& o : options) {
        SCOPED_TRACE(o.what);
        const RewriteResult reference = Rewrite(source.path(), 0, o.remote, o.clear, o.deleteVotes);
        // The session cut short on reading is the one file left as it was.
        EXPECT_FALSE(reference.allWritten);
        ASSERT_EQ(reference.messages.size(), 1u);
        EXPECT_NE(reference.messages[0].find("holds more questions or vote lines"), std::string::npos);
        // The first thread count's run is made once and reused in the loop.
        const RewriteResult first = Rewrite(source.path(), kThreadCounts[0], o.remote, o.clear, o.deleteVotes);
        for (int threads : kThreadCounts) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            const RewriteResult r = threads == kThreadCounts[0]
                                        ? first
                                        : Rewrite(source.path(), threads, o.remote, o.clear, o.deleteVotes);
            EXPECT_EQ(r.allWritten, reference.allWritten);
            EXPECT_EQ(r.messages, reference.messages);
            ASSERT_EQ(r.files.size(), reference.files.size());
            for (const auto& [name, bytes] : reference.files) EXPECT_TRUE(r.files.at(name) == bytes) << name;
            // Progress is compared with the first threaded run, not the reference loop, which
            // shows no progress of its own.
            EXPECT_EQ(r.progress, first.progress);
        }
        EXPECT_EQ(first.progress.back(), "Refreshing Data....!");
    }
}

TEST(ParallelRewrite, ASessionNotWrittenIsReportedAloneAndTheOthersAreWritten) {
    test::TempDir source;
    Generate(source.path(), 60, 8, 4);
    // The spoilt file is session 3 of the generated course.
    const std::string spoilt = tools::GeneratedSessionFileName(3);
    const std::string shown = "<course>/SessionData/" + spoilt;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"read-only since the load",
         [&](const fs::path& file) {
             // Removing every write bit makes the file read-only after it has been loaded.
             fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
         },
         {"Unable to store changes to file " + shown + " Changes not saved!\r\nReason: the file is read-only."}},
        {"grown too large to read since the load",
         [&](const fs::path& file) { fs::resize_file(file, kMaxSessionFileBytes + 1); },
         {"The file " + shown + " is larger than 64 MB, too large to be a course file. Velmora did "
                                "not read it and will not change it.",
          "Unable to store changes to file " + shown +
              " Changes not saved!\r\nReason: the file could not be read as a session (missing, emptied or "
              "unreadable), so it was left as it is."}},
    };
    // Without spoiling, every session must be written; these bytes are what the unspoilt files
    // must match.
    const RewriteResult reference = Rewrite(source.path(), 0, "", "", false);
    ASSERT_TRUE(reference.allWritten);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int threads : kThreadCounts) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            std::string before;
            const RewriteResult r = Rewrite(source.path(), threads, "", "", false, [&](const fs::path& folder) {
                const fs::path file = folder / "SessionData" / spoilt;
                c.spoil(file);
                // The bytes are taken after spoiling, so the check below shows the rewrite left
                // the spoilt file exactly as it was.
                before = test::ReadBytes(file);
            });
            EXPECT_FALSE(r.allWritten);
            EXPECT_EQ(r.messages, c.messages);
            // A failed session must keep the success message from appearing at all.
            EXPECT_EQ(std::count(r.progress.begin(), r.progress.end(), "Lectures Updated Sucessfully"), 0);
            for (const auto& [name, bytes] : reference.files) {
                if (name == spoilt)
                    EXPECT_TRUE(r.files.at(name) == before);
                else
                    EXPECT_TRUE(r.files.at(name) == bytes) << name;
            }
        }
    }
}

}  // namespace
}  // namespace velmora
