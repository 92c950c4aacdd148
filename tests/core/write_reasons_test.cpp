// A write refused or failed for a real reason of the system is reported in the writer's own words
// followed by that reason: permission denied, a read-only file system, no space left, a file
// that may not be changed at all. Each condition is made for real; where this machine cannot
// make it (no mount, no second user, no immutable files) the test says so and is skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cms/GeneralExport.h"
#include "core/Gradebook.h"
#include "core/Registrations.h"
#include "tests/support/CourseSystemChecks.h"
#include "tests/support/Fakes.h"
#include "tests/support/GradebookFixture.h"
#include "tools/CourseGenerator.h"
#include "tests/support/SystemConditions.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRemoteFile = "SessionData/RemoteID.csv";

std::string RemoteIdFailure(const TestCourse& t, const std::string& reason) {
    return "Unable to write remote id file " + (t.dir.path() / kRemoteFile).string() +
           " new registrations not stored.\r\nReason: " + reason + ".";
}

// A course of a few sessions whose SessionData lies on a file system of its own.
void GenerateCourse(const fs::path& folder) {
    tools::CourseGeneratorOptions options;
    options.Folder = folder;
    options.Students = 30;
    options.Sessions = 2;
    options.Questions = 3;
    tools::GenerateCourse(options);
}

std::vector<std::string> SessionFailures(const TestCourse& t, const std::string& reason) {
    std::vector<std::string> texts;
    for (int i = 1; i <= t.course.SessionCount; ++i)
        texts.push_back("Unable to store changes to file " +
                        (t.dir.path() / "SessionData" / t.course.SessionFiles[static_cast<std::size_t>(i)]).string() +
                        " Changes not saved!\r\nReason: " + reason + ".");
    return texts;
}

std::vector<std::string> Texts(const FakeMessages& messages) {
    std::vector<std::string> texts;
    for (const ShownMessage& m : messages.shown) texts.push_back(m.text);
    return texts;
}

TEST(WriteReasons, PermissionDenied) {
    // RemoteID.csv of a course this user may read but not write.
    TestCourse t;
    t.WriteFile(kRemoteFile, "#A1,\"S1\"\r\n");
    LoadRemoteIDFile(t.course, t.dir.path() / kRemoteFile);
    AddRemoteRegistration(t.course, "B2", "S2");
    const std::string expected = RemoteIdFailure(t, "permission denied");
    if (IsRoot()) {
        fs::permissions(t.dir.path(), fs::perms(0755));
        const int result = AsNobody([&] {
            if (SaveRemoteIDFile(t.course, t.dir.path() / kRemoteFile)) return 1;
            if (t.messages.shown.size() != 1 || t.messages.shown[0].text != expected) {
                std::fprintf(stderr, "shown: %s\n", t.messages.shown.empty() ? "" : t.messages.shown[0].text.c_str());
                return 2;
            }
            return 0;
        });
        if (result == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as another user here";
        EXPECT_EQ(result, 0);
    } else {
        fs::permissions(t.dir.path() / "SessionData", fs::perms(0555));
        EXPECT_FALSE(SaveRemoteIDFile(t.course, t.dir.path() / kRemoteFile));
        fs::permissions(t.dir.path() / "SessionData", fs::perms(0755));
        EXPECT_EQ(Texts(t.messages), std::vector<std::string>{expected});
    }
    EXPECT_EQ(t.ReadFile(kRemoteFile), "#A1,\"S1\"\r\n");
}

// A generated course of two sessions, loaded, whose SessionData is a tmpfs of its own.
struct CourseOnItsOwnFileSystem {
    explicit CourseOnItsOwnFileSystem(const std::string& options)
        : made(t.dir.path() / "SessionData", options) {
        if (!made.mounted()) return;
        GenerateCourse(t.dir.path());
        LoadSessionData(t.course);
        t.messages.shown.clear();
    }
    std::string Session(int i) const {
        return t.ReadFile("SessionData/" + t.course.SessionFiles[static_cast<std::size_t>(i)]);
    }
    TestCourse t;
    MountedTmpfs made;
};

TEST(WriteReasons, ReadOnlyFileSystem) {
    CourseOnItsOwnFileSystem c("size=1m");
    if (!c.made.mounted()) GTEST_SKIP() << "no file system can be mounted here";
    ASSERT_EQ(c.t.course.SessionCount, 2);
    ASSERT_TRUE(c.made.MakeReadOnly());

    EXPECT_FALSE(UpdateLectures(c.t.course, LectureUpdate::RewriteOnly().WithoutReload()));
    EXPECT_EQ(Texts(c.t.messages), SessionFailures(c.t, "read-only file system"));
}

TEST(WriteReasons, NoSpaceLeft) {
    CourseOnItsOwnFileSystem c("size=64k");
    if (!c.made.mounted()) GTEST_SKIP() << "no file system can be mounted here";
    ASSERT_EQ(c.t.course.SessionCount, 2);
    const std::string before[] = {c.Session(1), c.Session(2)};
    {
        // The rest of the file system filled up.
        std::ofstream filler(c.t.dir.path() / "SessionData" / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }

    EXPECT_FALSE(UpdateLectures(c.t.course, LectureUpdate::RewriteOnly().WithoutReload()));
    EXPECT_EQ(Texts(c.t.messages), SessionFailures(c.t, "no space left on device"));
    EXPECT_EQ(c.Session(1), before[0]);
    EXPECT_EQ(c.Session(2), before[1]);
}

TEST(WriteReasons, AnUploadFileThatMayNotBeChangedIsNotCalledOpenElsewhereAlone) {
    TestCourse t;
    SetSmallGradebook(t.course);
    t.WriteFile("UploadFile.csv", "earlier export");
    const fs::path upload = t.dir.path() / "UploadFile.csv";
    ImmutableFile immutable(upload);
    if (!immutable.set()) GTEST_SKIP() << "cannot make a file immutable here";

    ExportScoresGeneral(t.course, upload, true, [] { return 0; });

    EXPECT_EQ(t.ReadFile("UploadFile.csv"), "earlier export");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].text, GeneralUploadNotReplacedText() + "\r\nReason: operation not permitted.");
    EXPECT_EQ(t.messages.shown[0].title, "Error");
}

}  // namespace
}  // namespace velmora::test
