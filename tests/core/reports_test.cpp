// The report pages: the five kinds of page of a small course against pages written by hand,
// the page frame's failures, a session file that no longer reads as the session the gradebook
// holds, the student identity in every mode, escaping of course text, and the roundings and
// limits of the session pages.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cms/CourseSystemTable.h"
#include "core/Config.h"
#include "core/Files.h"
#include "core/Gradebook.h"
#include "core/Limits.h"
#include "core/Registrations.h"
#include "gradebook/SessionEdit.h"
#include "registration/GhostRemotes.h"
#include "reports/ReportFrame.h"
#include "reports/ReportPages.h"
#include "reports/Reports.h"
#include "scoring/ScoringSession.h"
#include "tests/support/Fakes.h"
#include "tests/support/SystemConditions.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(VELMORA_TEST_DATA) / "reports";

// Opens a course folder the way start-up does for the report command: settings, course name,
// registrations, the general roster, every session, and the folder name the main window sets.
void OpenCourse(test::TestCourse& t, const fs::path& folder) {
    Course& c = t.course;
    c.CoursePath = folder;
    c.ProgramFolder = folder;
    ReadConfigFile(c);
    LoadCourseName(c);
    LoadRemoteIDFile(c, c.CourseFile("SessionData/RemoteID.csv"));
    SelectCourseSystem(c, GetConfigValue(c, "CMS", "General"));
    LoadSessionData(c);
    c.CourseFolderName = FolderName(folder);
    EnsureFolder(c.CourseFile("Reports"));
    t.messages.shown.clear();
    t.progress.messages.clear();
}

// The first line in which two pages differ, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::size_t line = 1;
    std::size_t start = 0;
    while (true) {
        const std::size_t e = expected.find("\r\n", start);
        const std::size_t a = actual.find("\r\n", start);
        const std::string el = expected.substr(start, e == std::string::npos ? std::string::npos : e - start);
        const std::string al = actual.substr(start, a == std::string::npos ? std::string::npos : a - start);
        if (el != al || e != a)
            return "line " + std::to_string(line) + "\n expected: |" + el + "|\n   actual: |" + al + "|";
        if (e == std::string::npos) return "the pages end differently";
        start = e + 2;
        ++line;
    }
}

void ExpectPage(const fs::path& written, const std::string& expectedName) {
    ASSERT_TRUE(fs::exists(written)) << written;
    const std::string expected = test::ReadBytes(kData / "expected" / expectedName);
    const std::string actual = test::ReadBytes(written);
    EXPECT_TRUE(actual == expected) << expectedName << ": " << FirstDifference(expected, actual);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SmallCourse : public ::testing::Test {
protected:
    void SetUp() override {
        folder = t.dir.path() / "Phys 101";
        test::CopyTree(kData / "course", folder);
        OpenCourse(t, folder);
    }
    test::TestCourse t;
    fs::path folder;
};

TEST_F(SmallCourse, EveryKindOfPageComesOutAsWritten) {
    ASSERT_EQ(t.course.SessionCount, 3);
    ASSERT_EQ(t.course.StudentCount, 5);
    t.course.ReportStudentInfoMode = 0;

    WriteAllReports(t.course);

    EXPECT_TRUE(t.messages.shown.empty());
    ExpectPage(folder / "Reports" / "SessionSummary_1.html", "SessionSummary_1.html");
    ExpectPage(folder / "Reports" / "SessionDetail_1.html", "SessionDetail_1.html");
    ExpectPage(folder / "Term_Session Summary and Review.html", "Term_Session Summary and Review.html");
    ExpectPage(folder / "Student Voting Data.html", "Student Voting Data.html");
    ExpectPage(folder / "Reports" / "StudentTermReport.html", "StudentTermReport.html");
    // Every session has both pages, the excluded one too.
    for (int s = 1; s <= 3; ++s) {
        EXPECT_TRUE(fs::exists(folder / "Reports" / ("SessionSummary_" + std::to_string(s) + ".html")));
        EXPECT_TRUE(fs::exists(folder / "Reports" / ("SessionDetail_" + std::to_string(s) + ".html")));
    }
    // The loaded session is the last one read.
    EXPECT_EQ(t.course.Session.Questions[1].Name, "Q1 Review");

    const std::vector<std::string>& p = t.progress.messages;
    const std::vector<std::string> expected = {
        "Checking Session Information - 1 Of 3",
        "Checking Session Information - 2 Of 3",
        "Checking Session Information - 3 Of 3",
        "Gathering Lecture Summary - 1 Of 3",
        "Gathering Lecture Summary - 2 Of 3",
        "Gathering Lecture Summary - 3 Of 3",
        "Exporting Term Summary",
        "Exporting Term Summary Steps 0 Of 3",
        "Exporting Term Summary Steps 0 Of 3 (Reading Sessions :- 1 Of 3)",
    };
    ASSERT_GE(p.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(p.begin(), p.begin() + static_cast<long>(expected.size())), expected);
    for (const char* step : {"Exporting Term Summary Steps 2 Of 3 (Writing Sessions :- 3 Of 3)",
                             "Exporting Term Summary Steps 3 Of 3",
                             "Exporting Student Voting Report Steps 1 Of 3",
                             "Finalizing Student Voting Report 3 Of 3",
                             "Student Term Report Report 0 Of 3 (Reading Session(s)2 Of 3)",
                             "Student Term Report Report 1 Of 3 (Writing Session(s) 3 Of 3)",
                             "Student Term Report Report 2 Of 3 (Writing Student(s) Info5 Of 5)"})
        EXPECT_NE(std::find(p.begin(), p.end(), step), p.end()) << step;
    EXPECT_EQ(p.back(), "Finalizing Report");
    EXPECT_EQ(t.progress.bars.back(), (std::pair<int32_t, int32_t>(3, 3)));
}

TEST_F(SmallCourse, EachWriterAloneWritesTheSamePage) {
    t.course.ReportStudentInfoMode = 0;
    ReportRun run(t.course);
    WriteSessionSummaryReport(run, 1);
    WriteSessionDetailReport(run, 1);
    ExpectPage(folder / "Reports" / "SessionSummary_1.html", "SessionSummary_1.html");
    ExpectPage(folder / "Reports" / "SessionDetail_1.html", "SessionDetail_1.html");

    ReportRun fresh(t.course);
    WriteStudentTermReport(fresh);
    ExpectPage(folder / "Reports" / "StudentTermReport.html", "StudentTermReport.html");
    ReportRun again(t.course);
    WriteTermSummaryReport(again);
    ExpectPage(folder / "Term_Session Summary and Review.html", "Term_Session Summary and Review.html");
    ExpectPage(folder / "Student Voting Data.html", "Student Voting Data.html");
}

TEST_F(SmallCourse, APageThatCannotBeWrittenKeepsItsOldCopyAndTheRunGoesOn) {
    const fs::path page = folder / "Reports" / "SessionDetail_2.html";
    test::WriteBytes(page, "old page");
    fs::permissions(page, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    WriteAllReports(t.course);

    EXPECT_EQ(test::ReadBytes(page), "old page");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].text, "Error opening html summary file\r\nReason: the file is read-only.");
    EXPECT_EQ(t.messages.shown[0].title, "");
    EXPECT_EQ(t.messages.shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::None);
    // The pages after it are written.
    EXPECT_TRUE(fs::exists(folder / "Reports" / "SessionSummary_3.html"));
    ExpectPage(folder / "Reports" / "StudentTermReport.html", "StudentTermReport.html");
}

// The term pages are built beside the last session pages; their progress and their failures are
// still shown after every session's, page by page in the run's order, and the pages that can be
// written are.
TEST_F(SmallCourse, TermPageFailuresAndProgressComeAfterTheSessionsInTheRunsOrder) {
    t.course.SessionThreads = 3;
    test::TempDir elsewhere;
    test::WriteBytes(elsewhere.path() / "outside.html", "outside");
    fs::create_directory(folder / "Reports" / "SessionDetail_3.html");
    fs::create_symlink(elsewhere.path() / "outside.html", folder / "Term_Session Summary and Review.html");
    const fs::path voting = folder / "Student Voting Data.html";
    test::WriteBytes(voting, "old page");
    fs::permissions(voting, fs::perms(0444));
    fs::create_directory(folder / "Reports" / "StudentTermReport.html");

    WriteAllReports(t.course);

    std::vector<std::string> shown;
    for (const auto& m : t.messages.shown) shown.push_back(m.text);
    const std::string error = "Error opening html summary file\r\n";
    EXPECT_EQ(shown, (std::vector<std::string>{
                         error + "Reason: is a directory.",
                         error + "The file is a link to a place outside the course folder; Velmora "
                                 "writes only inside the course folder.",
                         error + "Reason: the file is read-only.", error + "Reason: is a directory."}));
    EXPECT_EQ(test::ReadBytes(elsewhere.path() / "outside.html"), "outside");
    EXPECT_EQ(test::ReadBytes(voting), "old page");
    EXPECT_EQ(test::ReadBytes(folder / "Reports" / "SessionSummary_3.html").substr(0, 6), "<html>");
    EXPECT_TRUE(fs::is_empty(folder / "Reports" / "StudentTermReport.html"));
    EXPECT_EQ(t.course.Session.Questions[1].Name, "Q1 Review");  // the last session stays loaded

    const std::vector<std::string>& steps = t.progress.messages;
    const auto at = [&](const std::string& text) {
        return std::find(steps.begin(), steps.end(), text) - steps.begin();
    };
    const auto lastAt = [&](const std::string& text) {
        return steps.rend() - std::find(steps.rbegin(), steps.rend(), text) - 1;
    };
    const std::vector<std::ptrdiff_t> order = {
        lastAt("Gathering Lecture Summary - 3 Of 3"),
        at("Exporting Term Summary"),
        at("Exporting Term Summary Steps 0 Of 3"),
        lastAt("Exporting Term Summary Steps 3 Of 3"),
        at("Exporting Student Voting Report Steps 0 Of 3"),
        lastAt("Finalizing Student Voting Report 3 Of 3"),
        at("Student Term Report Report 0 Of 3 (Reading Session(s)1 Of 3)"),
        lastAt("Finalizing Report")};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_TRUE(order[i] >= 0 && order[i] < static_cast<std::ptrdiff_t>(steps.size())) << i;
        if (i > 0) EXPECT_LT(order[i - 1], order[i]) << i;
    }
    EXPECT_EQ(steps.back(), "Finalizing Report");
}

// A session file grown past the cap since the course was loaded: the page workers read it while
// the main thread records it as reported; it is reported once, and the pages of every other
// session come out as they did before. (A data race between the two, if any, shows under
// ThreadSanitizer.)
TEST_F(SmallCourse, ASessionGrownTooLargeIsReportedOnceAndTheOtherPagesAreWritten) {
    t.course.ReportStudentInfoMode = 0;
    t.course.SessionThreads = 3;
    WriteAllReports(t.course);
    std::vector<std::string> before;
    for (const char* page : {"SessionSummary_2.html", "SessionDetail_2.html", "SessionSummary_3.html",
                             "SessionDetail_3.html"})
        before.push_back(test::ReadBytes(folder / "Reports" / page));

    const fs::path grown = folder / "SessionData" / t.course.SessionFiles[1];
    fs::resize_file(grown, kMaxSessionFileBytes + 1);  // sparse: nothing is written to the disk
    t.messages.shown.clear();
    WriteAllReports(t.course);

    // The file's size, then the session whose pages were kept.
    ASSERT_EQ(t.messages.shown.size(), 2u);
    EXPECT_EQ(t.messages.shown[0].text, TooLargeMessage(grown, kMaxSessionFileBytes));
    EXPECT_TRUE(Contains(t.messages.shown[1].text, grown.string() + ": it is larger than 64 MB."));
    EXPECT_EQ(t.course.TooLargeReported.count(grown.string()), 1u);
    std::vector<std::string> after;
    for (const char* page : {"SessionSummary_2.html", "SessionDetail_2.html", "SessionSummary_3.html",
                             "SessionDetail_3.html"})
        after.push_back(test::ReadBytes(folder / "Reports" / page));
    EXPECT_TRUE(after == before);
    EXPECT_TRUE(fs::exists(folder / "Reports" / "StudentTermReport.html"));
    EXPECT_EQ(t.course.Session.Questions[1].Name, "Q1 Review");  // the last session stays loaded

    // Its size is reported once: the next run only names the session again.
    t.messages.shown.clear();
    WriteAllReports(t.course);
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_TRUE(Contains(t.messages.shown[0].text, grown.string() + ": it is larger than 64 MB."));
}

// ---------------------------------------------------------------------------------------------
// A session file that no longer reads as the session the gradebook holds

const std::array<const char*, 5> kPagesKept = {
    "Reports/SessionSummary_2.html", "Reports/SessionDetail_2.html",
    "Term_Session Summary and Review.html", "Student Voting Data.html",
    "Reports/StudentTermReport.html"};

std::vector<std::string> PagesKept(const fs::path& folder) {
    std::vector<std::string> pages;
    for (const char* page : kPagesKept) pages.push_back(test::ReadBytes(folder / page));
    return pages;
}

std::string SessionTwoLine(const fs::path& file, const std::string& reason) {
    const std::string head =
        "These sessions could not be read as they were when the course was loaded:\r\n";
    return head + "Session 2 (09/05/2024), " + file.string() + ": " + reason + ".\r\n";
}

// The texts of the messages of a report run of the course. Made as "nobody" when asked and this
// test runs as root, whom file permissions do not stop; nullopt when that user cannot be had.
std::optional<std::vector<std::string>> RunReports(test::TestCourse& t, bool asAnotherUser) {
    t.messages.shown.clear();
    if (!asAnotherUser || !test::IsRoot()) {
        WriteAllReports(t.course);
        std::vector<std::string> texts;
        for (const auto& m : t.messages.shown) texts.push_back(m.text);
        return texts;
    }
    // The child tells its messages through a file, one after another, each ended by \x1e.
    const fs::path told = t.dir.path() / "told";
    const int result = test::AsNobody([&] {
        try {
            WriteAllReports(t.course);
            std::string texts;
            for (const auto& m : t.messages.shown) texts += m.text + '\x1e';
            test::WriteBytes(told, texts);
            return 0;
        } catch (const std::exception&) {
            return 1;
        }
    });
    if (result == test::kCannotDropPrivileges) return std::nullopt;
    EXPECT_EQ(result, 0);
    std::vector<std::string> texts;
    if (!fs::exists(told)) return texts;
    const std::string all = test::ReadBytes(told);
    for (std::size_t start = 0, end; (end = all.find('\x1e', start)) != std::string::npos;
         start = end + 1)
        texts.push_back(all.substr(start, end - start));
    return texts;
}

// Session 2 (one question, two vote lines) as the polling program leaves it when it polls one
// more question in the same lecture, or when one more remote votes.
const char* const kSessionTwoWithAQuestionAdded =
    "Scoring,  Performance =  1 , Participation =  .25 , Min Reply =  1 , Min Correct =  0 ,\"\"\r\n"
    "Question, , ,\"Q1 Currents\" ,Score   ,  Final Answer Time, Number of Attempts, First Response,  Time  "
    ",\"Q2 Added\" ,Score   ,  Final Answer Time, Number of Attempts, First Response,  Time \r\n"
    "Start Time, ,  ,09:33:00 AM,, , , , ,09:36:00 AM,, , , ,\r\n"
    "Stop Time, , ,09:34:00 AM,, , , , ,09:37:00 AM,, , , ,\r\n"
    "Correct Answer, , ,2,, , , , ,1,, , , ,\r\n"
    "Response A,    ,   , 1 , 0 ,, , , , 2 , 2 ,, , , ,\r\n"
    "Response B,    ,   , 1 , 2 ,, , , , 0 , 0 ,, , , ,\r\n"
    "Response C,    ,   , 0 , 0 ,, , , , 0 , 0 ,, , , ,\r\n"
    "Response D,    ,   , 0 , 0 ,, , , , 0 , 0 ,, , , ,\r\n"
    "Response E,    ,   , 0 , 0 ,, , , , 0 , 0 ,, , , ,\r\n"
    "#1A2B3C, , 3.25 ,B ,  2  ,  10  ,  1  , B ,  10  , A ,  2  ,  10  ,  1  , A ,  10  , \r\n"
    "#7A8B9C, , 2.25 ,A ,  0  ,  10  ,  1  , A ,  10  , A ,  2  ,  10  ,  1  , A ,  10  , ";
const char* const kChanged = "the file changed since the course was loaded";
const char* const kVoteLineAppended = "\r\n#4D5E6F, , 2.25 ,B ,  2  ,  10  ,  1  , B ,  10  , ";

// The first n lines of a file (the lines kept without the line end after the last).
void KeepLines(const fs::path& file, std::size_t n) {
    const std::string bytes = test::ReadBytes(file);
    std::size_t end = 0;
    for (std::size_t i = 0; i < n && end != std::string::npos; ++i)
        end = bytes.find("\r\n", end + (i ? 2 : 0));
    test::WriteBytes(file, bytes.substr(0, end));
}

// Session 2 changed after the course was loaded. Its pages and the three term pages (which add
// up every session's points, and the gradebook holds no session's points) stay byte for byte as
// the last run left them; one message names the session and why; the other sessions' pages are
// written. A file that still holds a session, but other bytes than the gradebook's column was
// read from, counts as changed: its pages would not agree with the gradebook.
TEST(ReportPages, ASessionThatCannotBeReadAsLoadedKeepsItsPagesAndTheTermPages) {
    struct Case {
        const char* what;
        void (*change)(const fs::path&);
        const char* reason;
        bool shutsOutTheUser;  // chmod 000
        bool sizeToldFirst;    // the file's size is told first, as for every file too large
    };
    const Case cases[] = {
        {"removed", [](const fs::path& f) { fs::remove(f); }, "the file is missing", false, false},
        {"unreadable", [](const fs::path& f) { fs::permissions(f, fs::perms::none); },
         "it could not be opened or read", true, false},
        {"grown past the size cap",
         [](const fs::path& f) { fs::resize_file(f, kMaxSessionFileBytes + 1); },
         "it is larger than 64 MB", false, true},
        {"no longer a session", [](const fs::path& f) { test::WriteBytes(f, "Scoring\r\n"); },
         "it no longer holds a session", false, false},
        {"a question added",
         [](const fs::path& f) { test::WriteBytes(f, kSessionTwoWithAQuestionAdded); }, kChanged,
         false, false},
        {"votes appended",
         [](const fs::path& f) { test::WriteBytes(f, test::ReadBytes(f) + kVoteLineAppended); },
         kChanged, false, false},
        {"cut to its header", [](const fs::path& f) { KeepLines(f, 10); }, kChanged, false, false},
        {"cut to half", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
         kChanged, false, false},
    };
    bool skipped = false;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::TestCourse t;
        const fs::path folder = t.dir.path() / "Phys 101";
        test::CopyTree(kData / "course", folder);
        OpenCourse(t, folder);
        t.course.ReportStudentInfoMode = 0;
        t.course.SessionThreads = 3;
        WriteAllReports(t.course);
        const std::vector<std::string> before = PagesKept(folder);
        test::WriteBytes(folder / "Reports" / "SessionSummary_1.html", "stale");
        if (k.shutsOutTheUser && test::IsRoot()) {
            // Everything the run reads and writes is open to the other user but the session.
            fs::permissions(t.dir.path(), fs::perms::all);
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                fs::permissions(entry.path(),
                                entry.is_directory() ? fs::perms::all : fs::perms(0666));
            fs::permissions(folder, fs::perms::all);
        }
        const fs::path file = folder / "SessionData" / "L2409050930.csv";
        k.change(file);

        const std::optional<std::vector<std::string>> shown = RunReports(t, k.shutsOutTheUser);
        if (!shown) {
            skipped = true;
            continue;
        }

        std::vector<std::string> expected;
        if (k.sizeToldFirst) expected.push_back(TooLargeMessage(file, kMaxSessionFileBytes));
        expected.push_back(
            SessionTwoLine(file, k.reason) +
            "Their summary and detail pages were left as they were, and so were the term pages "
            "(Term_Session Summary and Review.html, Student Voting Data.html and "
            "Reports/StudentTermReport.html), which need the figures of every session. Open the "
            "course again to bring the pages up to date.");
        EXPECT_EQ(*shown, expected);
        const std::vector<std::string> after = PagesKept(folder);
        for (std::size_t i = 0; i < kPagesKept.size(); ++i)
            EXPECT_TRUE(after[i] == before[i])
                << kPagesKept[i] << ": " << FirstDifference(before[i], after[i]);
        ExpectPage(folder / "Reports" / "SessionSummary_1.html", "SessionSummary_1.html");
    }
    if (skipped)
        GTEST_SKIP() << "unreadable file: cannot run as another user here, and root reads any file";
}

// The program's own rewrites of a session (Set and Close, a rename, deleting the votes of an
// unregistered remote) leave the file as the gradebook holds it: the next run writes its pages.
// Sessions changed by something else are each named in the run's one box.
TEST_F(SmallCourse, OwnRewritesGetNewPagesAndEveryChangedSessionIsNamed) {
    t.course.ReportStudentInfoMode = 0;
    t.course.SessionThreads = 2;
    WriteAllReports(t.course);
    const char* const pages[] = {"Reports/SessionSummary_1.html", "Reports/SessionSummary_2.html",
                                 "Reports/SessionSummary_3.html", "Reports/SessionDetail_2.html",
                                 "Term_Session Summary and Review.html",
                                 "Reports/StudentTermReport.html"};
    const auto staleEveryPage = [&] {
        for (const char* page : pages) test::WriteBytes(folder / page, "stale");
    };
    const auto isStale = [&](const char* page) { return test::ReadBytes(folder / page) == "stale"; };

    // The unregistered remote ABC123 of session 1 loses its votes (every session is rewritten and
    // the course loaded again).
    GhostRemoteList ghosts;
    BuildGhostRemoteList(t.course, ghosts);
    ASSERT_EQ(ghosts.Count, 1);
    SelectAllGhosts(ghosts, true);
    ASSERT_TRUE(DeleteGhostRemoteVotes(t.course, ghosts));
    // Session 1 re-scored: answer D of its first question is worth 1 now.
    ScoringSession scoring(t.course);
    ASSERT_TRUE(scoring.Open(1));
    scoring.Tables().Questions[1].Points[4] = 1;
    ASSERT_TRUE(scoring.SetAndClose());
    // Session 2 renamed.
    ASSERT_TRUE(RenameSession(t.course, t.course.SessionFiles[2], "Circuits"));
    t.messages.shown.clear();
    staleEveryPage();

    WriteAllReports(t.course);

    EXPECT_TRUE(t.messages.shown.empty());
    for (const char* page : pages) EXPECT_FALSE(isStale(page)) << page;
    EXPECT_FALSE(Contains(test::ReadBytes(folder / "Reports/SessionDetail_1.html"), "ABC123"));

    // Now the polling program appends a vote line to session 1 and session 3 is cut to its header.
    const fs::path one = folder / "SessionData" / t.course.SessionFiles[1];
    const fs::path three = folder / "SessionData" / t.course.SessionFiles[3];
    test::WriteBytes(one, test::ReadBytes(one) + kVoteLineAppended);
    KeepLines(three, 10);
    t.messages.shown.clear();
    staleEveryPage();

    WriteAllReports(t.course);

    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_TRUE(Contains(t.messages.shown[0].text, "Session 1 (Tides), " + one.string() + ": " +
                                                       kChanged + ".\r\nSession 3 (09/05/2024-2), " +
                                                       three.string() + ": " + kChanged + ".\r\n"))
        << t.messages.shown[0].text;
    for (const char* page : {"Reports/SessionSummary_1.html", "Reports/SessionSummary_3.html",
                             "Term_Session Summary and Review.html", "Reports/StudentTermReport.html"})
        EXPECT_TRUE(isStale(page)) << page;
    EXPECT_FALSE(isStale("Reports/SessionSummary_2.html"));
    EXPECT_FALSE(isStale("Reports/SessionDetail_2.html"));
}

// The page writers called one by one keep their pages too, each telling which page it kept.
TEST_F(SmallCourse, EachWriterAloneKeepsItsPageWhileASessionCannotBeRead) {
    t.course.ReportStudentInfoMode = 0;
    WriteAllReports(t.course);
    const std::vector<std::string> before = PagesKept(folder);
    const fs::path file = folder / "SessionData" / "L2409050930.csv";
    fs::remove(file);
    t.messages.shown.clear();

    ReportRun run(t.course);
    WriteSessionSummaryReport(run, 2);
    WriteSessionDetailReport(run, 2);
    WriteTermSummaryReport(run);  // it would go on to the student voting data page
    WriteStudentVotingDataReport(run);
    WriteStudentTermReport(run);

    EXPECT_TRUE(PagesKept(folder) == before);
    std::vector<std::string> shown;
    for (const auto& m : t.messages.shown) {
        shown.push_back(m.text);
        EXPECT_EQ(m.title, "");
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
        EXPECT_EQ(m.icon, MsgIcon::None);
    }
    const std::string line = SessionTwoLine(file, "the file is missing");
    const std::string end = " Open the course again to bring the pages up to date.";
    const std::string every = " was left as it was, as it needs the figures of every session.";
    EXPECT_EQ(shown, (std::vector<std::string>{
                         line + "The page Reports/SessionSummary_2.html was left as it was." + end,
                         line + "The page Reports/SessionDetail_2.html was left as it was." + end,
                         line + "The page Term_Session Summary and Review.html" + every + end,
                         line + "The page Student Voting Data.html" + every + end,
                         line + "The page Reports/StudentTermReport.html" + every + end}));
}

TEST_F(SmallCourse, WithoutAReportsFolderNoPageOfItIsWritten) {
    fs::remove_all(folder / "Reports");
    ReportRun run(t.course);
    WriteSessionSummaryReport(run, 2);

    EXPECT_FALSE(fs::exists(folder / "Reports"));
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].text, "Error opening html summary file\r\nReason: no such file or directory.");
    // The session is still loaded and scored.
    EXPECT_EQ(t.course.Session.Questions[1].Name, "Q1 Currents");
    EXPECT_EQ(t.course.Session.Questions[0].MaxPoints, 1);
}

TEST(ReportPages, ACourseWithoutSessionsGetsItsTermPagesOnly) {
    test::TestCourse t;
    t.WriteFile("Roster.Txt", "Abbott,Ann,S100\r\n");
    OpenCourse(t, t.dir.path());
    ASSERT_EQ(t.course.SessionCount, 0);
    WriteAllReports(t.course);

    EXPECT_TRUE(t.messages.shown.empty());
    const std::string term = t.ReadFile("Term_Session Summary and Review.html");
    EXPECT_TRUE(Contains(term, "Total Number of Sessions: <B> 0  </B>"));
    EXPECT_TRUE(Contains(term, "Available Points for Term: <B>0.00</B>"));
    EXPECT_TRUE(Contains(t.ReadFile("Student Voting Data.html"), "Available Points for Term: <B> 0 </B>"));
    const std::string student = t.ReadFile("Reports/StudentTermReport.html");
    EXPECT_TRUE(Contains(student, "<td colspan= 2  align=left>"));
    EXPECT_TRUE(Contains(student, "<B>Abbott, Ann, S100 </B> </font> <br><font face = \"Trebuchet MS\">Total: 0.00"
                                  "</font></td>\r\n<td align=center><font face = \"Trebuchet MS\">0% </font></td>\r\n</tr>"));
}

TEST(ReportFrame, ClosedOrFailedPagesWriteNothing) {
    test::TestCourse t;
    ReportPage page(t.course, &t.messages);
    page.CloseReportFile();  // nothing open: no error
    EXPECT_FALSE(page.ReportFileOpen());
    EXPECT_TRUE(t.messages.shown.empty());

    page.OpenReportFile(t.dir.path() / "Missing" / "x.html");
    EXPECT_FALSE(page.ReportFileOpen());
    page.WriteReportHeader("Student Term");
    page.WriteReportFooter();
    page.CloseReportFile();
    EXPECT_TRUE(page.Bytes().empty());
    EXPECT_FALSE(fs::exists(t.dir.path() / "Missing"));
    EXPECT_EQ(t.messages.shown.size(), 1u);
}

TEST(ReportFrame, HtmlTextEscapesMarkupAndLeavesOrdinaryTextAlone) {
    EXPECT_EQ(HtmlText("Coastal Ecology 214 - Fall 2024"), "Coastal Ecology 214 - Fall 2024");
    EXPECT_EQ(HtmlText("Nu\xF1" "ez, Jr."), "Nu\xF1" "ez, Jr.");
    EXPECT_EQ(HtmlText("<b>Tom & \"Jerry\"</b>"), "&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;");
    EXPECT_EQ(LinkText("Phys 101", true), "Phys 101");
    EXPECT_EQ(LinkText("Phys 101", false), "Phys%20101");
    EXPECT_EQ(LinkText("A&B #1?\"x\">", true), "A&amp;B %231%3F%22x%22%3E");
    EXPECT_EQ(LinkText("F\xC3\xADsica", true), "F%C3%ADsica");
    EXPECT_EQ(LinkText("Fall\\2024", true), "Fall%5C2024");  // browsers take a backslash for "/"
}

TEST_F(SmallCourse, LinksNameEachFileAsItIsSpelledOnDisk) {
    // A screenshot kept as .JPG, older pages under other letter cases, a backslash in the course
    // folder's name.
    test::WriteBytes(folder / "Images" / "L2409030930_Q1.JPG", "picture");
    test::WriteBytes(folder / "Images" / "l2409030930_c1.jpg", "chart");
    test::WriteBytes(folder / "Reports" / "SESSIONSUMMARY_1.html", "old");
    test::WriteBytes(folder / "Reports" / "sessiondetail_2.HTML", "old");
    test::WriteBytes(folder / "term_session summary and review.html", "old");
    t.course.CourseFolderName = "Fall\\Phys 101";

    WriteAllReports(t.course);

    EXPECT_TRUE(t.messages.shown.empty());
    const std::string summary = test::ReadBytes(folder / "Reports" / "SESSIONSUMMARY_1.html");
    EXPECT_TRUE(Contains(summary, "<img SRC=../Images/L2409030930_Q1.JPG align=center>"));
    EXPECT_TRUE(Contains(summary, "<img SRC=../Images/l2409030930_c1.jpg align=center>"));
    EXPECT_TRUE(Contains(summary, "<img SRC=../Images/L2409030930_Q3.jpg align=center>"));  // missing: as named
    EXPECT_TRUE(Contains(summary, "<A HREF=../term_session%20summary%20and%20review.html> "));
    EXPECT_FALSE(fs::exists(folder / "Reports" / "SessionSummary_1.html"));
    EXPECT_TRUE(Contains(test::ReadBytes(folder / "Reports" / "SessionDetail_1.html"),
                         "<A HREF=\"../Reports/SESSIONSUMMARY_1.html#Q1\">"));
    const std::string term = test::ReadBytes(folder / "term_session summary and review.html");
    EXPECT_TRUE(Contains(term, "<A HREF=\"../Fall%5CPhys 101/Reports/SESSIONSUMMARY_1.html\">"));
    EXPECT_TRUE(Contains(test::ReadBytes(folder / "Student Voting Data.html"),
                         "<A HREF=\"../Fall%5CPhys 101/Reports/sessiondetail_2.HTML\">"));
    EXPECT_TRUE(Contains(test::ReadBytes(folder / "Reports" / "StudentTermReport.html"),
                         "<A HREF=\"../Reports/sessiondetail_2.HTML\" > "));
}

// A course whose texts carry markup: each goes into the pages as text.
TEST(ReportPages, CourseTextIsEscapedWhereItGoesIntoAPage) {
    test::TestCourse t;
    const fs::path folder = t.dir.path() / "A&B";
    test::CopyTree(kData / "course", folder);
    test::WriteBytes(folder / "SessionData" / "Config.csv",
                     "\"CMS\" ,\"General\" ,\"\"\r\n\"CourseName\" ,\"Bio <i>101</i> & 'Lab'\" ,\"\"\r\n");
    test::WriteBytes(folder / "Roster.Txt", "<b>Abbott</b>,Ann & Al,S100\r\n");
    std::string session = test::ReadBytes(folder / "SessionData" / "L2409030930.csv");
    session.replace(session.find("\"Tides\""), 7, "\"<script>x</script>\"");
    session.replace(session.find("Q1 Tides"), 8, "Q1 <b>&amp;</b>");
    session.replace(session.find("09:31:00 AM"), 11, "9<10>");
    test::WriteBytes(folder / "SessionData" / "L2409030930.csv", session);
    OpenCourse(t, folder);
    t.course.ReportStudentInfoMode = 0;

    WriteAllReports(t.course);

    const std::string summary = test::ReadBytes(folder / "Reports" / "SessionSummary_1.html");
    const std::string detail = test::ReadBytes(folder / "Reports" / "SessionDetail_1.html");
    const std::string term = test::ReadBytes(folder / "Term_Session Summary and Review.html");
    const std::string student = test::ReadBytes(folder / "Reports" / "StudentTermReport.html");
    for (const std::string* page : {&summary, &detail, &term, &student}) {
        EXPECT_FALSE(Contains(*page, "<i>")) << *page;
        EXPECT_FALSE(Contains(*page, "<script>")) << *page;
        EXPECT_FALSE(Contains(*page, "<b>Abbott")) << *page;
    }
    EXPECT_TRUE(Contains(summary, ">Bio &lt;i&gt;101&lt;/i&gt; &amp; 'Lab' </font> </A> </H1>"));
    EXPECT_TRUE(Contains(summary, "<title> Quillora Session &lt;script&gt;x&lt;/script&gt; Summary Report </title>"));
    EXPECT_TRUE(Contains(summary, ">Q1 &lt;B&gt;&amp;AMP;&lt;/B&gt;</A> </font> </td>"));
    EXPECT_TRUE(Contains(summary, ">9&lt;10&gt;  </font></td>"));
    EXPECT_TRUE(Contains(detail, "<b>&lt;b&gt;Abbott&lt;/b&gt;, Ann &amp; Al, S100</b>"));
    EXPECT_TRUE(Contains(term, "Course Name : Bio &lt;i&gt;101&lt;/i&gt; &amp; 'Lab' </font>"));
    EXPECT_TRUE(Contains(term, "<A HREF=\"../A&amp;B/Reports/SessionSummary_1.html\">"));
    EXPECT_TRUE(Contains(student, ">&lt;script&gt;x&lt;/script&gt; </A> </th>"));
}

// ---------------------------------------------------------------------------------------------
// Student identity

TEST(StudentIdentity, EveryModeAndItsFallbacks) {
    test::TestCourse t;
    Course& c = t.course;
    c.Roster[0] = RosterRec{"123", "", "Ann", "Smith", 0};
    c.Roster[1] = RosterRec{"abc1", "", "Bo", "Lee", 0};
    c.Roster[2] = RosterRec{"777", "", "", "", 0};
    c.Roster[4] = RosterRec{"999", "", "Zed", "Late", 0};  // behind the entry without an ID
    c.Registrations[1] = RegistrationRec{"123", "1a2b3c4d"};
    c.Registrations[2] = RegistrationRec{"123", "5E6F7A8B"};
    c.Registrations[3] = RegistrationRec{"abc1", "FFFF"};  // past the count: not a registration
    c.RegistrationCount = 2;

    struct Case {
        int mode;
        const char* id;
        const char* shown;
    };
    const Case cases[] = {
        {0, "123", "Smith, Ann, 123"}, {1, "123", "Smith, 123"}, {3, "123", "Smith, Ann"},
        {2, "123", "123"},             {0, " 123 ", "Smith, Ann, 123"},
        {1, " 123 ", "Smith, 123"},    {2, "ABC1", "abc1"},      {9, "ABC1", "abc1"},
        {4, "123", "1A2B3C4D"},        {4, "abc1", "abc1"},      {4, " nobody ", "nobody"},
        {0, "777", ", , 777"},         {1, "777", ", 777"},      {3, "777", ","},
        {0, "999", "999"},             {4, "999", "999"},        {0, "", ""},
        {4, "   ", ""},
    };
    StudentIdentity identity(c);
    for (const Case& k : cases) {
        EXPECT_EQ(identity.FormatStudentInfo(k.id, k.mode), k.shown) << k.mode << " |" << k.id << "|";
        c.ReportStudentInfoMode = static_cast<int16_t>(k.mode);
        EXPECT_EQ(FormatStudentInfo(c, k.id), k.shown);
    }
}

TEST_F(SmallCourse, TheDetailAndTermPagesShowTheChosenIdentity) {
    t.course.ReportStudentInfoMode = 2;
    ReportRun run(t.course);
    WriteSessionDetailReport(run, 1);
    WriteStudentTermReport(run);
    const std::string detail = test::ReadBytes(folder / "Reports" / "SessionDetail_1.html");
    const std::string student = test::ReadBytes(folder / "Reports" / "StudentTermReport.html");
    // Mode 2: the gradebook ID, not bold and without the cell's end tag on the detail page.
    EXPECT_TRUE(Contains(detail, "<td align=left><font face = \"Trebuchet MS\" color=#0000FF>S100</font> <br>Total: 4.00\r\n"));
    EXPECT_TRUE(Contains(student, "color=#0000FF> <B>S100 </B> </font> <br>"));

    t.course.ReportStudentInfoMode = 4;
    ReportRun remotes(t.course);
    WriteSessionDetailReport(remotes, 1);
    WriteStudentTermReport(remotes);
    EXPECT_TRUE(Contains(test::ReadBytes(folder / "Reports" / "SessionDetail_1.html"), "<b>1A2B3C</b>"));
    const std::string term = test::ReadBytes(folder / "Reports" / "StudentTermReport.html");
    EXPECT_TRUE(Contains(term, "> <B>4D5E6F </B> </font>"));
    EXPECT_TRUE(Contains(term, "> <B>S400 </B> </font>"));  // no remote: the ID
    EXPECT_TRUE(Contains(term, "color=#FF0000>#ABC123 </font>"));
}

// ---------------------------------------------------------------------------------------------
// Session pages: roundings and limits

// A session of two questions: Q1 pays 2 for A and was answered A by five of six vote lines (the
// sixth gave no answer); Q2 carries the given correct answer and large response counts.
std::string EdgeSession(const std::string& correct2, const std::string& countsA2, const std::string& countsB2) {
    const std::string t = "Score   ,  Final Answer Time, Number of Attempts, First Response,  Time ";
    std::string s = "Scoring,  Performance = -1 , Participation =  0 , Min Reply =  1 , Min Correct =  1 ,\"Edge\"\r\n";
    s += "Question, , ,\"Q1\" ," + t + " ,\"Q2\" ," + t + "\r\n";
    s += "Start Time, ,  ,10:00,, , , , ,10:05,, , , ,\r\n";
    s += "Stop Time, , ,10:01,, , , , ,10:06,, , , ,\r\n";
    s += "Correct Answer, , ,1,, , , , ," + correct2 + ",, , , ,\r\n";
    s += "Response A,    ,   , 5 , 2 ,, , , , " + countsA2 + " , 0 ,, , , ,\r\n";
    s += "Response B,    ,   , 0 , 0 ,, , , , " + countsB2 + " , 0 ,, , , ,\r\n";
    s += "Response C,    ,   , 0 , 0 ,, , , , 0 , 0 ,, , , ,\r\n";
    s += "Response D,    ,   , 0 , 0 ,, , , , 0 , 0 ,, , , ,\r\n";
    s += "Response E,    ,   , 0 , 0 ,, , , , 0 , 0 ,, , , ,";
    for (int i = 1; i <= 6; ++i) {
        const std::string a = i <= 5 ? "A" : " ";
        s += "\r\n#R" + std::to_string(i) + ",\"S" + std::to_string(i) + "\", 0 ," + a + " , 0 , 1 , 1 , " + a +
             " , 1 , " + "  , 0 , 1 , 1 ,   , 1 , ";
    }
    return s;
}

TEST(SessionPages, RowAverageIsCutBlockAverageRoundedAndBigCountsDoNotOverflow) {
    test::TestCourse t;
    t.WriteFile("SessionData/L1309151030.csv", EdgeSession("9", "400", "100"));
    OpenCourse(t, t.dir.path());
    ReportRun run(t.course);
    WriteSessionSummaryReport(run, 1);
    const std::string page = t.ReadFile("Reports/SessionSummary_1.html");

    // Q1: average 10/6. The row cuts it to 1.66, the block rounds it to 1.67.
    EXPECT_TRUE(Contains(page, "<td align=right><font face = \"Trebuchet MS\">  5   </font></td>\r\n"
                               "<td align=right><font face = \"Trebuchet MS\">  2   </font></td>\r\n"
                               "<td align=right><font face = \"Trebuchet MS\">  1.66   </font></td>\r\n"));
    EXPECT_TRUE(Contains(page, ">Class Average: <B>1.67 </B>"));
    EXPECT_TRUE(Contains(page, "Date:  <B> <font face = \"Trebuchet MS\"color =#0000FF>09/15/2013 </B>"));
    EXPECT_TRUE(Contains(page, "<img SRC=../Images/L1309151030_Q1.jpg align=center>"));
    EXPECT_TRUE(Contains(page, "<img SRC=../Images/L1309151030_C1.jpg align=center>"));
    // Q2: points all 0 (top and average 0), a correct answer outside 1..5 shows no letter, and
    // 400 of 500 answers are 80 percent.
    EXPECT_TRUE(Contains(page, "<td align=right><font face = \"Trebuchet MS\">  500   </font></td>\r\n"
                               "<td align=right><font face = \"Trebuchet MS\">  0   </font></td>\r\n"
                               "<td align=right><font face = \"Trebuchet MS\">  0   </font></td>\r\n"));
    EXPECT_TRUE(Contains(page, "Color = #000000> </B> <br>"));
    EXPECT_TRUE(Contains(page, "<td align=right>  80 % </td>\r\n<td align=right>  20 % </td>\r\n"));
}

TEST(SessionPages, NobodyAnsweringGivesDashesAndTheDetailPageDividesSafely) {
    test::TestCourse t;
    t.WriteFile("SessionData/L1309151030.csv", EdgeSession("0", "0", "0"));
    OpenCourse(t, t.dir.path());
    ReportRun run(t.course);
    WriteSessionSummaryReport(run, 1);
    const std::string page = t.ReadFile("Reports/SessionSummary_1.html");
    const std::string dashes = "<td align=right> -- </td>\r\n";
    std::string five;
    for (int i = 0; i < 5; ++i) five += dashes;
    EXPECT_TRUE(Contains(page, " Percentage </font></td>\r\n" + five));
    EXPECT_TRUE(Contains(page, "Color = #000000>  </B> <br>"));  // no correct answer: a space

    // The detail page: Q1 answered A (correct, green) and a blank answer (Ab); with 2 points
    // available, the student with 2 points has 100 percent. Loading put the voters into the
    // roster without names, and empty names are not left out of the identity.
    WriteSessionDetailReport(run, 1);
    const std::string detail = t.ReadFile("Reports/SessionDetail_1.html");
    EXPECT_TRUE(Contains(detail, "<td colspan= 2  align=left>"));
    EXPECT_TRUE(Contains(detail, "<td colspan= 2  align=left>\r\n<font face = \"Trebuchet MS\">Date"));
    EXPECT_TRUE(Contains(detail, "<td bgcolor=#FFFDA6 colspan= 6  align=left>"));
    EXPECT_TRUE(Contains(detail, "<b>, , S1</b></font> <br>Total: 2.00</td>\r\n"
                                 "<td align=center><font face = \"Trebuchet MS\"> 100 % </font></td>\r\n"
                                 "<td align=center><font face = \"Trebuchet MS\"color=#339900><b>A</b></font></td>\r\n"
                                 "<td align=center><font face = \"Trebuchet MS\"color=#000000>Ab</font></td>\r\n"));
    EXPECT_TRUE(Contains(detail, "<b>, , S6</b></font> <br>Total: 0.00</td>\r\n"
                                 "<td align=center><font face = \"Trebuchet MS\"> 0 % </font></td>\r\n"));
}

TEST(SessionPages, AnswerCellsFollowTheOrderOfTheTests) {
    struct Case {
        int code;
        int correct;
        const char* cell;
    };
    const std::string f = "<td align=center><font face = \"Trebuchet MS\"color=";
    const Case cases[] = {
        {2, 2, "#339900><b>B</b></font></td>"}, {1, 2, "#FF0000><b>A</b></font></td>"},
        {6, 2, "#000000>Ab</font></td>"},       {7, 2, "#000000>Ap</font></td>"},
        {2, 0, "#000000>B</font></td>"},        {6, 0, "#000000>Ab</font></td>"},
        {7, 0, "#000000>Ap</font></td>"},       {0, 0, "#000000>Ab</font></td>"},
        // A correct answer past E matches any code without a letter.
        {6, 6, "#339900><b> </b></font></td>"}, {7, 9, "#339900><b></b></font></td>"},
        {3, 6, "#FF0000><b>C</b></font></td>"}, {-4, 1, "#000000>Ab</font></td>"},
    };
    for (const Case& k : cases) EXPECT_EQ(AnswerCell(k.code, k.correct), f + k.cell) << k.code << " " << k.correct;
}

}  // namespace
}  // namespace velmora
