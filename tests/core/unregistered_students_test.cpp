// Roster students without a remote: the list built from the gradebook and its three export files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Roster.h"
#include "registration/UnregisteredStudents.h"
#include "tests/support/Fakes.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// StudentCount is incremented before it is used as the index, so rows start at 1, and the table
// must already be large enough.
void AddRow(Course& course, const std::string& id, const std::string& remote) {
    StudentRec& row = course.Students[static_cast<std::size_t>(++course.StudentCount)];
    row.StudentID = id;
    row.RemoteID = remote;
}

// Puts the student on the roster only; the gradebook row is added separately with AddRow.
void AddStudent(Course& course, const std::string& id, const std::string& first, const std::string& last) {
    SetRosterStudent(course, id, first, last);
}

// A row is taken when its RemoteID, trimmed and in any case, is "Unregistered". Its names then
// come from the roster entry matching the trimmed ID, as with " S2 ". Entries follow row order
// with Serial set to their position, and S3, which has a remote, is left out.
TEST(UnregisteredStudentList, TakesRosterStudentsWithoutVotesInRowOrder) {
    TestCourse t;
    Course& course = t.course;
    AddStudent(course, "S1", "Ann", "Smith");
    AddStudent(course, "S2", "Bo", "Lee");
    AddStudent(course, "S3", "Cy", "Voter");
    AddRow(course, "S3", "ABC1");
    AddRow(course, "S1", "Unregistered");
    AddRow(course, "#ABC9", "ABC9");
    AddRow(course, " S2 ", " unregistered ");
    // Left over beyond the rows in use: the whole table is read.
    course.Students[7].StudentID = "   ";
    course.Students[7].RemoteID = "Unregistered";

    BuildUnregisteredList(course);

    const auto& list = course.UnregisteredStudents;
    // The list always has kUnregisteredLastIndex+1 entries, with unused ones left empty.
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kUnregisteredLastIndex + 1));
    EXPECT_EQ(list[0].LastName, "Smith");
    EXPECT_EQ(list[0].FirstName, "Ann");
    EXPECT_EQ(list[0].StudentID, "S1");
    EXPECT_EQ(list[0].Serial, 0);
    EXPECT_EQ(list[1].LastName, "Lee");
    EXPECT_EQ(list[1].StudentID, "S2");
    EXPECT_EQ(list[1].Serial, 1);
    for (std::size_t e = 2; e < list.size(); ++e) {
        ASSERT_TRUE(list[e].StudentID.empty() && list[e].LastName.empty() && list[e].Serial == 0) << e;
    }
    // Only entries with a student ID are counted.
    EXPECT_EQ(CountUnregisteredStudents(course), 2);

    // Rebuilt from scratch on every use.
    course.Students[2].RemoteID = "ABC2";
    BuildUnregisteredList(course);
    EXPECT_EQ(course.UnregisteredStudents[0].StudentID, "S2");
    EXPECT_TRUE(course.UnregisteredStudents[1].StudentID.empty());
}

TEST(UnregisteredStudentList, AStudentMissingFromTheRosterGivesAnEmptyEntry) {
    TestCourse t;
    // GONE is unregistered but not on the roster, so its slot stays empty yet uses index 0,
    // putting S1 at index 1 with Serial 1.
    AddRow(t.course, "GONE", "Unregistered");
    AddStudent(t.course, "S1", "Ann", "Smith");
    AddRow(t.course, "S1", "Unregistered");
    BuildUnregisteredList(t.course);
    EXPECT_TRUE(t.course.UnregisteredStudents[0].StudentID.empty());
    EXPECT_EQ(t.course.UnregisteredStudents[1].StudentID, "S1");
    EXPECT_EQ(t.course.UnregisteredStudents[1].Serial, 1);
    EXPECT_EQ(CountUnregisteredStudents(t.course), 1);
    // The empty entry is left out of the export.
    EXPECT_EQ(UnregisteredStudentList(t.course, ','), "Last Name,First Name,Student Id\r\n\r\nSmith,Ann,S1\r\n");
}

// Fills the first two entries directly, without BuildUnregisteredList, in the order last name,
// first name, ID, serial. firstLast is the first entry's last name.
void FillTwoStudents(Course& course, const std::string& firstLast = "Smith") {
    course.UnregisteredStudents[0] = {firstLast, "Ann", "S1", 0};
    course.UnregisteredStudents[1] = {"Lee", "Bo", "S2", 1};
}

TEST(UnregisteredStudentExport, WritesEachFileExactly) {
    struct Case {
        const UnregisteredExportFormat& format;
        const char* file;
        const char* bytes;
    };
    // The CSV and text files use commas and the .xls file uses tabs. Each success shows a single
    // Ok box with the Information icon, naming the full path.
    const Case cases[] = {
        {kUnregisteredCsvExport, "Unregistered Student List.CSV",
         "Last Name,First Name,Student Id\r\n\r\nSmith,Ann,S1\r\nLee,Bo,S2\r\n"},
        {kUnregisteredTextExport, "Unregistered Student List.txt",
         "Last Name,First Name,Student Id\r\n\r\nSmith,Ann,S1\r\nLee,Bo,S2\r\n"},
        {kUnregisteredExcelExport, "Unregistered Student List.xls",
         "Last Name\tFirst Name\tStudent Id\r\n\r\nSmith\tAnn\tS1\r\nLee\tBo\tS2\r\n"},
    };
    for (const Case& c : cases) {
        TestCourse t;
        FillTwoStudents(t.course);
        EXPECT_TRUE(ExportUnregisteredFile(t.course, c.format));
        EXPECT_EQ(t.ReadFile(c.file), c.bytes) << c.file;
        ASSERT_EQ(t.messages.shown.size(), 1u);
        const ShownMessage& box = t.messages.shown[0];
        EXPECT_EQ(box.text, "Un Registered Student Data sucessfully Exported to '" +
                                (t.dir.path() / c.file).string() + "'");
        EXPECT_EQ(box.title, "Export");
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_EQ(box.icon, MsgIcon::Information);
    }
}

TEST(UnregisteredStudentExport, FieldsAreWrittenAsHeldWithoutQuotes) {
    TestCourse t;
    FillTwoStudents(t.course, "Ortiz, Jr. ");
    // A name with a comma splits into an extra column when the file is read back.
    EXPECT_EQ(UnregisteredStudentList(t.course, ','),
              "Last Name,First Name,Student Id\r\n\r\nOrtiz, Jr. ,Ann,S1\r\nLee,Bo,S2\r\n");
}

// With no entries, the file still gets the header and an empty line, and the export reports
// success.
TEST(UnregisteredStudentExport, AnEmptyListGivesTheHeaderAndAnEmptyLine) {
    TestCourse t;
    EXPECT_TRUE(ExportUnregisteredFile(t.course, kUnregisteredExcelExport));
    EXPECT_EQ(t.ReadFile("Unregistered Student List.xls"), "Last Name\tFirst Name\tStudent Id\r\n\r\n");
}

// A file whose name differs only in case is overwritten under its own name; no second file is
// created.
TEST(UnregisteredStudentExport, AFileOfAnotherCaseKeepsItsName) {
    TestCourse t;
    FillTwoStudents(t.course);
    t.WriteFile("unregistered student list.csv", "old");
    EXPECT_TRUE(ExportUnregisteredFile(t.course, kUnregisteredCsvExport));
    EXPECT_EQ(t.ReadFile("unregistered student list.csv"), UnregisteredStudentList(t.course, ','));
    EXPECT_FALSE(fs::exists(t.dir.path() / "Unregistered Student List.CSV"));
}

TEST(UnregisteredStudentExport, AFileThatCannotBeWrittenIsReportedAndStaysWhole) {
    TestCourse t;
    FillTwoStudents(t.course);
    t.WriteFile("Unregistered Student List.txt", "older list");
    const fs::path target = t.dir.path() / "Unregistered Student List.txt";
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    // A write-protected target makes the export return false, leaves the old content unchanged,
    // and shows one Stop box giving the reason.
    EXPECT_FALSE(ExportUnregisteredFile(t.course, kUnregisteredTextExport));

    EXPECT_EQ(ReadBytes(target), "older list");
    ASSERT_EQ(t.messages.shown.size(), 1u);  // the error, never the success box
    const ShownMessage& box = t.messages.shown[0];
    EXPECT_EQ(box.text, "Un Registered Student Data could not be exported to '" + target.string() +
                            "'. The file was not changed.\r\nReason: the file is read-only.");
    EXPECT_EQ(box.title, "Export");
    EXPECT_EQ(box.icon, MsgIcon::Stop);
}

// A folder at the target path makes the export fail with a Stop box, and the folder is left in
// place.
TEST(UnregisteredStudentExport, AFolderInTheWayIsReported) {
    TestCourse t;
    fs::create_directories(t.dir.path() / "Unregistered Student List.CSV");
    EXPECT_FALSE(ExportUnregisteredFile(t.course, kUnregisteredCsvExport));
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::Stop);
    EXPECT_TRUE(fs::is_directory(t.dir.path() / "Unregistered Student List.CSV"));
}

}  // namespace
}  // namespace velmora::test
