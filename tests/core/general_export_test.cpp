// The general CSV export: its four name layouts, named and unnamed session headings, number
// text, no line end after the last line, values that could split a line, cancel and a file
// that cannot be replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "cms/GeneralExport.h"
#include "core/Roster.h"
#include "tests/support/CourseSystemChecks.h"
#include "tests/support/Fakes.h"
#include "tests/support/GradebookFixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// The small gradebook with a roster: asmith is listed as is, cjones with spaces around the ID
// and the names.
void PrepareCourse(TestCourse& t) {
    SetSmallGradebook(t.course);
    SetRosterStudent(t.course, "asmith", "Ann", "Smith");
    SetRosterStudent(t.course, " cjones ", " Cy ", " Jones ");
}

// Returns a chooser that always yields option; nullopt is the cancel case, as CancelWritesNothing
// shows.
ChooseExportOption Pick(std::optional<int> option) {
    return [option] { return option; };
}

TEST(GeneralExport, EveryLayoutOfExportAll) {
    // Headings are space-padded: the Total column, a date for an unnamed session, then the session
    // name.
    const std::string header = ", Total ,09/02/2008, Quiz 1 \r\n";
    struct Case {
        int option;
        std::string expected;
    };
    // Options 0 to 3 pick the name layouts; name and ID fields are quoted, the ID not on the
    // roster also fills the last name field, and the last line has no CRLF.
    const Case cases[] = {
        {0, "Last Name,First Name,Student ID" + header +
                "\"Smith\",\"Ann\",\"asmith\", 7 , 3 , 4 \r\n"
                "\"Jones\",\"Cy\",\"CJONES \", 2.5 , 0.5 , 2 \r\n"
                "\"#1A2B\",\"\",\"#1A2B\", 1 , 1 , 0 "},
        {1, "Last Name,Student ID" + header +
                "\"Smith\",\"asmith\", 7 , 3 , 4 \r\n"
                "\"Jones\",\"CJONES \", 2.5 , 0.5 , 2 \r\n"
                "\"#1A2B\",\"#1A2B\", 1 , 1 , 0 "},
        {2, "Student ID" + header +
                "\"asmith\", 7 , 3 , 4 \r\n"
                "\"CJONES \", 2.5 , 0.5 , 2 \r\n"
                "\"#1A2B\", 1 , 1 , 0 "},
        {3, "Last Name,First Name" + header +
                "\"Smith\",\"Ann\", 7 , 3 , 4 \r\n"
                "\"Jones\",\"Cy\", 2.5 , 0.5 , 2 \r\n"
                "\"#1A2B\",\"\", 1 , 1 , 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        TestCourse t;
        PrepareCourse(t);
        const fs::path path = t.dir.path() / "UploadFile.csv";
        ExportScoresGeneral(t.course, path, true, Pick(c.option));
        EXPECT_EQ(t.ReadFile("UploadFile.csv"), c.expected);
        ASSERT_EQ(t.messages.shown.size(), 1u);
        EXPECT_EQ(t.messages.shown[0].text, "Saved scores to file: " + path.string());
        EXPECT_EQ(t.messages.shown[0].title, "");
        EXPECT_EQ(t.messages.shown[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::None);
    }
    // "Remote ID Only" writes the student ID layout too.
    TestCourse t;
    PrepareCourse(t);
    // Option 4 must give byte for byte the same file as option 2.
    ExportScoresGeneral(t.course, t.dir.path() / "UploadFile.csv", true, Pick(4));
    EXPECT_EQ(t.ReadFile("UploadFile.csv"), cases[2].expected);
}

TEST(GeneralExport, ExportSelectedWritesTheTickedSessionsOnly) {
    TestCourse t;
    t.course.SessionCount = 5;
    // Session s gets file L0809 0s 1000.csv; session 4 has no name, and its heading 09/04/2008
    // matches the digits of L0809041000.csv.
    for (int s = 1; s <= 5; ++s) t.course.SessionFiles[static_cast<std::size_t>(s)] = "L08090" + std::to_string(s) + "1000.csv";
    t.course.SessionNames[2] = "Quiz 2";
    SetStudentRow(t.course, 1, "A123", {12.75, 0, 0.75});
    t.course.Students[1].Score[4] = 12;
    SetStudentRow(t.course, 2, "B456", {0, 0, 0});
    t.course.StudentCount = 2;
    // Only sessions 2 and 4 are ticked, and with false (selected only) below no Total column is
    // written.
    t.course.SessionExportFlags[2] = 1;
    t.course.SessionExportFlags[4] = 1;
    SetRosterStudent(t.course, " a123 ", "Ann", " Smith ");

    ExportScoresGeneral(t.course, t.dir.path() / "UploadFile.csv", false, Pick(1));
    EXPECT_EQ(t.ReadFile("UploadFile.csv"),
              "Last Name,Student ID, Quiz 2,09/04/2008 \r\n"
              "\"Smith\",\"A123\", 0.75 , 12 \r\n"
              "\"\",\"B456\", 0 , 0 ");
}

TEST(GeneralExport, HeadingsRowsAndTheEndOfTheFile) {
    TestCourse t;
    PrepareCourse(t);
    // A heading of spaces is written as it is, padded to three spaces.
    t.course.SessionNames[1] = "  ";  // spaces only count as a name
    t.course.Students[2].StudentID = "  ";  // a row without an ID is not written
    ExportScoresGeneral(t.course, t.dir.path() / "UploadFile.csv", true, Pick(2));
    EXPECT_EQ(t.ReadFile("UploadFile.csv"),
              "Student ID, Total ,   , Quiz 1 \r\n\"asmith\", 7 , 3 , 4 \r\n\"#1A2B\", 1 , 1 , 0 ");

    // Without a gradebook row the file is the header line and its line end; without a ticked
    // column each line ends with its last name field.
    TestCourse empty;
    SetSmallGradebook(empty.course);
    // With no rows, the header line is written with its CRLF.
    empty.course.StudentCount = 0;
    ExportScoresGeneral(empty.course, empty.dir.path() / "UploadFile.csv", true, Pick(0));
    EXPECT_EQ(empty.ReadFile("UploadFile.csv"), "Last Name,First Name,Student ID, Total ,09/02/2008, Quiz 1 \r\n");

    TestCourse none;
    PrepareCourse(none);
    // No session is ticked, so only the name fields remain.
    ExportScoresGeneral(none.course, none.dir.path() / "UploadFile.csv", false, Pick(3));
    EXPECT_EQ(none.ReadFile("UploadFile.csv"),
              "Last Name,First Name \r\n\"Smith\",\"Ann\"\r\n\"Jones\",\"Cy\"\r\n\"#1A2B\",\"\"");
}

TEST(GeneralExport, NoNameIdOrHeadingSplitsItsLine) {
    TestCourse t;
    PrepareCourse(t);
    // Quotes, line breaks and a comma in the roster names test how fields are cleaned.
    SetRosterStudent(t.course, "asmith", "A\"n\nn", "Smith, Jr\r\n");
    t.course.Students[3].StudentID = "#1A\"2B";
    t.course.SessionNames[2] = "Quiz \"1\",\r\nA";
    ExportScoresGeneral(t.course, t.dir.path() / "UploadFile.csv", true, Pick(0));
    // Quoted fields lose their double quotes and line breaks, and the unquoted heading its comma
    // as well; a comma inside a quoted name stays.
    EXPECT_EQ(t.ReadFile("UploadFile.csv"),
              "Last Name,First Name,Student ID, Total ,09/02/2008, Quiz 1A \r\n"
              "\"Smith, Jr\",\"Ann\",\"asmith\", 7 , 3 , 4 \r\n"
              "\"Jones\",\"Cy\",\"CJONES \", 2.5 , 0.5 , 2 \r\n"
              "\"#1A2B\",\"\",\"#1A2B\", 1 , 1 , 0 ");
}

TEST(GeneralExport, CancelWritesNothing) {
    TestCourse t;
    PrepareCourse(t);
    t.WriteFile("UploadFile.csv", "earlier export");
    const fs::path path = t.dir.path() / "UploadFile.csv";
    // The unchanged modification time proves the file was not rewritten, not merely rewritten with
    // the same bytes.
    const auto stamp = fs::last_write_time(path);
    ExportScoresGeneral(t.course, path, true, Pick(std::nullopt));
    EXPECT_EQ(t.ReadFile("UploadFile.csv"), "earlier export");
    EXPECT_EQ(fs::last_write_time(path), stamp);
    EXPECT_TRUE(t.messages.shown.empty());

    TestCourse fresh;
    // Cancelling before any file exists creates none.
    ExportScoresGeneral(fresh.course, fresh.dir.path() / "UploadFile.csv", true, Pick(std::nullopt));
    EXPECT_FALSE(fs::exists(fresh.dir.path() / "UploadFile.csv"));
}

TEST(GeneralExport, AFileThatCannotBeReplacedKeepsItsBytes) {
    TestCourse t;
    PrepareCourse(t);
    t.WriteFile("UploadFile.csv", "earlier export");
    const fs::path path = t.dir.path() / "UploadFile.csv";
    // Clearing every write bit makes the safe write refuse the target as read-only.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ExportScoresGeneral(t.course, path, true, Pick(0));
    EXPECT_EQ(t.ReadFile("UploadFile.csv"), "earlier export");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    // The message combines the not-replaced text with the read-only reason, under the title Error.
    EXPECT_EQ(t.messages.shown[0].text, GeneralUploadNotReplacedText() + "\r\nReason: the file is read-only.");
    EXPECT_EQ(t.messages.shown[0].title, "Error");
    EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::Information);
}

TEST(GeneralExport, RosterNamesOfAGradebookRow) {
    TestCourse t;
    PrepareCourse(t);
    EXPECT_EQ(GetRosterLastName(t.course, "  "), "");
    // A #-prefixed ID that is not on the roster comes back unchanged, leading space included,
    // while zz999 below gives an empty name.
    EXPECT_EQ(GetRosterLastName(t.course, " #1A2B"), " #1A2B");  // exactly as passed
    EXPECT_EQ(GetRosterFirstName(t.course, "#1A2B"), "");
    // Roster IDs match without regard to case or to spaces around them.
    EXPECT_EQ(GetRosterLastName(t.course, "CJONES"), "Jones");
    EXPECT_EQ(GetRosterFirstName(t.course, "cjones "), "Cy");
    EXPECT_EQ(GetRosterLastName(t.course, "zz999"), "");
    EXPECT_EQ(GetRosterFirstName(t.course, "zz999"), "");
}

}  // namespace
}  // namespace velmora::test
