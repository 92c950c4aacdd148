// Moodle: the TAB-separated MoodleRoster.txt read straight into the roster (a single student
// is no roster), and the TAB-separated upload MoodleUpload.xls.
#include "cms/Moodle.h"
#include "tests/support/CourseSystemChecks.h"

namespace velmora::test {
namespace {

// Runs the shared course-system checks against Moodle and adds two roster tests of its own.
// Moodle() builds one function-local static CourseSystemCase on its first call and returns it by
// reference, so every test below hands the same description to a check from CourseSystemChecks:
// the system's code, file names, fixture students, the ExportMoodle function, the upload's file
// names and the message texts expected. The last two tests write the roster text themselves
// instead of using fixture files.
const CourseSystemCase& Moodle() {
    static const CourseSystemCase c{
        "MOODLE", "cms_moodle", "moodleroster.TXT", "MoodleRoster_crlf.txt", "MoodleRoster_lf.txt", true,
        kFixtureStudents, &ExportMoodle, "MoodleUpload.xls", "export_all.xls", "export_selected.xls",
        "Wrote upload file: MoodleUpload.xls", "Total", "File Not Found",
        "Uploading your Quillora scores into Moodle requires that your course gradebook has already been "
        "imported from Moodle into your Quillora course folder. Please run 'Rostrafin' to import your Moodle "
        "gradebook prior to exporting scores from Velmora.\r\n" + kManualLine,
        "Exporting in Moodle {Ver 1.6, 1.8} format requires the grade book to be  downloaded and placed in the "
        "main directory with name MoodleRoster.txt.\r\n" + kManualLine,
        "File Not Found", "No students found in Moodle download file. Grades not exported",
        "First name\tSurname\tEmail address", "First\tName%d\tid%d", 4001};
    return c;
}

// Each of these passes the same static case to one shared check, so a change to a field of the
// case above changes what all of them expect.
TEST(Moodle, RosterFromBothLineEnds) { CheckRosterFromBothLineEnds(Moodle()); }
TEST(Moodle, UploadFiles) { CheckUploads(Moodle()); }
TEST(Moodle, ExistingUploadAndImportTool) { CheckExistingUploadAndImportTool(Moodle()); }
TEST(Moodle, ReadOnlyUpload) { CheckReadOnlyUpload(Moodle()); }
TEST(Moodle, MissingDownload) { CheckMissingDownload(Moodle()); }
TEST(Moodle, RowLimit) { CheckRowLimit(Moodle()); }

// A header line and exactly one student line must be refused as a download, with either line end.
TEST(Moodle, ASingleStudentIsNoRoster) {
    for (const char* end : {"\r\n", "\n"}) {
        // end[0] tells the two line ends apart, since "\r\n" is the only one that starts with a
        // carriage return.
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        CheckUnusableDownload(Moodle(), std::string("First name\tSurname\tEmail address") + end +
                                            "Ann\tSmith\tasmith" + end);
    }
}

// The header lists Surname first and EMAIL in capitals, yet the expectations take Ann as FirstName
// and Smith as LastName, so columns are matched by header name; a line is dropped only when its
// first field is empty.
TEST(Moodle, TheFirstFieldDecidesWhateverTheColumns) {
    TestCourse t;
    t.WriteFile("MoodleRoster.txt",
                "Surname\tFirst name\tEMAIL\r\nSmith\tAnn\tasmith\r\n\tCy\tcjones\r\nLee\tBob\tblee\r\n");
    // Choosing the system is what reads MoodleRoster.txt; the messages and roster are checked only
    // after this call.
    SelectCourseSystem(t.course, "MOODLE");
    // The line without a first field is no student, and the box says so.
    ASSERT_EQ(t.messages.shown.size(), 1u);
    // The one skipped line is named by its line number, header included, with its remaining fields
    // joined by spaces.
    ExpectUnreadLinesBox(t.messages.shown[0], "MoodleRoster.txt", {"Line 3: Cy cjones"});
    // Three data lines minus the one without a first field leave two students, in file order.
    ASSERT_EQ(t.course.RosterCount, 2);
    EXPECT_EQ(t.course.Roster[0].StudentID, "asmith");
    EXPECT_EQ(t.course.Roster[0].FirstName, "Ann");
    EXPECT_EQ(t.course.Roster[0].LastName, "Smith");
    EXPECT_EQ(t.course.Roster[1].StudentID, "blee");
}

}  // namespace
}  // namespace velmora::test
