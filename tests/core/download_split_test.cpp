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
        EXPECT_EQ(SplitFields(c.record, c.separator, 0, &quoted), c.fields);
        EXPECT_EQ(quoted, c.quoted);
    }
}

TEST(DownloadSplit, AStrayQuoteInALineIsTextWhenThatGivesTheHeadersFields) {
    struct Case {
        std::string record;
        std::size_t headerFields;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        // The stray quote before asmith would close at the quote that opens the name.
        {"\"asmith,\"Smith, Ann\",5", 3, {"\"asmith", "Smith, Ann", "5"}},
        {"Smith,\"Bud,bsmith,\"5\"", 4, {"Smith", "\"Bud", "bsmith", "5"}},
        // Read as text, the quote would give more fields than the header: it stays a quote.
        {"\"Smith, \"Bud\" Jr\",Ann,x", 3, {"Smith, Bud\" Jr\"", "Ann", "x"}},
        {"  \"a,b\" c,d", 2, {"a,b c", "d"}},
        // Well-formed quoted fields are never read otherwise, whatever the count.
        {"\"Smith, Jr\",Ann", 3, {"Smith, Jr", "Ann"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(SplitFields(c.record, ',', c.headerFields), c.fields);
    }
}

TEST(DownloadSplit, LinesAndRecordsNeverCutAWellFormedQuotedField) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;    // CR and CR LF end a line
        std::vector<std::string> records;  // CR, CR LF and LF end a record
    };
    const Case cases[] = {
        {"h,i\r\n\"a\r\nb\",c\r\nd\r\n",
         {"h,i", "\"a\r\nb\",c", "d"},
         {"h,i", "\"a\r\nb\",c", "d"}},
        {"h,i\n\"a\nb\",c\nd\n", {"h,i\n\"a\nb\",c\nd\n"}, {"h,i", "\"a\nb\",c", "d"}},
        {"h\r\n\r\nx\ry", {"h", "", "x", "y"}, {"h", "", "x", "y"}},
        // An opening quote that nothing closes is text: the lines end where they stand.
        {"\"a\r\nb,c", {"\"a", "b,c"}, {"\"a", "b,c"}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> lines;
        for (const DownloadLine& line : DownloadLines(c.text, ',')) lines.emplace_back(line.Text);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(Strings(DownloadRecords(c.text, ',')), c.records);
    }
    // A line read whole is cut at its line feeds, keeping an empty last piece.
    const std::vector<DownloadLine> lines = DownloadLines("h,i\n\"a\nb\",c\n", ',');
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Strings(lines[0].Records), (std::vector<std::string>{"h,i", "\"a\nb\",c", ""}));
}

TEST(DownloadSplit, AQuoteThatWouldTakeLaterLinesLeavesEachLineToItself) {
    const std::string header = "Last Name,First Name,User ID,Total";
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // after the header
    };
    const Case cases[] = {
        // The stray quote would close at the quote before Kim, right before other text.
        {"closes before other text",
         {"\"Smith,Ann,asmith,0", "Smith,Jon,jsmith,0", "Lee,Bob,blee,0", "\"Kim, Jr\",Cy,ckim,0"}},
        // It would close right before a line end or a separator, but the record would have too
        // few or too many fields.
        {"too few fields", {"Smith,\"Bud,asmith,0", "Lee,Bob,blee,\"\"\"", "Kim,Cy,ckim,0"}},
        {"too many fields", {"\"Smith,Ann,asmith,0", "Lee,Bob\",blee,0,x,y"}},
        {"a quote left open at the end", {"Smith,Ann,asmith,0", "Lee,\"Bob,blee,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* end : {"\r\n", "\n"}) {
            SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
            std::string text = header + end;
            std::vector<std::string> expected{header};
            for (const std::string& line : c.lines) {
                text += line + end;
                expected.push_back(line);
            }
            EXPECT_EQ(Strings(DownloadRecords(text, ',')), expected);
            const std::vector<DownloadLine> lines = DownloadLines(text, ',');
            std::vector<std::string> records;
            for (const DownloadLine& line : lines) {
                for (std::string_view record : line.Records) {
                    if (!record.empty()) records.emplace_back(record);
                }
            }
            EXPECT_EQ(records, expected);
        }
    }
}

TEST(DownloadSplit, CellsLoseQuotesAndSpaces) {
    const std::vector<std::string> fields = SplitFields(" \"Ann \"\"Bo\"\"\" ,x", ',');
    EXPECT_EQ(Cell(fields, 0), "Ann Bo");
    EXPECT_THROW(Cell(fields, 2), DownloadReadError);
    EXPECT_THROW(Cell(fields, -1), DownloadReadError);
}

TEST(DownloadSplit, EmptyRecords) {
    for (const char* record : {"", "   ", " \"\" ", ",,", " , ,", "\"\",\"\""}) {
        SCOPED_TRACE(record);
        EXPECT_TRUE(IsEmptyRecord(record, ','));
    }
    EXPECT_TRUE(IsEmptyRecord("\t \t", '\t'));
    EXPECT_FALSE(IsEmptyRecord(",a,", ','));
    EXPECT_FALSE(IsEmptyRecord("\t,", ','));
    EXPECT_FALSE(IsEmptyRecord(",,", '\t'));
}

TEST(DownloadSplit, Utf16Text) {
    using namespace std::string_literals;
    EXPECT_TRUE(
        IsUtf16Text("\xFF\xFE"
                    "L\0a\0"s));
    EXPECT_TRUE(IsUtf16Text("\xFE\xFF\0L\0a"s));
    EXPECT_TRUE(IsUtf16Text("L\0a\0s\0t\0 \0N\0a\0m\0e\0"s));
    EXPECT_TRUE(IsUtf16Text("\0L\0a\0s\0t"s));
    EXPECT_FALSE(IsUtf16Text("Last Name,First Name"));
    EXPECT_FALSE(IsUtf16Text("\xEF\xBB\xBFLast Name"));
    EXPECT_FALSE(IsUtf16Text(""));
    EXPECT_FALSE(IsUtf16Text("L"));
}

}  // namespace
}  // namespace velmora::test
