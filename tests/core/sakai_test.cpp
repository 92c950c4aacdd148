// Sakai: sakaigradebook.csv read line by line first, the name "last, first" split in two, and
// the upload with the total titled "Cumulative".
#include "cms/Sakai.h"
#include "tests/support/CourseSystemChecks.h"

namespace velmora::test {
namespace {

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
        "Student ID,Student Name", "id%d,Name%d, First", 4000};
    return c;
}

TEST(Sakai, RosterFromBothLineEnds) { CheckRosterFromBothLineEnds(Sakai()); }
TEST(Sakai, UploadFiles) { CheckUploads(Sakai()); }
TEST(Sakai, ExistingUploadAndImportTool) { CheckExistingUploadAndImportTool(Sakai()); }
TEST(Sakai, ReadOnlyUpload) { CheckReadOnlyUpload(Sakai()); }
TEST(Sakai, MissingDownload) { CheckMissingDownload(Sakai()); }
TEST(Sakai, RowLimit) { CheckRowLimit(Sakai()); }

TEST(Sakai, AQuotedStudentIdHeadingIsNotKnown) {
    TestCourse t;
    t.WriteFile("sakaigradebook.csv", "\"Student ID\",\"Student Name\"\r\nasmith,\"Smith, Ann\"\r\n");
    SelectCourseSystem(t.course, "SAKAI");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].title, "Sakai Roster not found");
    EXPECT_EQ(t.course.RosterIDCount, 0);
}

TEST(Sakai, ALineWithoutAnIdIsSkipped) {
    TestCourse t;
    t.WriteFile("sakaigradebook.csv", "Student ID,Student Name\r\n ,\"Nobody, No\"\r\nasmith,\"Smith, Ann\"\r\n");
    SelectCourseSystem(t.course, "SAKAI");
    EXPECT_TRUE(t.messages.shown.empty());
    ASSERT_EQ(t.course.RosterIDCount, 1);
    EXPECT_EQ(t.course.Roster[0].StudentID, "asmith");
    EXPECT_EQ(GetSakaiStudentName(t.course, " ASMITH "), "\"Ann,Smith");
    EXPECT_EQ(GetSakaiStudentName(t.course, "nobody"), "nobody");
}

}  // namespace
}  // namespace velmora::test
