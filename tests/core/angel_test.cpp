// Angel: gradebook.csv by column position, the last line read as the whole file, the line
// reader for CR LF files, and the upload that gives zeros to students who never voted.
#include "cms/Angel.h"
#include "tests/support/CourseSystemChecks.h"

namespace velmora::test {
namespace {

// Box text expected when no import tool is present; the tests compare it whole with EXPECT_EQ, so
// its wording and spacing must match what the Angel code shows, character for character.
const std::string kAngelWithoutTool =
    "Exporting in Angel format requires the grade book to be  downloaded and placed in the main directory "
    "with name gradebook.csv.\r\n" + kManualLine;

// Built once as a function-local static and shared by the common checks below. It names the Angel
// download, its two line-end fixtures, ExportAngel as the writer with its expected upload
// fixtures, and the box titles and texts those checks compare against.
const CourseSystemCase& Angel() {
    static const CourseSystemCase c{
        "ANGEL", "cms_angel", "Gradebook.csv", "gradebook_crlf.csv", "gradebook_lf.csv", false, kFixtureStudents,
        &ExportAngel, "UploadFile.csv", "export_all.csv", "export_selected.csv",
        "Wrote data to file UploadFile.csv", "Total", "Angel Roster not found",
        "Uploading your Quillora scores into Angel format requires that your course gradebook has already been "
        "imported from Angel into your Quillora course folder. Please run 'Rostrafin' to import your gradebook "
        "prior to exporting scores from Velmora.\r\n" + kManualLine,
        kAngelWithoutTool, "Angel Roster not found",
        "No students found in angel download file. Grades not exported", "Last Name,First Name,User ID",
        "Name%d,First,id%d", 4000};
    return c;
}

TEST(Angel, RosterFromBothLineEnds) { CheckRosterFromBothLineEnds(Angel()); }
TEST(Angel, UploadFiles) { CheckUploads(Angel()); }
TEST(Angel, ExistingUploadAndImportTool) { CheckExistingUploadAndImportTool(Angel()); }
TEST(Angel, ReadOnlyUpload) { CheckReadOnlyUpload(Angel()); }
TEST(Angel, MissingDownload) { CheckMissingDownload(Angel()); }
TEST(Angel, RowLimit) { CheckRowLimit(Angel()); }

// The first student line opens a quote it never closes, yet the reader must still end that line at
// its line end. Four students are read, so the quote does not run on into the lines of Jon, Bob
// and Cy, and a closed quote keeps the comma inside "Kim, Jr".
TEST(Angel, AStrayQuoteTakesNoOtherStudentsLine) {
    for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        TestCourse t;
        t.WriteFile("gradebook.csv", std::string("Last Name,First Name,User ID,Total") + end +
                                         "\"Smith,Ann,asmith,0" + end + "Smith,Jon,jsmith,0" + end +
                                         "Lee,Bob,blee,0" + end + "\"Kim, Jr\",Cy,ckim,0" + end);
        SelectCourseSystem(t.course, "ANGEL");
        EXPECT_TRUE(t.messages.shown.empty());
        ASSERT_EQ(t.course.RosterIDCount, 4);
        const char* ids[] = {"asmith", "jsmith", "blee", "ckim"};
        // RosterIDs is counted from index 1, hence i + 1.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t.course.RosterIDs[static_cast<std::size_t>(i + 1)], ids[i]);
        // The stray opening quote does not end up in the last name, which reads plain Smith.
        EXPECT_EQ(GetRosterStudent(t.course, "asmith").LastName, "Smith");
        EXPECT_EQ(GetRosterStudent(t.course, "ckim").LastName, "Kim, Jr");
    }
}

TEST(Angel, ALineWithoutAUserIdIsLeftOutAndNamed) {
    TestCourse t;
    t.WriteFile("gradebook.csv", "Last Name,First Name,User ID\r\nSmith,Ann,asmith\r\nLee,Bob, \r\n");
    SelectCourseSystem(t.course, "ANGEL");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    ExpectUnreadLinesBox(t.messages.shown[0], "gradebook.csv", {"Line 3: Lee,Bob,"});
    EXPECT_EQ(t.course.RosterIDCount, 1);
}

TEST(Angel, AShortLineIsNamedAndTheOthersRead) {
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        const std::string e = end;
        TestCourse t;
        t.WriteFile("gradebook.csv", "Last Name,First Name,User ID" + e + "Smith,Ann" + e + "Lee,Bob,blee" + e);
        SelectCourseSystem(t.course, "ANGEL");
        ASSERT_EQ(t.messages.shown.size(), 1u);
        ExpectUnreadLinesBox(t.messages.shown[0], "gradebook.csv", {"Line 2: Smith,Ann"});
        EXPECT_EQ(t.course.RosterIDCount, 1);
        EXPECT_EQ(GetRosterStudent(t.course, "blee").LastName, "Lee");
    }
}

TEST(Angel, ADownloadWithoutAStudentIsAskedForAgain) {
    // Only a missing download lets the import tool decide the text.
    TestCourse t;
    t.WriteFile(kImportToolName, "tool");
    // The only student line is short, so no student is read. The box then asks for the download
    // again with the text used when no tool is present, although the tool file was written just
    // above.
    t.WriteFile("gradebook.csv", "Last Name,First Name,User ID\r\nSmith,Ann\r\n");
    SelectCourseSystem(t.course, "ANGEL");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].title, "Angel Roster not found");
    EXPECT_EQ(t.messages.shown[0].text, kAngelWithoutTool);
    EXPECT_EQ(t.course.RosterIDCount, 0);
}

}  // namespace
}  // namespace velmora::test
