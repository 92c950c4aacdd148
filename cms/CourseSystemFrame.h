#pragma once
// What the roster readers and upload writers of every course system share: reading a download,
// its lines and fields, the reader's row table, the intake into the roster, the common
// messages, and the steps that write an upload file and hand it to the import tool.

#include <functional>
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
//
// Every roster reader reads its download by one path: the file's bytes (a download saved as
// UTF-16 refused, a UTF-8 byte-order mark at its start removed) are cut into records, the first
// record that is not blank is the header, and every further record either gives a student or is
// named in one box after the read. What differs between the course systems is only the file,
// its separator and the rules of its header and rows (DownloadFormat and the two rules given to
// ReadDownloadRecords).
//
// Records: a record ends at CR LF, CR or LF outside a quoted field, in any mix in one file. A
// field whose first character (after spaces and tabs) is a double quote is quoted and runs to the
// quote that closes it; inside it the separator, line ends and doubled quotes ("" for one ") are
// text. A quote anywhere else, a lone quote standing for a whole field (a ditto mark), and a
// quote that nothing closes are ordinary characters.
//
// A quoted field is carried over a line end only when that is the only sensible reading: the
// record it makes is well formed (every quoted field closes right before a separator or the
// record's end), it has the field count of the file's ordinary one-line records (the count most
// of its one-line rows have; the header's when no row stands on one line), and none of the lines
// it takes after its first reads on its own as such an ordinary record. Otherwise each line is a
// record of its own, its open quote plain text. So a quote typed by hand never swallows the
// lines after it, and a spreadsheet's multi-line cell stays one student whether or not the
// header and the rows agree on a trailing separator.

// The fields of one record. Only the first fields a reader looks at are kept (see
// DownloadFormat::FieldsUsed); Count() is always the record's whole field count.
class RecordFields {
public:
    std::size_t Count() const { return count_; }
    bool Has(int index) const { return index >= 0 && static_cast<std::size_t>(index) < count_; }
    // The field as it stands: a quoted field without its quotes and with "" read as one ", the
    // text after its closing quote kept. Empty for a field the record does not have.
    std::string_view Raw(int index) const;
    bool Quoted(int index) const;
    // A name or any other value: the field with every double quote removed and each line break
    // in it read as a space (dropped when not lineBreaksAsSpaces).
    std::string Text(int index, bool lineBreaksAsSpaces = true) const;
    // Text(index) trimmed of spaces: what the readers take.
    std::string Cell(int index) const;
    // A user ID: as Cell, but a line break in it (a long ID a spreadsheet wrapped) is dropped.
    std::string Id(int index) const;

    // Fills the fields from a record's text. ordinaryFields: the download's ordinary field
    // count (0 when unknown); a quoted field that closes before other text (the stray quote of
    // "asmith,"Smith, Ann",5) has its opening quote read as text instead when that gives the
    // record the ordinary count.
    void Split(std::string_view record, char separator, std::size_t ordinaryFields = 0);

private:
    std::vector<std::string> fields_;  // reused from record to record
    std::vector<bool> quoted_;
    std::size_t stored_ = 0;
    std::size_t count_ = 0;
    friend class RecordSplitter;
};

// One course system's download.
struct DownloadFormat {
    std::string_view FileName;
    char Separator = ',';
    // A byte-order mark the system's downloads may hold anywhere (removed wherever it stands);
    // empty for none.
    std::string_view StrayMark;
    // How many leading fields the rules look at; 0 for all of them.
    std::size_t FieldsUsed = 0;
};

// What a row gave.
enum class RowOutcome {
    Student,  // a student (or a line the reader takes for its upload)
    Unread,   // no student: the line is named in the box
    Passed,   // no student, and nothing the user needs to be told
};

// How the read went.
enum class DownloadStatus {
    Missing,   // no such regular file, too large or unreadable
    Refused,   // saved as UTF-16: the box that says so has been shown
    NoHeader,  // empty, or the header rule did not know its header
    Read,      // the header was read and every row given to the row rule
};

// The lines of a download that a read took no student from. A student's line left out of the
// roster is left out of the upload, so once the read stands the user is told which lines they
// were, in one box for the read, each by its line number in the file and its text. A read that
// ends in its "roster not found" box names no lines: that box says the whole file went unread.
class UnreadLines {
public:
    explicit UnreadLines(std::string_view fileName) : fileName_(fileName) {}
    // The record (its text) that starts on line lineNumber of the file.
    void Add(int lineNumber, std::string_view record);
    bool Empty() const { return count_ == 0; }
    // The box that names them (line number and text, at most kListed of them), when any.
    void Show(Course& course) const;

    static constexpr std::size_t kListed = 10;
    static constexpr std::size_t kShownChars = 60;

private:
    struct Listed {
        int Line;
        std::string Text;
    };
    std::string fileName_;
    std::vector<Listed> listed_;
    std::size_t count_ = 0;
};

using HeaderRule = std::function<bool(const RecordFields&)>;
using RowRule = std::function<RowOutcome(const RecordFields&)>;

// Reads a download at the top of the course folder, its name found without regard to case:
// header is given the header record and answers whether it is the system's header; row is given
// every further record that is not blank. A record of nothing but spaces, tabs, double quotes
// and separators is blank. Rows that give no student are added to unread.
DownloadStatus ReadDownloadRecords(Course& course, const DownloadFormat& format,
                                   UnreadLines& unread, const HeaderRule& header,
                                   const RowRule& row);

// The same on a download's bytes, already read (a UTF-16 text is not refused here): for the
// splitting itself.
DownloadStatus ReadDownloadText(std::string& bytes, const DownloadFormat& format,
                                UnreadLines& unread, const HeaderRule& header, const RowRule& row);

// True for text saved as UTF-16: a byte-order mark (FF FE or FE FF), or a NUL in every other
// byte of its start.
bool IsUtf16Text(std::string_view bytes);
// A record that holds nothing but spaces, tabs, double quotes and separators: a blank line, or a
// row of empty cells as spreadsheets leave them.
bool IsEmptyRecord(std::string_view record, char separator);
// Text blank after trimming spaces.
bool IsBlank(std::string_view text);

// Byte-order marks as single-byte text.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

// One student of a download. NameText: the name text the upload repeats (Blackboard's combined
// layout).
struct DownloadRow {
    std::string ID;
    std::string FirstName;
    std::string LastName;
    std::string NameText;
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

// A roster read: the students of a download in file order, and the lines named.
struct RosterRead {
    explicit RosterRead(std::string_view fileName) : Unread(fileName) {}
    DownloadStatus Status = DownloadStatus::Missing;
    std::vector<DownloadRow> Rows;
    UnreadLines Unread;
};
// A row rule that makes a student: fills row and says what the line gave.
using StudentRule = std::function<RowOutcome(const RecordFields&, DownloadRow& row)>;
// Reads a roster download into rows, at most capacity of them.
RosterRead ReadRosterDownload(Course& course, const DownloadFormat& format, int capacity,
                              const HeaderRule& header, const StudentRule& student);

// The header rule of a download whose header is not examined: any header will do.
inline bool AnyHeader(const RecordFields&) { return true; }

// Ends a read into a row table: the named lines are shown and the rows taken into the roster
// (TakeIntoRoster); true. Without a student (a missing, refused or empty download, or one whose
// lines gave none) RosterIDCount := 0 and false; notFound shows the system's box, except for a
// refused download, which has said why already.
bool TakeRosterRead(Course& course, const RosterRead& read, const std::function<void()>& notFound);

// A student from the columns of a row: the line must reach all three columns, hold a user ID
// and a value in testColumn (the system's own row test: a line is a student when that field is
// not blank). Any other line is no student and is named.
RowOutcome StudentFromColumns(const RecordFields& fields, int idColumn, int firstNameColumn,
                              int lastNameColumn, int testColumn, DownloadRow& row);

// Takes rows 1..n into the roster in order: RosterIDs(i) := ID and SetRosterStudent;
// RosterIDCount := n.
void TakeIntoRoster(Course& course, const std::vector<DownloadRow>& rows);
// Writes rows straight into Roster(0..) and RosterIDs(0..), then reindexes the roster:
// RosterCount := the number of rows (the caller clears the roster first).
void PutIntoRoster(Course& course, const std::vector<DownloadRow>& rows);

// text between double quotes. (Built by appending: a quote literal added before a temporary
// string makes GCC's -Wrestrict misread the standard library's insert at the front.)
std::string InQuotes(std::string_view text);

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
