// Roster downloads damaged the way instructors' files get damaged: a spreadsheet's multi-line
// cell, a ditto mark, a hand edit that leaves one line with other line ends, a row holding only a
// TAB, a save cut off before the end, a line without its user ID. Every course system reads
// them by the same rules: each line after the header becomes a student, whose upload line is
// the one that student has when the same class is downloaded clean, or is named (its number and
// text as in the file) in the one box of the read. Nothing else is lost; only a download saved
// as Unicode text is refused as a whole.
//
// One table: each course-system set-up × each damage × CR LF and LF line ends. A cell writes
// the clean download and the damaged one into two course folders, runs the start-up read and
// "Export All" on each and compares what the instructor sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cms/Angel.h"
#include "cms/Blackboard.h"
#include "cms/D2L.h"
#include "cms/Moodle.h"
#include "cms/Sakai.h"
#include "cms/WebCt.h"
#include "cms/WebCtCE.h"
#include "tests/support/CourseSystemChecks.h"

namespace velmora::test {
namespace {

using Row = std::vector<std::string>;

// A course system as one of its downloads lays it out. Every table lists the header, then
// asmith, cjones and blee, all three with grades in the gradebook.
struct SystemSetup {
    const char* id;          // names the cell
    const char* code;        // the "CMS" setting
    const char* download;    // the roster file
    char separator;
    UploadWriter writer;
    const char* upload;      // the upload file
    const char* systemName;  // as "No students found in ... download file" names it
    std::vector<Row> table;
    std::size_t nameColumn;  // blee's cell holding the name part nameWord
    const char* nameWord;
    std::size_t spareColumn;  // a column no upload line shows
    Row withoutId;            // a row whose user ID is empty
};

const std::vector<Row> kWebCtTable{{"Last Name", "First Name", "User ID", "Section"},
                                   {"Smith", "Ann", "asmith", "A1"},
                                   {"Jones", "Cy", "cjones", "A1"},
                                   {"Lee", "Bob", "blee", "A2"}};
const std::vector<Row> kCampusEditionTable{{"User ID", "Last Name", "First Name", "Section"},
                                           {"asmith", "Smith", "Ann", "A1"},
                                           {"cjones", "Jones", "Cy", "A1"},
                                           {"blee", "Lee", "Bob", "A2"}};
const std::vector<Row> kBlackboardTable{{"Last Name", "First Name", "Username", "Quiz 1"},
                                        {"Smith", "Ann", "asmith", "5"},
                                        {"Jones", "Cy", "cjones", "4"},
                                        {"Lee", "Bob", "blee", "3"}};

const std::vector<SystemSetup>& Setups() {
    static const std::vector<SystemSetup> setups{
        {"WebCtVista", "WEB CT V", "class.txt", ',', &ExportWebCt, "UploadFile.csv", "WebCT", kWebCtTable, 1,
         "Bob", 3, {"Dee", "Jo", "", "A2"}},
        {"WebCt", "WEB CT", "class.txt", ',', &ExportWebCt, "UploadFile.csv", "WebCT", kWebCtTable, 1, "Bob", 3,
         {"Dee", "Jo", "", "A2"}},
        {"CampusEdition41", "WEB CT CE 4.1", "class.txt", ',', &ExportWebCtCE, "UploadFile.csv", "WebCT",
         kCampusEditionTable, 2, "Bob", 3, {"", "Dee", "Jo", "A2"}},
        {"CampusEdition61", "WEB CT CE 6.1", "class.txt", ',', &ExportWebCtCE, "UploadFile.csv", "WebCT",
         kCampusEditionTable, 2, "Bob", 3, {"", "Dee", "Jo", "A2"}},
        {"Desire2Learn", "D2L", "gradesexport.csv", ',', &ExportD2L, "UploadFile.csv", "Desire2Learn",
         {{"OrgDefinedId", "Last Name", "First Name", "Username", "Quiz 1 Points Grade", "End-of-Line Indicator"},
          {"1001", "Smith", "Ann", "asmith", "5", "#"},
          {"1002", "Jones", "Cy", "cjones", "4", "#"},
          {"1003", "Lee", "Bob", "blee", "3", "#"}},
         2, "Bob", 4, {"1004", "Dee", "Jo", "", "1", "#"}},
        // The name as "last, first" in one quoted field, as Sakai writes it.
        {"SakaiQuotedNames", "SAKAI", "sakaigradebook.csv", ',', &ExportSakai, "UploadFile.csv", "Sakai",
         {{"Student ID", "Student Name", "Quiz 1"},
          {"asmith", "Smith, Ann", "5"},
          {"cjones", "Jones, Cy", "4"},
          {"blee", "Lee, Bob", "3"}},
         1, "Bob", 2, {"", "Dee, Jo", "1"}},
        // The name unquoted, its comma making it two fields: each row has one field more than
        // the header.
        {"SakaiUnquotedNames", "SAKAI", "sakaigradebook.csv", ',', &ExportSakai, "UploadFile.csv", "Sakai",
         {{"Student ID", "Student Name", "Quiz 1"},
          {"asmith", "Smith", "Ann", "5"},
          {"cjones", "Jones", "Cy", "4"},
          {"blee", "Lee", "Bob", "3"}},
         2, "Bob", 3, {"", "Dee", "Jo", "1"}},
        {"Angel", "ANGEL", "gradebook.csv", ',', &ExportAngel, "UploadFile.csv", "angel",
         {{"Last Name", "First Name", "User ID", "Quiz 1"},
          {"Smith", "Ann", "asmith", "5"},
          {"Jones", "Cy", "cjones", "4"},
          {"Lee", "Bob", "blee", "3"}},
         1, "Bob", 3, {"Dee", "Jo", "", "1"}},
        {"BlackboardBB", "BB", "gb_export.csv", ',', &ExportBlackboard, "UploadFile.csv", "Black Board",
         kBlackboardTable, 1, "Bob", 3, {"Dee", "Jo", "", "1"}},
        {"BlackboardBB73", "BB73", "gb_export.csv", ',', &ExportBlackboard, "UploadFile.csv", "Black Board",
         kBlackboardTable, 1, "Bob", 3, {"Dee", "Jo", "", "1"}},
        {"Blackboard8", "BB80", "gb_export.csv", ',', &ExportBlackboard8, "UploadFile.csv", "Black Board",
         kBlackboardTable, 1, "Bob", 3, {"Dee", "Jo", "", "1"}},
        // The combined layout: "first name (user name) | number" in the second field.
        {"BlackboardCombined", "BLACKBOARD", "gb_export.csv", ',', &ExportBlackboard, "UploadFile.csv",
         "Black Board",
         {{"Last Name", "First Name", "Quiz 1"},
          {"Smith", "Ann (asmith) | 1234", "5"},
          {"Jones", "Cy (cjones) | 1235", "4"},
          {"Lee", "Bob (blee) | 1236", "3"}},
         1, "Bob", 2, {"Dee", "Jo () | 1237", "1"}},
        {"Moodle", "MOODLE", "MoodleRoster.txt", '\t', &ExportMoodle, "MoodleUpload.xls", "Moodle",
         {{"First name", "Surname", "Email address", "City"},
          {"Ann", "Smith", "asmith", "Oslo"},
          {"Cy", "Jones", "cjones", "Oslo"},
          {"Bob", "Lee", "blee", "Bergen"}},
         1, "Lee", 3, {"Jo", "Dee", "", "Oslo"}},
    };
    return setups;
}

const std::vector<std::string> kAllStudents{"asmith", "cjones", "blee"};

// One line of a download: a field holding the separator or a line break in double quotes, as
// every program that saves such files writes it; any other field as it stands, so a lone or
// stray quote stays as typed. quoteAll puts every field in double quotes.
std::string Line(const Row& row, char separator, const std::string& end, bool quoteAll = false) {
    std::string text;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) text += separator;
        const std::string& field = row[i];
        if (!quoteAll && field.find_first_of(std::string{separator, '\r', '\n'}) == std::string::npos) {
            text += field;
            continue;
        }
        text += '"';
        for (char c : field) text += c == '"' ? std::string("\"\"") : std::string(1, c);
        text += '"';
    }
    return text + end;
}

std::string Text(const std::vector<Row>& rows, char separator, const std::string& end) {
    std::string text;
    for (const Row& row : rows) text += Line(row, separator, end);
    return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A line as the box names it: its number in the file, then its text, a TAB shown as a space.
std::string Named(int number, const std::string& line) {
    return "Line " + std::to_string(number) + ": " + Replaced(line, "\t", " ");
}

// The two downloads of a cell and what the damaged one must give.
struct Downloads {
    std::string clean;
    std::string damaged;
    std::vector<std::string> students = kAllStudents;  // whose upload lines, in order
    std::vector<std::string> named;                    // the lines the box names
    bool refused = false;                              // the whole download refused
};

using Damaging = std::function<Downloads(const SystemSetup&, const std::string& end)>;

struct Damage {
    const char* id;
    Damaging make;
    const char* only = nullptr;  // the one set-up it fits (its id), nullptr for all of them
};

// blee's name part broken over two lines by lineBreak inside its quoted cell; the clean
// download has a space there. Each table gets one more, empty field at the end of its header
// and of its student rows as headerTrail and rowsTrail say (a trailing separator, as
// spreadsheets write it on one or the other).
Downloads MultiLineName(const SystemSetup& s, const std::string& end, const std::string& lineBreak,
                        bool headerTrail, bool rowsTrail) {
    std::vector<Row> table = s.table;
    if (headerTrail) table[0].push_back("");
    if (rowsTrail) {
        for (std::size_t i = 1; i < table.size(); ++i) table[i].push_back("");
    }
    std::string& cell = table[3][s.nameColumn];
    const std::string word = s.nameWord;
    const std::string original = cell;
    cell = Replaced(original, word, word + " Marie");
    Downloads d;
    d.clean = Text(table, s.separator, end);
    cell = Replaced(original, word, word + lineBreak + "Marie");
    d.damaged = Text(table, s.separator, end);
    return d;
}

// cjones's and blee's cells of the spare column marked "same as above" (cjonesMark, then a lone
// double quote); the clean download repeats asmith's value there.
Downloads DittoMarks(const SystemSetup& s, const std::string& end, const std::string& cjonesMark) {
    std::vector<Row> table = s.table;
    Downloads d;
    const std::string above = table[1][s.spareColumn];
    table[2][s.spareColumn] = table[3][s.spareColumn] = above;
    d.clean = Text(table, s.separator, end);
    table[2][s.spareColumn] = cjonesMark;
    table[3][s.spareColumn] = "\"";
    d.damaged = Text(table, s.separator, end);
    return d;
}

// The clean table with a line inserted after asmith's (as line 3 of the file).
std::string WithLineAfterAsmith(const SystemSetup& s, const std::string& end, const std::string& line) {
    return Line(s.table[0], s.separator, end) + Line(s.table[1], s.separator, end) + line +
           Line(s.table[2], s.separator, end) + Line(s.table[3], s.separator, end);
}

// The clean download as a spreadsheet's "Unicode Text" saves it: UTF-16, little-endian, marked.
std::string Utf16(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

const std::vector<Damage>& Damages() {
    static const std::vector<Damage> damages{
        // A cell holding a line break (a line feed, as spreadsheets write it in any file), with
        // a trailing separator on the header only, on the rows only, and on neither.
        {"MultiLineCellTrailingSeparatorOnHeader",
         [](const SystemSetup& s, const std::string& end) {
             return MultiLineName(s, end, "\n", true, false);
         }},
        {"MultiLineCellTrailingSeparatorOnRows",
         [](const SystemSetup& s, const std::string& end) {
             return MultiLineName(s, end, "\n", false, true);
         }},
        {"MultiLineCell",
         [](const SystemSetup& s, const std::string& end) {
             return MultiLineName(s, end, "\n", false, false);
         }},
        // A comment of three lines in cjones's and blee's rows: their middle lines, which stand
        // on their own, outnumber the one-line rows but are pieces of the rows all the same.
        {"ThreeLineCellsInMostRows",
         [](const SystemSetup& s, const std::string& end) {
             Downloads d;
             std::vector<Row> table = s.table;
             for (std::size_t i = 2; i < table.size(); ++i) table[i][s.spareColumn] += " see me, today";
             d.clean = Text(table, s.separator, end);
             table = s.table;
             for (std::size_t i = 2; i < table.size(); ++i) table[i][s.spareColumn] += "\nsee me\ntoday";
             d.damaged = Text(table, s.separator, end);
             return d;
         }},
        // A name typed over two lines in a program that ends lines with CR LF.
        {"MultiLineName",
         [](const SystemSetup& s, const std::string& end) {
             return MultiLineName(s, end, "\r\n", false, false);
         }},
        // "Same as above": a lone double quote in one column of cjones's and blee's rows, also
        // with a space typed after the one in cjones's row.
        {"DittoMarks",
         [](const SystemSetup& s, const std::string& end) { return DittoMarks(s, end, "\""); }},
        {"DittoMarkWithATrailingSpace",
         [](const SystemSetup& s, const std::string& end) { return DittoMarks(s, end, "\" "); }},
        // cjones's line ends the other way, as a hand edit in a text editor leaves it.
        {"OneLineWithOtherLineEnd",
         [](const SystemSetup& s, const std::string& end) {
             const std::string other = end == "\n" ? "\r\n" : "\n";
             Downloads d;
             d.clean = Text(s.table, s.separator, end);
             d.damaged = Line(s.table[0], s.separator, end) + Line(s.table[1], s.separator, end) +
                         Line(s.table[2], s.separator, other) + Line(s.table[3], s.separator, end);
             return d;
         }},
        // A row holding only a TAB (a blank row to the eye): no student and nothing to name.
        {"RowOfOneTab",
         [](const SystemSetup& s, const std::string& end) {
             Downloads d;
             d.clean = Text(s.table, s.separator, end);
             d.damaged = WithLineAfterAsmith(s, end, "\t" + end);
             return d;
         }},
        // The save stopped two characters into blee's line: too short for any system's columns.
        {"LastLineCutShort",
         [](const SystemSetup& s, const std::string& end) {
             Downloads d;
             const std::vector<Row> kept(s.table.begin(), s.table.begin() + 3);
             d.clean = Text(kept, s.separator, end);
             const std::string cut = Line(s.table[3], s.separator, "").substr(0, 2);
             d.damaged = d.clean + cut;
             d.students = {"asmith", "cjones"};
             d.named = {Named(4, cut)};
             return d;
         }},
        {"LineWithoutUserId",
         [](const SystemSetup& s, const std::string& end) {
             Downloads d;
             d.clean = Text(s.table, s.separator, end);
             d.damaged = WithLineAfterAsmith(s, end, Line(s.withoutId, s.separator, end));
             d.named = {Named(3, Line(s.withoutId, s.separator, ""))};
             return d;
         }},
        // The same line after blee's two-line cell: the box counts every line of the file.
        {"LineWithoutUserIdAfterMultiLineCell",
         [](const SystemSetup& s, const std::string& end) {
             Downloads d = MultiLineName(s, end, "\n", false, false);
             d.damaged += Line(s.withoutId, s.separator, end);
             d.named = {Named(6, Line(s.withoutId, s.separator, ""))};
             return d;
         }},
        {"CombinedLineWithoutUserName",
         [](const SystemSetup& s, const std::string& end) {
             const Row dee{"Dee", "Jo | 1237", "1"};
             Downloads d;
             d.clean = Text(s.table, s.separator, end);
             d.damaged = WithLineAfterAsmith(s, end, Line(dee, s.separator, end));
             d.named = {Named(3, Line(dee, s.separator, ""))};
             return d;
         },
         "BlackboardCombined"},
        // asmith's line opens a quote that nothing closes; cjones's line, every field quoted,
        // holds the quotes it could run on to.
        {"StrayQuote",
         [](const SystemSetup& s, const std::string& end) {
             Downloads d;
             d.clean = Text(s.table, s.separator, end);
             d.damaged = Line(s.table[0], s.separator, end) + "\"" + Line(s.table[1], s.separator, end) +
                         Line(s.table[2], s.separator, end, true) + Line(s.table[3], s.separator, end);
             return d;
         }},
        // One double quote inside a name: the readers drop double quotes from values.
        {"OddQuoteInAName",
         [](const SystemSetup& s, const std::string& end) {
             Downloads d;
             d.clean = Text(s.table, s.separator, end);
             d.damaged = Replaced(d.clean, "Ann", "An\"n");
             return d;
         }},
        {"Utf8ByteOrderMark",
         [](const SystemSetup& s, const std::string& end) {
             Downloads d;
             d.clean = Text(s.table, s.separator, end);
             d.damaged = "\xEF\xBB\xBF" + d.clean;
             return d;
         }},
        // Blank lines before the header, between the students and at the end, and rows of
        // nothing but separators, spaces and quotes, as spreadsheets leave them.
        {"SeparatorRowsAndBlankLines",
         [](const SystemSetup& s, const std::string& end) {
             const std::string sep(1, s.separator);
             Downloads d;
             d.clean = Text(s.table, s.separator, end);
             const std::string emptyCells = sep + sep + sep + end;
             const std::string spacesAndQuotes = " " + sep + " " + sep + "\"\"" + end;
             d.damaged = end + Line(s.table[0], s.separator, end) + Line(s.table[1], s.separator, end) +
                         end + emptyCells + Line(s.table[2], s.separator, end) + "   " + end +
                         spacesAndQuotes + Line(s.table[3], s.separator, end) + end;
             return d;
         }},
        {"SavedAsUnicodeText",
         [](const SystemSetup& s, const std::string& end) {
             Downloads d;
             d.clean = Text(s.table, s.separator, end);
             d.damaged = Utf16(d.clean);
             d.refused = true;
             return d;
         }},
    };
    return damages;
}

// What the instructor sees of one download: the boxes at start-up, the boxes of "Export All"
// and the upload file it leaves, if any.
struct Seen {
    std::vector<std::string> atStartUp;
    std::vector<std::string> atExport;
    std::optional<std::string> upload;
};

std::vector<std::string> Texts(const std::vector<ShownMessage>& shown) {
    std::vector<std::string> texts;
    for (const ShownMessage& m : shown) texts.push_back(m.text);
    return texts;
}

Seen StartAndExport(const SystemSetup& s, const std::string& download) {
    TestCourse t;
    t.WriteFile(s.download, download);
    Seen seen;
    SelectCourseSystem(t.course, s.code);  // as start-up does
    seen.atStartUp = Texts(t.messages.shown);
    t.messages.shown.clear();

    SetSmallGradebook(t.course);
    SetStudentRow(t.course, 4, "blee", {1.5, 0, 1.5});
    t.course.StudentCount = 4;
    s.writer(t.course, UploadRequest{true, nullptr});
    seen.atExport = Texts(t.messages.shown);
    if (std::filesystem::exists(t.dir.path() / s.upload)) seen.upload = t.ReadFile(s.upload);
    return seen;
}

// The lines of an upload (each ends with CR LF).
std::vector<std::string> UploadLines(const std::string& upload) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = upload.find("\r\n"); end != std::string::npos; end = upload.find("\r\n", start)) {
        lines.push_back(upload.substr(start, end - start));
        start = end + 2;
    }
    if (start < upload.size()) lines.push_back(upload.substr(start));
    return lines;
}

std::string UnicodeRefusal(const SystemSetup& s) {
    const std::string name = s.download;
    return "Unable to read " + name +
           ": the file is saved as Unicode text, which Velmora cannot read. Please open it in your "
           "spreadsheet program and save it again as " +
           (s.separator == '\t' ? "Text (Tab delimited)" : "CSV (Comma delimited)") +
           ", not as Unicode Text, with the name " + name + ".\r\n" + kManualLine;
}

// One cell of the table: the damaged download gives what the clean one gives, less the lines it
// names (or its refusal).
void CheckCell(const SystemSetup& s, const Damage& damage, const std::string& end) {
    const Downloads d = damage.make(s, end);

    // The clean download: every student uploaded with the grades, and no box but the last.
    const Seen clean = StartAndExport(s, d.clean);
    EXPECT_EQ(clean.atStartUp, std::vector<std::string>{});
    ASSERT_EQ(clean.atExport.size(), 1u) << ::testing::PrintToString(clean.atExport);
    ASSERT_TRUE(clean.upload.has_value());
    const std::vector<std::string> cleanLines = UploadLines(*clean.upload);
    ASSERT_EQ(cleanLines.size(), d.students.size() + 1) << *clean.upload;
    for (std::size_t i = 0; i < d.students.size(); ++i)
        ASSERT_NE(cleanLines[i + 1].find(d.students[i]), std::string::npos) << *clean.upload;

    const Seen damaged = StartAndExport(s, d.damaged);
    if (d.refused) {
        EXPECT_EQ(damaged.atStartUp, std::vector<std::string>{UnicodeRefusal(s)});
        const std::string noStudents =
            "No students found in " + std::string(s.systemName) + " download file. Grades not exported";
        EXPECT_EQ(damaged.atExport, (std::vector<std::string>{UnicodeRefusal(s), noStudents}));
        EXPECT_FALSE(damaged.upload.has_value());
        return;
    }
    // The read names the lines it took no student from, once at start-up and once more when the
    // export reads the download again; then the upload is written.
    std::vector<std::string> boxes;
    if (!d.named.empty()) boxes.push_back(UnreadLinesText(s.download, d.named));
    EXPECT_EQ(damaged.atStartUp, boxes);
    boxes.push_back(clean.atExport.back());
    EXPECT_EQ(damaged.atExport, boxes);
    ASSERT_TRUE(damaged.upload.has_value());
    EXPECT_EQ(UploadLines(*damaged.upload), cleanLines);
}

void PrintTo(const Damage* damage, std::ostream* out) { *out << damage->id; }

// A row of the table: one damage, its cells every set-up it fits with CR LF and with LF line
// ends, each named in the trace of a failure.
class DamagedDownloads : public ::testing::TestWithParam<const Damage*> {};

TEST_P(DamagedDownloads, EveryLineIsAStudentAsInTheCleanDownloadOrNamed) {
    const Damage& damage = *GetParam();
    for (const SystemSetup& s : Setups()) {
        if (damage.only != nullptr && std::string(damage.only) != s.id) continue;
        for (const std::string end : {"\r\n", "\n"}) {
            SCOPED_TRACE(std::string(s.id) + ", " + damage.id + (end == "\n" ? ", LF" : ", CR LF"));
            CheckCell(s, damage, end);
        }
    }
}

std::vector<const Damage*> Rows() {
    std::vector<const Damage*> rows;
    for (const Damage& d : Damages()) rows.push_back(&d);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedDownloads, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<const Damage*>& info) { return info.param->id; });

}  // namespace
}  // namespace velmora::test
