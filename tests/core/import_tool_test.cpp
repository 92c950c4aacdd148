// The import tool Rostrafin.exe in a course folder others may write to: started only when it is
// a file of its own that only this user (or root) can change; otherwise, or when the system
// cannot start it, the box after the upload says why in one line.
#include "core/ImportTool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cms/CourseSystemFrame.h"
#include "tests/support/Fakes.h"
#include "tests/support/UiFakes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::FakeLauncher;
using test::TempDir;
using test::TestCourse;
using test::WriteBytes;

constexpr const char* kTool = "#!/bin/sh\necho \"$1\" > started.txt\n";

// Writes the tool with exactly this mode.
void PlantTool(TestCourse& t, const std::string& name, mode_t mode) {
    t.WriteFile(name, kTool);
    ASSERT_EQ(::chmod((t.dir.path() / name).c_str(), mode), 0);
}

TEST(ImportTool, StartedOnlyWhenNobodyElseCanChangeIt) {
    TempDir outside;
    WriteBytes(outside.path() / "tool", kTool);
    struct Case {
        const char* how;
        std::function<void(TestCourse&)> plant;
        const char* line;  // "" when the tool is started
    };
    const Case cases[] = {
        {"mode 0755, ours", [](TestCourse& t) { PlantTool(t, "Rostrafin.exe", 0755); }, ""},
        {"owner-only, another case of the name", [](TestCourse& t) { PlantTool(t, "ROSTRAFIN.EXE", 0700); }, ""},
        {"mode 0777", [](TestCourse& t) { PlantTool(t, "Rostrafin.exe", 0777); },
         "Rostrafin.exe was not started: it can be changed by other users."},
        {"group may write", [](TestCourse& t) { PlantTool(t, "Rostrafin.exe", 0775); },
         "Rostrafin.exe was not started: it can be changed by other users."},
        {"link out of the course",
         [&](TestCourse& t) { fs::create_symlink(outside.path() / "tool", t.dir.path() / "Rostrafin.exe"); },
         "Rostrafin.exe was not started: it is a link, not a program file of its own."},
        {"link to a tool inside the course",
         [](TestCourse& t) {
             PlantTool(t, "bin/tool", 0755);
             fs::create_symlink("bin/tool", t.dir.path() / "Rostrafin.exe");
         },
         "Rostrafin.exe was not started: it is a link, not a program file of its own."},
        {"second name of a file",
         [](TestCourse& t) {
             PlantTool(t, "bin/tool", 0755);
             fs::create_hard_link(t.dir.path() / "bin" / "tool", t.dir.path() / "Rostrafin.exe");
         },
         "Rostrafin.exe was not started: it is a file with more than one name (a hard link)."},
        {"a folder", [](TestCourse& t) { fs::create_directory(t.dir.path() / "Rostrafin.exe"); },
         "Rostrafin.exe was not started: it is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TestCourse t;
        c.plant(t);
        FakeLauncher launcher;
        const std::string line = StartImportTool(t.course, launcher, "upload");
        EXPECT_EQ(line, c.line);
        if (std::string(c.line).empty()) {
            ASSERT_EQ(launcher.programs.size(), 1u);
            EXPECT_EQ(launcher.programs[0].first, t.course.CourseFile(kImportToolName));
            EXPECT_EQ(launcher.programs[0].second, "upload");
            EXPECT_EQ(launcher.folders[0], t.dir.path());
            EXPECT_TRUE(launcher.ranOpenedFile[0]);  // the file checked is the file started
        } else {
            EXPECT_TRUE(launcher.programs.empty());
        }
    }
}

TEST(ImportTool, OwnedByAnotherUserIsNotStarted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the tool another owner";
    TestCourse t;
    PlantTool(t, "Rostrafin.exe", 0755);
    ASSERT_EQ(::chown((t.dir.path() / "Rostrafin.exe").c_str(), 65534, 65534), 0);
    FakeLauncher launcher;
    EXPECT_EQ(StartImportTool(t.course, launcher, "download"),
              "Rostrafin.exe was not started: it belongs to another user.");
    EXPECT_TRUE(launcher.programs.empty());

    // Root's own tool may run.
    ASSERT_EQ(::chown((t.dir.path() / "Rostrafin.exe").c_str(), 0, 0), 0);
    EXPECT_EQ(StartImportTool(t.course, launcher, "download"), "");
    EXPECT_EQ(launcher.programs.size(), 1u);
}

// The box after an upload keeps its text and adds the one line; a tool the system could not
// start is told by the system's reason, in plain words.
TEST(ImportTool, TheUploadBoxSaysWhyTheToolDidNotStart) {
    struct Case {
        mode_t mode;
        ProgramStart start;  // what the system answers
        std::string box;
    };
    const Case cases[] = {
        {0755, {true, {}}, "Wrote upload file: UploadFile.csv"},
        {0757, {true, {}},
         "Wrote upload file: UploadFile.csv\r\nRostrafin.exe was not started: it can be changed by other users."},
        {0755, {false, "Exec format error"},
         "Wrote upload file: UploadFile.csv\r\nRostrafin.exe could not be started: it is not a program that can "
         "run on this computer (Exec format error)."},
        {0644, {false, "Permission denied"},
         "Wrote upload file: UploadFile.csv\r\nRostrafin.exe could not be started: this user may not run it "
         "(Permission denied)."},
        {0755, {false, "Resource temporarily unavailable"},
         "Wrote upload file: UploadFile.csv\r\nRostrafin.exe could not be started: the system reports: Resource "
         "temporarily unavailable."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        TestCourse t;
        PlantTool(t, "Rostrafin.exe", c.mode);
        FakeLauncher launcher;
        launcher.result = c.start;
        EXPECT_TRUE(FinishUpload(t.course, UploadRequest{true, &launcher}, kUploadFileName, "data\r\n",
                                 "Wrote upload file: "));
        ASSERT_EQ(t.messages.shown.size(), 1u);
        EXPECT_EQ(t.messages.shown[0].text, c.box);
        EXPECT_EQ(t.messages.shown[0].title, "");
        EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::None);
    }
}

}  // namespace
}  // namespace velmora
