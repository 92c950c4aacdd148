// Desire2Learn: gradesexport.csv with its byte-order marks and header rule, and the upload of
// usernames with "Points Grade" columns and the end-of-line column.
#include "cms/D2L.h"
#include "tests/support/CourseSystemChecks.h"

namespace velmora::test {
namespace {

// Closing text shared by both missing-download messages below, appended to each so their endings
// stay identical.
const std::string kD2LClosing =
    "You may conduct sessions without this file in place; your student's voting information will be "
    "saved,but may not display or export in the proper format until after the \"gradesexport.csv\" file "
    "has been added to your course folder.";

const CourseSystemCase& Desire2Learn() {
    // Built once as a function-local static and handed to every shared check. Its fields are
    // positional, so their order must follow CourseSystemCase.
    static const CourseSystemCase c{
        "D2L", "cms_d2l", "GradesExport.csv", "gradesexport_crlf.csv", "gradesexport_lf.csv", false,
        kFixtureStudents, &ExportD2L, "UploadFile.csv", "export_all.csv", "export_selected.csv",
        "Wrote upload file: UploadFile.csv", "Total", "Desire2Learn Roster not found",
        "To integrate Quillora with your Desire2Learn system, \r\nPlease run 'Rostrafin' to import your "
        "Desire2Learn gradebook prior to exporting scores from Velmora.\r\n\r\n" + kD2LClosing,
        "To integrate Quillora with your Desire2Learn system, you must download your Desire2Learn Gradebook and "
        "place a copy in your course folder with the filename \"gradesexport.csv\".\r\n\r\n" + kD2LClosing,
        "Desire2Learn Roster not found", "No students found in Desire2Learn download file. Grades not exported",
        "Username,Last Name,First Name", "id%d,Name%d,First", 4000};
    return c;
}

// All six shared checks take the same case, so editing the description above changes what each of
// them expects.
TEST(D2L, RosterFromBothLineEnds) { CheckRosterFromBothLineEnds(Desire2Learn()); }
TEST(D2L, UploadFiles) { CheckUploads(Desire2Learn()); }
TEST(D2L, ExistingUploadAndImportTool) { CheckExistingUploadAndImportTool(Desire2Learn()); }
TEST(D2L, ReadOnlyUpload) { CheckReadOnlyUpload(Desire2Learn()); }
TEST(D2L, MissingDownload) { CheckMissingDownload(Desire2Learn()); }
TEST(D2L, RowLimit) { CheckRowLimit(Desire2Learn()); }

// The mark sits directly before "Username". If it were kept, the header would not match and no
// student would load. Both line ends are tried.
TEST(D2L, AUtf8MarkBeforeTheHeaderIsRemoved) {
    for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        TestCourse t;
        t.WriteFile("gradesexport.csv", std::string("\xEF\xBB\xBFUsername,Last Name,First Name") + end +
                                            "asmith,Smith,Ann" + end + "cjones,Jones,Cy" + end);
        SelectCourseSystem(t.course, "D2L");
        EXPECT_TRUE(t.messages.shown.empty());
        ASSERT_EQ(t.course.RosterIDCount, 2);
        // RosterIDs[1] holds the first student read, so the ID list is filled from index 1.
        EXPECT_EQ(t.course.RosterIDs[1], "asmith");
        EXPECT_EQ(GetRosterStudent(t.course, "asmith").LastName, "Smith");
    }
}

TEST(D2L, ADownloadWithoutAUsernameColumnIsNoRoster) {
    // A header of two fields names no column at all; the other names every column but the
    // username. Either way no line is a student, and no upload of a header alone is written.
    for (const char* download :
         {"Username,Last Name\r\nasmith,Smith\r\ncjones,Jones\r\n",
          "Login,Last Name,First Name\nasmith,Smith,Ann\ncjones,Jones,Cy\n"}) {
        SCOPED_TRACE(download);
        CheckUnusableDownload(Desire2Learn(), download);
    }
}

TEST(D2L, ALineWithoutAUsernameIsLeftOutAndNamed) {
    TestCourse t;
    t.WriteFile("gradesexport.csv",
                "Username,Last Name,First Name\r\nasmith,Smith,Ann\r\n\"\",Doe,Jo\r\n");
    SelectCourseSystem(t.course, "D2L");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    ExpectUnreadLinesBox(t.messages.shown[0], "gradesexport.csv", {"Line 3: \"\",Doe,Jo"});
    ASSERT_EQ(t.course.RosterIDCount, 1);
    EXPECT_EQ(t.course.RosterIDs[1], "asmith");
}

// Session names are trimmed, and each slash or backslash becomes an underscore: " Unit 3/4\b "
// gives "Unit 3_4_b Points Grade". A session file name becomes a date title.
TEST(D2L, SlashesInTheColumnTitleBecomeUnderscores) {
    TestCourse t;
    t.WriteFile("gradesexport.csv", "Username,Last Name,First Name\r\nasmith,Smith,Ann\r\n");
    SetSmallGradebook(t.course);
    t.course.SessionFiles[1] = "L0810011000.csv";
    t.course.SessionNames[2] = " Unit 3/4\\b ";
    // ExportD2L runs directly on the small gradebook, without SelectCourseSystem. The expected
    // file shows the header ending in the end-of-line column, then one row per student closed by
    // "#".
    ExportD2L(t.course, UploadRequest{true, nullptr});
    EXPECT_EQ(t.ReadFile("UploadFile.csv"),
              "username, Total Points Grade, 10_01_2008 Points Grade, Unit 3_4_b Points Grade, "
              "End-of-Line Indicator \r\nasmith, 7 , 3 , 4 ,#\r\n");
}

}  // namespace
}  // namespace velmora::test
