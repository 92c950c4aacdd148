// The course generator writes course folders in the polling program's file forms; benchmarks
// and large tests rely on its files and on the totals it predicts.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cms/CourseSystemTable.h"
#include "core/Config.h"
#include "core/Gradebook.h"
#include "core/Registrations.h"
#include "tests/support/Fakes.h"
#include "tools/CourseGenerator.h"

namespace velmora {
namespace {

using tools::CourseGeneratorOptions;
using tools::GenerateCourse;

// Every LF must follow a CR and every CR must precede an LF.
bool OnlyCrLf(const std::string& bytes) {
    // Each byte is checked against its neighbour. A CR as the last byte fails because nothing
    // follows it, and an LF at index 0 fails because nothing precedes it. For example, "a\r\n"
    // passes, "a\n" fails at the LF, and an empty string passes.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
    }
    return true;
}

// Splits only on CRLF, so a bare LF stays inside a line. A trailing CRLF adds no empty last line,
// and bytes after the last CRLF form one more line. For example, "x\r\ny" gives {"x","y"}, "x\r\n"
// gives {"x"}, and "" gives {}.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Adding 2 skips both separator bytes, so the next search starts after the LF.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

// Starting with one empty field means an empty line yields {""} and a trailing comma yields an
// empty last field. Quotes are not treated specially. For example, "a,,b," gives {"a","","b",""}.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',') fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

// Trims spaces only, not tabs or CR. An empty or all-space input returns "". For example, "  A "
// gives "A".
std::string Stripped(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

TEST(CourseGenerator, TinyCourseHasItsFilesLineEndsAndCounts) {
    test::TempDir dir;
    CourseGeneratorOptions options;
    options.Folder = dir.path() / "Tiny";
    options.Students = 6;
    options.Sessions = 3;
    options.Questions = 4;
    options.RegisteredFraction = 0.5;
    options.AttendanceRate = 1.0;
    const tools::GeneratedCourse result = GenerateCourse(options);
    // 6 students at fraction 0.5 gives 3 registered. At attendance 1.0 every student votes in
    // every session: 6 lines times 3 sessions gives 18.
    EXPECT_EQ(result.Registered, 3);
    EXPECT_EQ(result.VoteLines, 18);

    const auto& folder = options.Folder;
    for (const char* courseFile : {"Roster.Txt", "SessionData/Config.csv", "SessionData/RemoteID.csv"}) {
        SCOPED_TRACE(courseFile);
        const std::string bytes = test::ReadBytes(folder / courseFile);
        EXPECT_TRUE(OnlyCrLf(bytes));
        EXPECT_TRUE(bytes.ends_with("\r\n"));
    }
    // The roster holds one line per student, registered or not.
    EXPECT_EQ(Lines(test::ReadBytes(folder / "Roster.Txt")).size(), 6u);
    const auto registrations = Lines(test::ReadBytes(folder / "SessionData/RemoteID.csv"));
    ASSERT_EQ(registrations.size(), 3u);
    EXPECT_TRUE(registrations[0].starts_with("#"));
    // The first registration line pairs a "#" remote with a quoted student ID beginning S1000.
    EXPECT_NE(registrations[0].find(",\"S1000"), std::string::npos);
    EXPECT_TRUE(test::ReadBytes(folder / "SessionData/Config.csv")
                    .starts_with("\"CMS\" ,\"General\" ,\"\"\r\n"));

    const std::array<const char*, 3> names = {"L2401081000.csv", "L2401101000.csv",
                                              "L2401121000.csv"};
    for (int s = 0; s < 3; ++s) EXPECT_EQ(tools::GeneratedSessionFileName(s), names[static_cast<size_t>(s)]);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string bytes = test::ReadBytes(folder / "SessionData" / name);
        EXPECT_TRUE(OnlyCrLf(bytes));
        // Session files, unlike the course files checked above, end without a trailing CRLF.
        EXPECT_FALSE(bytes.ends_with("\r\n"));
        const auto lines = Lines(bytes);
        // Ten header lines, then one vote line per student, since attendance is 1.0.
        ASSERT_EQ(lines.size(), 10u + 6u);
        EXPECT_TRUE(lines[0].starts_with("Scoring,  Performance = -1 , Participation =  1 , "
                                         "Min Reply =  3 , Min Correct =  0 ,\"\""));
        const auto questionLine = Fields(lines[1]);
        // Three leading fields plus six per question: 3 + 6 × 4 = 27.
        ASSERT_EQ(questionLine.size(), 3u + 6u * 4u);
        EXPECT_EQ(questionLine[3], "\"Question 1\" ");

        // Vote lines: remote, blank student, total, then six fields per question and the blank
        // field after the last group; the total is the sum of the question scores.
        std::map<std::pair<int, char>, int> votesFor;  // (question, letter) -> votes
        for (size_t r = 10; r < lines.size(); ++r) {
            const auto f = Fields(lines[r]);
            // One field more than the question line, the blank after the last group, gives 28.
            ASSERT_EQ(f.size(), 3u + 6u * 4u + 1u) << lines[r];
            EXPECT_EQ(f[0].size(), 7u);
            EXPECT_EQ(f[1], " ");
            double sum = 0;
            for (int q = 0; q < 4; ++q) {
                // Question q's letter sits at field 3 + 6q and its score right after it. For
                // example, q = 2 reads fields 15 and 16. A blank letter means no answer and is not
                // counted.
                const std::string letter = Stripped(f[static_cast<size_t>(3 + 6 * q)]);
                if (!letter.empty()) ++votesFor[{q, letter[0]}];
                sum += std::stod(f[static_cast<size_t>(4 + 6 * q)]);
            }
            // Exact equality holds only if the written total and the per-question scores
            // round-trip through stod to the same double sum.
            EXPECT_EQ(std::stod(f[2]), sum);
        }
        // Header lines 6-10: the vote count of each letter matches the vote lines.
        for (int k = 0; k < 5; ++k) {
            const auto f = Fields(lines[static_cast<size_t>(5 + k)]);
            ASSERT_EQ(f.size(), 3u + 6u * 4u + 1u);
            for (int q = 0; q < 4; ++q)
                EXPECT_EQ(std::stoi(f[static_cast<size_t>(3 + 6 * q)]), (votesFor[{q, static_cast<char>('A' + k)}]))
                    << "letter " << k << " question " << q;
        }
    }
}

// Folders a and b share seed 11 and must match byte for byte. Folder c differs only in its seed
// and must differ. Only the second session file is compared.
TEST(CourseGenerator, SameSeedGivesTheSameBytes) {
    test::TempDir dir;
    CourseGeneratorOptions options;
    options.Students = 8;
    options.Sessions = 2;
    options.Questions = 3;
    options.Seed = 11;
    options.Folder = dir.path() / "a";
    GenerateCourse(options);
    options.Folder = dir.path() / "b";
    GenerateCourse(options);
    options.Seed = 12;
    options.Folder = dir.path() / "c";
    GenerateCourse(options);
    const std::string file = "SessionData/" + tools::GeneratedSessionFileName(1);
    EXPECT_EQ(test::ReadBytes(dir.path() / "a" / file), test::ReadBytes(dir.path() / "b" / file));
    EXPECT_NE(test::ReadBytes(dir.path() / "a" / file), test::ReadBytes(dir.path() / "c" / file));
}

TEST(CourseGenerator, RefusesCoursesWithoutQuestionsOrFolder) {
    test::TempDir dir;
    CourseGeneratorOptions options;
    options.Folder = dir.path() / "x";
    options.Questions = 0;
    EXPECT_THROW(GenerateCourse(options), std::invalid_argument);
    // Questions is restored first, so the second throw can only come from the cleared folder.
    options.Questions = 3;
    options.Folder.clear();
    EXPECT_THROW(GenerateCourse(options), std::invalid_argument);
}

// The predicted totals agree with what the program makes of the files: registered students,
// remotes that belong to nobody, and roster students who never voted.
TEST(CourseGenerator, CourseLoadsWithThePredictedTotals) {
    test::TestCourse t;
    CourseGeneratorOptions options;
    options.Folder = t.course.CoursePath;
    options.Students = 15;
    options.Sessions = 5;
    options.Questions = 8;
    options.RegisteredFraction = 0.8;
    options.AttendanceRate = 0.7;
    options.Seed = 5;
    const tools::GeneratedCourse result = GenerateCourse(options);

    // SelectCourseSystem takes the CMS value read from the config, so ReadConfigFile must run
    // before it. Sessions load last, after registrations.
    ReadConfigFile(t.course);
    LoadRemoteIDFile(t.course, t.course.CourseFile("SessionData/RemoteID.csv"));
    SelectCourseSystem(t.course, GetConfigValue(t.course, "CMS", "General"));
    LoadSessionData(t.course);

    EXPECT_EQ(t.course.SessionCount, 5);
    std::map<std::string, double> loaded;
    // Gradebook rows run from 1 to StudentCount. Score[0] is the loaded total, keyed by StudentID
    // to compare with the generator's prediction.
    for (int i = 1; i <= t.course.StudentCount; ++i)
        loaded[t.course.Students[static_cast<size_t>(i)].StudentID] =
            t.course.Students[static_cast<size_t>(i)].Score[0];
    EXPECT_EQ(loaded, result.ExpectedTotals);
    // Loading the generated course must raise no message box.
    EXPECT_TRUE(t.messages.shown.empty());
}

}  // namespace
}  // namespace velmora
