// The web registration sync without its window: sources and addresses, replies and school lists,
// matching and the conflict log, accepting, the walk. Pages are handed in as the window hands
// them in after a fetch; the fetch itself is tested against a local server in the window tests.
#include "registration/WebSync.h"

#include <gtest/gtest.h>
#include <unistd.h>


#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Limits.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "registration/WebRegistrationSource.h"
#include "tests/support/Fakes.h"
#include "tests/support/SchoolLists.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::TestCourse;
using test::WriteBytes;

constexpr const char* kDefaultLookup =
    "https://registration.velmora.example/quilloraregistration/GetRegistered.aspx?c=";

// A course whose settings name the source, with a roster and gradebook rows.
struct SyncCourse {
    // tc must stay declared before sync: members are built in declaration order, so tc.course
    // already exists when sync is constructed from it.
    TestCourse tc;
    WebSync sync{tc.course};

    // The default setting "SQL" selects the default registration service, as the first test's
    // cases show; the school-list tests pass their own setting.
    explicit SyncCourse(const std::string& webCode = "SQL") {
        SetConfigValue(tc.course, "webcode", webCode);
        tc.WriteFile("SessionData/Config.csv", "");  // the folder the conflict log goes into
    }
    void Roster(const std::string& id, const std::string& first, const std::string& last) {
        SetRosterStudent(tc.course, id, first, last);
    }
    // Gradebook rows are filled from index 1, so ids[0] lands in Students[1] and StudentCount
    // becomes ids.size(): Rows({"#1A", "#2B"}) fills rows 1 and 2 and sets a count of 2. In the
    // walk a row like "#AB" is looked up by the remote after the '#', while a row like "S9" is
    // passed over.
    void Rows(const std::vector<std::string>& ids) {
        for (std::size_t i = 0; i < ids.size(); ++i) tc.course.Students[i + 1].StudentID = ids[i];
        tc.course.StudentCount = static_cast<int>(ids.size());
    }
    // Looks row up; when it needs a page, hands reply in as its body.
    void LookUpRow(int row, const std::string& reply) {
        // An address comes back only when a page would have to be fetched. It is empty when a
        // local list was read at once, when a list was already fetched in this sync, or when the
        // source is not a web address. The reply is handed in only when the window would have
        // fetched it, so for a local list the reply argument goes unused.
        if (!sync.FetchRegistrationsForRow(row).empty()) sync.FinishRegistrationFetch(reply);
    }
    // This works like LookUpRow for a remote taken from the course's registrations instead of a
    // gradebook row; that lookup splits its reply by its own rule (see the reply tests).
    void LookUpRemote(const std::string& remote, const std::string& reply) {
        if (!sync.FetchRegistrationsForRemote(remote).empty()) sync.FinishRegistrationFetch(reply);
    }
    // j counts from 0, in the order the reply's accepted lines were parsed.
    const RosterRec& Web(int j) const { return sync.WebRegistrations[static_cast<std::size_t>(j)]; }
    // Reads the score that the last matching run left on the roster student with this ID.
    int16_t Score(const std::string& id) {
        return tc.course.Roster[static_cast<std::size_t>(FindRosterStudent(tc.course, id, false))].MatchScore;
    }
};

// Builds one reply line of five tab-separated fields: a leading marker, the remote, first name,
// last name and student ID. Lines with fewer than five fields are skipped, so each helper line
// keeps all five even when a value is empty.
std::string Line(const std::string& remote, const std::string& first, const std::string& last,
                 const std::string& id) {
    return "i\t" + remote + "\t" + first + "\t" + last + "\t" + id;
}

// ---- sources and addresses ----

TEST(WebRegistrationSource, SettingValueChoosesSourceAndAddress) {
    // One row of the table: a raw setting value and what each source function should make of it.
    struct Case {
        const char* value;
        RegistrationSourceKind kind;
        bool perRemote;
        std::string address;  // for remote 001A2B3C, or of the school list
        std::string host;     // as the welcome text names it
    };
    const std::string base = kRegistrationServiceBase;
    // Worked from the table: "sql" and "SQL12" still fall to the default service. "SQL " followed
    // by an address makes that address a custom service. A two-letter value is a school code whose
    // list sits under WebReg/ of the service base, percent-encoded ("A B/C?" becomes
    // A%20B%2FC%3F). An address starting with Http is a list address, and LOCALcopy is the local
    // file.
    const Case cases[] = {
        {"", RegistrationSourceKind::DefaultService, true, kDefaultLookup + std::string("001A2B3C"),
         "registration.velmora.example"},
        {"X", RegistrationSourceKind::DefaultService, true, kDefaultLookup + std::string("001A2B3C"),
         "registration.velmora.example"},
        {"sql", RegistrationSourceKind::DefaultService, true, kDefaultLookup + std::string("001A2B3C"),
         "registration.velmora.example"},
        {"SQL12", RegistrationSourceKind::DefaultService, true, kDefaultLookup + std::string("001A2B3C"),
         "registration.velmora.example"},
        {"SQL https://host/reg?c=", RegistrationSourceKind::CustomService, true,
         "https://host/reg?c=001A2B3C", "https://host/reg?c="},
        {"SQ", RegistrationSourceKind::SchoolCode, false, base + "WebReg/SQ", "SQ"},
        {"AB", RegistrationSourceKind::SchoolCode, false, base + "WebReg/AB", "AB"},
        {"A B/C?", RegistrationSourceKind::SchoolCode, false, base + "WebReg/A%20B%2FC%3F", "A B/C?"},
        {"Http://school.example/list.csv", RegistrationSourceKind::ListAddress, false,
         "Http://school.example/list.csv", "Http://school.example/list.csv"},
        {"LOCALcopy", RegistrationSourceKind::LocalList, false, "", "LOCALcopy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RegistrationSourceFor(c.value), c.kind);
        std::string w = c.value;
        // RegistrationSourceFor gets the raw value, while the per-remote check and the host text
        // get w. The empty and "X" rows therefore test that a value of one character or less is
        // widened to "SQL" before those calls.
        if (w.size() <= 1) w = "SQL";  // as the dialog reads a value of at most one character
        EXPECT_EQ(IsPerRemoteSource(w), c.perRemote);
        // A per-remote source builds one address for each remote, and a list source has one
        // address for the whole list. A local list has no address, so neither URL function is
        // called for it.
        if (c.perRemote) {
            EXPECT_EQ(RemoteRegistrationURL(c.value, "001A2B3C", base), c.address);
        } else if (c.kind != RegistrationSourceKind::LocalList) {
            EXPECT_EQ(SchoolListURL(c.value, base), c.address);
        }
        // The welcome names the host for the default service and the address prefix for a custom
        // service. For a school code, a list address or the local file, it names the value itself.
        EXPECT_EQ(WelcomeText(RegistrationHostURL(w, base), base),
                  "To update student web registrations through " + c.host + ", press Continue.");
    }
}

TEST(WebRegistrationSource, RemoteIdIsPaddedAndEncodedAndOnlyWebAddressesAreFetched) {
    // No space is needed after SQL for a custom address. No fetch happens in this test; only the
    // returned addresses are compared.
    SyncCourse s("SQLhttp://127.0.0.1:9/reg?c=");
    s.sync.Load();
    // Remotes are padded with leading zeros to eight characters before encoding. 1A2B3C becomes
    // 001A2B3C, and the nine-character 123456789 stays as it is. The seven-character "1A 2&B/"
    // becomes 01A 2&B/ and then 01A%202%26B%2F. Row 4 is kept for the loop below.
    s.Rows({"#1A2B3C", "#123456789", "#1A 2&B/", "#ABC"});
    EXPECT_EQ(s.sync.FetchRegistrationsForRow(1), "http://127.0.0.1:9/reg?c=001A2B3C");
    EXPECT_EQ(s.sync.FetchRegistrationsForRow(2), "http://127.0.0.1:9/reg?c=123456789");
    EXPECT_EQ(s.sync.FetchRegistrationsForRow(3), "http://127.0.0.1:9/reg?c=01A%202%26B%2F");
    // A registered remote written in lower case and with spaces.
    EXPECT_EQ(s.sync.FetchRegistrationsForRemote("  1a2b3c "), "http://127.0.0.1:9/reg?c=001A2B3C");

    // Any other kind of address counts as a source that cannot be reached: nothing is asked.
    for (const char* value : {"SQLfile:///etc/passwd?c=", "SQLftp://host/x?c=", "SQLhttp:///x?c="}) {
        SCOPED_TRACE(value);
        SetConfigValue(s.tc.course, "webcode", value);
        // A file or ftp address, or an http one with no host, gives an empty address and leaves
        // the registration table empty.
        EXPECT_EQ(s.sync.FetchRegistrationsForRow(4), "");
        EXPECT_EQ(s.sync.WebRegistrationCount, 0);
    }
    // No message box is raised for these sources; such lookups are counted instead, as the walk
    // tests show.
    EXPECT_TRUE(s.tc.messages.shown.empty());
}

// ---- replies ----

TEST(WebRegistrationReply, ValidLinesOfTheRemoteAskedForBecomeRegistrations) {
    SyncCourse s;
    s.sync.Load();
    s.Rows({"#1A2B3C"});
    // The first field of a line is not checked, so the "x" line is taken, and CR LF endings are
    // accepted. The remote field is compared after dropping '#' and case and padding, so
    // "#001a2b3c" matches row remote 1A2B3C. Fields after the fifth are ignored. Two of the four
    // lines survive.
    s.LookUpRow(1, "x\t1A2B3C\tAnn\tSmith\tS123\r\n"
                   "i\t001A2B3C\tBob\tJones\n"         // four fields: skipped
                   "i\t00777777\tEve\tForger\tS999\n"  // another remote: ignored
                   "i\t#001a2b3c\tCy\tO\"Neil\tS456\textra\n");
    ASSERT_EQ(s.sync.WebRegistrationCount, 2);
    // The remote is stored as the line wrote it, not padded.
    EXPECT_EQ(s.Web(0).RemoteID, "1A2B3C");
    EXPECT_EQ(s.Web(0).FirstName, "Ann");
    EXPECT_EQ(s.Web(0).LastName, "Smith");
    EXPECT_EQ(s.Web(0).StudentID, "S123");
    EXPECT_EQ(s.Web(1).LastName, "O'Neil");  // a double quote arrives as a single quote
    EXPECT_EQ(s.Web(1).StudentID, "S456");

    // The registered-remote lookup splits at CR LF only and keeps quotes.
    s.LookUpRemote("1a2b3c", "i\t1A2B3C\tCy\tO\"Neil\tS456\r\ni\t1A2B3C\tA\tB\tC\nlater\r\n");
    // Of the two lines ending in CR LF, the second also holds a bare LF, which does not split it.
    ASSERT_EQ(s.sync.WebRegistrationCount, 2);
    EXPECT_EQ(s.Web(0).LastName, "O\"Neil");
    // So the ID field of that second line runs through the LF and ends as "C\nlater".
    EXPECT_EQ(s.Web(1).StudentID, "C\nlater");
}

TEST(WebRegistrationReply, BlankReplyLeavesTheLastMatchingAlone) {
    SyncCourse s;
    s.Roster("S123", "Ann", "Smith");
    s.sync.Load();
    s.Rows({"#1A2B3C", "#2B"});
    s.LookUpRow(1, Line("1A2B3C", "Ann", "Smith", "S123"));
    ASSERT_EQ(s.sync.WebMatchCount, 1);
    // A reply of spaces alone sets the count of matched registrations to 0.
    s.LookUpRow(2, "   ");
    EXPECT_EQ(s.sync.WebMatchCount, 0);
    EXPECT_EQ(s.Score("S123"), 7);  // the matching did not run again
}

TEST(WebRegistrationReply, TableStopsStoringWhenFull) {
    SyncCourse s;
    s.sync.Load();
    s.Rows({"#1"});
    std::string reply;
    // The reply holds 200 more lines than the table's last index allows, all for remote 1.
    for (int i = 0; i < kWebRegistrationLastIndex + 200; ++i) reply += Line("1", "F", "L" + std::to_string(i), "S") + "\n";
    s.LookUpRow(1, reply);
    EXPECT_EQ(s.sync.WebRegistrationCount, kWebMatchLimit);  // the matching keeps 99
    // Forcing the count one past the last index checks that ParseRegistrationLine itself stores
    // nothing more once the table is full, apart from the limit the matching applies.
    s.sync.WebRegistrationCount = kWebRegistrationLastIndex + 1;
    s.sync.ParseRegistrationLine(Line("1", "F", "L", "S"));
    EXPECT_EQ(s.sync.WebRegistrationCount, kWebRegistrationLastIndex + 1);
}

// ---- school lists ----

TEST(SchoolList, LocalFileIsReadOnceAndAnswersEveryRemoteOfTheSync) {
    SyncCourse s("LOCALcopy");
    s.Roster("S123", "Ann", "Smith");
    // Local lines hold remote, last name, first name and ID in that order, and a quoted field
    // keeps its comma.
    s.tc.WriteFile("WebReg.dat",
                   "#01a2b3c,Smith,Ann,S123\r"          // CR alone ends a line in the local file
                   "2B,\"Jones, Jr.\",Bob,S456\r\n"
                   "1A2B3C,Short\r\n"                  // fewer fields: the rest read as empty
                   "3C,Lee,Cy,S789\r\n");
    s.sync.LocalListPath = s.tc.dir.path() / "WebReg.dat";
    s.sync.Load();
    // SQLServer stays false for a local list source.
    EXPECT_FALSE(s.sync.SQLServer);
    s.Rows({"#1A2B3C", "#2B", "#4D"});

    // The local file is read inside the fetch call, so the call returns no address and sets
    // GotFlatData.
    EXPECT_EQ(s.sync.FetchRegistrationsForRow(1), "");  // read at once, no page to fetch
    EXPECT_TRUE(s.sync.GotFlatData);
    // Worked example: both "#01a2b3c" and "1A2B3C" pad to 001A2B3C. Each is rewritten as a
    // tab-separated reply line with the first name before the last name and a CR LF ending. The
    // short line gives an empty first name and ID.
    EXPECT_EQ(s.sync.LookupSchoolRegistrations("001A2B3C"),
              "i\t001A2B3C\tAnn\tSmith\tS123\r\ni\t001A2B3C\t\tShort\t\r\n");
    ASSERT_EQ(s.sync.WebRegistrationCount, 2);
    EXPECT_EQ(s.Web(1).StudentID, "");
    // Only Ann Smith S123 is on the roster, so one of the two registrations matches.
    EXPECT_EQ(s.sync.WebMatchCount, 1);

    // The file is not read again: a change to it is not seen in this sync.
    s.tc.WriteFile("WebReg.dat", "4D,New,Nina,S000\r\n");
    // Row 3's remote 4D was not in the copy read earlier, so nothing is found for it.
    s.LookUpRow(3, "");
    EXPECT_EQ(s.sync.WebRegistrationCount, 0);
    s.LookUpRow(2, "");
    ASSERT_EQ(s.sync.WebRegistrationCount, 1);
    EXPECT_EQ(s.Web(0).LastName, "Jones, Jr.");
    EXPECT_TRUE(s.tc.messages.shown.empty());

    // The next sync reads it anew.
    s.sync.ResetForWelcome();
    // After ResetForWelcome, row 3 finds the rewritten file's 4D line.
    s.LookUpRow(3, "");
    EXPECT_EQ(s.sync.WebRegistrationCount, 1);
}

TEST(SchoolList, UnusableListIsReportedOnceASync) {
    struct Case {
        const char* webCode;
        const char* list;  // the page fetched, or the local file ("" = missing)
        const char* message;
    };
    // A fetched page holding "Object not found" is refused whole, even with a valid line after it,
    // and so is a local file with that text. An empty school-code page, or one whose only line has
    // no line ending, is told as a connection failure. A missing local file is reported by its
    // name.
    const Case cases[] = {
        {"http://school.example/list", "<h1>404 Object not found</h1>\r\n1A,Smith,Ann,S1\r\n",
         "Error: unable to download registrations. Check school code."},
        {"AB", "", "Error: unable to download registrations. Check internet connection."},
        {"AB", "1A,S,A,1", "Error: unable to download registrations. Check internet connection."},
        {"local", "", "Error unable to open local data file WebReg.dat."},
        {"local", "Object not found", "Error: unable to download registrations. Check school code."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.webCode) + " " + c.list);
        SyncCourse s(c.webCode);
        s.Roster("S1", "Ann", "Smith");
        // An empty list leaves the file unwritten, which is what makes the file missing in the
        // local cases; the web cases get their list from the page instead.
        if (*c.list != '\0') s.tc.WriteFile("WebReg.dat", c.list);
        s.sync.LocalListPath = s.tc.dir.path() / "WebReg.dat";
        s.sync.Load();
        s.Rows({"#1A", "#1A"});
        const std::string first = s.sync.FetchRegistrationsForRow(1);
        if (!first.empty()) s.sync.FinishRegistrationFetch(c.list);
        EXPECT_EQ(s.sync.WebMatchCount, 0);
        EXPECT_EQ(s.sync.FetchRegistrationsForRow(2), "");  // never fetched again in this sync
        // Both rows hold remote 1A, yet only one message appears: the failure is told for the
        // first lookup alone.
        ASSERT_EQ(s.tc.messages.shown.size(), 1u);
        EXPECT_EQ(s.tc.messages.shown[0].text, c.message);
        EXPECT_EQ(s.tc.messages.shown[0].title, "");
        EXPECT_EQ(s.tc.messages.shown[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(s.tc.messages.shown[0].icon, MsgIcon::None);
    }
}

TEST(SchoolList, LargeSchoolListIsReadWhole) {
    const std::string list = test::LargeSchoolList();
    // The size guards the point of the test: a list of over six million bytes must still be read
    // to its end for both rows to be found.
    ASSERT_GT(list.size(), 6000000u);
    for (const char* webCode : {"local", "https://school.example/list.csv"}) {
        SCOPED_TRACE(webCode);
        SyncCourse s(webCode);
        s.Roster("S1", "Ann", "Smith");
        s.Roster("S2", "Bob", "Jones");
        s.tc.WriteFile("WebReg.dat", list);
        s.sync.LocalListPath = s.tc.dir.path() / "WebReg.dat";
        s.sync.Load();
        s.Rows({"#1A", "#2B"});
        const std::string url = s.sync.FetchRegistrationsForRow(1);
        // Only the web source returns an address; the local one reads the file inside the fetch
        // call.
        if (!url.empty()) {
            EXPECT_EQ(s.sync.PendingLimit(), kMaxSchoolListBytes);  // what the window lets the page bring
            s.sync.FinishRegistrationFetch(list);
        }
        // Row 2 is answered from the same list, with no second fetch.
        EXPECT_EQ(s.sync.WebMatchCount, 1);
        s.LookUpRow(2, "");
        EXPECT_EQ(s.sync.WebMatchCount, 1);
        EXPECT_EQ(s.Web(0).StudentID, "S2");
        EXPECT_TRUE(s.tc.messages.shown.empty());
    }
    // The cap is at least 64 MiB, the size the too-large message names.
    EXPECT_GE(kMaxSchoolListBytes, 64 * kMiB);
}

// A list past its cap is told as too large, once, in plain words; nothing of it is read.
TEST(SchoolList, ListTooLargeIsToldAsSuch) {
    for (const char* webCode : {"local", "https://school.example/list.csv"}) {
        SCOPED_TRACE(webCode);
        SyncCourse s(webCode);
        s.Roster("S1", "Ann", "Smith");
        s.tc.WriteFile("WebReg.dat", "1A,Smith,Ann,S1\r\n");
        // Growing the file to one byte past the cap, with no data written, makes the local source
        // refuse it by size alone.
        ASSERT_EQ(::truncate((s.tc.dir.path() / "WebReg.dat").c_str(),
                             static_cast<off_t>(kMaxSchoolListBytes + 1)), 0);  // sparse
        s.sync.LocalListPath = s.tc.dir.path() / "WebReg.dat";
        s.sync.Load();
        s.Rows({"#1A", "#1A"});
        // For the web source the window reports the cap itself, as TooLarge with an empty body.
        if (!s.sync.FetchRegistrationsForRow(1).empty()) s.sync.FinishRegistrationFetch("", FetchOutcome::TooLarge);
        EXPECT_EQ(s.sync.FetchRegistrationsForRow(2), "");
        EXPECT_EQ(s.sync.WebMatchCount, 0);
        ASSERT_EQ(s.tc.messages.shown.size(), 1u);
        // The message names the file for the local source and the whole address for a web list.
        const std::string source = std::string(webCode) == "local" ? "WebReg.dat" : webCode;
        EXPECT_EQ(s.tc.messages.shown[0].text,
                  "The school registration list " + source + " is larger than 64 MB, too large for Velmora to read.");
    }
}

// A sync whose list is refused for its size finds nothing, also where the sync before it had
// read a list.
TEST(SchoolList, ListTooLargeNeverLeavesTheLastSyncsListInItsPlace) {
    for (const char* webCode : {"local", "https://school.example/list.csv"}) {
        SCOPED_TRACE(webCode);
        SyncCourse s(webCode);
        s.Roster("S1", "Ann", "Smith");
        const std::string list = "1A,Smith,Ann,S1\r\n";
        s.tc.WriteFile("WebReg.dat", list);
        s.sync.LocalListPath = s.tc.dir.path() / "WebReg.dat";
        s.sync.Load();
        s.Rows({"#1A", "#1A"});
        s.LookUpRow(1, list);
        ASSERT_EQ(s.sync.WebMatchCount, 1);

        // A new sync starts, then the same file is pushed past the cap; the first sync's list must
        // not answer for the second.
        s.sync.ResetForWelcome();
        ASSERT_EQ(::truncate((s.tc.dir.path() / "WebReg.dat").c_str(),
                             static_cast<off_t>(kMaxSchoolListBytes + 1)), 0);  // sparse
        if (!s.sync.FetchRegistrationsForRow(1).empty()) s.sync.FinishRegistrationFetch("", FetchOutcome::TooLarge);
        EXPECT_EQ(s.sync.WebMatchCount, 0);
        s.LookUpRow(2, "");
        // Row 2 has the same remote and, after the refusal, finds no registrations at all.
        EXPECT_EQ(s.sync.WebRegistrationCount, 0);
        EXPECT_EQ(s.sync.WebMatchCount, 0);
        // The one message is the refusal in the second sync; the first sync read its list without
        // a word.
        EXPECT_EQ(s.tc.messages.shown.size(), 1u);
    }
}

TEST(SchoolList, FetchedListAddressIsAskedOnce) {
    // The space stays in the address: a list address is used as written, while a school code is
    // encoded.
    SyncCourse s("https://school.example/reg list.csv");
    s.Roster("S2", "Bob", "Jones");
    s.sync.Load();
    s.Rows({"#1A", "#2B"});
    EXPECT_EQ(s.sync.FetchRegistrationsForRow(1), "https://school.example/reg list.csv");
    s.sync.FinishRegistrationFetch("1A,Smith,Ann,S1\r\n2B,Jones,Bob,S2\r\n");
    // Remote 1A's only registration is Ann Smith S1, who is not on the roster, so nothing matches
    // yet.
    EXPECT_EQ(s.sync.WebMatchCount, 0);
    // Row 2 is answered from the list already fetched: no address comes back, and Bob Jones S2 now
    // matches.
    EXPECT_EQ(s.sync.FetchRegistrationsForRow(2), "");
    EXPECT_EQ(s.sync.WebMatchCount, 1);
}

// ---- matching and the conflict log ----

TEST(WebMatching, ScoresEveryRosterStudent) {
    SyncCourse s;
    s.Roster("S123", "Ann", "Smith");
    s.Roster("S999", "Bob", "Smith");
    s.Roster("S555", "Ann", "");       // a blank last name never earns name points
    s.Roster("  ", "Ann", "Other");    // nor a blank ID the ID points
    s.sync.Load();
    s.Rows({"#1"});
    s.LookUpRow(1, Line("1", " ann", "smith ", "S123") + "\n" + Line("1", "Ann", "", "S555") + "\n" +
                       Line("1", "Q", "Q", ""));
    // By these expectations an equal ID earns 4, an equal last name 1, and an equal first name 2
    // more beside it, with case and outer spaces ignored. So " ann", "smith ", S123 against Ann
    // Smith S123 gives 4 + 1 + 2 = 7. Bob Smith gets only the 1, and Ann with a blank last name
    // only the ID's 4.
    EXPECT_EQ(s.Score("S123"), 7);
    EXPECT_EQ(s.Score("S999"), 1);
    EXPECT_EQ(s.Score("S555"), 4);
    // Roster entry 3, with the blank ID, scores nothing. The Q Q registration matches no one, so
    // two of the three registrations count as matched.
    EXPECT_EQ(s.tc.course.Roster[3].MatchScore, 0);
    EXPECT_EQ(s.sync.WebMatchCount, 2);
    EXPECT_TRUE(s.sync.WebRegistrationMatched[0] && s.sync.WebRegistrationMatched[1]);
}

TEST(WebMatching, CandidatesBestFirstAndHighestScore) {
    SyncCourse s;
    s.Roster("S1", "Ann", "Smith");   // 1
    s.Roster("S2", "Bob", "Smith");   // 3
    s.Roster("S3", "Cy", "Lee");      // 0
    s.Roster("S4", "Bob", "Smith");   // 3
    s.Roster("S5", "Dee", "Smith");   // 5 (ID and last name)
    // Giving S5 a remote makes its label end in "#1A2B3C".
    s.tc.course.Roster[4].RemoteID = "1A2B3C";
    s.sync.Load();
    s.Rows({"#9"});
    s.LookUpRow(1, Line("9", "Bob", "Smith", "S5"));
    std::vector<std::string> labels;
    // Candidates come highest score first. S4 and S2 tie at 3 and appear with the later roster
    // entry first. S3, with 0, is left out.
    for (const WebSyncCandidate& c : s.sync.FillRosterCandidates()) labels.push_back(c.Label);
    const std::vector<std::string> expected{"Smith Dee (S5) #1A2B3C", "Smith Bob (S4)", "Smith Bob (S2)",
                                            "Smith Ann (S1)"};
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(s.sync.HighestMatchScore, 5);

    // Two students with 5: neither is sure.
    s.LookUpRow(1, Line("9", "Bob", "Smith", "S5") + "\n" + Line("9", "X", "Smith", "S2"));
    // The added registration X Smith S2 gives S2 an ID and last name score of 5 as well.
    // HighestMatchScore is read after FillRosterCandidates runs, as in the first half.
    s.sync.FillRosterCandidates();
    EXPECT_EQ(s.sync.HighestMatchScore, 4);

    // Each field is trimmed, and empty names leave no stray space before the ID.
    EXPECT_EQ(FormatStudentLabel(" Smith", "Ann ", " S123 ", ""), "Smith Ann (S123)");
    EXPECT_EQ(FormatStudentLabel("", "", "S123", ""), "(S123)");
}

TEST(WebMatching, ConflictLogBlocks) {
    SyncCourse s;
    s.Roster("S123", "Ann", "Smith");
    s.Roster("S456", "Bob", "Jones");
    s.Roster("S789", "Cy", "Lee");
    s.sync.Load();
    s.Rows({"#1A", "#2B", "#3C"});
    // The log lives in the course's SessionData folder, which the SyncCourse constructor creates.
    const std::filesystem::path log = s.tc.dir.path() / "SessionData" / "RazarazCheck.txt";

    // Two registrations matching one student: no conflict.
    s.LookUpRow(3, Line("3C", "Cy", "Lee", "S789") + "\n" + Line("3C", "C.", "Lee", "S789"));
    EXPECT_EQ(s.sync.WebMatchCount, 2);
    // Both registrations match only S789, so no block is made and the log is never opened.
    s.sync.FlushConflictLog();
    EXPECT_FALSE(s.sync.OpenedConflictFile);
    EXPECT_FALSE(std::filesystem::exists(log));

    // Blocks wait for the end of the stage and are then written at once, in the order found.
    const std::string first = "\"Ann , Smith ,S123\r\nBob , Jones ,S456\r\n"
                              "Ann , Smith , S123 , 1A\r\nBob , Jones , S456 , 1A\r\nZed , Nobody , S0 , 1A\r\n"
                              "-----------------------\r\n\"\r\n";
    const std::string second = "\"Bob , Jones ,S456\r\nCy , Lee ,S789\r\n"
                               "Bob , Jones , S456 , 2B\r\nCy , Lee , S789 , 2B\r\n"
                               "-----------------------\r\n\"\r\n";
    // A block is one quoted field: each matched roster student as "First , Last ,ID", then every
    // registration of the remote, matched or not, as "First , Last , ID , remote", then a dashed
    // line. Zed Nobody is listed though no roster student matches him.
    s.LookUpRow(1, Line("1A", "Ann", "Smith", "S123") + "\n" + Line("1A", "Bob", "Jones", "S456") + "\n" +
                       Line("1A", "Zed", "Nobody", "S0"));
    s.LookUpRow(2, Line("2B", "Bob", "Jones", "S456") + "\n" + Line("2B", "Cy", "Lee", "S789"));
    // Blocks found during lookups are held until FlushConflictLog.
    EXPECT_FALSE(std::filesystem::exists(log));
    s.sync.FlushConflictLog();
    EXPECT_TRUE(s.sync.OpenedConflictFile);
    EXPECT_EQ(s.tc.ReadFile("SessionData/RazarazCheck.txt"), first + second);

    // A later stage adds to the log of its sync.
    s.LookUpRow(2, Line("2B", "Bob", "Jones", "S456") + "\n" + Line("2B", "Cy", "Lee", "S789"));
    // The same stage run again appends a second copy of the 2B block to the file.
    s.sync.FlushConflictLog();
    EXPECT_EQ(s.tc.ReadFile("SessionData/RazarazCheck.txt"), first + second + second);

    // The next sync starts the log anew.
    s.sync.ResetForWelcome();
    // After ResetForWelcome the first flush starts the file over, leaving only the new block.
    s.LookUpRow(2, Line("2B", "Bob", "Jones", "S456") + "\n" + Line("2B", "Cy", "Lee", "S789"));
    s.sync.FlushConflictLog();
    EXPECT_EQ(s.tc.ReadFile("SessionData/RazarazCheck.txt"), second);
}

// Conflicts that cannot be written are never reported as none: the final note says why.
TEST(WebMatching, UnwritableLogIsToldAtTheEnd) {
    // outside is a folder apart from the course; the link case points the log at a file in it.
    TempDir outside;
    WriteBytes(outside.path() / "notes.txt", "mine");
    struct Case {
        const char* how;
        std::function<void(const std::filesystem::path&)> spoil;  // given the log's path
        const char* reason;
    };
    // Each case spoils the log path before the sync: a read-only older log, a symbolic link to a
    // file outside the course folder, or a missing SessionData folder.
    const Case cases[] = {
        {"read-only",
         [](const std::filesystem::path& log) {
             WriteBytes(log, "older log\r\n");
             std::filesystem::permissions(log, std::filesystem::perms(0444));
         },
         "the file is read-only"},
        {"linked out",
         [&](const std::filesystem::path& log) { std::filesystem::create_symlink(outside.path() / "notes.txt", log); },
         "it is a link to a place outside the course folder"},
        {"no folder", [](const std::filesystem::path& log) { std::filesystem::remove_all(log.parent_path()); },
         "no such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SyncCourse s;
        c.spoil(s.tc.dir.path() / "SessionData" / "RazarazCheck.txt");
        s.Roster("S1", "Ann", "Smith");
        s.Roster("S2", "Bob", "Jones");
        s.sync.Load();
        s.Rows({"#1"});
        s.LookUpRow(1, Line("1", "Ann", "Smith", "S1") + "\n" + Line("1", "Bob", "Jones", "S2"));
        s.sync.FlushConflictLog();
        // Matching still counts both registrations; only the writing failed.
        EXPECT_EQ(s.sync.WebMatchCount, 2);
        EXPECT_FALSE(s.sync.OpenedConflictFile);
        EXPECT_TRUE(s.tc.messages.shown.empty());  // the sync goes on
        // ConflictLogFailure gives the reason that DoneText puts after the colon.
        EXPECT_EQ(DoneText(0, s.sync.OpenedConflictFile, s.sync.ConflictLogFailure()),
                  "The WebSync process has completed.   0 records have been updated.\r\n"
                  "Conflicts were found but RazarazCheck.txt could not be written: " +
                      std::string(c.reason) + ".");
    }
    // The linked file keeps its contents, so nothing was written through the link.
    EXPECT_EQ(ReadBytes(outside.path() / "notes.txt"), "mine");
}

// ---- accepting ----

TEST(WebAccept, TiesTheRowToTheRosterStudentAndCancelPutsEverythingBack) {
    SyncCourse s;
    s.Roster("S123", "Ann", "Smith");
    // The course already holds one registration, remote 77, so the accepted one becomes number 2.
    AddRemoteRegistration(s.tc.course, "77", "S900");
    s.sync.Load();
    s.Rows({"#00ab"});
    // The row keeps its remote as "00ab", with its zeros and lower case, while the reply writes
    // 000000AB.
    s.tc.course.Students[1].RemoteID = "00ab";
    s.LookUpRow(1, Line("000000AB", "Ann", "Smith", "S123"));

    EXPECT_FALSE(s.sync.AcceptWebRegistration(kRosterLastIndex, 1));  // outside 0..3999
    // Roster index 0 is Ann Smith S123, so row 1 takes her student ID.
    ASSERT_TRUE(s.sync.AcceptWebRegistration(0, 1));
    EXPECT_EQ(s.tc.course.Students[1].StudentID, "S123");
    EXPECT_EQ(s.tc.course.Students[1].RemoteID, "00ab");  // the remote as the gradebook holds it
    ASSERT_EQ(s.tc.course.RegistrationCount, 2);
    EXPECT_EQ(s.tc.course.Registrations[2].RemoteID, "00ab");
    EXPECT_EQ(s.tc.course.Registrations[2].StudentID, "S123");
    // The lookup pads and ignores case, so "AB" finds the registration stored as "00ab".
    EXPECT_EQ(FindStudentByRemote(s.tc.course, "AB"), "S123");
    EXPECT_EQ(s.sync.WebUpdateCount, 1);

    // RestoreRegistrations undoes the accept: the row gets its own ID back, and only the
    // registration for 77 is left.
    s.sync.RestoreRegistrations();
    EXPECT_EQ(s.tc.course.Students[1].StudentID, "#00ab");
    EXPECT_EQ(s.tc.course.RegistrationCount, 1);
    EXPECT_EQ(FindStudentByRemote(s.tc.course, "AB"), "");
    EXPECT_EQ(FindStudentByRemote(s.tc.course, "77"), "S900");
}

TEST(WebAccept, FullRegistrationListRefusesWithAMessage) {
    SyncCourse s;
    s.Roster("S1", "Ann", "Smith");
    // Fills the registration list to kMaxRegistrations before the sync starts.
    for (int i = 1; i <= kMaxRegistrations; ++i) AddRemoteRegistration(s.tc.course, "R" + std::to_string(i), "X");
    s.sync.Load();
    s.Rows({"#AB"});
    s.LookUpRow(1, Line("AB", "Ann", "Smith", "S1"));
    EXPECT_FALSE(s.sync.AcceptWebRegistration(0, 1));
    EXPECT_EQ(s.tc.course.Students[1].StudentID, "#AB");
    EXPECT_EQ(s.tc.course.RegistrationCount, kMaxRegistrations);
    EXPECT_EQ(s.sync.WebUpdateCount, 0);
    ASSERT_EQ(s.tc.messages.shown.size(), 1u);
    // Only the word "full" is checked, so the wording around it can change.
    EXPECT_NE(s.tc.messages.shown[0].text.find("full"), std::string::npos);
}

TEST(WebAccept, AutomaticOnlyWhenTheChoiceIsClear) {
    SyncCourse s;
    s.Roster("S1", "Ann", "Smith");
    s.Roster("S2", "Bob", "Jones");
    s.Roster("S3", "Cy", "Jones");
    s.sync.Load();
    s.Rows({"#AB"});
    // Each call runs a fresh lookup for row 1 and asks whether the candidates it yields would be
    // accepted without asking the user.
    const auto automatic = [&](const std::string& reply) {
        s.LookUpRow(1, reply);
        return s.sync.IsAutomaticAccept(s.sync.FillRosterCandidates());
    };
    EXPECT_TRUE(automatic(Line("AB", "Ann", "Smith", "")));  // one candidate without a remote
    // S1 now owns remote CD, so the same reply no longer qualifies.
    AddRemoteRegistration(s.tc.course, "CD", "S1");
    EXPECT_FALSE(automatic(Line("AB", "Ann", "Smith", "")));  // ... who owns one already
    // Bob Jones S2 scores 5 against Cy Jones's 1, which is clear enough.
    EXPECT_TRUE(automatic(Line("AB", "Bob", "Jones", "S2")));  // equal ID and last name
    EXPECT_FALSE(automatic(Line("AB", "Bob", "Jones", "")));   // two candidates, score 3
}

// ---- the walk ----

TEST(WebSyncWalk, VisitsEveryRowThenEveryRegisteredRemote) {
    SyncCourse s("SQLhttp://reg.example/?c=");
    s.Roster("S1", "Ann", "Smith");
    AddRemoteRegistration(s.tc.course, "11", "S9");
    s.sync.Load();
    // Row 1 holds a student ID, not a '#' remote, so the walk passes it without a fetch; rows 2
    // and 3 need pages.
    s.Rows({"S9", "#AB", "#CD"});
    s.sync.StartWalk();

    std::vector<std::string> seen;
    // Maps each stage the walk returns to short text with the row, address or index it concerns.
    const auto step = [&] {
        const WebSyncStep next = s.sync.Next();
        switch (next) {
        case WebSyncStep::Synchronizing: return "row " + std::to_string(s.sync.WebSyncRow);
        case WebSyncStep::Fetch: return "fetch " + s.sync.PendingURL();
        case WebSyncStep::Verify: return std::string("verify");
        case WebSyncStep::Confirming: return std::string("confirming");
        case WebSyncStep::Checking: return "check " + std::to_string(s.sync.CheckingIndex());
        case WebSyncStep::Done: return std::string("done");
        }
        return std::string();
    };
    EXPECT_EQ(step(), "row 1");
    EXPECT_EQ(step(), "row 2");
    EXPECT_EQ(step(), "fetch http://reg.example/?c=000000AB");
    s.sync.FinishRegistrationFetch(Line("AB", "Ann", "Smith", "S1"));
    // A match makes the walk stop for the user to verify before it goes on.
    EXPECT_EQ(step(), "verify");
    // Accepting the best candidate ties row 2 to S1; the walk moves on only at the next call.
    ASSERT_TRUE(s.sync.AcceptWebRegistration(s.sync.FillRosterCandidates().front().RosterIndex, s.sync.WebSyncRow));
    EXPECT_EQ(step(), "row 3");
    EXPECT_EQ(step(), "fetch http://reg.example/?c=000000CD");
    s.sync.FinishRegistrationFetch("");  // nothing found: passed over without a word
    EXPECT_EQ(step(), "confirming");
    // Once every row is passed, the row counter sits one past the last possible row, and the walk
    // turns to the course's registered remotes.
    EXPECT_EQ(s.sync.WebSyncRow, kMaxStudents + 1);
    // Checking counts from 1: remote 11 comes first, then AB.
    EXPECT_EQ(step(), "check 1");
    EXPECT_EQ(step(), "fetch http://reg.example/?c=00000011");
    s.sync.FinishRegistrationFetch("");
    EXPECT_EQ(step(), "check 2");  // the pair accepted in this sync is checked too
    EXPECT_EQ(step(), "fetch http://reg.example/?c=000000AB");
    s.sync.FinishRegistrationFetch("");
    EXPECT_EQ(step(), "done");
    EXPECT_EQ(s.sync.WebUpdateCount, 1);
}

// Lookups whose page could not be had are counted for the final note; a local list is not the
// registration service and is never counted.
TEST(WebWalk, LookupsThatCouldNotReachTheSourceAreCounted) {
    struct Case {
        const char* webCode;
        std::vector<FetchOutcome> pages;  // how each page asked for comes back, in order
        int lookups;
        int unreachable;
    };
    // The web service makes four lookups: rows AB, CD and EF plus registered remote 77, with row
    // S9 passed over. Unreachable and TooLarge both count as failing to reach the source. A file
    // address counts every lookup. A list address fetches once, so its single failure counts for
    // all four.
    const Case cases[] = {
        {"SQLhttp://reg.example/?c=",
         {FetchOutcome::Answered, FetchOutcome::Unreachable, FetchOutcome::TooLarge, FetchOutcome::Answered}, 4, 2},
        {"SQLhttp://reg.example/?c=", {FetchOutcome::Answered, FetchOutcome::Answered, FetchOutcome::Answered,
                                        FetchOutcome::Answered}, 4, 0},
        {"SQLfile:///tmp/reg?c=", {}, 4, 4},  // never a web address: no page is asked for
        {"http://list.example/all", {FetchOutcome::Unreachable}, 4, 4},  // one list for every lookup
        {"http://list.example/all", {FetchOutcome::Answered}, 4, 0},
        {"LOCAL", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.webCode);
        SyncCourse s(c.webCode);
        AddRemoteRegistration(s.tc.course, "77", "S900");
        s.sync.Load();
        // The local path names a file that does not exist; the LOCAL case expects no lookups
        // counted.
        s.sync.LocalListPath = s.tc.dir.path() / "missing" / "WebReg.dat";
        s.Rows({"S9", "#AB", "#CD", "#EF"});
        s.sync.StartWalk();
        std::size_t page = 0;
        for (WebSyncStep step = s.sync.Next(); step != WebSyncStep::Done; step = s.sync.Next()) {
            if (step != WebSyncStep::Fetch) continue;
            // A fetch beyond the planned pages stops the case at once.
            ASSERT_LT(page, c.pages.size());
            // The body holds no tab-separated line, so answered pages add no registrations; only
            // the outcome matters here.
            s.sync.FinishRegistrationFetch("0123456789 no registration here", c.pages[page++]);
        }
        // Every planned page must have been asked for.
        EXPECT_EQ(page, c.pages.size());
        EXPECT_EQ(s.sync.LookupCount(), c.lookups);
        EXPECT_EQ(s.sync.UnreachableCount(), c.unreachable);
    }
}

TEST(WebSyncTexts, NumbersWithASignSpace) {
    // Each number gets a leading space where a sign would go, so 3 and 25 print as " 3" and " 25".
    EXPECT_EQ(ProgressText(3, 25), "(Processing registration  3 of  25)");
    EXPECT_EQ(CheckingText("1A2B3C", 3, 40), "Checking 1A2B3C : 3 / 40");
    const std::string updated = "The WebSync process has completed.   2 records have been updated.\r\n";
    EXPECT_EQ(DoneText(2, true), updated + "RazarazCheck.txt updated.");
    // The last two arguments are the failed lookups and all lookups. With no failure and no log
    // written, the all-clear line appears.
    EXPECT_EQ(DoneText(2, false, "", 0, 7), updated + "No conflicts identified.");
    // Lookups that failed, some or all: no all-clear.
    const std::string unchecked = "Conflicts could not be checked for the remotes whose lookups failed.\r\n";
    // With any failed lookup, the all-clear gives way to a line saying conflicts went unchecked,
    // followed by the counts.
    EXPECT_EQ(DoneText(2, false, "", 3, 7), updated + unchecked + "3 of 7 lookups could not reach the registration service.");
    EXPECT_EQ(DoneText(0, false, "", 7, 7),
              "The WebSync process has completed.   0 records have been updated.\r\n" + unchecked +
                  "7 of 7 lookups could not reach the registration service.");
    // When the log was written, the failure count follows its note directly, without the unchecked
    // line.
    EXPECT_EQ(DoneText(2, true, "", 3, 7),
              updated + "RazarazCheck.txt updated.\r\n3 of 7 lookups could not reach the registration service.");
    EXPECT_EQ(DoneText(2, true, "the file is read-only", 1, 1),
              updated + "Conflicts were found but RazarazCheck.txt could not be written: the file is read-only."
                        "\r\n1 of 1 lookups could not reach the registration service.");
    // The remote is shown as given, '#' included.
    EXPECT_EQ(VerifyText("#1A2B"),
              "The remote #1A2B has been registered on the web to the names in the yellow box and matches the "
              "students in the right box who are in your roster.  Choose a name from the roster and press Accept "
              "to load web registration information into your roster.");
}

// Only roster students with the registration's last name or student ID are scored: each must
// end with the score the scan of the whole roster gave it, the others with 0, over names and IDs
// that differ in case, spaces and letters beyond ASCII, blanks and doubles.
TEST(WebMatching, TheRosterIndexScoresAsTheScanOfTheWholeRoster) {
    const std::vector<std::string> lasts{"Smith", "smith ", " SMITH", "M\xFCller", "M\xDCLLER", "Lee", "", "  ", "Smyth"};
    const std::vector<std::string> firsts{"Ann", " ann", "Bob", "", "\xC9mile", "\xE9MILE"};
    const std::vector<std::string> ids{"S1", "s1", " S1 ", "S2", "A\xE9", "A\xC9", "", " ", "S3"};
    // A fixed seed makes the roster and replies the same on every run, so a failing lookup can be
    // found again by its trace number.
    std::mt19937 random(7);
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };

    SyncCourse s;
    for (int r = 0; r < 300; ++r) {
        RosterRec& entry = s.tc.course.Roster[static_cast<std::size_t>(r)];
        // About half the IDs get a suffix from 0 to 39, which gives doubles across the 300
        // entries.
        entry.StudentID = pick(ids) + (random() % 2 ? std::to_string(r % 40) : std::string());
        entry.FirstName = pick(firsts);
        entry.LastName = pick(lasts);
    }
    // ReindexRoster rebuilds the index from the entries written directly above, and it runs before
    // Load.
    s.tc.course.RosterCount = 300;
    ReindexRoster(s.tc.course);
    s.sync.Load();
    s.Rows({"#5"});

    for (int lookup = 0; lookup < 200; ++lookup) {
        SCOPED_TRACE(lookup);
        const int count = 1 + static_cast<int>(random() % 4);
        std::string reply;
        for (int j = 0; j < count; ++j) {
            // Registration IDs draw suffixes the same way, so some equal roster IDs and some do
            // not.
            const std::string id = pick(ids) + (random() % 2 ? std::to_string(random() % 40) : std::string());
            const std::string first = pick(firsts);
            reply += Line("5", first, pick(lasts), id) + "\n";
        }
        s.LookUpRow(1, reply);
        ASSERT_EQ(s.sync.WebRegistrationCount, count);

        int matched = 0;
        for (int j = 0; j < count; ++j) {
            const RosterRec& web = s.Web(j);
            bool any = false;
            // Every roster entry is scored with MatchScore against this registration, as the
            // reference for the indexed matching.
            for (const RosterRec& entry : s.tc.course.Roster) any = any || MatchScore(entry, web) > 0;
            EXPECT_EQ(s.sync.WebRegistrationMatched[static_cast<std::size_t>(j)], any) << j;
            matched += any ? 1 : 0;
        }
        EXPECT_EQ(s.sync.WebMatchCount, matched);
        for (std::size_t r = 0; r < s.tc.course.Roster.size(); ++r) {
            const RosterRec& entry = s.tc.course.Roster[r];
            int16_t best = 0;
            // best folds each registration's score with GetLarger, starting from 0, so an entry
            // that no registration scores must hold 0.
            for (int j = 0; j < count; ++j) best = GetLarger(static_cast<int16_t>(MatchScore(entry, s.Web(j))), best);
            ASSERT_EQ(entry.MatchScore, best) << "roster entry " << r;
        }
    }
}

}  // namespace
}  // namespace velmora
