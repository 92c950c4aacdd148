// How every roster reader cuts a download into records and fields: the standard CSV way, where a
// field that begins with a double quote may hold the separator, line ends and doubled quotes;
// records end at CR LF, CR or LF in any mix; a quoted field runs over a line end only when that
// is the only sensible reading of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cms/CourseSystemFrame.h"
#include "tests/support/Fakes.h"

namespace velmora::test {
namespace {

// A record as the rows see it: the line it starts on and its fields as they stand.
struct Record {
    int line;
    std::vector<std::string> fields;
    bool operator==(const Record&) const = default;
};

void PrintTo(const Record& r, std::ostream* out) {
    *out << "line " << r.line << ": " << ::testing::PrintToString(r.fields);
}

std::vector<std::string> AllFields(const RecordFields& fields) {
    std::vector<std::string> all;
    for (int i = 0; fields.Has(i); ++i) all.emplace_back(fields.Raw(i));
    return all;
}

// The header and every row of text, each row by the line it starts on.
std::vector<Record> Records(std::string text, char separator = ',') {
    std::vector<Record> records;
    UnreadLines unread("test.csv");
    int line = 0;
    ReadDownloadText(
        text, DownloadFormat{"test.csv", separator, {}, 0}, unread,
        [&](const RecordFields& header) {
            records.push_back({0, AllFields(header)});
            return true;
        },
        [&](const RecordFields& fields) {
            records.push_back({++line, AllFields(fields)});
            return RowOutcome::Student;
        });
    return records;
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
        // A quote inside an unquoted field, one that nothing closes, and a lone quote standing
        // for a whole field (a ditto mark) are text.
        {"O\"Brien,Ann", ',', {"O\"Brien", "Ann"}, {false, false}},
        {"\"Smith,Ann", ',', {"\"Smith", "Ann"}, {false, false}},
        {"Lee,\",blee,\"", ',', {"Lee", "\"", "blee", "\""}, {false, false, false, false}},
        {"\"Le\r\ne\",Bob", ',', {"Le\r\ne", "Bob"}, {true, false}},
        {"\"a\tb\"\tc,d", '\t', {"a\tb", "c,d"}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        RecordFields fields;
        fields.Split(c.record, c.separator);
        EXPECT_EQ(AllFields(fields), c.fields);
        std::vector<bool> quoted;
        for (int i = 0; fields.Has(i); ++i) quoted.push_back(fields.Quoted(i));
        EXPECT_EQ(quoted, c.quoted);
    }
}

TEST(DownloadSplit, AStrayQuoteInALineIsTextWhenThatGivesTheOrdinaryFieldCount) {
    struct Case {
        std::string record;
        std::size_t ordinary;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        // The stray quote before asmith would close at the quote that opens the name.
        {"\"asmith,\"Smith, Ann\",5", 3, {"\"asmith", "Smith, Ann", "5"}},
        {"Smith,\"Bud,bsmith,\"5\"", 4, {"Smith", "\"Bud", "bsmith", "5"}},
        // Read as text, the quote would give more fields than the ordinary rows: it stays a quote.
        {"\"Smith, \"Bud\" Jr\",Ann,x", 3, {"Smith, Bud\" Jr\"", "Ann", "x"}},
        {"  \"a,b\" c,d", 2, {"a,b c", "d"}},
        // Well-formed quoted fields are never read otherwise, whatever the count.
        {"\"Smith, Jr\",Ann", 3, {"Smith, Jr", "Ann"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        RecordFields fields;
        fields.Split(c.record, ',', c.ordinary);
        EXPECT_EQ(AllFields(fields), c.fields);
    }
}

TEST(DownloadSplit, EveryLineEndEndsARecordOutsideQuotes) {
    // CR LF, CR and LF mixed in one file; a blank line, a row of empty cells and a row of one
    // TAB are no rows but keep their numbers; a final line end adds no record.
    EXPECT_EQ(Records("h,i\r\na,1\nb,2\r\n\r\n , \"\"\n\t\rc,3\rd,4\r\n"),
              (std::vector<Record>{{0, {"h", "i"}}, {1, {"a", "1"}}, {2, {"b", "2"}}, {3, {"c", "3"}},
                                   {4, {"d", "4"}}}));
    EXPECT_EQ(Records(""), std::vector<Record>{});
    EXPECT_EQ(Records("\r\n,,\r\n"), std::vector<Record>{});
    // Only the header: a file with no line end at all.
    EXPECT_EQ(Records("h,i"), (std::vector<Record>{{0, {"h", "i"}}}));
}

TEST(DownloadSplit, AQuotedFieldTakesTheNextLineOnlyWhenThatIsTheOnlySensibleReading) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // the header first
        std::vector<std::vector<std::string>> records;  // the rows' fields, in order
    };
    const Case cases[] = {
        {"a multi-line cell",
         {"Last,First,ID,Total", "Smith,Ann,asmith,0", "Lee,\"Bob", "Marie\",blee,0", "Kim,Cy,ckim,0"},
         {{"Smith", "Ann", "asmith", "0"}, {"Lee", "Bob\nMarie", "blee", "0"}, {"Kim", "Cy", "ckim", "0"}}},
        // The rows, not the header, give the count a joined record must have.
        {"a trailing separator on the header only",
         {"Last,First,ID,Total,", "Smith,Ann,asmith,0", "Lee,\"Bob", "Marie\",blee,0", "Kim,Cy,ckim,0"},
         {{"Smith", "Ann", "asmith", "0"}, {"Lee", "Bob\nMarie", "blee", "0"}, {"Kim", "Cy", "ckim", "0"}}},
        {"a trailing separator on the rows only",
         {"Last,First,ID,Total", "Smith,Ann,asmith,0,", "Lee,\"Bob", "Marie\",blee,0,", "Kim,Cy,ckim,0,"},
         {{"Smith", "Ann", "asmith", "0", ""}, {"Lee", "Bob\nMarie", "blee", "0", ""}, {"Kim", "Cy", "ckim", "0", ""}}},
        // No row on one line: the header's count.
        {"every row over two lines",
         {"Last,First,ID", "\"Smith", "\",Ann,asmith", "\"Lee", "\",Bob,blee"},
         {{"Smith\n", "Ann", "asmith"}, {"Lee\n", "Bob", "blee"}}},
        // Ditto marks: a lone quote is text and opens nothing.
        {"ditto marks",
         {"Last,First,ID,Section", "Smith,Ann,asmith,A1", "Lee,Bob,blee,\"", "Kim,Cy,ckim,\""},
         {{"Smith", "Ann", "asmith", "A1"}, {"Lee", "Bob", "blee", "\""}, {"Kim", "Cy", "ckim", "\""}}},
        // The stray quote would close at the quote before Kim, right before other text.
        {"a stray quote closing before other text",
         {"Last,First,ID,Total", "\"Smith,Ann,asmith,0", "Lee,Bob,blee,0", "\"Kim, Jr\",Cy,ckim,0"},
         {{"\"Smith", "Ann", "asmith", "0"}, {"Lee", "Bob", "blee", "0"}, {"Kim, Jr", "Cy", "ckim", "0"}}},
        // Well formed and of the right count, but the line it would take reads as a row alone.
        {"a line that is a row of its own",
         {"Last,First,ID,Total", "Smith,Ann,asmith,0", "Lee,\"Bob,blee,0", "Kim,Cy,ckim\",0"},
         {{"Smith", "Ann", "asmith", "0"}, {"Lee", "\"Bob", "blee", "0"}, {"Kim", "Cy", "ckim\"", "0"}}},
        // Both lines read as rows alone, the second with the quote that would close the field:
        // joined they would make one student of two.
        {"two lines that are rows of their own",
         {"Last,First,ID,Total", "Smith,Ann,asmith,0", "Lee,\"Bob,blee,0", "Kim,Cy\",ckim,0"},
         {{"Smith", "Ann", "asmith", "0"}, {"Lee", "\"Bob", "blee", "0"}, {"Kim", "Cy\"", "ckim", "0"}}},
        // A stray quote in Lee's line that Kim's closes: the rows between still count, so the
        // two with a trailing separator do not decide the count alone and nothing is joined.
        {"a stray quote's span over rows",
         {"Last,First,ID,Total", "Smith,Ann,asmith,0", "Lee,\"Bob,blee,0", "Jones,Cy,cjones,0", "Dee,Jo,djo,0",
          "Kim,Cy\",ckim,0,x", "Fay,Al,afay,0,", "Gus,Bo,bgus,0,"},
         {{"Smith", "Ann", "asmith", "0"},
          {"Lee", "\"Bob", "blee", "0"},
          {"Jones", "Cy", "cjones", "0"},
          {"Dee", "Jo", "djo", "0"},
          {"Kim", "Cy\"", "ckim", "0", "x"},
          {"Fay", "Al", "afay", "0", ""},
          {"Gus", "Bo", "bgus", "0", ""}}},
        {"too many fields",
         {"Last,First,ID,Total", "Smith,Ann,asmith,0", "\"Smith,Ann,asmith,0", "Lee,Bob\",blee,0,x,y"},
         {{"Smith", "Ann", "asmith", "0"},
          {"\"Smith", "Ann", "asmith", "0"},
          {"Lee", "Bob\"", "blee", "0", "x", "y"}}},
        {"a quote left open at the end",
         {"Last,First,ID,Total", "Smith,Ann,asmith,0", "Lee,\"Bob,blee,0"},
         {{"Smith", "Ann", "asmith", "0"}, {"Lee", "\"Bob", "blee", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* end : {"\r\n", "\n"}) {
            SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
            std::string text;
            for (const std::string& line : c.lines) text += line + end;
            std::vector<Record> records = Records(text);
            ASSERT_FALSE(records.empty());
            records.erase(records.begin());
            std::vector<std::vector<std::string>> fields;
            for (Record& r : records) {
                // A line break kept in a field is the one of the file: compare it as LF.
                for (std::string& f : r.fields) {
                    if (const std::size_t at = f.find("\r\n"); at != std::string::npos) f.erase(at, 1);
                }
                fields.push_back(r.fields);
            }
            EXPECT_EQ(fields, c.records);
        }
    }
}

TEST(DownloadSplit, TheOrdinaryCountOfRowsWithManyFields) {
    // Rows of 300 fields under a header with a trailing separator: the rows' count, however
    // large, decides that the multi-line cell is one student.
    std::string scores;
    for (int i = 0; i < 297; ++i) scores += ",0";
    const std::string text = "Last,First,ID" + scores + ",\r\n" + "Smith,Ann,asmith" + scores + "\r\n" +
                             "Lee,\"Bob\r\nMarie\",blee" + scores + "\r\n" + "Kim,Cy,ckim" + scores + "\r\n";
    std::vector<std::string> ids;
    for (const Record& r : Records(text)) {
        EXPECT_EQ(r.fields.size(), r.line == 0 ? 301u : 300u) << "line " << r.line;
        if (r.line > 0 && r.fields.size() > 2) ids.push_back(r.fields[2]);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"asmith", "blee", "ckim"}));
}

TEST(DownloadSplit, ARowIsNamedByTheLineItStartsOn) {
    // The blank line before the header and the lines a quoted field takes are counted; the box
    // shows a line break as a space.
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(end[0] == '\r' ? (end[1] ? "CR LF" : "CR") : "LF");
        const std::string e = end;
        std::string text = e + "Last,First,ID" + e + "Smith,Ann,asmith" + e + "\"Lee" + e + "Bo, Jr\",Bob," + e + e +
                           "Kim,Cy," + e;
        UnreadLines unread("test.csv");
        ReadDownloadText(text, DownloadFormat{"test.csv", ',', {}, 0}, unread, AnyHeader,
                         [](const RecordFields& fields) {
                             return fields.Id(2).empty() ? RowOutcome::Unread : RowOutcome::Student;
                         });
        TestCourse t;
        unread.Show(t.course);
        ASSERT_EQ(t.messages.shown.size(), 1u);
        EXPECT_EQ(t.messages.shown[0].text,
                  "2 lines of test.csv name no student Velmora can read. They are left out, so no grades are "
                  "uploaded for them:\r\nLine 4: \"Lee Bo, Jr\",Bob,\r\nLine 7: Kim,Cy,");
    }
}

TEST(DownloadSplit, Cells) {
    RecordFields fields;
    fields.Split(" \"Ann \"\"Bo\"\"\" ,\"Lee\r\nMarie\",\"bl\nee\"", ',');
    EXPECT_EQ(fields.Cell(0), "Ann Bo");
    // A line break in a name reads as a space; in a user ID it is dropped.
    EXPECT_EQ(fields.Cell(1), "Lee Marie");
    EXPECT_EQ(fields.Id(2), "blee");
    EXPECT_EQ(fields.Cell(3), "");
    EXPECT_FALSE(fields.Has(3));
    EXPECT_FALSE(fields.Has(-1));

    // Spaces that only show once the quotes and line breaks are gone are trimmed too.
    fields.Split("Ann \",\"Lee \r\n\",\" \"\"\r\n \",\"bl ee\n \"", ',');
    EXPECT_EQ(fields.Cell(0), "Ann");
    EXPECT_EQ(fields.Cell(1), "Lee");
    EXPECT_EQ(fields.Cell(2), "");
    EXPECT_EQ(fields.Id(3), "bl ee");
}

TEST(DownloadSplit, AStudentNeedsAUserIdInItsTestColumn) {
    struct Case {
        const char* record;
        RowOutcome outcome;
    };
    // Columns: last name 0, first name 1, user ID 2, tested 3.
    const Case cases[] = {
        {"Lee,Bob,blee,x", RowOutcome::Student},
        {"Lee,Bob,blee,\" \"\"\r\n\"", RowOutcome::Unread},  // nothing but a quote and a line break
        {"Lee,Bob,blee,  ", RowOutcome::Unread},
        {"Lee,Bob,\"\r\n\",x", RowOutcome::Unread},  // a user ID of a line break alone
        {"Lee,Bob", RowOutcome::Unread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        RecordFields fields;
        fields.Split(c.record, ',');
        DownloadRow row;
        EXPECT_EQ(StudentFromColumns(fields, 2, 1, 0, 3, row), c.outcome);
    }
}

TEST(DownloadSplit, EmptyRecords) {
    for (const char* record : {"", "   ", " \"\" ", ",,", " , ,", "\"\",\"\"", "\t", " \t,"}) {
        SCOPED_TRACE(record);
        EXPECT_TRUE(IsEmptyRecord(record, ','));
    }
    EXPECT_TRUE(IsEmptyRecord("\t \t", '\t'));
    EXPECT_FALSE(IsEmptyRecord(",a,", ','));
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
