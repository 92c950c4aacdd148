// WebCT and WebCT Vista: class.txt read into the roster in last-name order, and copied line by
// line into the upload with the scores appended.
#include "cms/WebCt.h"
#include "tests/support/CourseSystemChecks.h"

namespace velmora::test {
namespace {

const CourseSystemCase& WebCt() {
    static const CourseSystemCase c{
        "WEB CT", "cms_webct", "CLASS.TXT", "class_crlf.txt", "class_lf.txt", false,
        {{"cjones", "Cy", "Jones"}, {"blee", "Bob", "Lee"}, {"asmith", "Ann", "Smith"}},  // last-name order
        &ExportWebCt, "UploadFile.csv", "export_all.csv", "export_selected.csv",
        "Wrote upload file: UploadFile.csv", "Total", "WebCT Roster not found",
        "Uploading your Quillora scores into WebCT requires that your course gradebook has already been imported "
        "from WebCT into your Quillora course folder. Please run 'Rostrafin' to import your gradebook prior to "
        "exporting scores from Velmora.\r\n" + kManualLine,
        "Exporting in WebCT format requires the grade book to be  downloaded and placed in the main directory "
        "with name class.txt.\r\n" + kManualLine,
        "", "No students found in WebCT download file. Grades not exported",
        "Last Name,First Name,User ID", "Name%d,First,id%d", 4000};
    return c;
}

TEST(WebCt, RosterFromBothLineEnds) { CheckRosterFromBothLineEnds(WebCt()); }
TEST(WebCt, UploadFiles) { CheckUploads(WebCt()); }
TEST(WebCt, ExistingUploadAndImportTool) { CheckExistingUploadAndImportTool(WebCt()); }
TEST(WebCt, ReadOnlyUpload) { CheckReadOnlyUpload(WebCt()); }
TEST(WebCt, MissingDownload) { CheckMissingDownload(WebCt()); }
TEST(WebCt, RowLimit) { CheckRowLimit(WebCt()); }

TEST(WebCt, HeaderInAnyCaseAndRowsInLastNameOrder) {
    TestCourse t;
    t.WriteFile("class.txt",
                "last name,FIRST NAME, user id \r\nLee,Ann,alee\r\nde Vries,Dan,ddv\r\nLee,Bob,blee\r\n"
                "Kim,Al,k\r\nZed,Zoe,zzed\r\n");
    SelectCourseSystem(t.course, "WEB CT V");
    // A user ID of one character is looked up for the upload, so its line is named nowhere.
    EXPECT_TRUE(t.messages.shown.empty());
    // Upper case before lower case; among equal last names the later line first; a user ID of
    // one character is no student.
    const char* expected[] = {"blee", "alee", "zzed", "ddv"};
    ASSERT_EQ(t.course.RosterIDCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.course.RosterIDs[static_cast<std::size_t>(i + 1)], expected[i]);
        EXPECT_EQ(t.course.Roster[static_cast<std::size_t>(i)].StudentID, expected[i]);
    }
    EXPECT_EQ(FindRosterStudent(t.course, "k", false), -1);
}

TEST(WebCt, MissingColumnsAreNamedAndLookedForElsewhere) {
    TestCourse t;
    t.WriteFile("class.txt", "Surname,Given,Login\r\nSmith,Ann,asmith\r\n");
    SelectCourseSystem(t.course, "WEB CT");
    ASSERT_EQ(t.messages.shown.size(), 3u);
    EXPECT_EQ(t.messages.shown[0].text, "Unable to find UserID field using LastName");
    EXPECT_EQ(t.messages.shown[1].text, "Unable to find Last Name field in class.txt using LastName");
    EXPECT_EQ(t.messages.shown[2].text, "Unable to find First Name field in class.txt using LastName");
    for (const ShownMessage& m : t.messages.shown) {
        EXPECT_EQ(m.title, "");
        EXPECT_EQ(m.icon, MsgIcon::None);
    }
    // The user ID from the third field, both names from the first.
    const RosterRec entry = GetRosterStudent(t.course, "asmith");
    EXPECT_EQ(entry.StudentID, "asmith");
    EXPECT_EQ(entry.FirstName, "Smith");
    EXPECT_EQ(entry.LastName, "Smith");
}

TEST(WebCt, AShortLineNeverTakesFieldsOfTheLineBefore) {
    TestCourse t;
    t.WriteFile("class.txt", "Last Name,First Name,User ID\r\nSmith,Ann,asmith\r\nDoe\r\nLee,Bob\r\n");
    SelectCourseSystem(t.course, "WEB CT");
    EXPECT_EQ(t.course.RosterIDCount, 1);
    EXPECT_EQ(t.course.RosterCount, 1);
    EXPECT_EQ(t.course.Roster[0].LastName, "Smith");
}

TEST(WebCt, TheUploadFindsTheColumnsAgainInTheHeader) {
    // Start-up found no class file; the instructor saves one before exporting.
    TestCourse t;
    SelectCourseSystem(t.course, "WEB CT");
    t.messages.shown.clear();
    t.WriteFile("class.txt", "Section,Last Name,First Name,User ID\r\nA1,Smith,Ann,asmith\r\n");
    SetSmallGradebook(t.course);
    ExportWebCt(t.course, UploadRequest{true, nullptr});
    EXPECT_EQ(t.ReadFile("UploadFile.csv"),
              "Section,Last Name,First Name,User ID,Total,09/02/2008,Quiz 1 \r\n"
              "A1,Smith,Ann,asmith, 7 , 3 , 4  \r\n");
}

TEST(WebCt, AnEmptyUserIdIsNamedNotUploadedAQuotedCommaKeepsItsColumn) {
    TestCourse t;
    t.WriteFile("class.txt",
                "Last Name,First Name,User ID,Grade\r\nSmith,Ann,,5\r\n\"Smith, Jr\",Ann,asmith,5\r\n");
    SetSmallGradebook(t.course);
    ExportWebCt(t.course, UploadRequest{true, nullptr});
    // The quoted name is written without its comma, so the user ID stays in its column and
    // finds its grades; the line without a user ID uploads nothing and is named.
    EXPECT_EQ(t.ReadFile("UploadFile.csv"),
              "Last Name,First Name,User ID,Total,09/02/2008,Quiz 1 \r\n"
              "Smith Jr,Ann,asmith, 7 , 3 , 4  \r\n");
    ASSERT_EQ(t.messages.shown.size(), 2u);
    ExpectUnreadLinesBox(t.messages.shown[0], "class.txt", {"Line 2: Smith,Ann,,5"});
    EXPECT_EQ(t.messages.shown[1].text, "Wrote upload file: UploadFile.csv");
}

TEST(WebCt, AnOddQuoteInANameKeepsTheStudent) {
    TestCourse t;
    t.WriteFile("class.txt",
                "Last Name,First Name,User ID\r\nO\"Brien,Ann,asmith\r\nJones,Cy \"Bobby,cjones\r\n"
                "Lee,Bob,blee\r\n");
    SelectCourseSystem(t.course, "WEB CT");
    EXPECT_TRUE(t.messages.shown.empty());
    ASSERT_EQ(t.course.RosterIDCount, 3);
    EXPECT_EQ(GetRosterStudent(t.course, "asmith").LastName, "OBrien");
    EXPECT_EQ(GetRosterStudent(t.course, "cjones").FirstName, "Cy Bobby");

    SetSmallGradebook(t.course);
    ExportWebCt(t.course, UploadRequest{true, nullptr});
    EXPECT_EQ(t.ReadFile("UploadFile.csv"),
              "Last Name,First Name,User ID,Total,09/02/2008,Quiz 1 \r\n"
              "OBrien,Ann,asmith, 7 , 3 , 4  \r\n"
              "Jones,Cy Bobby,cjones, 2.5 , 0.5 , 2  \r\n"
              "Lee,Bob,blee,  ,   \r\n");
}

}  // namespace
}  // namespace velmora::test
