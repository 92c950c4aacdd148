/*
 * Tests the course roster: LoadGeneralRoster turns Roster.Txt lines into Course.Roster entries and
 * a sorted list of their IDs in Course.RosterIDs, and the table functions look up, add, update,
 * strip and clear those entries. Each test starts from a new TestCourse whose course folder and
 * message boxes are fakes, so any message shown lands in t.messages.shown. Entries run from 0 to
 * RosterCount - 1, while the ID list fills slots from 1 up to RosterIDCount. Lookups ignore case
 * and surrounding spaces, and a full table refuses new students with a single warning.
 */
#include "core/Roster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Fakes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TestCourse;

const fs::path kRosterFixture = fs::path(VELMORA_TEST_DATA) / "settings" / "Roster.Txt";

// Copies slots 1 to RosterIDCount of the ID list; slot 0 is never part of it, and a count of 0
// gives an empty vector.
std::vector<std::string> ListedIds(const Course& course) {
    return {course.RosterIDs.begin() + 1, course.RosterIDs.begin() + 1 + course.RosterIDCount};
}

// The fixture roster, read as the course's Roster.Txt.
void LoadRosterFixture(TestCourse& t) {
    // Written under the name the course expects, then loaded by the course-folder path that
    // CourseFile builds.
    t.WriteFile("Roster.Txt", ReadBytes(kRosterFixture));
    LoadGeneralRoster(t.course, t.course.CourseFile("Roster.Txt"));
}

// The fixture gives 7 entries but 9 listed IDs: the roster merges lines whose IDs match regardless
// of case, while the ID list keeps each line's ID as read, so S050 appears twice and S100 beside
// s100.
TEST(GeneralRoster, ReadsStudentsAndSortsTheirIds) {
    TestCourse t;
    LoadRosterFixture(t);

    struct Row {
        const char* last;
        const char* first;
        const char* id;
    };
    const Row expected[] = {
        {"Smith", "Johnny", "s100"},  // the later line gives names and the ID's form
        {"Doe", "Janet", "S050"},
        {"Lee", "Ann", "Lee"},         // no ID: keyed by the last name
        {"Kim", "Bo", "Kim"},          // a one-character ID too
        {"Park, Jr.", "Min", "s200"},  // quoted fields, fields past the third ignored
        {"Brown", "Al", "b100"},
        {"!Spaced", "Sam", "S300"},  // a comment mark only counts in the first column
    };
    ASSERT_EQ(t.course.RosterCount, static_cast<int>(std::size(expected)));
    for (int i = 0; i < t.course.RosterCount; ++i) {
        const RosterRec& entry = t.course.Roster[i];
        EXPECT_EQ(entry.LastName, expected[i].last) << i;
        EXPECT_EQ(entry.FirstName, expected[i].first) << i;
        EXPECT_EQ(entry.StudentID, expected[i].id) << i;
    }
    // With false the lookup only searches, so an ID missing from the file gives -1 and adds
    // nothing.
    EXPECT_EQ(FindRosterStudent(t.course, "S999", false), -1);
    // Plain byte order ("S" before "b"); an ID read twice is listed twice.
    EXPECT_EQ(ListedIds(t.course), (std::vector<std::string>{"Kim", "Lee", "S050", "S050", "S100",
                                                             "S300", "b100", "s100", "s200"}));
    EXPECT_TRUE(t.messages.shown.empty());
}

TEST(GeneralRoster, SmallFileInTheOrderOfItsLines) {
    TestCourse t;
    t.WriteFile("Roster.Txt", "Smith,John,S100\r\nDoe,Jane,S050\r\n");
    // The path differs in case from the written name, and the file is still read.
    LoadGeneralRoster(t.course, t.course.CourseFile("roster.txt"));
    EXPECT_EQ(ListedIds(t.course), (std::vector<std::string>{"S050", "S100"}));
    // Entries keep the order of the lines, S100 first, while the ID list above is sorted.
    EXPECT_EQ(t.course.Roster[0].StudentID, "S100");
    EXPECT_EQ(t.course.Roster[1].StudentID, "S050");
}

TEST(GeneralRoster, MissingFileOrBlankPath) {
    TestCourse t;
    SetRosterStudent(t.course, "S1", "Ann", "Lee");
    // Set by hand so the test can tell which load touches the count.
    t.course.RosterIDCount = 5;

    LoadGeneralRoster(t.course, "");
    EXPECT_EQ(t.course.RosterIDCount, 5);  // a blank path does nothing

    // A path to no file resets the ID count without clearing entries or showing a message.
    LoadGeneralRoster(t.course, t.dir.path() / "Roster.Txt");
    EXPECT_EQ(t.course.RosterIDCount, 0);
    EXPECT_EQ(t.course.RosterCount, 1);  // the roster itself is not cleared
    EXPECT_TRUE(t.messages.shown.empty());
}

TEST(GeneralRoster, OneIdTooManyMeansNoRosterRead) {
    TestCourse t;
    std::string bytes;
    // IDs ID0 to ID<kRosterLastIndex>, one line per roster slot: one ID more than the load
    // accepts, so it keeps none.
    for (int i = 0; i <= kRosterLastIndex; ++i) bytes += "N,F,ID" + std::to_string(i) + "\r\n";
    t.WriteFile("Roster.Txt", bytes);
    LoadGeneralRoster(t.course, t.course.CourseFile("Roster.Txt"));
    EXPECT_EQ(t.course.RosterIDCount, 0);
    EXPECT_EQ(t.course.RosterCount, kRosterLastIndex + 1);  // entries made so far stay
    // The entry at index kRosterLastIndex holds ID4000, which puts kRosterLastIndex at 4000.
    EXPECT_EQ(GetRosterStudentID(t.course, kRosterLastIndex), "ID4000");
}

TEST(RosterTable, LookUpAndAdd) {
    TestCourse t;
    SetRosterStudent(t.course, "S100", "John", "Smith");
    SetRosterStudent(t.course, "S050", "Jane", "Doe");

    // Case and surrounding spaces are ignored, so " s100 " finds S100 at index 0.
    EXPECT_EQ(FindRosterStudent(t.course, " s100 ", false), 0);
    EXPECT_EQ(FindRosterStudent(t.course, "S999", false), -1);
    EXPECT_EQ(t.course.RosterCount, 2);

    // With true an unknown ID is appended and its new index, 2, returned.
    EXPECT_EQ(FindRosterStudent(t.course, "S999", true), 2);
    EXPECT_EQ(t.course.RosterCount, 3);
    EXPECT_EQ(t.course.Roster[2].StudentID, "S999");
    EXPECT_EQ(FindRosterStudent(t.course, "s999", true), 2);

    // A later reading replaces the ID's form in the same entry.
    SetRosterStudent(t.course, "s050", "Janet", "Doe");
    EXPECT_EQ(t.course.RosterCount, 3);
    EXPECT_EQ(t.course.Roster[1].StudentID, "s050");
    EXPECT_EQ(GetRosterStudent(t.course, "S050").FirstName, "Janet");

    // An unknown ID yields an empty record with score 0, not an error, and adds nothing.
    const RosterRec none = GetRosterStudent(t.course, "nobody");
    EXPECT_EQ(none.StudentID, "");
    EXPECT_EQ(none.FirstName, "");
    EXPECT_EQ(none.LastName, "");
    EXPECT_EQ(none.RemoteID, "");
    EXPECT_EQ(none.MatchScore, 0);

    EXPECT_EQ(GetRosterStudentID(t.course, 0), "S100");
    EXPECT_EQ(GetRosterStudentID(t.course, -1), "");
    EXPECT_EQ(GetRosterStudentID(t.course, kRosterLastIndex + 1), "");
}

TEST(RosterTable, SetRosterRemote) {
    struct Case {
        const char* held;
        const char* remote;
        bool keepFirst;
        const char* expected;
    };
    // keepFirst keeps a RemoteID already held; false replaces it, and an empty held value always
    // takes the new one.
    const Case cases[] = {
        {"A1", "B2", true, "A1"},
        {"A1", "B2", false, "B2"},
        {"", "B2", true, "B2"},
        {"A1", "A1", true, "A1"},
    };
    for (const Case& c : cases) {
        TestCourse t;
        SetRosterStudent(t.course, "S1", "Ann", "Lee");
        t.course.Roster[0].RemoteID = c.held;
        SetRosterRemote(t.course, " s1 ", c.remote, c.keepFirst);
        EXPECT_EQ(t.course.Roster[0].RemoteID, c.expected) << c.held << " " << c.remote;
        EXPECT_EQ(t.course.RosterCount, 1);
    }
    TestCourse t;
    // A remote for an unknown student appends a roster entry holding it.
    SetRosterRemote(t.course, "S7", "C3", true);  // a student not on the roster is added
    EXPECT_EQ(t.course.RosterCount, 1);
    EXPECT_EQ(GetRosterStudent(t.course, "S7").RemoteID, "C3");
}

TEST(RosterTable, StripQuotesThenFindByTheNewId) {
    TestCourse t;
    // Every double quote goes, even one inside a field: O"Lee becomes OLee.
    SetRosterStudent(t.course, "\"S1\"", "\"Ann\"", "O\"Lee");
    t.course.RosterIDs[1] = "\"S1\"";
    t.course.RosterIDCount = 1;
    StripRosterQuotes(t.course);
    EXPECT_EQ(t.course.Roster[0].StudentID, "S1");
    EXPECT_EQ(t.course.Roster[0].FirstName, "Ann");
    EXPECT_EQ(t.course.Roster[0].LastName, "OLee");
    // Lookup goes by the entries' stripped IDs, not by the unchanged ID list.
    EXPECT_EQ(FindRosterStudent(t.course, "s1", false), 0);
    EXPECT_EQ(t.course.RosterIDs[1], "\"S1\"");  // the ID list is not touched
}

TEST(RosterTable, ClearKeepsTheIdList) {
    TestCourse t;
    LoadRosterFixture(t);
    t.course.Roster[0].MatchScore = 4;
    // Entries and match scores reset, but the ID list read from the fixture stays at its 9 IDs.
    ClearRosterRecords(t.course);
    EXPECT_EQ(t.course.RosterCount, 0);
    EXPECT_EQ(t.course.Roster[0].StudentID, "");
    EXPECT_EQ(t.course.Roster[0].MatchScore, 0);
    EXPECT_EQ(FindRosterStudent(t.course, "S050", false), -1);
    EXPECT_EQ(t.course.RosterIDCount, 9);
    EXPECT_EQ(FindRosterStudent(t.course, "S050", true), 0);
}

TEST(RosterTable, FullRosterTakesNoMoreStudentsAndWarnsOnce) {
    TestCourse t;
    for (int i = 0; i <= kRosterLastIndex; ++i) {
        ASSERT_EQ(FindRosterStudent(t.course, "ID" + std::to_string(i), true), i);
    }
    EXPECT_TRUE(t.messages.shown.empty());

    // Three kinds of add past the limit: each is refused, yet only one message is shown for all
    // three.
    EXPECT_EQ(FindRosterStudent(t.course, "EXTRA1", true), -1);
    SetRosterStudent(t.course, "EXTRA2", "F", "L");
    SetRosterRemote(t.course, "EXTRA3", "R1", true);
    EXPECT_EQ(t.course.RosterCount, kRosterLastIndex + 1);
    EXPECT_EQ(GetRosterStudent(t.course, "EXTRA2").StudentID, "");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::Exclamation);

    // Students already on the roster are still updated.
    SetRosterStudent(t.course, "id4000", "Last", "One");
    EXPECT_EQ(t.course.Roster[kRosterLastIndex].FirstName, "Last");
}

}  // namespace
}  // namespace velmora
