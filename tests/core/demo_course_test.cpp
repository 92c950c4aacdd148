// The demo course in examples/ reads as it was made: settings, registrations, roster, every
// session file with its questions and vote lines, and a screenshot and chart per question.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cms/CourseSystemTable.h"
#include "core/Config.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "core/SessionFile.h"
#include "tests/support/Fakes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Checks that the shipped demo course loads as built, on a fresh copy of it for each test. SetUp
// copies the examples tree into the test course's folder, and each test then runs the core readers
// on that copy. The settings file must be read before SelectCourseSystem, because the roster
// reader is chosen from its CMS value. TestCourse supplies the Course and a record of shown
// message boxes, so a test can assert that reading raised no box.
class DemoCourse : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyTree(fs::path(VELMORA_EXAMPLES) / "demo-course", t.course.CoursePath);
    }
    test::TestCourse t;
};

TEST_F(DemoCourse, SettingsRegistrationsAndRosterRead) {
    Course& c = t.course;
    ReadConfigFile(c);
    // The demo's settings file holds seven parameters; a missing key would return the "x" default
    // in the lookups below and fail the comparison.
    EXPECT_EQ(c.ConfigParamCount, 7);
    EXPECT_EQ(GetConfigValue(c, "CMS", "x"), "General");
    EXPECT_EQ(GetConfigValue(c, "CourseName", "x"), "Coastal Ecology 214 - Fall 2024");
    EXPECT_EQ(GetConfigValue(c, "ParticipationRequirement", "x"), "2");
    EXPECT_EQ(GetConfigValue(c, "webcode", "x"), "SQL");

    LoadRemoteIDFile(c, c.CourseFile("SessionData/RemoteID.csv"));
    EXPECT_EQ(c.RegistrationCount, 20);
    // A student's remote IDs come back joined with each one followed by a comma, so two IDs end in
    // a trailing comma.
    EXPECT_EQ(GetStudentRemoteIDs(c, "2410062"), "5D20B8,E4471A,");
    // A leading # on a remote ID still finds its student, while a remote that nobody registered
    // gives an empty string.
    EXPECT_EQ(FindStudentByRemote(c, "#07C3D5"), "2410117");
    EXPECT_EQ(FindStudentByRemote(c, "3F9A0C"), "");

    // The CMS value "General" chooses the roster reader, whose tag is the upper-case "GENERAL",
    // and that reader fills both roster counts.
    SelectCourseSystem(c, GetConfigValue(c, "CMS", "General"));
    EXPECT_EQ(c.CmsTag, "GENERAL");
    EXPECT_EQ(c.RosterCount, 20);
    EXPECT_EQ(c.RosterIDCount, 20);
    EXPECT_EQ(GetRosterStudent(c, "2410166").LastName, "Ortiz, Jr.");
    EXPECT_EQ(GetRosterStudent(c, "2410095").LastName, "Nu\xF1" "ez");  // Windows-1252 bytes
    EXPECT_EQ(GetRosterStudent(c, "2410226").FirstName, "Greer");
    EXPECT_TRUE(t.messages.shown.empty());
}

TEST_F(DemoCourse, EverySessionFileLoadsWithItsQuestionsAndVotes) {
    struct Expected {
        const char* file;
        int questions;
        int votes;
        const char* name;
    };
    const Expected sessions[] = {
        {"L2409030930.csv", 4, 18, "Welcome & tide tables"},
        {"L2409050930.csv", 5, 18, ""},
        {"L2409100930.csv", 5, 18, "Kelp forests"},
        {"L2409120930.csv", 6, 14, ""},
        {"L2409170930.csv", 5, 18, "Rocky intertidal"},
        {"L2409190930.csv", 4, 16, ""},
        {"L2409240930.csv", 5, 20, "Quiz review"},
        {"L2409241400.csv", 3, 16, ""},
        {"L2409260930.csv", 6, 16, ""},
        {"L2410010930.csv", 5, 14, "Estuaries"},
    };
    Course& c = t.course;
    for (const Expected& e : sessions) {
        SCOPED_TRACE(e.file);
        const fs::path path = c.CoursePath / "SessionData" / e.file;
        const std::string bytes = test::ReadBytes(path);
        // No session file ends with CR LF; substr assumes each file holds at least two bytes.
        EXPECT_NE(bytes.substr(bytes.size() - 2), "\r\n");
        LoadSessionFile(c, path);
        EXPECT_EQ(c.Session.QuestionCount, e.questions);
        EXPECT_EQ(c.Session.VoteRecCount, e.votes);
        // Slot 0 of Questions holds the session's name, empty when it has none; the questions
        // themselves are numbered from 1, as the loop below and Questions[4] in a four-question
        // session show.
        EXPECT_EQ(c.Session.Questions[0].Name, e.name);

        // A screenshot and a chart per question; the latest session's still wait in SessionData.
        const std::string base = std::string(e.file).substr(0, 11);
        // base drops the .csv, so L2409030930.csv gives L2409030930_Q1.jpg for the screenshot and
        // L2409030930_C1.jpg for the chart of question 1.
        const fs::path folder =
            c.CoursePath / (base == "L2410010930" ? "SessionData" : "Images");
        for (int q = 1; q <= e.questions; ++q) {
            EXPECT_TRUE(fs::exists(folder / (base + "_Q" + std::to_string(q) + ".jpg"))) << q;
            EXPECT_TRUE(fs::exists(folder / (base + "_C" + std::to_string(q) + ".jpg"))) << q;
        }
    }

    // The session settings and question marks the demo shows off.
    LoadSessionFile(c, c.CoursePath / "SessionData/L2409030930.csv");  // answers given as letters
    EXPECT_EQ(c.Session.Questions[1].CorrectAnswer, 1);
    EXPECT_EQ(c.Session.Questions[3].CorrectAnswer, 3);
    EXPECT_EQ(c.Session.Questions[4].CorrectAnswer, 0);
    LoadSessionFile(c, c.CoursePath / "SessionData/L2409050930.csv");
    EXPECT_EQ(c.Session.MinCorrect, 1);
    LoadSessionFile(c, c.CoursePath / "SessionData/L2409120930.csv");
    // A deleted question keeps its name and its place in Questions.
    EXPECT_TRUE(c.Session.Questions[3].Deleted);
    EXPECT_EQ(c.Session.Questions[3].Name, "TROPHIC LEVEL OF KRILL?");
    EXPECT_EQ(c.Session.Questions[5].Points[1], 0.5);
    LoadSessionFile(c, c.CoursePath / "SessionData/L2409170930.csv");
    EXPECT_EQ(c.Session.PerfMaxPoints, 3);
    LoadSessionFile(c, c.CoursePath / "SessionData/L2409190930.csv");
    EXPECT_EQ(c.Session.ParticipationPoints, 2);
    LoadSessionFile(c, c.CoursePath / "SessionData/L2409260930.csv");
    EXPECT_TRUE(c.Session.Questions[1].Deleted);
    EXPECT_EQ(c.Session.VoteRecs[1].Answers[6].Response, 7);  // anonymous question
}

}  // namespace
}  // namespace velmora
