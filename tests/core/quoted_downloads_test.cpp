// Every course system reads the same roster whatever the download's quoting and line ends: every
// field in double quotes, a quoted name that holds the separator ("Smith, Jr"), a quoted field
// that holds a double quote or a line break. The upload keeps every grade, names nobody who is
// not in the class, and no value splits its line. A download damaged by hand or by the program
// that saved it (a stray quote, blank lines, a byte-order mark) loses no student, and one saved
// as Unicode text is refused, never uploaded.
#include <filesystem>
#include <functional>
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

struct System {
    const char* code;
    const char* download;
    char separator;
    std::vector<Row> table;  // the header, then asmith, cjones and blee (never voted)
    UploadWriter writer;
    const char* upload;
    const char* folder;
    const char* exportAll;  // the upload of the plain download (Export All)
    Row asmithWithSeparator;       // asmith's row with the separator inside a quoted name
    std::string asmithUploadLine;  // and the upload line it gives
    // A row the reader takes no student from: no user ID (nor the field its row test looks at,
    // where that is another), and how the box that names it shows it.
    Row withoutId;
    const char* withoutIdShown;
    bool quotedLabels = false;     // the upload writes session labels between quotes
};

const std::vector<System>& Systems() {
    const Row angelHeader{"Last Name", "First Name", "User ID", "Quiz 1"};
    const Row blackboardHeader{"Last Name", "First Name", "Username", "Quiz 1"};
    const std::vector<Row> byPosition{
        {"Smith", "Ann", "asmith", "5"}, {"Jones", "Cy", "cjones", "4"}, {"Lee", "Bob", "blee", ""}};
    const auto with = [](Row header, const std::vector<Row>& rows) {
        std::vector<Row> table{std::move(header)};
        table.insert(table.end(), rows.begin(), rows.end());
        return table;
    };
    static const std::vector<System> systems{
        {"WEB CT", "class.txt", ',',
         {{"Last Name", "First Name", "User ID", "Section"},
          {"Smith", "Ann", "asmith", "A1"},
          {"Jones", "Cy", "cjones", "A1"},
          {"Lee", "Bob", "blee", "A2"}},
         &ExportWebCt, "UploadFile.csv", "cms_webct", "export_all.csv", {"Smith, Jr", "Ann", "asmith", "A1"},
         "Smith Jr,Ann,asmith, 7 , 3 , 4  ", {"Dee", "Jo"}, "Dee,Jo"},
        {"WEB CT CE 4.1", "class.txt", ',',
         {{"User ID", "Last Name", "First Name"}, {"asmith", "Smith", "Ann"}, {"cjones", "Jones", "Cy"}, {"blee", "Lee", "Bob"}},
         &ExportWebCtCE, "UploadFile.csv", "cms_webct_ce", "export_all.csv", {"asmith", "Smith, Jr", "Ann"},
         "Smith Jr,Ann,asmith,7 ,3 ,4  ", {"", "", "Jo"}, ",,Jo"},
        {"D2L", "gradesexport.csv", ',',
         {{"OrgDefinedId", "Last Name", "First Name", "Username", "Quiz 1 Points Grade", "End-of-Line Indicator"},
          {"1001", "Smith", "Ann", "asmith", "5", "#"},
          {"1002", "Jones", "Cy", "cjones", "4", "#"},
          {"1003", "Lee", "Bob", "blee", "", "#"}},
         &ExportD2L, "UploadFile.csv", "cms_d2l", "export_all.csv", {"1001", "Smith, Jr", "Ann", "asmith", "5", "#"},
         "asmith, 7 , 3 , 4 ,#", {"1004", "Dee", "Jo", "", "", "#"}, "1004,Dee,Jo,,,#"},
        {"SAKAI", "sakaigradebook.csv", ',',
         {{"Student ID", "Student Name", "Quiz 1"},
          {"asmith", "Smith, Ann", "5"},
          {"cjones", "Jones, Cy", "4"},
          {"blee", "Lee, Bob", ""}},
         &ExportSakai, "UploadFile.csv", "cms_sakai", "export_all.csv", {"asmith", "Smith, Jr, Ann", "5"},
         "asmith,\"Ann,Smith, Jr\",7,3,4 ", {"", "Dee, Jo", ""}, ",\"Dee, Jo\","},
        {"ANGEL", "gradebook.csv", ',', with(angelHeader, byPosition), &ExportAngel, "UploadFile.csv", "cms_angel",
         "export_all.csv", {"Smith, Jr", "Ann", "asmith", "5"}, "\"Smith, Jr,Ann\",asmith, 7 , 3 , 4  ",
         {"Dee", "Jo", "", ""}, "Dee,Jo,,"},
        {"BB", "gb_export.csv", ',', with(blackboardHeader, byPosition), &ExportBlackboard, "UploadFile.csv",
         "cms_blackboard", "export_all.csv", {"Smith, Jr", "Ann", "asmith", "5"}, "\"asmith\",\"7\",\"3\",\"4\" ",
         {"Dee", "Jo", "", ""}, "Dee,Jo,,"},
        {"BB80", "gb_export.csv", ',', with(blackboardHeader, byPosition), &ExportBlackboard8, "UploadFile.csv",
         "cms_blackboard", "export_all_bb8.csv", {"Smith, Jr", "Ann", "asmith", "5"},
         "\"Smith, Jr\",\"Ann\",\"asmith\",\"7\",\"3\",\"4\" ", {"Dee", "Jo", "", ""}, "Dee,Jo,,", true},
        {"BLACKBOARD", "gb_export.csv", ',',
         {{"Last Name", "First Name", "Quiz 1"},
          {"Smith", "Ann (asmith) | 1234", "5"},
          {"Jones", "Cy (cjones) | 1235", "4"},
          {"Lee", "Bob (blee) | 1236", ""}},
         &ExportBlackboard, "UploadFile.csv", "cms_blackboard_combined", "export_all.csv",
         {"Smith", "Ann, Marie (asmith) | 1234", "5"}, "\"Smith,Ann, Marie (asmith) | 1234\",\"7\",\"3\",\"4\" ",
         {"Dee", "Jo () | 1237", ""}, "Dee,Jo () | 1237,"},
        {"MOODLE", "MoodleRoster.txt", '\t',
         {{"First name", "Surname", "Email address", "City"},
          {"Ann", "Smith", "asmith", "Oslo"},
          {"Cy", "Jones", "cjones", "Oslo"},
          {"Bob", "Lee", "blee", "Oslo"}},
         &ExportMoodle, "MoodleUpload.xls", "cms_moodle", "export_all.xls", {"Ann", "Smith\tJr", "asmith", "Oslo"},
         "Ann\tSmithJr\tasmith\t7 \t3 \t4  ", {"", "Dee", "", "Oslo"}, "Dee  Oslo"},
    };
    return systems;
}

// The download as a course system writes it: a field in double quotes (its quotes doubled)
// when quoteAll or when it must be, the others as they are.
std::string Download(const std::vector<Row>& table, char separator, bool quoteAll, const char* lineEnd) {
    std::string text;
    for (const Row& row : table) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) text += separator;
            const std::string& field = row[i];
            if (!quoteAll && field.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
                text += field;
                continue;
            }
            text += '"';
            for (char c : field) text += c == '"' ? std::string("\"\"") : std::string(1, c);
            text += '"';
        }
        text += lineEnd;
    }
    return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The upload with its first student line (asmith's) in place of the one given.
std::string WithFirstStudentLine(const std::string& upload, const std::string& line) {
    const std::size_t start = upload.find("\r\n") + 2;
    return upload.substr(0, start) + line + upload.substr(upload.find("\r\n", start));
}

struct Variant {
    const char* what;
    std::vector<Row> table;
    std::string expected;
};

std::vector<Variant> Variants(const System& s) {
    const std::string plain = DataFile(s.folder, s.exportAll);
    std::vector<Row> separator = s.table;
    separator[1] = s.asmithWithSeparator;
    // Double quotes and line breaks inside quoted fields: the reader drops the quotes and reads
    // a line break in a name as a space (in a user ID it is dropped, so blee keeps her grades;
    // the combined layout's name text, which holds the user name, keeps the space).
    std::vector<Row> broken = s.table;
    for (std::string& field : broken[1]) field = Replaced(Replaced(field, "Smith", "Sm\"i\r\nth"), "Ann", "A\"n\nn");
    for (std::string& field : broken[3]) field = Replaced(field, "blee", "bl\r\ne\"e");
    return {{"plain", s.table, plain},
            {"separator in a quoted name", separator, WithFirstStudentLine(plain, s.asmithUploadLine)},
            {"quotes and line breaks in quoted fields", broken,
             Replaced(Replaced(Replaced(plain, "Smith", "Smi th"), "Ann", "An n"), "(blee)", "(bl ee)")}};
}

TEST(QuotedDownloads, EverySystemKeepsTheGradesWhateverTheQuoting) {
    for (const System& s : Systems()) {
        for (const Variant& v : Variants(s)) {
            for (bool quoteAll : {false, true}) {
                for (const char* lineEnd : {"\n", "\r\n"}) {
                    SCOPED_TRACE(std::string(s.code) + ", " + v.what + (quoteAll ? ", every field quoted" : "") +
                                 (lineEnd[0] == '\r' ? ", CR LF" : ", LF"));
                    TestCourse t;
                    t.WriteFile(s.download, Download(v.table, s.separator, quoteAll, lineEnd));
                    SelectCourseSystem(t.course, s.code);  // as start-up does
                    for (const ShownMessage& m : t.messages.shown) ADD_FAILURE() << m.title << ": " << m.text;
                    EXPECT_EQ(t.course.RosterIDCount, 3);

                    t.messages.shown.clear();
                    SetSmallGradebook(t.course);
                    s.writer(t.course, UploadRequest{true, nullptr});
                    EXPECT_EQ(t.ReadFile(s.upload), v.expected);
                    ASSERT_EQ(t.messages.shown.size(), 1u);
                    EXPECT_EQ(t.messages.shown[0].text.find("Wrote "), 0u) << t.messages.shown[0].text;
                }
            }
        }
    }
}

TEST(QuotedDownloads, ASessionLabelNeverSplitsTheHeader) {
    for (const System& s : Systems()) {
        SCOPED_TRACE(s.code);
        TestCourse t;
        t.WriteFile(s.download, Download(s.table, s.separator, false, "\r\n"));
        SetSmallGradebook(t.course);
        t.course.SessionNames[2] = std::string("Qu\"iz") + s.separator + "\r\n 1";
        s.writer(t.course, UploadRequest{true, nullptr});
        std::string expected = DataFile(s.folder, s.exportAll);
        if (s.quotedLabels) expected = Replaced(expected, "\"Quiz 1\"", "\"Quiz, 1\"");
        EXPECT_EQ(t.ReadFile(s.upload), expected);
    }
}

// The texts of the boxes shown so far.
std::vector<std::string> BoxTexts(const TestCourse& t) {
    std::vector<std::string> texts;
    for (const ShownMessage& m : t.messages.shown) texts.push_back(m.text);
    return texts;
}

// A download damaged as downloads are: each line of it still either becomes a student or is
// named in a message, so every other student's upload line is that of the clean download.
struct Damage {
    const char* what;
    const char* only;  // the one system (its code) the damage fits, nullptr for all of them
    std::function<std::string(const System&, const char* lineEnd)> download;
    std::string asmithLine;  // her upload line when it is no longer the clean download's
    bool withoutIdOnLine3 = false;  // the download's line 3 is the system's row without an ID
};

std::string Line(const Row& row, char separator, const char* lineEnd, bool quoteAll = false) {
    return Download({row}, separator, quoteAll, lineEnd);
}

const std::vector<Damage>& Damages() {
    static const std::vector<Damage> damages{
        // asmith's first field opens a quote that nothing closes; cjones's line, written with
        // every field quoted, holds the quotes it could run on to.
        {"a stray quote", nullptr,
         [](const System& s, const char* end) {
             return Line(s.table[0], s.separator, end) + "\"" + Line(s.table[1], s.separator, end) +
                    Line(s.table[2], s.separator, end, true) + Line(s.table[3], s.separator, end);
         },
         ""},
        // A single quote inside a value (WebCT once took it as the start of a quoted field).
        {"an odd quote inside a name", nullptr,
         [](const System& s, const char* end) {
             return Replaced(Download(s.table, s.separator, false, end), "Ann", "An\"n");
         },
         ""},
        // A blank line before the header, between and after the students (the file ends with an
        // empty line), and rows of empty cells as spreadsheets leave them.
        {"blank lines and rows of empty cells", nullptr,
         [](const System& s, const char* end) {
             const std::string sep(1, s.separator);
             return std::string(end) + Line(s.table[0], s.separator, end) +
                    Line(s.table[1], s.separator, end) + end + sep + sep + end +
                    Line(s.table[2], s.separator, end) + "   " + end + " " + sep + " " + sep +
                    "\"\"" + end + Line(s.table[3], s.separator, end) + end;
         },
         ""},
        {"a UTF-8 byte-order mark", nullptr,
         [](const System& s, const char* end) {
             return "\xEF\xBB\xBF" + Download(s.table, s.separator, false, end);
         },
         ""},
        {"a nickname in parentheses before the user name", "BLACKBOARD",
         [](const System& s, const char* end) {
             return Replaced(Download(s.table, s.separator, false, end), "Ann (asmith)",
                             "Ann (Annie) (asmith)");
         },
         "\"Smith,Ann (Annie) (asmith) | 1234\",\"7\",\"3\",\"4\" "},
        {"the user name after the number", "BLACKBOARD",
         [](const System& s, const char* end) {
             return Replaced(Download(s.table, s.separator, false, end), "Ann (asmith) | 1234",
                             "Ann | 1234 (asmith)");
         },
         "\"Smith,Ann | 1234 (asmith)\",\"7\",\"3\",\"4\" "},
        // A row that names no student between asmith and cjones: no student, and named.
        {"a row without its ID", nullptr,
         [](const System& s, const char* end) {
             return Line(s.table[0], s.separator, end) + Line(s.table[1], s.separator, end) +
                    Line(s.withoutId, s.separator, end) + Line(s.table[2], s.separator, end) +
                    Line(s.table[3], s.separator, end);
         },
         "", true},
    };
    return damages;
}

TEST(QuotedDownloads, EveryLineOfADamagedDownloadIsAStudentOrNamed) {
    for (const System& s : Systems()) {
        for (const Damage& d : Damages()) {
            if (d.only != nullptr && std::string(d.only) != s.code) continue;
            for (const char* lineEnd : {"\n", "\r\n"}) {
                SCOPED_TRACE(std::string(s.code) + ", " + d.what +
                             (lineEnd[0] == '\r' ? ", CR LF" : ", LF"));
                TestCourse t;
                t.WriteFile(s.download, d.download(s, lineEnd));
                SelectCourseSystem(t.course, s.code);  // as start-up does
                std::vector<std::string> named;        // the box that names the lines left out
                if (d.withoutIdOnLine3)
                    named.push_back(
                        UnreadLinesText(s.download, {std::string("Line 3: ") + s.withoutIdShown}));
                EXPECT_EQ(BoxTexts(t), named);
                EXPECT_EQ(t.course.RosterIDCount, 3);
                const RosterRec asmith = GetRosterStudent(t.course, "asmith");
                EXPECT_EQ(asmith.FirstName, "Ann");
                EXPECT_EQ(asmith.LastName, "Smith");

                t.messages.shown.clear();
                SetSmallGradebook(t.course);
                s.writer(t.course, UploadRequest{true, nullptr});
                std::string expected = DataFile(s.folder, s.exportAll);
                if (!d.asmithLine.empty()) expected = WithFirstStudentLine(expected, d.asmithLine);
                const bool written = std::filesystem::exists(t.dir.path() / s.upload);
                EXPECT_TRUE(written);
                if (written) {
                    EXPECT_EQ(t.ReadFile(s.upload), expected);
                }
                // The re-read names the same lines, then the upload is written.
                std::vector<std::string> boxes = BoxTexts(t);
                EXPECT_TRUE(!boxes.empty() && boxes.back().starts_with("Wrote "))
                    << ::testing::PrintToString(boxes);
                if (!boxes.empty()) boxes.pop_back();
                EXPECT_EQ(boxes, named);
            }
        }
    }
}

TEST(QuotedDownloads, TheBoxNamesTheLinesLeftOutByTheirNumbersInTheFile) {
    // Ten lines are listed, a long one shortened, a line break inside a quoted field shown as a
    // space; the line numbers count the blank line before the header that the read drops and
    // the line the quoted field takes (its second line, alone, would not be a row of four).
    const std::string long10 = "Abcdefghij";
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        const std::string e = end;
        std::string download = "\xEF\xBB\xBF" + e + "Last Name,First Name,User ID,Total" + e +
                               "Smith,Ann,asmith,5" + e + "Dee,Jo,,1" + e + long10 + long10 +
                               long10 + long10 + long10 + long10 + long10 + long10 + ",Jo,,1" + e +
                               "\"Lee\nBo, Jr\",Bob,,0" + e;
        for (int line = 8; line <= 16; ++line)
            download += "Row" + std::to_string(line) + ",X,,0" + e;
        download += "Jones,Cy,cjones,4" + e;
        TestCourse t;
        t.WriteFile("gradebook.csv", download);
        SelectCourseSystem(t.course, "ANGEL");
        ASSERT_EQ(t.messages.shown.size(), 1u);
        EXPECT_EQ(t.messages.shown[0].text,
                  "12 lines of gradebook.csv name no student Velmora can read. They are left out, "
                  "so no grades are uploaded for them:\r\n"
                  "Line 4: Dee,Jo,,1\r\n"
                  "Line 5: AbcdefghijAbcdefghijAbcdefghijAbcdefghijAbcdefghijAbcdefg...\r\n"
                  "Line 6: \"Lee Bo, Jr\",Bob,,0\r\n"
                  "Line 8: Row8,X,,0\r\nLine 9: Row9,X,,0\r\nLine 10: Row10,X,,0\r\n"
                  "Line 11: Row11,X,,0\r\nLine 12: Row12,X,,0\r\nLine 13: Row13,X,,0\r\n"
                  "Line 14: Row14,X,,0\r\nand 2 more.");
        EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(t.course.RosterIDCount, 2);
        EXPECT_EQ(GetRosterStudent(t.course, "cjones").LastName, "Jones");
    }
}

// The clean download as Unicode text, as a spreadsheet's "Unicode Text" saves it.
std::string Utf16(const std::string& text, bool bigEndian, bool mark) {
    std::string out;
    if (mark) out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

TEST(QuotedDownloads, AUnicodeDownloadIsRefusedAndNothingIsUploaded) {
    struct Encoding {
        const char* what;
        bool bigEndian;
        bool mark;
    };
    const Encoding encodings[] = {
        {"UTF-16 LE with its mark", false, true},
        {"UTF-16 BE with its mark", true, true},
        {"UTF-16 LE without a mark", false, false},
    };
    for (const System& s : Systems()) {
        for (const Encoding& e : encodings) {
            SCOPED_TRACE(std::string(s.code) + ", " + e.what);
            const std::string name = s.download;
            const std::string refusal =
                "Unable to read " + name +
                ": the file is saved as Unicode text, which Velmora cannot read. Please open it "
                "in your spreadsheet program and save it again as " +
                (s.separator == '\t' ? "Text (Tab delimited)" : "CSV (Comma delimited)") +
                ", not as Unicode Text, with the name " + name + ".\r\n" + kManualLine;
            TestCourse t;
            t.WriteFile(s.download,
                        Utf16(Download(s.table, s.separator, false, "\r\n"), e.bigEndian, e.mark));
            SelectCourseSystem(t.course, s.code);
            EXPECT_EQ(BoxTexts(t), std::vector<std::string>{refusal});
            if (!t.messages.shown.empty()) {
                EXPECT_EQ(t.messages.shown[0].title, "Unable to read " + name);
                EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::Information);
            }
            EXPECT_EQ(t.course.RosterIDCount, 0);
            EXPECT_EQ(t.course.RosterCount, 0);

            t.messages.shown.clear();
            SetSmallGradebook(t.course);
            s.writer(t.course, UploadRequest{true, nullptr});
            const std::vector<std::string> boxes = BoxTexts(t);
            EXPECT_EQ(boxes.size(), 2u);
            EXPECT_TRUE(boxes.size() == 2 && boxes[0] == refusal &&
                        boxes[1].starts_with("No students found in "))
                << ::testing::PrintToString(boxes);
            EXPECT_FALSE(std::filesystem::exists(t.dir.path() / s.upload));
        }
    }
}

}  // namespace
}  // namespace velmora::test
