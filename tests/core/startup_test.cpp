/*
 * Tests the startup helpers: the DEBUG command line, the high-DPI screen rule, the selected course
 * kept in Options.csv, the course list built from the class folders, and the repair of doubled
 * roster file names. Each test builds its folders in a TempDir or TestCourse, calls one helper,
 * and checks the files left on disk and any box recorded by the fake message display. File and
 * folder names are matched without regard to case throughout. The roster repair stops at its first
 * failed rename and reports why.
 */
#include "core/Startup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Fakes.h"
#include "tests/support/SystemConditions.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ImmutableFile;
using test::TempDir;
using test::TestCourse;
using test::WriteBytes;

// Only a line that, with its spaces trimmed, equals DEBUG in any case counts; extra words or
// quotes around the word make it false.
TEST(CommandLine, OnlyTheWordDebugAsksForTheChooser) {
    struct Case {
        const char* line;
        bool debug;
    };
    const Case cases[] = {
        {"DEBUG", true}, {"  debug  ", true}, {"Debug", true},
        {"DEBUG now", false}, {"", false}, {"\"DEBUG\"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDebugCommandLine(c.line), c.debug) << c.line;
}

// The width must be exactly 1024 and the height exactly 768, and the density must be strictly
// above 96: 96 fails, 97 passes, and the portrait 768x1024 fails.
TEST(ScreenRule, HighDpiLayoutOnlyAt1024By768AboveNinetySixPixelsPerInch) {
    struct Case {
        int width, height, ppi;
        bool highDpi;
    };
    const Case cases[] = {
        {1280, 1024, 120, false}, {1024, 768, 96, false}, {1024, 768, 120, true},
        {1024, 768, 97, true},    {768, 1024, 120, false}, {1024, 800, 144, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsHighDpiScreen(c.width, c.height, c.ppi), c.highDpi)
            << c.width << "x" << c.height << "@" << c.ppi;
}

TEST(Options, SavesTheItemAndReadsItBack) {
    TempDir classes;
    // With no Options.csv present, the saved item reads back as an empty string.
    EXPECT_EQ(LoadSelectedCourse(classes.path()), "");  // no file yet

    ASSERT_TRUE(SaveSelectedCourse(classes.path(), "Biology 101 (*)"));
    // Both fields are written quoted and the line ends with CRLF; the " (*)" mark stays part of
    // the saved item.
    EXPECT_EQ(test::ReadBytes(classes.path() / "Options.csv"),
              "\"SelectedClass\",\"Biology 101 (*)\"\r\n");
    EXPECT_EQ(LoadSelectedCourse(classes.path()), "Biology 101 (*)");
}

TEST(Options, ReadsTheFirstSelectedClassLine) {
    struct Case {
        const char* content;
        const char* item;
    };
    // The first case shows that the first line whose trimmed first field matches SelectedClass in
    // any case wins, and its value is trimmed to "Chem". The second shows that a key with no value
    // is skipped and a third field is ignored. The third shows that every quote is dropped,
    // joining the key, and the fourth shows that no matching line gives "".
    const Case cases[] = {
        {"Other,x\r\n selectedclass , Chem \r\n\"SelectedClass\",\"Bio\"\r\n", "Chem"},
        {"SelectedClass\r\n\"SelectedClass\",\"Bio\",\"extra\"", "Bio"},  // one field: skipped
        {"\"Selected\"\"Class\",\"Bio\"", "Bio"},                           // quotes all dropped
        {"Colour,blue\r\n", ""},
    };
    for (const auto& c : cases) {
        TempDir classes;
        WriteBytes(classes.path() / "options.CSV", c.content);  // found without regard to case
        EXPECT_EQ(LoadSelectedCourse(classes.path()), c.item) << c.content;
    }
}

// Bio's EnableWebVoting value " true " counts after trimming and in any case, so its item gets "
// (*)". Art has no config file and no mark, and Options.csv, being a file, is not listed.
TEST(CourseList, ListsFoldersByNameMarkingWebVoting) {
    TempDir classes;
    WriteBytes(classes.path() / "Bio" / "SessionData" / "Config.CSV",
               "\"Version\",\"3\"\r\n\"EnableWebVoting\",\" true \"\r\n");
    WriteBytes(classes.path() / "chem" / "sessiondata" / "config.csv",
               "EnableWebVoting\r\nENABLEWEBVOTING,false\r\nEnableWebVoting,True\r\n");
    fs::create_directories(classes.path() / "Art" / "SessionData");
    WriteBytes(classes.path() / "Options.csv", "\"SelectedClass\",\"Art\"\r\n");

    EXPECT_EQ(CourseListItems(classes.path()),
              (std::vector<std::string>{"Art", "Bio (*)", "chem"}));
    EXPECT_TRUE(IsWebVotingEnabled(classes.path() / "Bio"));
    EXPECT_FALSE(IsWebVotingEnabled(classes.path() / "chem"));  // the first key line decides
    EXPECT_FALSE(IsWebVotingEnabled(classes.path() / "Art"));

    TempDir empty;
    // An empty classes folder and a folder that does not exist both give an empty list.
    EXPECT_TRUE(CourseListItems(empty.path()).empty());
    EXPECT_TRUE(CourseListItems(empty.path() / "Classes").empty());
}

TEST(CourseList, ClassesFolderIsFoundInAnyCase) {
    TempDir program;
    EXPECT_EQ(ClassesFolder(program.path()), program.path() / "Classes");  // made under this name
    // Once a folder exists under another case, its own spelling is returned instead of "Classes".
    fs::create_directories(program.path() / "CLASSES");
    EXPECT_EQ(ClassesFolder(program.path()), program.path() / "CLASSES");
}

TEST(CourseList, ItemNamesItsFolderWithoutTheMark) {
    TempDir classes;
    fs::create_directories(classes.path() / "Bio 101");
    struct Case {
        const char* item;
        const char* folder;
    };
    // The trailing " (*)" marks are removed, including a doubled one. A folder that exists is
    // returned in its own spelling, and a name with no folder is used as given.
    const Case cases[] = {
        {"Bio 101 (*)", "Bio 101"},
        {"Bio 101", "Bio 101"},
        {"bio 101 (*)", "Bio 101"},  // the folder's own spelling
        {"Chem (*)(*)", "Chem"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CourseFolderForItem(classes.path(), c.item), classes.path() / c.folder)
            << c.item;

    // Creates the three subfolders the course needs inside the given folder.
    EnsureCourseFolders(classes.path() / "Chem");
    for (const char* sub : {"SessionData", "Reports", "Images"})
        EXPECT_TRUE(fs::is_directory(classes.path() / "Chem" / sub)) << sub;
}

// The exact warning, CRLFs included, shown when a doubled name cannot be renamed because the plain
// name already exists.
const char* const kTwoRostersText =
    "It seems you already have a roster file in your MyCourse folder. This may have happened "
    "because you have \r\n two roster files saved with different file extensions (e.g. "
    "\"roster.txt\" and \"roster.txt.txt\").\r\n Please review your two class roster files "
    "and remote one of them and then restart Velmora.";

TEST(RosterNames, RenamesDoubledNamesUnlessTheRosterExists) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::vector<std::string> after;
        bool warned;
    };
    // Each doubled file is handled on its own. A clash leaves that file alone and warns, while the
    // other file is still renamed, as in the last case. The new name has a fixed spelling whatever
    // the old case was.
    const Case cases[] = {
        {"both doubled", {"Roster.txt.txt", "class.txt.txt"}, {"Roster.txt", "class.txt"}, false},
        {"other case", {"ROSTER.TXT.TXT"}, {"Roster.txt"}, false},
        {"nothing to do", {"Roster.txt"}, {"Roster.txt"}, false},
        {"roster already there",
         {"Roster.txt", "Roster.txt.txt", "class.txt.txt"},
         {"Roster.txt", "Roster.txt.txt", "class.txt.txt"},
         true},
        {"roster there in another case",
         {"roster.TXT", "Roster.txt.txt"},
         {"roster.TXT", "Roster.txt.txt"},
         true},
        {"class list already there",
         {"class.txt", "class.txt.txt", "Roster.txt.txt"},
         {"Roster.txt", "class.txt", "class.txt.txt"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestCourse t;
        // Each file holds its own name as content.
        for (const auto& name : c.before) t.WriteFile(name, name);
        FixRosterFileNames(t.course);

        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(t.dir.path()))
            names.push_back(entry.path().filename().string());
        // The directory listing order is unspecified, so both lists are sorted before comparing.
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = c.after;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        // Asserted, so shown[0] is never read when no box was recorded.
        ASSERT_EQ(t.messages.shown.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(t.messages.shown[0].title, "Warning!");
            EXPECT_EQ(t.messages.shown[0].text, kTwoRostersText);
            EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::Stop);
        }
    }
    // The renamed file keeps its content.
    TestCourse t;
    t.WriteFile("Roster.txt.txt", "Smith,John,S100\r\n");
    FixRosterFileNames(t.course);
    EXPECT_EQ(t.ReadFile("Roster.txt"), "Smith,John,S100\r\n");
}

TEST(RosterNames, FileInUseGetsTheInUseWarning) {
    TestCourse t;
    t.WriteFile("Roster.txt.txt", "x");
    t.WriteFile("class.txt.txt", "y");
    bool blocked = false;
    std::optional<ImmutableFile> immutable;
    std::string reason;
    // As root, permission bits do not stop a rename, so the file is made immutable instead, which
    // may not be possible here. For other users, removing write permission from the folder blocks
    // renames inside it. The reason text differs between the two.
    if (geteuid() == 0) {
        immutable.emplace(t.dir.path() / "Roster.txt.txt");
        blocked = immutable->set();
        reason = "operation not permitted";
    } else {
        fs::permissions(t.dir.path(), fs::perms::owner_write, fs::perm_options::remove);
        blocked = true;
        reason = "permission denied";
    }
    // Neither method worked, so the expected failure cannot be produced.
    if (!blocked) GTEST_SKIP() << "cannot make a file impossible to rename here";

    FixRosterFileNames(t.course);

    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].title, "Warning!");
    // The box ends with "Reason: " followed by the system's error text and a period.
    EXPECT_EQ(t.messages.shown[0].text,
              "Your class roster appears to be incorrectly named (\x93"
              "class.txt.txt\x94 or \x93"
              "roster.txt.txt\x94 instead of \x93"
              "class.txt\x94 \r\nor \x93"
              "roster.txt.\x94 The software cannot rename the file properly because it is open "
              "and in use in another program. \r\n Please close the file so that we may fix the "
              "file extension and then restart Velmora.\r\nReason: " + reason + ".");
    // The first failure ends the repair: the class list is not renamed either.
    EXPECT_TRUE(fs::exists(t.dir.path() / "class.txt.txt"));
    // Gives the folder its write permission back so the temporary folder can be removed
    // afterwards.
    fs::permissions(t.dir.path(), fs::perms::owner_all, fs::perm_options::add);
}

}  // namespace
}  // namespace velmora
