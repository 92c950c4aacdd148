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

std::optional<std::string_view> FirstLine(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    return bytes.substr(0, bytes.find('\r'));
}

std::optional<std::string_view> LastLine(std::string_view bytes) {
    const std::vector<std::string_view> lines = SplitLines(bytes);
    if (lines.empty()) return std::nullopt;
    return lines.back();
}

std::string JoinedLines(std::string_view bytes) {
    std::string joined;
    joined.reserve(bytes.size());
    for (std::string_view line : SplitLines(bytes)) joined += line;
    return joined;
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string_view FieldAt(const std::vector<std::string_view>& fields, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) throw DownloadReadError{};
    return fields[static_cast<std::size_t>(index)];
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

UploadText::UploadText(Course& course, const UploadRequest& request, std::string_view totalLabel)
    : course_(course), columns_(ExportedColumns(course, request.FullUpload)), rows_(course) {
    // The total's label stays after the export: the grid and later exports show it too.
    course.SessionNames[0] = std::string(totalLabel);
}

std::string UploadText::Label(int column) const { return GetSessionLabel(course_, column); }

void UploadText::AddHeader(std::string_view nameColumns, std::string_view before, std::string_view after) {
    text = nameColumns;
    for (int s : columns_) {
        text += before;
        text += Label(s);
        text += after;
    }
    EndLine();
}

void UploadText::AddDirectRosterRows(char separator, std::string (*nameColumns)(const RosterRec&)) {
    for (const RosterRec& entry : course_.Roster) {
        const int k = FindStudent(entry.StudentID);
        if (k > 0) {
            text += nameColumns(entry);
            for (int s : columns_) text += separator + PlainNumber(Score(k, s)) + " ";
        } else if (!IsBlank(entry.FirstName)) {
            text += entry.FirstName;
            for (int s : columns_) {
                if (s != 0) text += std::string(1, separator) + " ";  // no empty field for the total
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
