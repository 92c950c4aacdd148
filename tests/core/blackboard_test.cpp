// Blackboard: gb_export.csv in its standard and combined layouts, and the two uploads (the
// older layout and Blackboard 8).
#include "cms/Blackboard.h"
#include "tests/support/CourseSystemChecks.h"

namespace velmora::test {
namespace {

// Box text expected when the import tool file is present; kBlackboardWithoutTool below is the text
// for when it is absent. Every Blackboard case uses both texts.
const std::string kBlackboardWithTool =
    "Uploading your Quillora scores into Blackboard requires that your course gradebook has already been "
    "imported from Blackboard into your Quillora course folder. Please run 'Rostrafin' to import your "
    "Blackboard gradebook prior to exporting scores from Velmora.\r\n" + kManualLine;
const std::string kBlackboardWithoutTool =
    "Exporting in Blackboard format requires the grade book to be  downloaded and placed in the main "
    "directory with name gb_export.csv.\r\n" + kManualLine;

// Only the code, fixture folder, download name, writer and expected upload fixtures differ between
// the Blackboard cases. The download fixture names, upload name, box titles and texts, and the
// header and row patterns are shared.
CourseSystemCase BlackboardCase(const char* code, const char* folder, const char* download, UploadWriter writer,
                                const char* exportAll, const char* exportSelected) {
    return CourseSystemCase{code, folder, download, "gb_export_crlf.csv", "gb_export_lf.csv", false,
                            kFixtureStudents, writer, "UploadFile.csv", exportAll, exportSelected,
                            "Wrote upload file: UploadFile.csv", "Total", "Blackboard Roster not found",
                            kBlackboardWithTool, kBlackboardWithoutTool, "Blackboard Roster not found",
                            "No students found in Black Board download file. Grades not exported",
                            "Last Name,First Name,Username", "Name%d,First,id%d", 4000};
}

const CourseSystemCase& Standard() {
    static const CourseSystemCase c =
        BlackboardCase("BB", "cms_blackboard", "GB_Export.csv", &ExportBlackboard, "export_all.csv", "export_selected.csv");
    return c;
}
// BB80 reads the same download fixture files as the standard case but writes through
// ExportBlackboard8, so only its expected upload fixtures differ.
const CourseSystemCase& Blackboard8() {
    static const CourseSystemCase c = BlackboardCase("BB80", "cms_blackboard", "gb_export.CSV", &ExportBlackboard8,
                                                     "export_all_bb8.csv", "export_selected_bb8.csv");
    return c;
}
// BLACKBOARD takes its fixtures from the combined-layout folder but writes with the same
// ExportBlackboard as the standard case, so that one writer must handle both layouts.
const CourseSystemCase& Combined() {
    static const CourseSystemCase c = BlackboardCase("BLACKBOARD", "cms_blackboard_combined", "gb_export.csv",
                                                     &ExportBlackboard, "export_all.csv", "export_selected.csv");
    return c;
}

// Blackboard 8 is left out of the roster reads here; its download fixtures are the standard case's
// files.
TEST(Blackboard, RosterFromBothLineEnds) {
    CheckRosterFromBothLineEnds(Standard());
    CheckRosterFromBothLineEnds(Combined());
}
TEST(Blackboard, UploadFiles) {
    CheckUploads(Standard());
    CheckUploads(Combined());
    CheckUploads(Blackboard8());
}
TEST(Blackboard, ExistingUploadAndImportTool) {
    CheckExistingUploadAndImportTool(Standard());
    CheckExistingUploadAndImportTool(Blackboard8());
}
TEST(Blackboard, ReadOnlyUpload) {
    CheckReadOnlyUpload(Standard());
    CheckReadOnlyUpload(Blackboard8());
}
TEST(Blackboard, MissingDownload) {
    CheckMissingDownload(Standard());
    CheckMissingDownload(Blackboard8());
}
TEST(Blackboard, RowLimit) { CheckRowLimit(Standard()); }

// Every case selects BB73, a code none of the three cases above uses. The cases check how the
// header line is recognised: it is matched without regard to case, and a UTF-8 byte-order mark is
// dropped. A UTF-16 mark is refused as unreadable, and a header without the user-name column gives
// no roster when the student line has no parenthesis.
TEST(Blackboard, LayoutOfTheHeader) {
    struct Case {
        const char* what;
        std::string download;
        const char* box;  // the title of the one box shown, nullptr when the roster is read
    };
    const Case cases[] = {
        {"standard header in lower case", "last name,first name,username\r\nSmith,Ann,asmith\r\n",
         nullptr},
        {"UTF-8 mark removed", "\xEF\xBB\xBFLast Name,First Name,Username\r\nSmith,Ann,asmith\r\n",
         nullptr},
        // A UTF-16 mark says the file is Unicode text, which the program cannot read.
        {"UTF-16 mark", "\xFF\xFELast Name,First Name,Username\r\nSmith,Ann,asmith\r\n",
         "Unable to read gb_export.csv"},
        {"combined line without a parenthesis", "Last Name,First Name\r\nSmith,Ann asmith\r\n",
         "Blackboard Roster not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCourse t;
        t.WriteFile("gb_export.csv", c.download);
        SelectCourseSystem(t.course, "BB73");
        // A null box means the roster must be read with no message at all, giving exactly the one
        // student asmith with first name Ann.
        if (c.box == nullptr) {
            EXPECT_TRUE(t.messages.shown.empty());
            EXPECT_EQ(t.course.RosterIDCount, 1);
            EXPECT_EQ(GetRosterStudent(t.course, "asmith").FirstName, "Ann");
        } else {
            ASSERT_EQ(t.messages.shown.size(), 1u);
            EXPECT_EQ(t.messages.shown[0].title, c.box);
            EXPECT_EQ(t.course.RosterIDCount, 0);
        }
    }
}

// The same course exports twice: first from a combined download, then from a standard one written
// over it. The second upload must match the standard fixture, so nothing taken from the first
// file's layout may carry over to the next read.
TEST(Blackboard, ANewDownloadIsNotNamedByAnEarlierOne) {
    TestCourse t;
    SetSmallGradebook(t.course);
    t.WriteFile("gb_export.csv", CaseFixture(Combined(), "gb_export_crlf.csv"));
    ExportBlackboard(t.course, UploadRequest{true, nullptr});
    EXPECT_EQ(t.ReadFile("UploadFile.csv"), CaseFixture(Combined(), "export_all.csv"));

    // The standard layout names no user: each line starts with the user name.
    t.WriteFile("gb_export.csv", CaseFixture(Standard(), "gb_export_crlf.csv"));
    ExportBlackboard(t.course, UploadRequest{true, nullptr});
    EXPECT_EQ(t.ReadFile("UploadFile.csv"), CaseFixture(Standard(), "export_all.csv"));
}

}  // namespace
}  // namespace velmora::test
