#pragma once
// What the roster readers and upload writers of every course system share: reading a download,
// its lines and fields, the reader's row table, the intake into the roster, the common
// messages, and the steps that write an upload file and hand it to the import tool.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Course.h"
#include "core/ImportTool.h"
#include "core/Text.h"

namespace velmora {

class Launcher;

// What an export command hands to a writer.
struct UploadRequest {
    bool FullUpload = false;       // true for "Export All", false for "Export Selected"
    Launcher* launcher = nullptr;  // starts the import tool; without one there is no hand-off
};

// ---------------------------------------------------------------------------------------------
// Reading a download

// Thrown by a reader when a line lacks a field it needs: the whole read counts as failed.
struct DownloadReadError {};

// A download read for its roster. A download saved as Unicode (UTF-16) text is refused: its
// bytes are not the program's single-byte text, so a reader would take every line for a student
// of NUL-laden names and upload zeros. The box that says so, and how to save the file, is shown
// here, so the reader adds no "roster not found" box of its own.
struct Download {
    // The text: a UTF-8 byte-order mark and any empty lines before the header removed. nullopt
    // when the file is missing, not a regular file, too large, unreadable or refused.
    std::optional<std::string> Text;
    int FirstLine = 1;     // the file's line number of the text's first line
    bool Refused = false;  // saved as UTF-16: the user has been told why already
};
// Reads a download at the top of the course folder, its name found without regard to case;
// separator is the download's field separator ("," or TAB).
Download ReadDownload(Course& course, std::string_view fileName, char separator);
// True for text saved as UTF-16: a byte-order mark (FF FE or FE FF), or a NUL in every other
// byte of its start.
bool IsUtf16Text(std::string_view bytes);

// Downloads are split the standard CSV way, lines, records and fields by one rule: a field whose
// first character (after spaces) is a double quote is quoted and runs to the quote that closes
// it; inside it the separator, CR, LF and doubled quotes ("" for one ") are text. A quote
// anywhere else, and one that no quote closes, is an ordinary character. So a name such as
// "Smith, Jr" stays one field.
//
// A quote typed by hand (a nickname such as "Bud, a typo) must not swallow the lines after it,
// so a quoted field is carried over a line end only when the record it makes is well formed:
// every quoted field in it closes right before a separator or a line end, and it has as many
// fields as the header (the first line that is not empty). Otherwise each of those lines is a
// record of its own, its stray quote plain text.

// A line as a line-by-line read gives it: it ends at a CR or CR LF outside quoted fields, so a
// bare LF stays in it (a file with bare-LF line ends is one line). Records: the line cut at its
// bare line feeds outside quoted fields, always at least one (the last may be empty).
struct DownloadLine {
    std::string_view Text;
    std::vector<std::string_view> Records;
};
// Every line of a download. A final line end adds no empty line; an empty text has no line.
std::vector<DownloadLine> DownloadLines(std::string_view text, char separator);
// Every record of a download: CR, CR LF and LF outside quoted fields each end one. A final line
// end adds no empty record; an empty text has none.
std::vector<std::string_view> DownloadRecords(std::string_view text, char separator);
// The fields of one record, always at least one: a quoted field without its quotes and with ""
// read as one ". quoted, when given, tells which fields were quoted. With the header's number
// of fields (headerFields > 0), a quoted field that closes before other text (the stray quote
// of "asmith,"Smith, Ann",5) has its opening quote read as text instead when that gives the
// record as many fields as the header.
std::vector<std::string> SplitFields(std::string_view record, char separator,
                                     std::size_t headerFields = 0,
                                     std::vector<bool>* quoted = nullptr);
// A value as the readers take it: the field at index with every double quote removed, trimmed;
// DownloadReadError when the record has no such field.
std::string Cell(const std::vector<std::string>& fields, int index);
// A record that holds nothing but spaces, double quotes and separators: a blank line, or a row
// of empty cells as spreadsheets leave them. Readers skip it.
bool IsEmptyRecord(std::string_view record, char separator);
// Text blank after trimming spaces.
bool IsBlank(std::string_view text);
// Removes every occurrence of mark (exact bytes).
std::string RemoveMark(std::string_view text, std::string_view mark);

// The lines of a download that a read took no student from (after the header, neither blank
// nor a row of empty cells). A student's line left out of the roster is left out of the upload,
// so once the read stands the user is told which lines they were, in one box for the read. A
// read that ends in its "roster not found" box names no lines: that box says the whole file
// went unread.
class UnreadLines {
public:
    // text: the text the lines are taken from; firstLine: the file's line number of its first
    // line.
    UnreadLines(std::string_view fileName, std::string_view text, int firstLine);
    // A line of the text (a view into it) that gave no student.
    void Add(std::string_view line) {
        Add(line, static_cast<std::size_t>(line.data() - text_.data()));
    }
    // The same for a line put together from the text's lines, the first of them starting at
    // start.
    void Add(std::string_view line, std::size_t start);
    // A second read of the same text lists its lines anew.
    void Clear();
    bool Empty() const { return count_ == 0; }
    // The box that names them (line number and text, at most kListed of them), when any.
    void Show(Course& course) const;

    static constexpr std::size_t kListed = 10;
    static constexpr std::size_t kShownChars = 60;

private:
    struct Listed {
        std::size_t Start;
        std::string Text;
    };
    std::string fileName_;
    std::string_view text_;
    int firstLine_;
    std::vector<Listed> listed_;
    std::size_t count_ = 0;
};

// Byte-order marks as single-byte text.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

// One student of a download.
struct DownloadRow {
    std::string ID;
    std::string FirstName;
    std::string LastName;
};

// Guards a reader's fixed-size table: a row beyond its capacity is refused, and the first
// refusal of a read tells the user once.
class RowLimit {
public:
    RowLimit(Course& course, std::string_view fileName, int capacity);
    // True when a table holding count rows has room for one more.
    bool Room(int count);

private:
    Course& course_;
    std::string fileName_;
    int capacity_;
    bool warned_ = false;
};

// The row tables numbered 1..n hold at most this many rows; the tables written straight into
// the roster (from index 0) one more.
inline constexpr int kDownloadRowCapacity = kRosterLastIndex;
inline constexpr int kDirectRosterCapacity = kRosterLastIndex + 1;

// Takes rows 1..n into the roster in order: RosterIDs(i) := ID and SetRosterStudent;
// RosterIDCount := n.
void TakeIntoRoster(Course& course, const std::vector<DownloadRow>& rows);
// Writes a row straight into Roster(RosterCount) and RosterIDs(RosterCount), then counts it
// (the caller checks the room first and reindexes the roster once the read is over).
void PutRosterRow(Course& course, const DownloadRow& row);

// ---------------------------------------------------------------------------------------------
// Messages

// Whether the import tool Rostrafin.exe lies in the course folder.
bool ImportToolPresent(const Course& course);
// The line that closes most roster messages.
std::string ManualLine();
// "Exporting in <format> format requires the grade book to be  downloaded and placed in the
// main directory with name <file>." (two spaces, as the systems' messages have them).
std::string DownloadNeededText(std::string_view format, std::string_view fileName);
// The paragraph that ends the Desire2Learn and Sakai messages.
std::string SessionsWithoutDownloadText(std::string_view fileName);
// The "roster not found" box: information icon, OK, the text chosen by whether the import tool
// is present.
void ShowRosterNotFound(Course& course, std::string_view title, const std::string& withTool,
                        const std::string& withoutTool);
// A box with an OK button, no icon and the program's name as title.
void ShowNotice(Course& course, const std::string& text);

// ---------------------------------------------------------------------------------------------
// Writing an upload

// The exported columns: the total (0) for "Export All", then every session ticked (all of
// them for "Export All"), in ascending order.
std::vector<int> ExportedColumns(const Course& course, bool fullUpload);

// Finds a gradebook row by student ID: the first row whose ID is the same text (trimmed, any
// case). An empty ID finds none.
class GradebookRows {
public:
    explicit GradebookRows(const Course& course);
    // The row 1..StudentCount, 0 when none.
    int Find(std::string_view studentId) const;

private:
    std::unordered_map<std::string, int> rows_;
};

// An upload file being built: its columns (SessionNames(0) is set to the total's label first),
// the gradebook look-up and the text. Every value taken from a download or the gradebook is
// written so that it cannot split its line: unquoted without double quotes, CR, LF and the
// file's separator, quoted without double quotes, CR and LF.
class UploadText {
public:
    UploadText(Course& course, const UploadRequest& request, std::string_view totalLabel,
               char separator = ',');

    const std::vector<int>& Columns() const { return columns_; }
    // A column's label as an unquoted field.
    std::string Label(int column) const;
    // A value as an unquoted field.
    std::string Unquoted(std::string_view value) const {
        return UnquotedFieldText(value, separator_);
    }
    int FindStudent(std::string_view studentId) const { return rows_.Find(studentId); }
    double Score(int row, int column) const;
    // " " and CR LF: how every header and student line of the system uploads ends.
    void EndLine() { text += " \r\n"; }
    // The header line: the name columns, then each exported column's label between before and
    // after (a quoted label when quotedLabels).
    void AddHeader(std::string_view nameColumns, std::string_view before,
                   std::string_view after = {}, bool quotedLabels = false);
    // The rows of a roster read straight into the table (WebCT Campus Edition, Moodle): every
    // entry is looked up. A student with a gradebook row writes the name columns and, per
    // column, the separator, the score and a space; one without a row but with a first name
    // writes the first name and the separator and a space per session (none for the total);
    // any other entry writes nothing. The name columns of an entry are written unquoted, in the
    // order given.
    enum class NameOrder { LastFirstID, FirstLastID };
    void AddDirectRosterRows(NameOrder order);

    std::string text;

private:
    Course& course_;
    char separator_;
    std::vector<int> columns_;
    GradebookRows rows_;
};

// "No students found in <system> download file. Grades not exported".
void ReportNoStudents(Course& course, std::string_view systemName);

// Writes the upload file whole in place of the old one. On failure the old file stays as it
// was and the "Error" box says so; otherwise the import tool, when present, is started on it
// and the success box names the file, with a line saying why when the tool was not started.
// True when the file was written.
bool FinishUpload(Course& course, const UploadRequest& request, std::string_view fileName,
                  const std::string& bytes, std::string_view successText);

inline constexpr const char* kUploadFileName = "UploadFile.csv";

}  // namespace velmora
