// "Export All" and "Export Selected": the writer chosen by the export key, the check for a
// ticked session, the question for an unknown key and the Moodle check.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "gradebook/ExportCommands.h"
#include "tests/support/Fakes.h"
#include "tests/support/GradebookFixture.h"
#include "tests/support/UiFakes.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Drives the Export All and Export Selected commands through each course system key and checks the
// upload file each one writes byte for byte: against inline strings for the general export, and
// against tests/data files for the others. ExportCourse builds one course per case, with the small
// gradebook, the key set as CmsTag, an import tool file, a launcher that records the programs it
// is asked to start, and a lambda in place of the column dialog that counts its calls. Data reads
// a data file's raw bytes, so line ends are compared exactly.
std::string Data(const std::string& relative) { return ReadBytes(fs::path(VELMORA_TEST_DATA) / relative); }

// The general export's expected bytes: a Student ID column, then Total and one column per session.
// Values are space padded and IDs are quoted as they stand (CJONES keeps its trailing space), with
// CR LF between rows and none after the last.
const std::string kGeneralAll =
    "Student ID, Total ,09/02/2008, Quiz 1 \r\n\"asmith\", 7 , 3 , 4 \r\n\"CJONES \", 2.5 , 0.5 , 2 \r\n"
    "\"#1A2B\", 1 , 1 , 0 ";
// With only SessionExportFlags[2] ticked, Export Selected keeps just that session's column, Quiz
// 1, and drops Total.
const std::string kGeneralSelected =
    "Student ID, Quiz 1 \r\n\"asmith\", 4 \r\n\"CJONES \", 2 \r\n\"#1A2B\", 0 ";

// A course with the small gradebook, the import tool and a recorded export-option dialog that
// picks "Student ID only ".
struct ExportCourse {
    TestCourse t;
    FakeLauncher launcher;
    int dialogs = 0;
    // std::nullopt is taken as Cancel by the export, as the cancel test shows.
    std::optional<int> answer = 2;
    // RunExportAll sets this and RunExportSelected clears it, so each case starts it at the
    // opposite value to see the change.
    bool fullUpload = false;
    // The dialog counts each call and returns answer, which lets a test see whether the column
    // question was asked.
    ExportServices services{&launcher, [this] {
                                ++dialogs;
                                return answer;
                            }};

    explicit ExportCourse(const std::string& tag) {
        SetSmallGradebook(t.course);
        t.course.CmsTag = tag;
        // Only system exports launch a program, and the launcher records it.
        t.WriteFile("Rostrafin.exe", "tool");
        fs::permissions(t.dir.path() / "Rostrafin.exe", fs::perms(0755));  // only we may change it
    }
    bool Exists(const char* name) const { return fs::exists(t.dir.path() / name); }
};

TEST(ExportCommands, EveryKeyRunsItsWriter) {
    struct Case {
        const char* tag;
        const char* download;  // fixture under tests/data, copied to the name below
        const char* downloadName;
        const char* upload;
        std::string all;  // the expected upload files
        std::string selected;
    };
    // Keys match regardless of case and surrounding spaces, since " bb80 " gives the BB80 files.
    // WEB CT V and WEB CT read CR LF and LF downloads into the same upload, and BB and BB73 share
    // their output while BB80 has its own.
    const Case cases[] = {
        {"GENERAL", nullptr, nullptr, "UploadFile.csv", kGeneralAll, kGeneralSelected},
        {"WEB CT V", "cms_webct/class_crlf.txt", "class.txt", "UploadFile.csv", Data("cms_webct/export_all.csv"),
         Data("cms_webct/export_selected.csv")},
        {"WEB CT", "cms_webct/class_lf.txt", "class.txt", "UploadFile.csv", Data("cms_webct/export_all.csv"),
         Data("cms_webct/export_selected.csv")},
        {"ANGEL", "cms_angel/gradebook_crlf.csv", "gradebook.csv", "UploadFile.csv",
         Data("cms_angel/export_all.csv"), Data("cms_angel/export_selected.csv")},
        {"D2L", "cms_d2l/gradesexport_crlf.csv", "gradesexport.csv", "UploadFile.csv",
         Data("cms_d2l/export_all.csv"), Data("cms_d2l/export_selected.csv")},
        {"BB", "cms_blackboard/gb_export_crlf.csv", "gb_export.csv", "UploadFile.csv",
         Data("cms_blackboard/export_all.csv"), Data("cms_blackboard/export_selected.csv")},
        {"BB73", "cms_blackboard/gb_export_crlf.csv", "gb_export.csv", "UploadFile.csv",
         Data("cms_blackboard/export_all.csv"), Data("cms_blackboard/export_selected.csv")},
        {"BB80", "cms_blackboard/gb_export_crlf.csv", "gb_export.csv", "UploadFile.csv",
         Data("cms_blackboard/export_all_bb8.csv"), Data("cms_blackboard/export_selected_bb8.csv")},
        {"MOODLE", "cms_moodle/MoodleRoster_crlf.txt", "MOODLEROSTER.TXT", "MoodleUpload.xls",
         Data("cms_moodle/export_all.xls"), Data("cms_moodle/export_selected.xls")},
        {"SAKAI", "cms_sakai/sakaigradebook_crlf.csv", "sakaigradebook.csv", "UploadFile.csv",
         Data("cms_sakai/export_all.csv"), Data("cms_sakai/export_selected.csv")},
        {"WebCT CE 4.1", "cms_webct_ce/class_crlf.txt", "class.txt", "UploadFile.csv",
         Data("cms_webct_ce/export_all.csv"), Data("cms_webct_ce/export_selected.csv")},
        {" bb80 ", "cms_blackboard/gb_export_crlf.csv", "gb_export.csv", "UploadFile.csv",
         Data("cms_blackboard/export_all_bb8.csv"), Data("cms_blackboard/export_selected_bb8.csv")},
    };
    for (const Case& c : cases) {
        for (bool all : {true, false}) {
            SCOPED_TRACE(std::string(c.tag) + (all ? " Export All" : " Export Selected"));
            ExportCourse e(c.tag);
            // The general export reads no download; each system export needs its own file under
            // the name it looks for.
            if (c.download != nullptr) e.t.WriteFile(c.downloadName, Data(c.download));
            if (all) {
                RunExportAll(e.t.course, e.fullUpload, e.services);
                EXPECT_TRUE(e.fullUpload);
            } else {
                e.fullUpload = true;
                // Index 0 is the total column, so 2 ticks Quiz 1, the only session column kept in
                // the selected upload.
                e.t.course.SessionExportFlags[2] = 1;
                RunExportSelected(e.t.course, e.fullUpload, e.services);
                EXPECT_FALSE(e.fullUpload);
            }
            EXPECT_EQ(e.t.ReadFile(c.upload), all ? c.all : c.selected);
            const bool general = c.download == nullptr;
            // Only the general export asks for the columns; only the systems' uploads go to the
            // import tool.
            EXPECT_EQ(e.dialogs, general ? 1 : 0);
            EXPECT_EQ(e.launcher.programs.size(), general ? 0u : 1u);
            ASSERT_EQ(e.t.messages.shown.size(), 1u);  // the writer's success box
            EXPECT_EQ(e.t.messages.shown[0].icon, MsgIcon::None);
        }
    }
}

TEST(ExportCommands, ExportSelectedWithoutATickWritesNothing) {
    // An unknown key gets the same box as the known ones, so the tick check runs before the key is
    // looked at.
    for (const char* tag : {"GENERAL", "D2L", "nothing known"}) {
        SCOPED_TRACE(tag);
        ExportCourse e(tag);
        e.t.course.SessionExportFlags[0] = 1;  // the total column is no session
        // The D2L download is present, so for D2L the box comes from the missing tick and not from
        // a missing file.
        e.t.WriteFile("gradesexport.csv", "Username,Last Name,First Name\r\nasmith,Smith,Ann\r\n");
        RunExportSelected(e.t.course, e.fullUpload, e.services);
        ASSERT_EQ(e.t.messages.shown.size(), 1u);
        const ShownMessage& box = e.t.messages.shown[0];
        EXPECT_EQ(box.text, "Please first select a session to export using checkbox in top row.");
        EXPECT_EQ(box.title, "Velmora");
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_EQ(box.icon, MsgIcon::None);
        EXPECT_EQ(e.dialogs, 0);
        EXPECT_FALSE(e.Exists("UploadFile.csv"));
    }
}

TEST(ExportCommands, AnUnknownKeyAsksForTheGeneralExport) {
    const std::string first = "No default or Invalid output Format selected for export,";
    for (bool all : {true, false}) {
        for (MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
            SCOPED_TRACE(std::string(all ? "Export All" : "Export Selected") + (answer == MsgResult::Yes ? " Yes" : " No"));
            // CANVAS matches none of the keys that have a writer.
            ExportCourse e("CANVAS");
            // The answer is queued before the run so the Yes/No question takes it.
            e.t.messages.QueueAnswer(answer);
            e.t.course.SessionExportFlags[2] = 1;
            if (all) RunExportAll(e.t.course, e.fullUpload, e.services);
            else RunExportSelected(e.t.course, e.fullUpload, e.services);

            ASSERT_FALSE(e.t.messages.shown.empty());
            const ShownMessage& question = e.t.messages.shown[0];
            EXPECT_EQ(question.text, first +
                                         (all ? " Would you like to proceed with general export for"
                                              : " Do you want to proceed with general export for") +
                                         " the selected session(s)");
            EXPECT_EQ(question.title, all ? "Confirm General Export : UploadFile.csv" : "Confirm General Export : Velmora");
            EXPECT_EQ(question.buttons, MsgButtons::YesNo);
            EXPECT_EQ(question.icon, MsgIcon::Question);
            if (answer == MsgResult::Yes) {
                EXPECT_EQ(e.t.ReadFile("UploadFile.csv"), all ? kGeneralAll : kGeneralSelected);
                EXPECT_EQ(e.dialogs, 1);
            } else {
                // On No, the question is the only box, and neither the column dialog nor a writer
                // runs.
                EXPECT_EQ(e.t.messages.shown.size(), 1u);
                EXPECT_EQ(e.dialogs, 0);
                EXPECT_FALSE(e.Exists("UploadFile.csv"));
            }
            // Falling back to the general export never launches the import tool.
            EXPECT_TRUE(e.launcher.programs.empty());
        }
    }
}

TEST(ExportCommands, CancelInTheGeneralExportWritesNothing) {
    ExportCourse e("GENERAL");
    // With no choice returned, no box and no upload file follow the dialog.
    e.answer = std::nullopt;
    RunExportAll(e.t.course, e.fullUpload, e.services);
    EXPECT_EQ(e.dialogs, 1);
    EXPECT_TRUE(e.t.messages.shown.empty());
    EXPECT_FALSE(e.Exists("UploadFile.csv"));
}

TEST(ExportCommands, MoodleNeedsItsRosterDownload) {
    ExportCourse e("MOODLE");
    // A file named MoodleRoster.csv does not count; the key cases above show the roster being
    // found as MOODLEROSTER.TXT.
    e.t.WriteFile("MoodleRoster.csv", "not the roster");
    RunExportAll(e.t.course, e.fullUpload, e.services);
    ASSERT_EQ(e.t.messages.shown.size(), 1u);
    const ShownMessage& box = e.t.messages.shown[0];
    // The box embeds the course folder path after a CR LF.
    EXPECT_EQ(box.text, "Please copy student Grade Book (Exported in Text File)from Moodle in '\r\n" +
                            e.t.dir.path().string() +
                            "' folder and rename it to 'MoodleRoster.Txt' and then try again");
    EXPECT_EQ(box.title, "MoodleRoster Not found");
    EXPECT_EQ(box.icon, MsgIcon::Information);
    EXPECT_FALSE(e.Exists("MoodleUpload.xls"));
    EXPECT_TRUE(e.launcher.programs.empty());
}

}  // namespace
}  // namespace velmora::test
