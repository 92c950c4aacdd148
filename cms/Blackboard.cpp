#include "cms/Blackboard.h"

#include <unordered_map>

#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kGradebookFile = "gb_export.csv";

// Double quotes and the UTF-16 byte-order mark go before a line is split.
std::string CleanText(std::string_view text) { return RemoveMark(RemoveChar(text, '"'), kUtf16LeMark); }

// Entry 0 of the user map takes the header's first two fields when setEntry0.
void ApplyHeader(std::string_view header, BlackboardDownload& download, bool setEntry0) {
    const std::vector<std::string_view> fields = SplitAt(header, ',');
    if (setEntry0)
        download.UserMap[0].NameColumns = Trim(FieldAt(fields, 0)) + "," + Trim(FieldAt(fields, 1));
    if (fields.size() >= 3 && UpperCase(Trim(fields[0])) == "LAST NAME" &&
        UpperCase(Trim(fields[1])) == "FIRST NAME" && UpperCase(Trim(fields[2])) == "USERNAME")
        download.StandardHeader = true;
}

// The combined layout's second field: first name, "(", user name, ")", then "| number".
DownloadRow CombinedRow(const std::string& lastName, const std::string& nameField) {
    const std::size_t open = nameField.find('(');
    if (open == std::string::npos) throw DownloadReadError{};
    const std::string_view beforeBar = std::string_view(nameField).substr(0, nameField.find('|'));
    std::size_t start = beforeBar.find('(');
    start = start == std::string_view::npos ? 0 : start + 1;
    const std::size_t end = beforeBar.find('(', start);
    const std::string id = Trim(RemoveChar(beforeBar.substr(start, end == std::string_view::npos ? end : end - start), ')'));
    return DownloadRow{id, Trim(std::string_view(nameField).substr(0, open)), lastName};
}

void TakeRow(std::string_view line, BlackboardDownload& download, std::vector<DownloadRow>& rows,
             RowLimit& limit) {
    if (IsBlank(line)) return;
    const std::vector<std::string_view> fields = SplitAt(line, ',');
    DownloadRow row;
    std::string nameColumns;
    if (download.StandardHeader) {
        row = {Trim(FieldAt(fields, 2)), Trim(FieldAt(fields, 1)), Trim(FieldAt(fields, 0))};
    } else {
        const std::string lastName = Trim(FieldAt(fields, 0));
        const std::string nameField = Trim(FieldAt(fields, 1));
        row = CombinedRow(lastName, nameField);
        nameColumns = lastName + "," + nameField;
    }
    if (!limit.Room(static_cast<int>(rows.size()))) return;
    rows.push_back(std::move(row));
    if (!download.StandardHeader) {
        BlackboardUserRec& user = download.UserMap[rows.size()];
        user.UserName = rows.back().ID;
        user.NameColumns = std::move(nameColumns);
    }
}

void RosterNotFound(Course& course) {
    ShowRosterNotFound(
        course, "Blackboard Roster not found",
        "Uploading your Quillora scores into Blackboard requires that your course gradebook has "
        "already been imported from Blackboard into your Quillora course folder. Please run "
        "'Rostrafin' to import your Blackboard gradebook prior to exporting scores from Velmora.\r\n" +
            ManualLine(),
        DownloadNeededText("Blackboard", kGradebookFile) + "\r\n" + ManualLine());
    course.RosterIDCount = 0;
}

// The line-by-line reader; a failure leaves no row.
void ReadGradebookByLine(std::string_view bytes, BlackboardDownload& download, std::vector<DownloadRow>& rows,
                         RowLimit& limit) {
    download.StandardHeader = false;
    rows.clear();
    const std::vector<std::string_view> lines = SplitLines(bytes);
    try {
        if (!lines.empty() && !IsBlank(lines[0])) ApplyHeader(CleanText(lines[0]), download, true);
        for (std::size_t i = 1; i < lines.size(); ++i) TakeRow(CleanText(lines[i]), download, rows, limit);
    } catch (const DownloadReadError&) {
        rows.clear();
    }
}

// The name text of the user map for a user name; the user name itself when none.
class UserNames {
public:
    explicit UserNames(const BlackboardDownload& download) : download_(download) {
        for (std::size_t i = 1; i < download.UserMap.size(); ++i) {
            std::string key = UpperCase(Trim(download.UserMap[i].UserName));
            if (!key.empty()) first_.try_emplace(std::move(key), i);
        }
    }
    std::string Map(const std::string& studentId) const {
        const auto found = first_.find(UpperCase(Trim(studentId)));
        return found == first_.end() ? studentId : download_.UserMap[found->second].NameColumns;
    }

private:
    const BlackboardDownload& download_;
    std::unordered_map<std::string, std::size_t> first_;
};

// Last name, first name and ID, each closed and opened by the quotes around them (the caller
// adds the outer quotes); the ID itself when the roster has no such student.
std::string GetQuotedNameColumns(Course& course, const std::string& studentId) {
    const int i = FindRosterStudent(course, studentId, false);
    if (i < 0) return studentId;
    const RosterRec& entry = course.Roster[static_cast<std::size_t>(i)];
    return entry.LastName + "\",\"" + entry.FirstName + "\",\"" + entry.StudentID;
}

void WriteBlackboardUpload(Course& course, const UploadRequest& request, bool blackboard8) {
    ClearRosterRecords(course);
    const BlackboardDownload download = ReadBlackboardDownload(course);
    if (course.RosterIDCount < 1) {
        ReportNoStudents(course, "Black Board");
        return;
    }
    const UserNames userNames(download);
    UploadText up(course, request, "Total");
    if (blackboard8) up.AddHeader("\"Last Name\",\"First Name\",\"Username\"", ",\"", "\"");
    else up.AddHeader("\"" + download.UserMap[0].NameColumns + "\"", ",");
    for (const RosterRec& entry : course.Roster) {
        if (IsBlank(entry.StudentID)) continue;
        const int k = up.FindStudent(entry.StudentID);
        up.text += "\"" + (blackboard8 ? GetQuotedNameColumns(course, entry.StudentID) : userNames.Map(entry.StudentID)) + "\"";
        // A student without a gradebook row keeps every field of the header, its scores empty.
        for (int s : up.Columns()) up.text += ",\"" + (k > 0 ? PlainNumber(up.Score(k, s)) : std::string()) + "\"";
        up.EndLine();
    }
    FinishUpload(course, request, kUploadFileName, up.text, "Wrote upload file: ");
}

}  // namespace

BlackboardDownload ReadBlackboardDownload(Course& course) {
    // Each read starts from an empty user map, so names of an earlier download never stand in
    // for this one's.
    BlackboardDownload download;
    const std::optional<std::string> bytes = ReadDownload(course, kGradebookFile);
    if (!bytes) {
        RosterNotFound(course);
        return download;
    }
    std::vector<DownloadRow> rows;
    RowLimit limit(course, kGradebookFile, kDownloadRowCapacity);
    try {
        // All lines joined without separator: a file with CR LF line ends gives no row here.
        const std::string joined = JoinedLines(*bytes);
        if (!IsBlank(joined)) {
            const std::string text = CleanText(joined);
            const std::vector<std::string_view> pieces = SplitAt(text, '\n');
            if (!IsBlank(pieces[0])) ApplyHeader(pieces[0], download, pieces.size() > 1);
            for (std::size_t i = 1; i < pieces.size(); ++i) TakeRow(pieces[i], download, rows, limit);
        }
    } catch (const DownloadReadError&) {
        RosterNotFound(course);
        return download;
    }
    if (rows.empty()) ReadGradebookByLine(*bytes, download, rows, limit);
    if (rows.empty()) {
        RosterNotFound(course);
        return download;
    }
    TakeIntoRoster(course, rows);
    return download;
}

void LoadBlackboardRoster(Course& course) { ReadBlackboardDownload(course); }

void ExportBlackboard(Course& course, const UploadRequest& request) { WriteBlackboardUpload(course, request, false); }

void ExportBlackboard8(Course& course, const UploadRequest& request) { WriteBlackboardUpload(course, request, true); }

}  // namespace velmora
