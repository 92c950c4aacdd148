// Sakai: sakaigradebook.csv read line by line first, the name "last, first" split in two, and
// the upload with the total titled "Cumulative".
#include "cms/Sakai.h"
#include "tests/support/CourseSystemChecks.h"

namespace velmora::test {
namespace {

// Built once on first call and shared by every test below; its values are matched to
// CourseSystemCase by position, so their order must follow that type.
const CourseSystemCase& Sakai() {
    static const CourseSystemCase c{
        "SAKAI", "cms_sakai", "SakaiGradebook.CSV", "sakaigradebook_crlf.csv", "sakaigradebook_lf.csv", false,
        kFixtureStudents, &ExportSakai, "UploadFile.csv", "export_all.csv", "export_selected.csv",
        "Wrote upload file: UploadFile.csv", "Cumulative", "Sakai Roster not found",
        "Uploading your Quillora scores into Sakai requires that your course gradebook has already been imported "
        "from Sakai into your Quillora course folder. Please run 'Rostrafin' to import your Sakai gradebook prior "
        "to exporting scores from Velmora.\r\n" + kManualLine,
        "To integrate Quillora with your Sakai system, you must download your Sakai Gradebook and place a copy in "
        "your course folder with the filename \"sakaigradebook.csv\".\r\n\r\nYou may conduct sessions without "
        "this file in place; your student's voting information will be saved,but may not display or export in "
        "the proper format until after the \"sakaigradebook.csv\" file has been added to your course folder.",
        "Sakai Roster not found", "No students found in Sakai download file. Grades not exported",
        "Student ID,Student Name,Quiz 1", "id%d,Name%d, First", 4000};
    return c;
}

// Each test hands the same case to one check from CourseSystemChecks.
TEST(Sakai, RosterFromBothLineEnds) { CheckRosterFromBothLineEnds(Sakai()); }
TEST(Sakai, UploadFiles) { CheckUploads(Sakai()); }
TEST(Sakai, ExistingUploadAndImportTool) { CheckExistingUploadAndImportTool(Sakai()); }
TEST(Sakai, ReadOnlyUpload) { CheckReadOnlyUpload(Sakai()); }
TEST(Sakai, MissingDownload) { CheckMissingDownload(Sakai()); }
TEST(Sakai, RowLimit) { CheckRowLimit(Sakai()); }

TEST(Sakai, TheStudentNameInOneQuotedFieldOrInTwo) {
    struct Case {
        const char* line;
        const char* last;
        const char* first;
    };
    // A quoted name is split at its last comma, the last name before it and the first name after
    // it; with no comma there is no first name.
    const Case cases[] = {
        {"asmith,\"Smith, Ann\",5", "Smith", "Ann"},
        // The first name follows the last comma, so a last name keeps its own.
        {"asmith,\"Smith, Jr, Ann\",5", "Smith, Jr", "Ann"},
        {"asmith,\"Smith\",5", "Smith", ""},
        // Unquoted, the comma has made two fields of the name.
        {"asmith,Smith, Ann,5", "Smith", "Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestCourse t;
        // The header's fields are quoted; the case's line follows it, both ending in CRLF.
        t.WriteFile(
            "sakaigradebook.csv",
            std::string("\"Student ID\",\"Student Name\",\"Quiz 1\"\r\n") + c.line + "\r\n");
        // Selecting the system reads sakaigradebook.csv from the course folder into the roster.
        SelectCourseSystem(t.course, "SAKAI");
        EXPECT_TRUE(t.messages.shown.empty());
        // One listed ID shows the line was read as exactly one student.
        ASSERT_EQ(t.course.RosterIDCount, 1);
        EXPECT_EQ(t.course.Roster[0].StudentID, "asmith");
        EXPECT_EQ(t.course.Roster[0].LastName, c.last);
        EXPECT_EQ(t.course.Roster[0].FirstName, c.first);
    }
}

TEST(Sakai, ALineWithoutAnIdIsLeftOutAndNamed) {
    TestCourse t;
    // The second line's ID is only a space, so that line yields no student.
    t.WriteFile("sakaigradebook.csv", "Student ID,Student Name\r\n ,\"Nobody, No\"\r\nasmith,\"Smith, Ann\"\r\n");
    SelectCourseSystem(t.course, "SAKAI");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    ExpectUnreadLinesBox(t.messages.shown[0], "sakaigradebook.csv", {"Line 2: ,\"Nobody, No\""});
    ASSERT_EQ(t.course.RosterIDCount, 1);
    EXPECT_EQ(t.course.Roster[0].StudentID, "asmith");
    // The lookup ignores case and spaces; an ID not on the roster comes back unchanged as the
    // name.
    EXPECT_EQ(GetSakaiStudentName(t.course, " ASMITH "), "\"Ann,Smith");
    EXPECT_EQ(GetSakaiStudentName(t.course, "nobody"), "nobody");
}

}  // namespace
}  // namespace velmora::test
