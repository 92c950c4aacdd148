/*
 * Tests the remote-ID registration table of a course: loading SessionData/RemoteID.csv into it,
 * looking up a student by remote, listing a student's remotes, adding, removing and saving rows,
 * and the cap on how many rows it holds. Each test builds a fresh TestCourse, which supplies the
 * course, a temporary folder, and recorders for shown message boxes and progress texts. Rows are
 * indexed from 1 and RegistrationCount marks the end of the table. Lookups normalise the remote
 * they are given, while adds and removes keep or match the spelling exactly as given.
 */
#include "core/Registrations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Fakes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::TestCourse;

// Relative to the test course folder; every test reads and writes the file at this one path.
constexpr const char* kRemotePath = "SessionData/RemoteID.csv";

fs::path RemoteFile(const TestCourse& t) { return t.dir.path() / kRemotePath; }

// Writes the bytes before loading, so the load sees exactly them and replaces whatever the table
// held before.
void Load(TestCourse& t, const std::string& bytes) {
    t.WriteFile(kRemotePath, bytes);
    LoadRemoteIDFile(t.course, RemoteFile(t));
}

// One row per student, numbered from 1; for example, a count of 2 gives
// "#R1,\"S1\"\r\n#R2,\"S2\"\r\n", so remote Rn always belongs to Sn.
std::string ManyRegistrations(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "#R" + std::to_string(i) + ",\"S" + std::to_string(i) + "\"\r\n";
    return bytes;
}

// The refused lines raise one box each, two in all; the single-field line and the blank line are
// skipped without a message, and the last line is trimmed of its spaces and leading zeros.
TEST(RemoteIdFile, AcceptedAndRefusedLines) {
    TestCourse t;
    Load(t,
         "#00a1b2,\"S1\"\r\n"  // stored upper-cased, without "#" and leading zeros
         "#A1B2,\"S1\"\r\n"    // the same remote for the same student: accepted again
         "#A1B2,\"S2\"\r\n"    // another student: refused
         "#A1B2,\"s1\"\r\n"    // the owner test is exact: refused
         "lonely\r\n"          // a single field: skipped quietly
         "\r\n"
         " #0C3 , S3 \r");

    ASSERT_EQ(t.course.RegistrationCount, 3);
    EXPECT_EQ(t.course.Registrations[1].RemoteID, "A1B2");
    EXPECT_EQ(t.course.Registrations[2].RemoteID, "A1B2");
    EXPECT_EQ(t.course.Registrations[3].RemoteID, "C3");
    EXPECT_EQ(t.course.Registrations[3].StudentID, "S3");
    // Two accepted rows of S1 carry the same remote, yet it is listed only once, and each listed
    // remote is followed by a comma.
    EXPECT_EQ(GetStudentRemoteIDs(t.course, "S1"), "A1B2,");
    EXPECT_FALSE(t.course.RegistrationsOverflowed);

    ASSERT_EQ(t.messages.shown.size(), 2u);
    for (const auto& box : t.messages.shown) {
        EXPECT_EQ(box.title, "Remote Assigned to more than one Student");
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_EQ(box.icon, MsgIcon::Exclamation);
    }
    EXPECT_EQ(t.messages.shown[0].text,
              "Error: The following Quillora remote ID (clicker ID A1B2) and all accompanying "
              "votes/points have already been assigned to S1.\r\n"
              "We cannot assign this same clicker ID to S2.\r\n"
              "\r\n"
              "Often, this can occur when a student is accidentally registered to the wrong "
              "clicker. \r\n"
              "Another possible cause for this error could be 2 students sharing the same "
              "Quillora. \r\n"
              "Students can share Quillora remotes as long as they are taking different "
              "classes/sections. \r\n"
              "They cannot share an Quillora for the same class/section.\r\n"
              "\r\n"
              "To resolve this problem,\r\n"
              "1. Find these two students(s) on the main screen of Velmora.\r\n"
              "2. Click on the underlined students' names to view all clickers registered to "
              "each student.\r\n"
              "3. Confirm the correct ID with the students and add or remove the incorrect "
              "clicker.\r\n"
              "\r\n"
              "If you have questions or are unsure about how to proceed, contact "
              "support@velmora.example for additional assistance.");
    // The second box names the lower-case "s1" as it was read, so the owner test compares student
    // IDs case for case.
    EXPECT_NE(t.messages.shown[1].text.find("assigned to S1.\r\nWe cannot assign this same "
                                            "clicker ID to s1."),
              std::string::npos);
    EXPECT_EQ(t.progress.messages,
              (std::vector<std::string>{"Reading Remote Id(s) .... Patience requested",
                                        "Remote Id(s) file read sucessfully"}));
}

TEST(RemoteIdFile, FindStudentByRemote) {
    TestCourse t;
    // Lookups trim spaces, drop any leading "#" marks and leading zeros, and ignore letter case;
    // "#000" still finds the all-zero remote, "1B2" matches only a whole ID, and "" and "#" find
    // nobody.
    Load(t, "#00A1B2,\"S1\"\r\n#A1B2C3,\"S2\"\r\n#0,\"S3\"\r\n");
    struct Case {
        const char* remote;
        const char* student;
    };
    const Case cases[] = {
        {"#0A1B2", "S1"}, {"a1b2", "S1"},   {" ##000a1b2 ", "S1"},
        {"1B2", ""},      {"A1B2C3", "S2"}, {"#000", "S3"},
        {"", ""},         {"#", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindStudentByRemote(t.course, c.remote), c.student) << '"' << c.remote << '"';
    }
}

// Loading a missing file empties a table that already held a row and shows no message.
TEST(RemoteIdFile, MissingFileGivesEmptyTableQuietly) {
    TestCourse t;
    AddRemoteRegistration(t.course, "A1", "S1");
    LoadRemoteIDFile(t.course, RemoteFile(t));
    EXPECT_EQ(t.course.RegistrationCount, 0);
    EXPECT_EQ(FindStudentByRemote(t.course, "A1"), "");
    EXPECT_TRUE(t.messages.shown.empty());
}

// A student ID holding a comma stays one quoted field, so saving gives back the file byte for
// byte.
TEST(RemoteIdFile, QuotedStudentIdWithCommaRoundTrip) {
    TestCourse t;
    const std::string original = "#A1,\"Smith, John\"\r\n#B2,\"S2\"\r\n";
    Load(t, original);
    ASSERT_EQ(t.course.RegistrationCount, 2);
    EXPECT_EQ(t.course.Registrations[1].StudentID, "Smith, John");
    ASSERT_TRUE(SaveRemoteIDFile(t.course, RemoteFile(t)));
    EXPECT_EQ(t.ReadFile(kRemotePath), original);
}

TEST(RemoteIdFile, EveryRegistrationStaysOnItsOwnLine) {
    // What a rewrite must never do: split one registration into two, or hand a remote to
    // another student when the file is read again.
    struct Case {
        const char* file;      // RemoteID.csv as read
        const char* remote;    // registration added afterwards (empty: none)
        const char* student;
        const char* written;   // the rewritten file
    };
    const Case cases[] = {
        // A remote read from a quoted field holding a comma.
        {"\"#A1,B2\",\"S1\"\r\n", "", "", "#A1B2,\"S1\"\r\n"},
        // A line feed inside quotes, in the remote and in the student.
        {"\"#A1\nB2\",\"S\n1\"\r\n", "", "", "#A1B2,\"S1\"\r\n"},
        // Added from outside input: quotes and line ends cannot start a new registration.
        {"", "C3", "S3\r#BEEF,\"S4", "#C3,\"S3#BEEF,S4\"\r\n"},
        {"", "C3\n#BEEF", "\"S3\"", "#C3#BEEF,\"S3\"\r\n"},
    };
    // A fresh course per case; reading the rewritten file again must give exactly one row, which
    // shows nothing was split into a second registration.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.file) + "|" + c.remote));
        TestCourse t;
        Load(t, c.file);
        // An empty remote in the case table means no row is added.
        if (*c.remote != '\0') {
            ASSERT_TRUE(AddRemoteRegistration(t.course, c.remote, c.student));
        }
        ASSERT_TRUE(SaveRemoteIDFile(t.course, RemoteFile(t)));
        EXPECT_EQ(t.ReadFile(kRemotePath), c.written);
        LoadRemoteIDFile(t.course, RemoteFile(t));
        EXPECT_EQ(t.course.RegistrationCount, 1);
    }
}

TEST(RemoteIdFile, StudentRemoteList) {
    TestCourse t;
    // The student match here ignores case and surrounding spaces, unlike the owner test on load;
    // the fourth row equals the first once normalised, so it is not listed twice.
    Load(t, "#A1B2C3,\"S1\"\r\n#1B2C3,\"s1\"\r\n#D4,\"S2\"\r\n#0A1B2C3,\"S1\"\r\n");
    // A remote whose ID is part of another's is still its own remote.
    EXPECT_EQ(GetStudentRemoteIDs(t.course, " S1 "), "A1B2C3,1B2C3,");
    EXPECT_EQ(GetStudentRemoteIDs(t.course, "S9"), "");
}

// Adding strips only the "#" marks and trims the student, keeping "00ab" as given. It also takes a
// remote that already has an owner, without the refusal seen on load.
TEST(RemoteIdFile, AddKeepsFormAndFirstMatch) {
    TestCourse t;
    Load(t, "#A1B2,\"S1\"\r\n");
    ASSERT_TRUE(AddRemoteRegistration(t.course, "##00ab", " S9 "));
    ASSERT_TRUE(AddRemoteRegistration(t.course, "#A1B2", "S5"));
    EXPECT_EQ(t.course.Registrations[2].RemoteID, "00ab");
    EXPECT_EQ(t.course.Registrations[2].StudentID, "S9");
    EXPECT_EQ(FindStudentByRemote(t.course, "#AB"), "S9");
    EXPECT_EQ(FindStudentByRemote(t.course, "A1B2"), "S1");  // the first registration wins
    EXPECT_EQ(GetStudentRemoteIDs(t.course, "S9"), "00ab,");

    ASSERT_TRUE(SaveRemoteIDFile(t.course, RemoteFile(t)));
    // A save writes the rows in table order, each as "#" plus the remote and the student in
    // quotes.
    EXPECT_EQ(t.ReadFile(kRemotePath), "#A1B2,\"S1\"\r\n#00ab,\"S9\"\r\n#A1B2,\"S5\"\r\n");
    EXPECT_EQ(t.progress.messages.back(), "Updating File for the changed Information");
}

// Removal compares the stored spelling exactly and takes only the first matching row. It rewrites
// the file even when nothing matched.
TEST(RemoteIdFile, RemoveMatchesExactlyFirstOnlyAndAlwaysSaves) {
    TestCourse t;
    Load(t, "#A1,\"S1\"\r\n#B2,\"S2\"\r\n");
    AddRemoteRegistration(t.course, "A1", "S3");

    // Not the stored form: nothing is removed, the file is rewritten all the same.
    t.WriteFile(kRemotePath, "");
    RemoveRemoteRegistration(t.course, "a1");
    EXPECT_EQ(t.course.RegistrationCount, 3);
    EXPECT_EQ(t.ReadFile(kRemotePath), "#A1,\"S1\"\r\n#B2,\"S2\"\r\n#A1,\"S3\"\r\n");

    RemoveRemoteRegistration(t.course, "A1");
    EXPECT_EQ(t.course.RegistrationCount, 2);
    EXPECT_EQ(t.ReadFile(kRemotePath), "#B2,\"S2\"\r\n#A1,\"S3\"\r\n");
    // Lookups follow the table's new order.
    EXPECT_EQ(FindStudentByRemote(t.course, "A1"), "S3");
    EXPECT_EQ(FindStudentByRemote(t.course, "B2"), "S2");
    EXPECT_EQ(t.progress.messages.back(), "Updating File for the changed Information");
    EXPECT_TRUE(t.messages.shown.empty());
}

// With an empty table and no file, removing an unknown remote still writes the file, and it is
// empty.
TEST(RemoteIdFile, RemoveUnknownRemoteCreatesTheFile) {
    TestCourse t;
    fs::create_directories(t.dir.path() / "SessionData");
    RemoveRemoteRegistration(t.course, "Z9");
    EXPECT_TRUE(fs::exists(RemoteFile(t)));
    EXPECT_EQ(t.ReadFile(kRemotePath), "");
}

TEST(RemoteIdFile, ReadOnlyFileRefused) {
    TestCourse t;
    const std::string original = "#A1,\"S1\"\r\n";
    Load(t, original);
    AddRemoteRegistration(t.course, "B2", "S2");
    // Read-only for the owner, so the save fails while the table keeps the row added in memory.
    fs::permissions(RemoteFile(t), fs::perms::owner_read | fs::perms::group_read);

    EXPECT_FALSE(SaveRemoteIDFile(t.course, RemoteFile(t)));
    EXPECT_EQ(t.ReadFile(kRemotePath), original);
    EXPECT_EQ(t.course.RegistrationCount, 2);  // the table keeps the change
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].text, "Unable to write remote id file " + RemoteFile(t).string() +
                                            " new registrations not stored.\r\nReason: the file is read-only.");
    EXPECT_EQ(t.messages.shown[0].title, "");
    EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::None);
}

// Past the cap, the extra rows are dropped and the overflow flag is set. The table must then never
// overwrite a file longer than itself.
TEST(RemoteIdFile, MoreRegistrationsThanTheTableAreNeverRewritten) {
    TestCourse t;
    const std::string original = ManyRegistrations(kMaxRegistrations + 2);
    Load(t, original);

    EXPECT_EQ(t.course.RegistrationCount, kMaxRegistrations);
    EXPECT_TRUE(t.course.RegistrationsOverflowed);
    EXPECT_EQ(FindStudentByRemote(t.course, "R4000"), "S4000");
    EXPECT_EQ(FindStudentByRemote(t.course, "R4001"), "");
    ASSERT_EQ(t.messages.shown.size(), 1u);  // one warning, not one per line
    t.messages.shown.clear();

    // The failed save and the remove each show a box, two in all, and neither rewrites the file.
    EXPECT_FALSE(SaveRemoteIDFile(t.course, RemoteFile(t)));
    RemoveRemoteRegistration(t.course, "R1");
    EXPECT_EQ(t.ReadFile(kRemotePath), original);
    EXPECT_EQ(t.messages.shown.size(), 2u);
    EXPECT_EQ(t.messages.shown[0].text.rfind("Unable to write remote id file ", 0), 0u);
}

// A file exactly at the cap is not an overflow; the next add is refused with a box naming its
// remote, and the table stays unchanged.
TEST(RemoteIdFile, FullTableRefusesAnAddition) {
    TestCourse t;
    Load(t, ManyRegistrations(kMaxRegistrations));
    EXPECT_FALSE(t.course.RegistrationsOverflowed);
    EXPECT_TRUE(t.messages.shown.empty());

    EXPECT_FALSE(AddRemoteRegistration(t.course, "NEW1", "S1"));
    EXPECT_EQ(t.course.RegistrationCount, kMaxRegistrations);
    EXPECT_EQ(FindStudentByRemote(t.course, "NEW1"), "");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_NE(t.messages.shown[0].text.find("NEW1"), std::string::npos);

    // A full table that matches its file is still saved.
    EXPECT_TRUE(SaveRemoteIDFile(t.course, RemoteFile(t)));
}

// Writing rows straight into the array bypasses the lookup index; ReindexRegistrations rebuilds
// it, and then a normalised probe like "#0B2" finds S2.
TEST(RemoteIdFile, ReindexAfterOutsideChange) {
    TestCourse t;
    t.course.Registrations[1] = {"S1", "A1"};
    t.course.Registrations[2] = {"S2", "B2"};
    t.course.RegistrationCount = 2;
    ReindexRegistrations(t.course);
    EXPECT_EQ(FindStudentByRemote(t.course, "#0B2"), "S2");
}

// The table that loading and rewriting copy once gives every answer the course's own lookup
// gives: the first registration of a remote, whatever its spelling in either place.
TEST(RemoteIdFile, OwnerTableAnswersLikeTheCourseLookup) {
    // Odd spellings are covered here: doubled "#", zeros only, inner spaces, bytes outside ASCII
    // and an empty remote, all added as given.
    TestCourse t;
    for (const auto& [remote, student] : std::vector<std::pair<const char*, const char*>>{
             {"A1B2C3", "S1"}, {"#00a1b2c3", "S2"}, {"77", "S3"}, {"0", "S4"}, {"##05", "S5"},
             {" 0 9", "S6"}, {"\xE9t\xE9", "S7"}, {"", "S8"}})
        ASSERT_TRUE(AddRemoteRegistration(t.course, remote, student));
    // 3000 more rows with students cycling through T0 to T6, so the table also answers at size.
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(AddRemoteRegistration(t.course, "R" + std::to_string(i), "T" + std::to_string(i % 7)));
    // Built once from the course; each probe below must give the same student as the course's own
    // lookup.
    const RemoteOwnerTable table(t.course);
    for (const char* remote : {"A1B2C3", "#a1b2c3", " 000A1B2C3 ", "77", "#077", "0", "#000", "", "5",
                               "#5", "9", " 0 9", "\xC9T\xC9", "R0", "r2999", "#R1500", "R3000", "nobody"})
        EXPECT_EQ(table.StudentOf(remote), FindStudentByRemote(t.course, remote)) << "[" << remote << "]";
    // "#00a1b2c3" of S2 normalises to the remote S1 registered first, so S1 is the answer.
    EXPECT_EQ(table.StudentOf("#00A1B2C3"), "S1");
}

}  // namespace
}  // namespace velmora
