#include "cms/CourseSystemFrame.h"

#include <algorithm>

#include "core/Files.h"
#include "core/Gradebook.h"
#include "core/Limits.h"
#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"
#include "platform/Launcher.h"
#include "platform/Messages.h"

namespace velmora {

std::optional<std::string> ReadDownload(Course& course, std::string_view fileName) {
    return ReadCourseBytes(course, course.CourseFile(fileName), kMaxRosterFileBytes);
}

namespace {

constexpr std::size_t kNoQuote = std::string_view::npos;

// The quote that closes the quoted field opening at text[open]: the first quote after it that
// is not doubled; kNoQuote when there is none.
std::size_t ClosingQuote(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        if (i + 1 < text.size() && text[i + 1] == '"') {
            ++i;  // a doubled quote is text
            continue;
        }
        return i;
    }
    return kNoQuote;
}

// Reads on from pos, where a field starts, to the next separator, CR or LF outside a quoted
// field (or to the end) and returns where it stopped. When field is given the text read is
// appended to it: a quoted part without its quotes (and the spaces before them), "" as one ".
std::size_t ScanField(std::string_view text, std::size_t pos, char separator, std::string* field,
                      bool* quoted) {
    std::size_t i = pos;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t close = kNoQuote;
    if (i < text.size() && text[i] == '"') close = ClosingQuote(text, i);
    if (close != kNoQuote) {
        if (field != nullptr) {
            for (std::size_t k = i + 1; k < close; ++k) {
                field->push_back(text[k]);
                if (text[k] == '"') ++k;  // the second quote of a pair
            }
        }
        if (quoted != nullptr) *quoted = true;
        i = close + 1;
    } else {
        i = pos;  // not quoted: the spaces belong to the field
    }
    const char stops[] = {separator, '\r', '\n'};
    std::size_t end = text.find_first_of(std::string_view(stops, sizeof stops), i);
    if (end == std::string_view::npos) end = text.size();
    if (field != nullptr) field->append(text.substr(i, end - i));
    return end;
}

// Cuts text at the line ends that stand outside quoted fields: a CR (with the LF after it) when
// atCr, a bare LF when atLf. The last piece is kept when keepLast, else only when not empty.
std::vector<std::string_view> CutOutsideQuotes(std::string_view text, char separator, bool atCr,
                                               bool atLf, bool keepLast) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        pos = ScanField(text, pos, separator, nullptr, nullptr);
        if (pos >= text.size()) break;
        std::size_t lineEnd = 0;
        if (text[pos] == '\r' && atCr)
            lineEnd = pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
        else if (text[pos] == '\n' && atLf)
            lineEnd = 1;
        if (lineEnd == 0) {
            ++pos;  // a separator, or a line end that does not cut here
            continue;
        }
        pieces.push_back(text.substr(start, pos - start));
        start = pos + lineEnd;
        pos = start;
    }
    if (keepLast || start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

std::vector<std::string_view> DownloadLines(std::string_view text, char separator) {
    return CutOutsideQuotes(text, separator, true, false, false);
}

std::vector<std::string_view> SplitRecords(std::string_view text, char separator) {
    return CutOutsideQuotes(text, separator, false, true, true);
}

std::vector<std::string_view> DownloadRecords(std::string_view text, char separator) {
    return CutOutsideQuotes(text, separator, true, true, false);
}

std::vector<std::string> SplitFields(std::string_view record, char separator,
                                     std::vector<bool>* quoted) {
    std::vector<std::string> fields;
    if (quoted != nullptr) quoted->clear();
    std::size_t pos = 0;
    for (;;) {
        std::string field;
        bool wasQuoted = false;
        for (;;) {
            pos = ScanField(record, pos, separator, &field, &wasQuoted);
            if (pos >= record.size() || record[pos] == separator) break;
            field.push_back(record[pos++]);  // a CR or LF outside quotes stays in its field
        }
        fields.push_back(std::move(field));
        if (quoted != nullptr) quoted->push_back(wasQuoted);
        if (pos >= record.size()) break;
        ++pos;  // past the separator
    }
    return fields;
}

std::string Cell(const std::vector<std::string>& fields, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) throw DownloadReadError{};
    return Trim(RemoveChar(fields[static_cast<std::size_t>(index)], '"'));
}

bool IsBlankRecord(std::string_view record) {
    return record.find_first_not_of(" \"") == std::string_view::npos;
}

bool IsBlank(std::string_view text) { return TrimView(text).empty(); }

std::string RemoveMark(std::string_view text, std::string_view mark) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(mark, start);
        if (at == std::string_view::npos) break;
        out.append(text.substr(start, at - start));
        start = at + mark.size();
    }
    out.append(text.substr(start));
    return out;
}

RowLimit::RowLimit(Course& course, std::string_view fileName, int capacity)
    : course_(course), fileName_(fileName), capacity_(capacity) {}

bool RowLimit::Room(int count) {
    if (count < capacity_) return true;
    if (!warned_ && course_.Messages != nullptr) {
        const std::string most = std::to_string(capacity_);
        course_.Messages->Show(fileName_ + " lists more students than Velmora can take (" + most +
                                   "). Only the first " + most + " students were read.",
                               "", MsgButtons::Ok, MsgIcon::Exclamation);
    }
    warned_ = true;
    return false;
}

void TakeIntoRoster(Course& course, const std::vector<DownloadRow>& rows) {
    // The tables end at kRosterLastIndex; the readers never hold more rows than that.
    const int n = std::min<int>(static_cast<int>(rows.size()), kRosterLastIndex);
    for (int i = 1; i <= n; ++i) {
        const DownloadRow& row = rows[static_cast<std::size_t>(i - 1)];
        course.RosterIDs[static_cast<std::size_t>(i)] = row.ID;
        SetRosterStudent(course, row.ID, row.FirstName, row.LastName);
    }
    course.RosterIDCount = n;
}

void PutRosterRow(Course& course, const DownloadRow& row) {
    const int k = course.RosterCount;
    if (k < 0 || k > kRosterLastIndex) return;
    RosterRec& entry = course.Roster[static_cast<std::size_t>(k)];
    entry.StudentID = row.ID;
    entry.LastName = row.LastName;
    entry.FirstName = row.FirstName;
    course.RosterIDs[static_cast<std::size_t>(k)] = row.ID;
    course.RosterCount = k + 1;
}

bool ImportToolPresent(const Course& course) { return FileExists(course.CourseFile(kImportToolName)); }

std::string ManualLine() {
    return std::string("Please see manual for more information or go to ") + kSupportAddress + " for help.";
}

std::string DownloadNeededText(std::string_view format, std::string_view fileName) {
    return "Exporting in " + std::string(format) + " format requires the grade book to be " +
           " downloaded and placed in the main directory with name " + std::string(fileName) + ".";
}

std::string SessionsWithoutDownloadText(std::string_view fileName) {
    const std::string quoted = "\"" + std::string(fileName) + "\"";
    return "You may conduct sessions without this file in place; your student's voting information "
           "will be saved,"
           "but may not display or export in the proper format until after the " +
           quoted + " file has been added to your course folder.";
}

void ShowRosterNotFound(Course& course, std::string_view title, const std::string& withTool,
                        const std::string& withoutTool) {
    if (course.Messages == nullptr) return;
    course.Messages->Show(ImportToolPresent(course) ? withTool : withoutTool, std::string(title),
                          MsgButtons::Ok, MsgIcon::Information);
}

void ShowNotice(Course& course, const std::string& text) {
    if (course.Messages != nullptr) course.Messages->Show(text, "", MsgButtons::Ok, MsgIcon::None);
}

std::vector<int> ExportedColumns(const Course& course, bool fullUpload) {
    std::vector<int> columns;
    if (fullUpload) columns.push_back(0);
    const int sessions = std::clamp(course.SessionCount, 0, kMaxSessions);
    for (int s = 1; s <= sessions; ++s) {
        if (fullUpload || course.SessionExportFlags[static_cast<std::size_t>(s)] != 0) columns.push_back(s);
    }
    return columns;
}

GradebookRows::GradebookRows(const Course& course) {
    const int count = std::clamp(course.StudentCount, 0, kMaxStudents);
    rows_.reserve(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
        std::string key = UpperCase(Trim(course.Students[static_cast<std::size_t>(k)].StudentID));
        if (!key.empty()) rows_.try_emplace(std::move(key), k);
    }
}

int GradebookRows::Find(std::string_view studentId) const {
    const std::string key = UpperCase(Trim(studentId));
    if (key.empty()) return 0;
    const auto found = rows_.find(key);
    return found == rows_.end() ? 0 : found->second;
}

UploadText::UploadText(Course& course, const UploadRequest& request, std::string_view totalLabel,
                       char separator)
    : course_(course),
      separator_(separator),
      columns_(ExportedColumns(course, request.FullUpload)),
      rows_(course) {
    // The total's label stays after the export: the grid and later exports show it too.
    course.SessionNames[0] = std::string(totalLabel);
}

std::string UploadText::Label(int column) const {
    return Unquoted(GetSessionLabel(course_, column));
}

void UploadText::AddHeader(std::string_view nameColumns, std::string_view before,
                           std::string_view after, bool quotedLabels) {
    text = nameColumns;
    for (int s : columns_) {
        text += before;
        text += quotedLabels ? QuotedFieldText(GetSessionLabel(course_, s)) : Label(s);
        text += after;
    }
    EndLine();
}

void UploadText::AddDirectRosterRows(NameOrder order) {
    const std::string separator(1, separator_);
    for (const RosterRec& entry : course_.Roster) {
        const int k = FindStudent(entry.StudentID);
        if (k > 0) {
            const bool lastFirst = order == NameOrder::LastFirstID;
            text += Unquoted(lastFirst ? entry.LastName : entry.FirstName) + separator +
                    Unquoted(lastFirst ? entry.FirstName : entry.LastName) + separator +
                    Unquoted(entry.StudentID);
            for (int s : columns_) text += separator + PlainNumber(Score(k, s)) + " ";
        } else if (!IsBlank(entry.FirstName)) {
            text += Unquoted(entry.FirstName);
            for (int s : columns_) {
                if (s != 0) text += separator + " ";  // no empty field for the total
            }
        } else {
            continue;
        }
        EndLine();
    }
}

double UploadText::Score(int row, int column) const {
    return course_.Students[static_cast<std::size_t>(row)].Score[static_cast<std::size_t>(column)];
}

void ReportNoStudents(Course& course, std::string_view systemName) {
    ShowNotice(course, "No students found in " + std::string(systemName) +
                           " download file. Grades not exported");
}

namespace {

// The "Error" box of the system writers: the upload file could not be replaced.
std::string UploadOpenText(std::string_view fileName) {
    const std::string name(fileName);
    return "The " + name +
           " is already open (with write access by another program). Please close this file before "
           "attempting to export scores from Velmora.\r\n"
           "While " + name +
           " is open, any changes you make in Velmora will not be saved and will be overwritten. " +
           " Please close " + name +
           " before continuing with your work and exporting session data from Velmora";
}

}  // namespace

bool FinishUpload(Course& course, const UploadRequest& request, std::string_view fileName,
                  const std::string& bytes, std::string_view successText) {
    const WriteStatus status = WriteFileSafely(course.CoursePath, course.CourseFile(fileName), bytes);
    if (status != WriteStatus::Ok) {
        if (course.Messages != nullptr)
            course.Messages->Show(WriteFailureText(UploadOpenText(fileName), status), "Error",
                                  MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    // The tool starts first, so that the one box after the upload can also say why it did not.
    std::string notice = std::string(successText) + std::string(fileName);
    if (request.launcher != nullptr && ImportToolPresent(course)) {
        const std::string notStarted = StartImportTool(course, *request.launcher, "upload");
        if (!notStarted.empty()) notice += "\r\n" + notStarted;
    }
    ShowNotice(course, notice);
    return true;
}

}  // namespace velmora
