// How every roster reader cuts a download into lines, records and fields: the standard CSV way,
// where a field that begins with a double quote may hold the separator, line ends and doubled
// quotes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cms/CourseSystemFrame.h"

namespace velmora::test {
namespace {

std::vector<std::string> Strings(const std::vector<std::string_view>& views) {
    return std::vector<std::string>(views.begin(), views.end());
}

TEST(DownloadSplit, Fields) {
    struct Case {
        std::string record;
        char separator;
        std::vector<std::string> fields;
        std::vector<bool> quoted;
    };
    const Case cases[] = {
        {"a,b,c", ',', {"a", "b", "c"}, {false, false, false}},
        {"a,", ',', {"a", ""}, {false, false}},
        {"", ',', {""}, {false}},
        {"\"Smith, Jr\",Ann", ',', {"Smith, Jr", "Ann"}, {true, false}},
        {"\"Ann \"\"Bo\"\"\",x", ',', {"Ann \"Bo\"", "x"}, {true, false}},
        {"\"\",\"\"", ',', {"", ""}, {true, true}},
        // Spaces before the opening quote go; text after the closing quote stays.
        {"  \"a,b\" c,d", ',', {"a,b c", "d"}, {true, false}},
        // A quote inside an unquoted field, and one that nothing closes, are text.
        {"O\"Brien,Ann", ',', {"O\"Brien", "Ann"}, {false, false}},
        {"\"Smith,Ann", ',', {"\"Smith", "Ann"}, {false, false}},
        {"\"Le\r\ne\",Bob", ',', {"Le\r\ne", "Bob"}, {true, false}},
        {"\"a\tb\"\tc,d", '\t', {"a\tb", "c,d"}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        std::vector<bool> quoted;
        EXPECT_EQ(SplitFields(c.record, c.separator, &quoted), c.fields);
        EXPECT_EQ(quoted, c.quoted);
    }
}

TEST(DownloadSplit, LinesAndRecordsNeverCutAQuotedField) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;    // CR and CR LF end a line
        std::vector<std::string> records;  // CR, CR LF and LF end a record
    };
    const Case cases[] = {
        {"h\r\n\"a\r\nb\",c\r\nd\r\n", {"h", "\"a\r\nb\",c", "d"}, {"h", "\"a\r\nb\",c", "d"}},
        {"h\n\"a\nb\",c\nd\n", {"h\n\"a\nb\",c\nd\n"}, {"h", "\"a\nb\",c", "d"}},
        {"h\r\n\r\nx\ry", {"h", "", "x", "y"}, {"h", "", "x", "y"}},
        // An opening quote that nothing closes is text: the lines end where they stand.
        {"\"a\r\nb,c", {"\"a", "b,c"}, {"\"a", "b,c"}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Strings(DownloadLines(c.text, ',')), c.lines);
        EXPECT_EQ(Strings(DownloadRecords(c.text, ',')), c.records);
    }
    // A single line read cut at its line feeds keeps an empty last piece.
    EXPECT_EQ(Strings(SplitRecords("h\n\"a\nb\"\n", ',')),
              (std::vector<std::string>{"h", "\"a\nb\"", ""}));
}

TEST(DownloadSplit, CellsLoseQuotesAndSpaces) {
    const std::vector<std::string> fields = SplitFields(" \"Ann \"\"Bo\"\"\" ,x", ',');
    EXPECT_EQ(Cell(fields, 0), "Ann Bo");
    EXPECT_THROW(Cell(fields, 2), DownloadReadError);
    EXPECT_THROW(Cell(fields, -1), DownloadReadError);
    EXPECT_TRUE(IsBlankRecord(" \"\" "));
    EXPECT_FALSE(IsBlankRecord(" , "));
}

}  // namespace
}  // namespace velmora::test
