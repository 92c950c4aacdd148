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

namespace {

constexpr std::size_t kNoQuote = std::string_view::npos;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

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

// What reading one record told.
struct RecordScan {
    std::size_t End = 0;     // where it stopped: a line end outside quotes, or the text's end
    std::size_t Fields = 1;  // how many fields it has
    bool Spans = false;      // a quoted field runs over a line end
    bool WellFormed = true;  // every quoted field closes right before a separator or a line end
};

// How a record is read.
struct RecordRule {
    char Separator = ',';
    bool EndAtLineEnd = false;       // a CR or LF outside quotes ends the record (else it is text)
    bool StrayQuotesAsText = false;  // a quoted field that would close before other text is
                                     // not quoted: its opening quote is text
};

// Reads the record that starts at pos. When fields is given, each field is appended to it: a
// quoted part without its quotes (and the spaces before them), "" as one ", the text after the
// closing quote up to the separator kept; quoted tells which fields were quoted.
RecordScan ReadRecord(std::string_view text, std::size_t pos, const RecordRule& rule,
                      std::vector<std::string>* fields, std::vector<bool>* quoted) {
    RecordScan scan;
    scan.Fields = 0;
    const char stops[] = {rule.Separator, '\r', '\n'};
    const std::string_view stopSet(stops, rule.EndAtLineEnd ? 3 : 1);
    const auto closesWell = [&](std::size_t close) {
        return close + 1 >= text.size() || text[close + 1] == rule.Separator ||
               IsLineEnd(text[close + 1]);
    };
    for (;;) {
        std::string field;
        bool wasQuoted = false;
        std::size_t i = pos;
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t close = kNoQuote;
        if (i < text.size() && text[i] == '"') close = ClosingQuote(text, i);
        if (close != kNoQuote && rule.StrayQuotesAsText && !closesWell(close)) close = kNoQuote;
        if (close != kNoQuote) {
            if (text.substr(i, close - i).find_first_of("\r\n") != std::string_view::npos)
                scan.Spans = true;
            if (!closesWell(close)) scan.WellFormed = false;
            if (fields != nullptr) {
                for (std::size_t k = i + 1; k < close; ++k) {
                    field.push_back(text[k]);
                    if (text[k] == '"') ++k;  // the second quote of a pair
                }
            }
            wasQuoted = true;
            pos = close + 1;
        }
        std::size_t end = text.find_first_of(stopSet, pos);
        if (end == std::string_view::npos) end = text.size();
        if (fields != nullptr) {
            field.append(text.substr(pos, end - pos));
            fields->push_back(std::move(field));
        }
        if (quoted != nullptr) quoted->push_back(wasQuoted);
        ++scan.Fields;
        if (end < text.size() && text[end] == rule.Separator) {
            pos = end + 1;
            continue;
        }
        scan.End = end;
        return scan;
    }
}

// Where the line that holds pos ends: its CR or LF, or the end of the text.
std::size_t LineEndFrom(std::string_view text, std::size_t pos) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    return end == std::string_view::npos ? text.size() : end;
}

// Where the line after the line end at end starts (a CR LF is one line end).
std::size_t AfterLineEnd(std::string_view text, std::size_t end) {
    if (end >= text.size()) return text.size();
    return text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
}

// Marks the line ends that stand inside a quoted field the download keeps whole: those of every
// record, starting at a line's start after the header, that a quoted field carries over a line
// end and that is well formed (see the header of this file). Any other record ends at its
// line's end, so a stray quote never takes the lines after it.
std::vector<bool> LineEndsInsideFields(std::string_view text, char separator) {
    std::vector<bool> inside(text.size(), false);
    RecordRule rule;
    rule.Separator = separator;
    rule.EndAtLineEnd = true;
    std::size_t headerFields = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lineEnd = LineEndFrom(text, pos);
        if (headerFields == 0) {
            // The header is one line: its quotes never run over its end.
            const std::string_view line = text.substr(pos, lineEnd - pos);
            if (!IsEmptyRecord(line, separator))
                headerFields = ReadRecord(line, 0, rule, nullptr, nullptr).Fields;
            pos = AfterLineEnd(text, lineEnd);
            continue;
        }
        const RecordScan scan = ReadRecord(text, pos, rule, nullptr, nullptr);
        if (scan.Spans && scan.WellFormed && scan.Fields == headerFields) {
            for (std::size_t i = pos; i < scan.End; ++i) {
                if (IsLineEnd(text[i])) inside[i] = true;
            }
            pos = AfterLineEnd(text, scan.End);
        } else {
            pos = AfterLineEnd(text, lineEnd);
        }
    }
    return inside;
}

// The pieces of text[from, to) cut at the line ends that cut (CR, CR LF or LF outside kept
// fields as atCr and atLf say). The last piece is kept when keepLast, else only when not
// empty.
std::vector<std::string_view> CutAt(std::string_view text, std::size_t from, std::size_t to,
                                    const std::vector<bool>& inside, bool atCr, bool atLf,
                                    bool keepLast) {
    std::vector<std::string_view> pieces;
    std::size_t start = from;
    for (std::size_t pos = from; pos < to; ++pos) {
        const char c = text[pos];
        if (inside[pos] || !((c == '\r' && atCr) || (c == '\n' && atLf))) continue;
        pieces.push_back(text.substr(start, pos - start));
        if (c == '\r' && pos + 1 < to && text[pos + 1] == '\n') ++pos;  // CR LF is one line end
        start = pos + 1;
    }
    if (keepLast || start < to) pieces.push_back(text.substr(start, to - start));
    return pieces;
}

// The text without an empty line before the header.
std::string_view WithoutLeadingEmptyLines(std::string_view text, char separator) {
    for (;;) {
        const std::size_t end = LineEndFrom(text, 0);
        if (end >= text.size() || !IsEmptyRecord(text.substr(0, end), separator)) return text;
        text.remove_prefix(AfterLineEnd(text, end));
    }
}

// How many line ends text holds (a CR LF is one).
int CountLineEnds(std::string_view text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++count;
    }
    return count;
}

void ShowUnicodeRefusal(Course& course, std::string_view fileName, char separator) {
    if (course.Messages == nullptr) return;
    const std::string name(fileName);
    const std::string format = separator == '\t' ? "Text (Tab delimited)" : "CSV (Comma delimited)";
    course.Messages->Show("Unable to read " + name +
                              ": the file is saved as Unicode text, which Velmora cannot read. "
                              "Please open it in your spreadsheet program and save it again as " +
                              format + ", not as Unicode Text, with the name " + name + ".\r\n" +
                              ManualLine(),
                          "Unable to read " + name, MsgButtons::Ok, MsgIcon::Information);
}

}  // namespace

bool IsUtf16Text(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
    // Without a mark: the text's first characters, which are plain letters of the header, each
    // take a NUL byte beside them.
    const std::size_t n = std::min<std::size_t>(bytes.size(), 64) & ~std::size_t{1};
    if (n == 0) return false;
    bool evenNul = true;
    bool oddNul = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\0') continue;
        (i % 2 == 0 ? evenNul : oddNul) = false;
    }
    return evenNul || oddNul;
}

Download ReadDownload(Course& course, std::string_view fileName, char separator) {
    Download download;
    std::optional<std::string> bytes =
        ReadCourseBytes(course, course.CourseFile(fileName), kMaxRosterFileBytes);
    if (!bytes) return download;
    if (IsUtf16Text(*bytes)) {
        ShowUnicodeRefusal(course, fileName, separator);
        download.Refused = true;
        return download;
    }
    std::string_view text = *bytes;
    if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
    const std::string_view kept = WithoutLeadingEmptyLines(text, separator);
    download.FirstLine = 1 + CountLineEnds(text.substr(0, text.size() - kept.size()));
    download.Text = std::string(kept);
    return download;
}

std::vector<DownloadLine> DownloadLines(std::string_view text, char separator) {
    const std::vector<bool> inside = LineEndsInsideFields(text, separator);
    std::vector<DownloadLine> lines;
    for (std::string_view line : CutAt(text, 0, text.size(), inside, true, false, false)) {
        const auto from = static_cast<std::size_t>(line.data() - text.data());
        lines.push_back({line, CutAt(text, from, from + line.size(), inside, false, true, true)});
    }
    return lines;
}

std::vector<std::string_view> DownloadRecords(std::string_view text, char separator) {
    return CutAt(text, 0, text.size(), LineEndsInsideFields(text, separator), true, true, false);
}

std::vector<std::string> SplitFields(std::string_view record, char separator,
                                     std::size_t headerFields, std::vector<bool>* quoted) {
    RecordRule rule;
    rule.Separator = separator;
    std::vector<std::string> fields;
    std::vector<bool> wasQuoted;
    const RecordScan scan = ReadRecord(record, 0, rule, &fields, &wasQuoted);
    if (headerFields > 0 && !scan.WellFormed) {
        rule.StrayQuotesAsText = true;
        std::vector<std::string> strayAsText;
        std::vector<bool> strayQuoted;
        if (ReadRecord(record, 0, rule, &strayAsText, &strayQuoted).Fields == headerFields) {
            fields = std::move(strayAsText);
            wasQuoted = std::move(strayQuoted);
        }
    }
    if (quoted != nullptr) *quoted = std::move(wasQuoted);
    return fields;
}

std::string Cell(const std::vector<std::string>& fields, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) throw DownloadReadError{};
    return Trim(RemoveChar(fields[static_cast<std::size_t>(index)], '"'));
}

bool IsEmptyRecord(std::string_view record, char separator) {
    const char blanks[] = {' ', '"', separator};
    return record.find_first_not_of(std::string_view(blanks, sizeof blanks)) ==
           std::string_view::npos;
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

UnreadLines::UnreadLines(std::string_view fileName, std::string_view text, int firstLine)
    : fileName_(fileName), text_(text), firstLine_(firstLine) {}

void UnreadLines::Add(std::string_view line, std::size_t start) {
    ++count_;
    if (listed_.size() >= kListed) return;
    // One line of the box each: line breaks and tabs inside the line show as spaces.
    std::string shown(line);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    }
    shown = Trim(shown);
    if (shown.size() > kShownChars) shown = shown.substr(0, kShownChars - 3) + "...";
    listed_.push_back({std::min(start, text_.size()), std::move(shown)});
}

void UnreadLines::Clear() {
    listed_.clear();
    count_ = 0;
}

void UnreadLines::Show(Course& course) const {
    if (count_ == 0 || course.Messages == nullptr) return;
    const bool one = count_ == 1;
    std::string text = (one ? "1 line of " : std::to_string(count_) + " lines of ") + fileName_ +
                       (one ? " names" : " name") + " no student Velmora can read. " +
                       (one ? "It is" : "They are") + " left out, so no grades are uploaded for " +
                       (one ? "it:" : "them:");
    // The lines come in file order: their numbers are counted in one pass.
    int lineNumber = firstLine_;
    std::size_t counted = 0;
    for (const Listed& line : listed_) {
        if (line.Start < counted) {
            lineNumber = firstLine_;
            counted = 0;
        }
        lineNumber += CountLineEnds(text_.substr(counted, line.Start - counted));
        counted = line.Start;
        text += "\r\nLine " + std::to_string(lineNumber) + ": " + line.Text;
    }
    if (count_ > listed_.size())
        text += "\r\nand " + std::to_string(count_ - listed_.size()) + " more.";
    course.Messages->Show(text, "", MsgButtons::Ok, MsgIcon::Exclamation);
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
