// WebCT Campus Edition: class.txt read straight into the roster, with the line reader for a
// file of CR LF line ends, and the upload of last name, first name and user ID.
#include "cms/WebCtCE.h"
#include "tests/support/CourseSystemChecks.h"

namespace velmora::test {
namespace {

// Describes the Campus Edition reader to the shared checks: direct is true, so its RosterIDs start
// at index 0; the students come in file order; and the row-limit check writes 4006 lines, 5 more
// than the capacity of 4001.
const CourseSystemCase& CampusEdition() {
    // A static local is built once, on the first call, so every test below gets a reference to the
    // same case.
    static const CourseSystemCase c{
        "WEB CT CE 6.1", "cms_webct_ce", "Class.txt", "class_crlf.txt", "class_lf.txt", true, kFixtureStudents,
        &ExportWebCtCE, "UploadFile.csv", "export_all.csv", "export_selected.csv",
        "Wrote upload file: UploadFile.csv", "Total", "File Not Found",
        "Uploading your Quillora scores into WebCT Campus Edition requires that your course gradebook has already "
        "been imported from WebCT Campus Edition into your Quillora course folder. Please run 'Rostrafin' to "
        "import your WebCT Campus Edition gradebook prior to exporting scores from Velmora.\r\n" + kManualLine,
        "Exporting in WebCT Campus Edition format requires the grade book to be  downloaded and placed in the "
        "main directory with name class.txt.\r\n" + kManualLine,
        "File Not Found", "No students found in WebCT download file. Grades not exported",
        "Last Name,First Name,User ID", "Name%d,First,id%d", 4001};
    return c;
}

TEST(WebCtCE, RosterFromBothLineEnds) { CheckRosterFromBothLineEnds(CampusEdition()); }
TEST(WebCtCE, UploadFiles) { CheckUploads(CampusEdition()); }
TEST(WebCtCE, ExistingUploadAndImportTool) { CheckExistingUploadAndImportTool(CampusEdition()); }
TEST(WebCtCE, ReadOnlyUpload) { CheckReadOnlyUpload(CampusEdition()); }
TEST(WebCtCE, MissingDownload) { CheckMissingDownload(CampusEdition()); }
TEST(WebCtCE, RowLimit) { CheckRowLimit(CampusEdition()); }

// The same box comes up both for a class.txt holding one student and for an empty one.
void ExpectCorruptBox(const ShownMessage& box) {
    EXPECT_EQ(box.text, "Unable to read class.txt, The file may be corrupt.");
    EXPECT_EQ(box.title, "Unable to read class.txt");
    EXPECT_EQ(box.icon, MsgIcon::Information);
}

// Having only one student counts as a corrupt file, yet the student stays in the roster. The
// export repeats the box as its first message and still writes the row, whose Total 7 is Quiz 1's
// 3 plus 4.
TEST(WebCtCE, ASingleStudentIsReportedButKeptAndExported) {
    TestCourse t;
    t.WriteFile("class.txt", "Last Name,First Name,User ID\r\nSmith,Ann,asmith\r\n");
    SelectCourseSystem(t.course, "WEB CT CE 4.1");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    ExpectCorruptBox(t.messages.shown[0]);
    EXPECT_EQ(t.course.RosterCount, 1);
    EXPECT_EQ(t.course.RosterIDCount, 1);
    EXPECT_EQ(t.course.Roster[0].StudentID, "asmith");

    // Cleared so that only the export's messages are counted.
    t.messages.shown.clear();
    SetSmallGradebook(t.course);
    ExportWebCtCE(t.course, UploadRequest{true, nullptr});
    ASSERT_EQ(t.messages.shown.size(), 2u);
    ExpectCorruptBox(t.messages.shown[0]);
    EXPECT_EQ(t.ReadFile("UploadFile.csv"),
              "Last Name,First Name,User ID,Total,09/02/2008,Quiz 1 \r\nSmith,Ann,asmith,7 ,3 ,4  \r\n");
}

// Columns are found from the header, so first and last names swap to match it. Because "Login" is
// no known user ID heading, the third field is used as the user ID.
TEST(WebCtCE, TheSecondFieldDecidesAndTheUserIdDefaultsToTheThird) {
    TestCourse t;
    t.WriteFile("class.txt", "First Name,Last Name,Login\nAnn,Smith,asmith\nCy, ,cjones\nBob,Lee,blee\n");
    SelectCourseSystem(t.course, "WEB CT CE 4.1");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    ExpectUnreadLinesBox(t.messages.shown[0], "class.txt", {"Line 3: Cy, ,cjones"});
    ASSERT_EQ(t.course.RosterCount, 2);
    EXPECT_EQ(t.course.Roster[0].StudentID, "asmith");
    EXPECT_EQ(t.course.Roster[0].FirstName, "Ann");
    EXPECT_EQ(t.course.Roster[0].LastName, "Smith");
    EXPECT_EQ(t.course.Roster[1].StudentID, "blee");
}

// An empty file shows the corrupt box, not the not-found one. The export then shows two boxes: the
// second says no students were found, and no upload file is created.
TEST(WebCtCE, AnEmptyClassFileExportsNothing) {
    TestCourse t;
    t.WriteFile("class.txt", "");
    SelectCourseSystem(t.course, "WEB CT CE 4.1");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    ExpectCorruptBox(t.messages.shown[0]);
    EXPECT_EQ(t.course.RosterCount, 0);
    EXPECT_EQ(t.course.RosterIDCount, 0);

    t.messages.shown.clear();
    ExportWebCtCE(t.course, UploadRequest{true, nullptr});
    ASSERT_EQ(t.messages.shown.size(), 2u);
    EXPECT_EQ(t.messages.shown[1].text, "No students found in WebCT download file. Grades not exported");
    EXPECT_FALSE(std::filesystem::exists(t.dir.path() / "UploadFile.csv"));
}

TEST(WebCtCE, ShortLinesAndLinesWithoutAUserIdAreNamed) {
    TestCourse t;
    t.WriteFile("class.txt", "Last Name,First Name,User ID\nSmith,Ann\nJones,Cy,cjones\nDee,Jo, \nLee,Bob,blee\n");
    SelectCourseSystem(t.course, "WEB CT CE 4.1");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    ExpectUnreadLinesBox(t.messages.shown[0], "class.txt", {"Line 2: Smith,Ann", "Line 4: Dee,Jo,"});
    EXPECT_EQ(t.course.RosterCount, 2);
    EXPECT_EQ(t.course.RosterIDCount, 2);
}

}  // namespace
}  // namespace velmora::test
