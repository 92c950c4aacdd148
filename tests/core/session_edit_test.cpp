// Renaming and removing a session: the name check, line 1 of the file, the removed-session copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Gradebook.h"
#include "core/SessionFile.h"
#include "core/Text.h"
#include "gradebook/SessionEdit.h"
#include "tests/support/Fakes.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(VELMORA_TEST_DATA) / "scoring";
const std::string kReview = "L0812011405.csv";  // named "Week 14 Review"
const std::string kQuiz = "L0812031000.csv";    // no name

struct EditCourse {
    TestCourse tc;
    explicit EditCourse(const std::string& config = "") {
        tc.WriteFile("SessionData/" + kReview, ReadBytes(kData / kReview));
        tc.WriteFile("SessionData/" + kQuiz, ReadBytes(kData / kQuiz));
        if (!config.empty()) tc.WriteFile("SessionData/Config.csv", config);
        ReadConfigFile(tc.course);
        LoadSessionData(tc.course);
    }
    std::string Session(const std::string& name) const { return tc.ReadFile("SessionData/" + name); }
    std::string FirstLine(const std::string& name) const {
        const std::string text = Session(name);
        return text.substr(0, text.find("\r\n"));
    }
};

TEST(SessionNameCheck, RefusedCharactersAndDuplicates) {
    struct Case {
        const char* name;
        const char* config;
        const char* message;  // nullptr: accepted
        int start;
        int length;
    };
    const char* d2l = "CMS,d2l \r\n";
    for (const Case& c : std::vector<Case>{
             {"Week 3, Quiz", "", "Session name may not contain a comma", 6, 1},
             {"O'Neil", "", "Session name may not contain a single quote", 1, 1},
             {"The \"big\" one", "", "Session name may not contain a double quote", 4, 1},
             {"Week 3 \"Quiz\", O'Neil", "", "Session name may not contain a comma", 13, 1},  // comma first
             {"Week 14 Review", "", nullptr, 0, 0},  // the general system allows duplicates
             {"  week 14 REVIEW ", d2l,
              "Session name already exists, D2L does not allow duplicate session name(s). Please specify a unique "
              "session name",
              0, 17},
             {"Midterm", d2l, nullptr, 0, 0},
             {"12/03/2008", d2l, nullptr, 0, 0},  // the quiz is unnamed: its date label does not count
         }) {
        SCOPED_TRACE(c.name);
        EditCourse e(c.config);
        const SessionNameCheck check = ValidateSessionName(e.tc.course, c.name);
        EXPECT_EQ(check.Ok, c.message == nullptr);
        if (c.message == nullptr) {
            EXPECT_TRUE(e.tc.messages.shown.empty());
            continue;
        }
        ASSERT_EQ(e.tc.messages.shown.size(), 1u);
        EXPECT_EQ(e.tc.messages.shown[0].text, c.message);
        EXPECT_EQ(e.tc.messages.shown[0].title, "");
        EXPECT_EQ(e.tc.messages.shown[0].icon, MsgIcon::None);
        EXPECT_EQ(check.SelectionStart, c.start);
        EXPECT_EQ(check.SelectionLength, c.length);
    }
}

TEST(SessionNameCheck, D2LCountsTheTotalColumnButNoLeftoverNames) {
    EditCourse e("CMS,D2L\r\n");
    e.tc.course.SessionNames[0] = "Term Total";
    EXPECT_FALSE(ValidateSessionName(e.tc.course, "term total").Ok);
    // A name left behind past the last session by an earlier load belongs to no session.
    e.tc.course.SessionNames[5] = "Removed Lecture";
    EXPECT_TRUE(ValidateSessionName(e.tc.course, "Removed Lecture").Ok);
}

TEST(SessionRename, WritesTheNameIntoLineOne) {
    EditCourse e;
    // Written as the reader will take it back (trimmed), so that a later rewrite keeps the line.
    ASSERT_TRUE(RenameSession(e.tc.course, kQuiz, "  Pop quiz "));
    EXPECT_EQ(e.FirstLine(kQuiz),
              "Scoring,  Performance = -1 , Participation =  0 , Min Reply =  0 , Min Correct =  0 ,\"Pop quiz\"");
    LoadSessionData(e.tc.course);
    EXPECT_EQ(e.tc.course.SessionNames[2], "Pop quiz");

    // A blank name is written as blank.
    ASSERT_TRUE(RenameSession(e.tc.course, kReview, ""));
    EXPECT_EQ(e.FirstLine(kReview).substr(e.FirstLine(kReview).size() - 3), ",\"\"");
}

TEST(SessionRename, LineBreaksAndTabsBecomeSpacesAndOtherControlsGo) {
    const std::string settings =
        "Scoring,  Performance = -1 , Participation =  0 , Min Reply =  0 , Min Correct =  0 ,";
    struct Case {
        std::string name;
        std::string written;
    };
    for (const Case& c : std::vector<Case>{
             {"Week\t3\r\nQuiz", "Week 3  Quiz"},           // pasted from two lines and two cells
             {std::string("Lab\0 2", 6), "Lab 2"},          // a NUL
             {std::string("\x1b") + "Esc\x07\x7f", "Esc"},  // escape, bell, DEL
             {"\x81Gap\x9d", "Gap"},                        // unassigned codes: C1 controls
             {"\x80 \x85 caf\xe9", "\x80 \x85 caf\xe9"},    // euro sign, ellipsis, e acute
         }) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(CleanSessionName(c.name), c.written);
        EditCourse e;
        ASSERT_TRUE(RenameSession(e.tc.course, kQuiz, c.name));
        EXPECT_EQ(e.FirstLine(kQuiz), settings + "\"" + c.written + "\"");
        LoadSessionData(e.tc.course);
        EXPECT_EQ(e.tc.course.SessionNames[2], Trim(c.written));
    }
}

TEST(SessionRename, AFileThatCannotBeReadOrWrittenStaysAsItWas) {
    EditCourse e;
    const fs::path file = e.tc.dir.path() / "SessionData" / kQuiz;
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string before = e.Session(kQuiz);
    EXPECT_FALSE(RenameSession(e.tc.course, kQuiz, "Pop quiz"));
    EXPECT_EQ(e.Session(kQuiz), before);
    EXPECT_EQ(e.tc.messages.shown.back().text.find("Unable to store changes to file"), 0u);

    // The file turned into no session since it was loaded: it is not replaced by an empty one.
    e.tc.WriteFile("SessionData/" + kReview, "garbage");
    EXPECT_FALSE(RenameSession(e.tc.course, kReview, "Week 14"));
    EXPECT_EQ(e.Session(kReview), "garbage");
    EXPECT_EQ(e.tc.messages.shown.back().text,
              "Unable to store changes to file " + (e.tc.dir.path() / "SessionData" / kReview).string() +
                  " Changes not saved!\r\nReason: the file could not be read as a session (missing, emptied or "
                  "unreadable), so it was left as it is.");
}

TEST(SessionRemove, CopiesThenEmptiesThenReloads) {
    EditCourse e;
    // Another session is in the loaded tables: the copy still holds the removed one.
    LoadSessionFile(e.tc.course, e.tc.course.CourseFile("SessionData/" + kQuiz));
    ASSERT_TRUE(RemoveSession(e.tc.course, kReview));
    EXPECT_EQ(e.Session(kReview), "");
    const std::string copy = e.Session("x" + kReview);
    EXPECT_EQ(copy.substr(0, copy.find("\r\n")),
              "Scoring,  Performance = -1 , Participation =  .5 , Min Reply =  2 , Min Correct =  0 ,\"Week 14 Review\"");
    EXPECT_NE(copy.find("\"PHOTOSYNTHESIS\""), std::string::npos);
    EXPECT_NE(copy.find("\r\n#R08,\"S8\", 1 ,"), std::string::npos);
    EXPECT_EQ(e.tc.course.SessionCount, 1);
    EXPECT_EQ(e.tc.course.SessionFiles[1], kQuiz);
    EXPECT_TRUE(e.tc.messages.shown.empty());

    // Removing again (the polling program wrote the file anew) replaces the older copy.
    e.tc.WriteFile("SessionData/" + kReview, ReadBytes(kData / kQuiz));
    LoadSessionData(e.tc.course);
    ASSERT_TRUE(RemoveSession(e.tc.course, kReview));
    EXPECT_NE(e.Session("x" + kReview).find("\"QUIZ\""), std::string::npos);
    EXPECT_EQ(e.Session("x" + kReview).find("PHOTOSYNTHESIS"), std::string::npos);
}

TEST(SessionRemove, NothingChangesWhenTheCopyCannotBeWritten) {
    EditCourse e;
    // A folder where the copy belongs: the copy cannot be written, so the session stays.
    fs::create_directories(e.tc.dir.path() / "SessionData" / ("x" + kQuiz) / "inside");
    const std::string before = e.Session(kQuiz);
    EXPECT_FALSE(RemoveSession(e.tc.course, kQuiz));
    EXPECT_EQ(e.Session(kQuiz), before);
    EXPECT_EQ(e.tc.course.SessionCount, 2);
    ASSERT_FALSE(e.tc.messages.shown.empty());
    EXPECT_EQ(e.tc.messages.shown.back().text, "Error unable to remove lecture " + kQuiz);

    // A session file that cannot be emptied is left whole too (its copy is written).
    e.tc.messages.shown.clear();
    const fs::path file = e.tc.dir.path() / "SessionData" / kReview;
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(RemoveSession(e.tc.course, kReview));
    EXPECT_EQ(e.Session(kReview), ReadBytes(kData / kReview));
    ASSERT_EQ(e.tc.messages.shown.size(), 1u);
    EXPECT_EQ(e.tc.messages.shown[0].text.find("Error unable to remove lecture " + kReview), 0u);
}

}  // namespace
}  // namespace velmora::test
