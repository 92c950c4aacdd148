/*
 * Tests the settings file SessionData/Config.csv as a course reads it, looks values up, changes
 * them and writes the file back. ReadConfigFile fills the course's ConfigParams table, which
 * counts from 1 and is bounded by kMaxConfigParams. GetConfigValue and SetConfigValue work on that
 * table, and WriteConfigFile writes it back to the file it was read from. Lookups ignore case and
 * surrounding spaces, the first matching line wins, and an absent key gives the fallback
 * unchanged. A rewrite keeps lines that hold no setting, or that lie past the table, where they
 * stood.
 */
#include "core/Config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/Fakes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::TestCourse;

constexpr const char* kConfigPath = "SessionData/Config.csv";

// The input mixes CR LF, a lone CR and quoted fields. The lone CR after Bio 101 still ends a line,
// and neither the blank line nor the single field lonely makes an entry. That leaves five entries:
// CMS, COURSENAME, Dup, dup and PerformanceAnyChoice.
TEST(ConfigFile, ReadAndLookUp) {
    TestCourse t;
    t.WriteFile(kConfigPath,
                "cms,  moodle  ,x\r\n"
                "\r\n"
                "lonely\r\n"
                "COURSENAME,Bio 101\r"
                "Dup,first\r\n"
                "dup,second\r\n"
                "\"PerformanceAnyChoice\" ,\" 2 \" ,\"\"\r\n");
    ReadConfigFile(t.course);

    EXPECT_EQ(t.course.ConfigParamCount, 5);
    // Names read from the file are upper-cased and trimmed, and values are trimmed. The third
    // field and any after it stay as written, quotes included, so the last line's extra is two
    // quote marks.
    EXPECT_EQ(t.course.ConfigParams[1].Name, "CMS");
    EXPECT_EQ(t.course.ConfigParams[1].Extra, "x");
    EXPECT_EQ(t.course.ConfigParams[5].Extra, "\"\"");
    struct Case {
        const char* name;
        const char* fallback;
        const char* expected;
    };
    const Case cases[] = {
        {"CMS", "General", "moodle"},
        {" cms ", "General", "moodle"},
        {"CourseName", "", "Bio 101"},  // same key as COURSENAME
        {"DUP", "", "first"},           // the first line wins
        {"PerformanceAnyChoice", "0", "2"},
        {"lonely", "d", "d"},           // a single field is no entry
        {"webcode", " SQL ", " SQL "},  // absent: the fallback, unchanged
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetConfigValue(t.course, c.name, c.fallback), c.expected) << c.name;
    }
    // The progress texts are compared exactly, so their wording must not change.
    EXPECT_EQ(t.progress.messages, (std::vector<std::string>{"Reading Configuration File ....",
                                                             "File read sucessfully ...."}));
    EXPECT_TRUE(t.messages.shown.empty());
}

// A missing file resets a count left from before, here 3, to 0 and shows no box.
TEST(ConfigFile, MissingFileGivesEmptyTableQuietly) {
    TestCourse t;
    t.course.ConfigParamCount = 3;
    ReadConfigFile(t.course);
    EXPECT_EQ(t.course.ConfigParamCount, 0);
    EXPECT_EQ(GetConfigValue(t.course, "CMS", "General"), "General");
    EXPECT_TRUE(t.messages.shown.empty());
}

TEST(ConfigFile, SetChangesFirstMatchOrAppends) {
    TestCourse t;
    t.WriteFile(kConfigPath, "velmora.exe.major,2,keep\r\n");
    ReadConfigFile(t.course);

    // An existing key is matched whatever its case. The new value is stored untrimmed, and the
    // lookup trims it when read, giving 3.
    SetConfigValue(t.course, "Velmora.Exe.Major", " 3 ");
    EXPECT_EQ(t.course.ConfigParamCount, 1);
    EXPECT_EQ(t.course.ConfigParams[1].Value, " 3 ");  // stored as given
    EXPECT_EQ(t.course.ConfigParams[1].Extra, "keep");
    EXPECT_EQ(GetConfigValue(t.course, "velmora.exe.major", "0"), "3");

    // A new key is appended with its name and value trimmed but not upper-cased, and with an empty
    // extra.
    SetConfigValue(t.course, " velmora.exe.rev ", " 233 ");
    ASSERT_EQ(t.course.ConfigParamCount, 2);
    EXPECT_EQ(t.course.ConfigParams[2].Name, "velmora.exe.rev");
    EXPECT_EQ(t.course.ConfigParams[2].Value, "233");
    EXPECT_EQ(t.course.ConfigParams[2].Extra, "");
}

TEST(ConfigFile, FullTableTakesNoNewKey) {
    TestCourse t;
    for (int i = 1; i <= kMaxConfigParams; ++i) {
        SetConfigValue(t.course, "K" + std::to_string(i), "v");
    }
    ASSERT_EQ(t.course.ConfigParamCount, kMaxConfigParams);
    SetConfigValue(t.course, "NewKey", "x");
    EXPECT_EQ(t.course.ConfigParamCount, kMaxConfigParams);
    EXPECT_EQ(GetConfigValue(t.course, "NewKey", "absent"), "absent");
    SetConfigValue(t.course, "k99", "changed");  // an existing key still changes
    EXPECT_EQ(GetConfigValue(t.course, "K99", ""), "changed");
}

TEST(ConfigFile, LineForm) {
    // Name and value are each quoted and followed by a space before the comma. The name is trimmed
    // but keeps its case, and the value keeps its spaces.
    EXPECT_EQ(ConfigLine({"CMS", "General", ""}), "\"CMS\" ,\"General\" ,\"\"");
    // The extra text is written back exactly as it was read.
    EXPECT_EQ(ConfigLine({" cms ", " a ", "x,\"y\"", {}}), "\"cms\" ,\" a \" ,x,\"y\"");
}

TEST(ConfigFile, RewriteKeepsEveryLineByteForByte) {
    TestCourse t;
    // Stored under another case: the rewrite keeps the file's own name.
    const std::string original =
        "\"CMS\" ,\"General\" ,\"\"\r\n"
        "\"WEBCODE\" ,\"SQL\" ,\"a,b\"\r\n"
        "\"K\" ,\"V\" ,\"1,2,3,4,5,6,7,8,9,10,11\"\r\n";
    // The file is written under a lower-case path. The read must still find it, and the write must
    // go back to that same file rather than create a SessionData folder.
    t.WriteFile("sessiondata/config.csv", original);
    ReadConfigFile(t.course);

    ASSERT_TRUE(WriteConfigFile(t.course));
    EXPECT_EQ(t.ReadFile("sessiondata/config.csv"), original);
    EXPECT_FALSE(fs::exists(t.dir.path() / "SessionData"));
}

TEST(ConfigFile, PollingProgramFieldsSurviveARewrite) {
    TestCourse t;
    // More fields than the splitter's bound of the name/value read: nothing joins into ":".
    t.WriteFile(kConfigPath, "EnableWebVoting,TRUE,x,\"y,z\",1,2,3,4,5,6,7,8\r\n");
    ReadConfigFile(t.course);
    ASSERT_TRUE(WriteConfigFile(t.course));
    // The name comes back upper-cased and quoted, as the read stored it, while the extra fields
    // come back unchanged, quotes and commas included.
    EXPECT_EQ(t.ReadFile(kConfigPath),
              "\"ENABLEWEBVOTING\" ,\"TRUE\" ,x,\"y,z\",1,2,3,4,5,6,7,8\r\n");

    // Read back, the entry is the same again.
    ReadConfigFile(t.course);
    EXPECT_EQ(t.course.ConfigParams[1].Name, "ENABLEWEBVOTING");
    EXPECT_EQ(t.course.ConfigParams[1].Value, "TRUE");
    EXPECT_EQ(t.course.ConfigParams[1].Extra, "x,\"y,z\",1,2,3,4,5,6,7,8");
}

TEST(ConfigFile, LinesPastTheTableAreKept) {
    TestCourse t;
    std::string original;
    // The file has two more lines than the table holds. KEY99 is found and KEY100 is not, so the
    // table takes the first kMaxConfigParams lines, which makes that bound 99.
    for (int i = 1; i <= kMaxConfigParams + 2; ++i) {
        original += "\"KEY" + std::to_string(i) + "\" ,\"v" + std::to_string(i) + "\" ,\"\"\r\n";
    }
    t.WriteFile(kConfigPath, original);
    ReadConfigFile(t.course);

    EXPECT_EQ(t.course.ConfigParamCount, kMaxConfigParams);
    EXPECT_EQ(GetConfigValue(t.course, "KEY99", ""), "v99");
    EXPECT_EQ(GetConfigValue(t.course, "KEY100", "none"), "none");
    // Reading past the table is not a complete read.
    EXPECT_EQ(t.progress.messages, std::vector<std::string>{"Reading Configuration File ...."});

    ASSERT_TRUE(WriteConfigFile(t.course));
    EXPECT_EQ(t.ReadFile(kConfigPath), original);
}

TEST(ConfigFile, LinesWithoutASettingSurviveARewrite) {
    TestCourse t;
    const std::string original =
        "; written by the polling program\r\n"
        "\r\n"
        "\"CMS\" ,\"General\" ,\"\"\r\n"
        "lonely\r\n"
        "\"WEBCODE\" ,\"SQL\" ,\"\"\r\n"
        "trailer\r\n";
    t.WriteFile(kConfigPath, original);
    ReadConfigFile(t.course);
    ASSERT_EQ(t.course.ConfigParamCount, 2);
    SetConfigValue(t.course, "velmora.exe.rev", "233");
    ASSERT_TRUE(WriteConfigFile(t.course));
    // The comment, blank, single-field and trailing lines stay where they were. The new key is
    // written right after the last entry, before trailer.
    EXPECT_EQ(t.ReadFile(kConfigPath),
              "; written by the polling program\r\n"
              "\r\n"
              "\"CMS\" ,\"General\" ,\"\"\r\n"
              "lonely\r\n"
              "\"WEBCODE\" ,\"SQL\" ,\"\"\r\n"
              "\"velmora.exe.rev\" ,\"233\" ,\"\"\r\n"
              "trailer\r\n");
}

TEST(ConfigFile, ReadOnlyFileIsLeftWhole) {
    TestCourse t;
    const std::string original = "cms,Moodle\r\n";
    t.WriteFile(kConfigPath, original);
    ReadConfigFile(t.course);
    SetConfigValue(t.course, "velmora.exe.major", "3");
    // Leaves only read permission on the file, so the rewrite must return false and leave the file
    // as it was.
    fs::permissions(t.dir.path() / kConfigPath, fs::perms::owner_read | fs::perms::group_read);

    EXPECT_FALSE(WriteConfigFile(t.course));
    EXPECT_EQ(t.ReadFile(kConfigPath), original);
    // A failed rewrite of the settings is not reported to the user.
    EXPECT_TRUE(t.messages.shown.empty());
}

TEST(ConfigFile, CourseName) {
    struct Case {
        const char* file;
        const char* expected;
    };
    // The course name falls back to the course folder's name when there is no Config.csv or the
    // name is blank, and is trimmed otherwise; the file is looked for under CoursePath.
    const Case cases[] = {
        {nullptr, "Bio101"},               // no Config.csv
        {"CourseName,   \r\n", "Bio101"},  // blank name
        {"coursename, Cell Biology \r\n", "Cell Biology"},
    };
    for (const Case& c : cases) {
        TestCourse t;
        fs::create_directory(t.dir.path() / "Bio101");
        t.course.CoursePath = t.dir.path() / "Bio101";
        if (c.file != nullptr) t.WriteFile(std::string("Bio101/") + kConfigPath, c.file);
        ReadConfigFile(t.course);
        LoadCourseName(t.course);
        EXPECT_EQ(t.course.CourseName, c.expected) << (c.file ? c.file : "(none)");
    }
}

}  // namespace
}  // namespace velmora
