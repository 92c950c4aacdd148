// The student dialog's changes: registering and removing a student's remote, deleting the votes of
// a remote of no student; RemoteID.csv first, then every session file, then the reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cms/CourseSystemTable.h"
#include "core/Config.h"
#include "core/Gradebook.h"
#include "core/Registrations.h"
#include "gradebook/StudentEdit.h"
#include "tests/support/Fakes.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// S100 owns A1 (session 1) and B2 (session 2, whose line names S100 itself); S200 owns C3; D4 and
// E5 belong to nobody; S300 is on the roster and never voted.
struct StudentCourse {
    TestCourse tc;
    StudentCourse() {
        CopyTree(fs::path(VELMORA_TEST_DATA) / "students", tc.dir.path());
        ReadConfigFile(tc.course);
        LoadRemoteIDFile(tc.course, tc.course.CourseFile("SessionData/RemoteID.csv"));
        SelectCourseSystem(tc.course, "General");
        LoadSessionData(tc.course);
    }
    const StudentRec* Row(const std::string& id) const {
        for (int i = 1; i <= tc.course.StudentCount; ++i)
            if (tc.course.Students[static_cast<std::size_t>(i)].StudentID == id)
                return &tc.course.Students[static_cast<std::size_t>(i)];
        return nullptr;
    }
    std::string Registrations() const { return tc.ReadFile("SessionData/RemoteID.csv"); }
    std::string First() const { return tc.ReadFile("SessionData/L2401081000.csv"); }
    std::string Second() const { return tc.ReadFile("SessionData/L2401101000.csv"); }
    void ReadOnly(const std::string& relative) {
        fs::permissions(tc.dir.path() / relative,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(StudentDialogData, RemotesNamesAndKeys) {
    StudentCourse s;
    EXPECT_EQ(StudentRemoteList(s.tc.course, "s100"), (std::vector<std::string>{"A1", "B2"}));
    EXPECT_TRUE(StudentRemoteList(s.tc.course, "S300").empty());
    EXPECT_EQ(StudentNameCaption(s.tc.course, "S100"), "Abernathy , Ann");
    EXPECT_EQ(StudentNameCaption(s.tc.course, "S300"), "Castellanos-Whitfiel , Cyd");
    EXPECT_EQ(StudentNameCaption(s.tc.course, "S999"), "");

    for (char32_t key : {U'0', U'9', U'a', U'f', U'A', U'F', char32_t(8), char32_t(13)})
        EXPECT_TRUE(IsNewRemoteKey(key)) << static_cast<int>(key);
    for (char32_t key : {U'g', U'G', U' ', U',', U'"', U'#', U'-', char32_t(22), U'\u00e9'})
        EXPECT_FALSE(IsNewRemoteKey(key)) << static_cast<int>(key);
}

TEST(StudentRemotes, AddingRegistersAndRewritesEverySession) {
    StudentCourse s;
    ASSERT_NE(s.Row("#D4"), nullptr);
    ASSERT_TRUE(AddStudentRemote(s.tc.course, " d4 ", "S200", "C3"));
    EXPECT_EQ(s.Registrations(), "#A1,\"S100\"\r\n#B2,\"S100\"\r\n#C3,\"S200\"\r\n#d4,\"S200\"\r\n");
    // D4's votes now belong to S200; its line names no student, the registrations do.
    EXPECT_TRUE(Contains(s.Second(), "\r\n#D4, , 1 ,"));
    EXPECT_EQ(s.Row("#D4"), nullptr);
    ASSERT_NE(s.Row("S200"), nullptr);
    EXPECT_TRUE(s.Row("S200")->Present[2]);
    EXPECT_EQ(s.Row("S200")->Score[0], 1);
    const std::vector<std::string>& progress = s.tc.progress.messages;
    const auto saving = std::find(progress.begin(), progress.end(), "Saving Remote ID");
    ASSERT_NE(saving, progress.end());
    EXPECT_NE(std::find(saving, progress.end(), "Updating Lectures..."), progress.end());
    EXPECT_FALSE(s.tc.progress.loaded);
    EXPECT_TRUE(s.tc.messages.shown.empty());
}

TEST(StudentRemotes, RemovingDetachesTheRemovedRemotesVotes) {
    StudentCourse s;
    ASSERT_EQ(s.Row("S100")->Score[0], 2);
    s.tc.progress.messages.clear();
    // The first remote, A1, is what the dialog shows; the second one is removed.
    ASSERT_TRUE(RemoveStudentRemote(s.tc.course, "B2", "S100", "A1"));
    EXPECT_EQ(s.Registrations(), "#A1,\"S100\"\r\n#C3,\"S200\"\r\n");
    // B2's line no longer names S100, so its votes now belong to nobody.
    EXPECT_TRUE(Contains(s.Second(), "\r\n#B2, , 1 ,"));
    ASSERT_NE(s.Row("#B2"), nullptr);
    EXPECT_EQ(s.Row("#B2")->Score[2], 1);
    EXPECT_EQ(s.Row("S100")->Score[0], 1);
    EXPECT_FALSE(s.Row("S100")->Present[2]);
    EXPECT_TRUE(Contains(s.First(), "\r\n#A1, , 1 ,"));
    ASSERT_FALSE(s.tc.progress.messages.empty());
    EXPECT_EQ(s.tc.progress.messages.front(), "Deleting Remote Id :- 'B2'");
}

TEST(StudentRemotes, AFailedRegistrationWriteChangesNothing) {
    for (bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "adding" : "removing");
        StudentCourse s;
        s.ReadOnly("SessionData/RemoteID.csv");
        const std::string first = s.First();
        const std::string second = s.Second();
        const std::string registrations = s.Registrations();
        const bool done = adding ? AddStudentRemote(s.tc.course, "D4", "S200", "C3")
                                 : RemoveStudentRemote(s.tc.course, "B2", "S100", "A1");
        EXPECT_FALSE(done);
        ASSERT_EQ(s.tc.messages.shown.size(), 1u);
        EXPECT_EQ(s.tc.messages.shown[0].text.find("Unable to write remote id file "), 0u);
        EXPECT_EQ(s.Registrations(), registrations);
        EXPECT_EQ(s.First(), first);
        EXPECT_EQ(s.Second(), second);
        // The table in memory is as the file says.
        EXPECT_EQ(s.tc.course.RegistrationCount, 3);
        EXPECT_EQ(FindStudentByRemote(s.tc.course, "D4"), "");
        EXPECT_EQ(FindStudentByRemote(s.tc.course, "B2"), "S100");
        EXPECT_EQ(s.Row("S100")->Score[0], 2);
        EXPECT_FALSE(s.tc.progress.loaded);
    }
}

TEST(StudentRemotes, DeletingVotesOfARemoteOfNobody) {
    StudentCourse s;
    ASSERT_NE(s.Row("#E5"), nullptr);
    EXPECT_TRUE(DeleteRemoteVotes(s.tc.course, "E5"));
    EXPECT_FALSE(Contains(s.First(), "#E5"));
    EXPECT_FALSE(Contains(s.Second(), "#E5"));
    // The counts of the file follow the lines that are left.
    EXPECT_TRUE(Contains(s.First(), "Response A,    ,   , 1 , 1 ,"));
    EXPECT_EQ(s.Row("#E5"), nullptr);
    EXPECT_NE(s.Row("#D4"), nullptr);
    EXPECT_EQ(s.Registrations(), "#A1,\"S100\"\r\n#B2,\"S100\"\r\n#C3,\"S200\"\r\n");

    // A session file that cannot be rewritten: not every vote is gone, and that is said.
    StudentCourse t;
    t.ReadOnly("SessionData/L2401101000.csv");
    EXPECT_FALSE(DeleteRemoteVotes(t.tc.course, "E5"));
    EXPECT_TRUE(Contains(t.Second(), "#E5"));
}

}  // namespace
}  // namespace velmora::test
