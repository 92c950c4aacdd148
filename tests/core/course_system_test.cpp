/*
 * Checks how SelectCourseSystem turns a course-system code into a caption and a tag, which codes
 * fall back to the general roster, and that the roster is cleaned after any reader runs. Each case
 * builds a fresh TestCourse, so messages and roster entries from one code never carry into the
 * next.
 */
#include <gtest/gtest.h>

#include <string>

#include "cms/CourseSystemTable.h"
#include "core/Roster.h"
#include "tests/support/Fakes.h"

namespace velmora {
namespace {

using test::TestCourse;

TEST(CourseSystem, CaptionAndTagOfEveryCode) {
    struct Case {
        const char* code;
        const char* caption;
        const char* tag;
    };
    // Outer spaces and letter case in a code do not matter (" moodle ", "web ct ce 6.1"), but
    // inner spacing must match exactly, so "BB 80" and "WEBCT" get the general caption. Codes that
    // share a reader share a tag: "BLACKBOARD" is tagged "BB", and both CE codes get "WebCT CE
    // 4.1".
    const Case cases[] = {
        {"GENERAL", "General", "GENERAL"},
        {"WEB CT V", "Vista {Ver 3, 4, 8}", "WEB CT V"},
        {"WEB CT", "Web Ct Campus Edition", "WEB CT"},
        {"D2L", "Desire2Learn", "D2L"},
        {"ANGEL", "Angel {Ver 6, 7.1, 7.2, 7.3}", "ANGEL"},
        {"BB", "Blackboard {Ver 6, 6.3, 7, 7.3}", "BB"},
        {"BB73", "Blackboard {Ver 6, 6.3, 7, 7.3}", "BB73"},
        {"BB80", "Blackboard {Ver 8}", "BB80"},
        {"BLACKBOARD", "Blackboard {Ver 6, 6.3, 7, 8}", "BB"},
        {"MOODLE", "Moodle {Ver 1.6, 1.8, 1.9}", "MOODLE"},
        {"SAKAI", "Sakai {Ver 2.4, 2.5}", "SAKAI"},
        {"WEB CT CE 4.1", "Campus Edition {Ver 4, 6, 6.1, 6.1.2}", "WebCT CE 4.1"},
        {"WEB CT CE 6.1", "Campus Edition {Ver 4, 6, 6.1, 6.1.2}", "WebCT CE 4.1"},
        {" moodle ", "Moodle {Ver 1.6, 1.8, 1.9}", "MOODLE"},
        {"web ct ce 6.1", "Campus Edition {Ver 4, 6, 6.1, 6.1.2}", "WebCT CE 4.1"},
        // Anything else falls back to the general roster.
        {"", "General", "GENERAL"},
        {"BB 80", "General", "GENERAL"},
        {"WEBCT", "General", "GENERAL"},
        {"Canvas", "General", "GENERAL"},
    };
    for (const Case& c : cases) {
        TestCourse t;
        SelectCourseSystem(t.course, c.code);
        EXPECT_EQ(t.course.CmsCaption, c.caption) << '"' << c.code << '"';
        EXPECT_EQ(t.course.CmsTag, c.tag) << '"' << c.code << '"';
        // Without its download, each course system says that its roster was not found.
        EXPECT_EQ(t.messages.shown.size(), std::string(c.tag) == "GENERAL" ? 0u : 1u) << c.code;
    }
    // An unknown code resolves to the last table entry, compared by address, so the fallback entry
    // has to stay at the end of CourseSystemTable.
    EXPECT_EQ(&FindCourseSystem("nothing known"), &CourseSystemTable().back());
}

TEST(CourseSystem, GeneralAndFallbackReadRosterTxt) {
    // The mixed-case "General", a code with an inner space and the empty code all read roster.txt.
    for (const char* code : {"General", "BB 80", ""}) {
        TestCourse t;
        t.WriteFile("roster.txt", "Smith,\"John\",S100\r\nDoe,Jane,S050\r\n");
        SelectCourseSystem(t.course, code);
        EXPECT_EQ(t.course.RosterIDCount, 2) << code;
        // Lookup ignores case: "s050" finds the row stored as S050.
        EXPECT_EQ(GetRosterStudent(t.course, "s050").LastName, "Doe") << code;
    }
}

TEST(CourseSystem, QuotesAreStrippedAfterEveryReader) {
    // A reader that finds no download leaves the roster's entries: they are still cleaned.
    TestCourse t;
    t.WriteFile("Roster.Txt", "Smith,John,S100\r\n");
    // Quotes go around the ID and first name before selecting, so the checks show the cleanup ran
    // even though the reader loaded nothing.
    SetRosterStudent(t.course, "\"S7\"", "\"Al\"", "Brown");
    SelectCourseSystem(t.course, "MOODLE");
    EXPECT_EQ(t.course.RosterIDCount, 0);  // Roster.Txt is not the Moodle roster
    EXPECT_EQ(t.course.Roster[0].StudentID, "S7");
    EXPECT_EQ(t.course.Roster[0].FirstName, "Al");
    EXPECT_EQ(FindRosterStudent(t.course, "s7", false), 0);
}

}  // namespace
}  // namespace velmora
