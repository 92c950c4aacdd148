#include "cms/Blackboard.h"

#include <unordered_map>

#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kGradebookFile = "gb_export.csv";

// Entry 0 of the user map takes the header's first two fields when setEntry0. Returns how many
// fields the header has.
std::size_t ApplyHeader(std::string_view header, BlackboardDownload& download, bool setEntry0) {
    const std::vector<std::string> fields = SplitFields(header, ',');
    if (setEntry0) download.UserMap[0].NameColumns = Cell(fields, 0) + "," + Cell(fields, 1);
    if (fields.size() >= 3 && UpperCase(Cell(fields, 0)) == "LAST NAME" &&
        UpperCase(Cell(fields, 1)) == "FIRST NAME" && UpperCase(Cell(fields, 2)) == "USERNAME")
        download.StandardHeader = true;
    return fields.size();
}

// The combined layout's second field: first name, "(", user name, ")", then "| number". A
// nickname in parentheses comes before the user name ("Ann (Annie) (asmith) | 1234"), so the
// user name is the last parenthesis before the "|"; when none stands before it, the last one
// after it ("Ann | 1234 (asmith)"). The first name ends at the first "(" or "|". A field
// without any "(" names no user: the read fails.
DownloadRow CombinedRow(const std::string& lastName, const std::string& nameField) {
    const std::string_view field(nameField);
    const std::size_t bar = field.find('|');
    std::string_view part = field.substr(0, bar);
    if (part.find('(') == std::string_view::npos)
        part = bar == std::string_view::npos ? std::string_view() : field.substr(bar + 1);
    const std::size_t open = part.rfind('(');
    if (open == std::string_view::npos) throw DownloadReadError{};
    std::string_view id = part.substr(open + 1);
    id = id.substr(0, id.find(')'));
    return DownloadRow{Trim(id), Trim(field.substr(0, field.find_first_of("(|"))), lastName};
}

// A line without a user name is no student (the upload is made of user names): it is listed as
// unread, its start in the download given by start.
void TakeRow(std::string_view line, std::size_t start, std::size_t headerFields,
             BlackboardDownload& download, std::vector<DownloadRow>& rows, RowLimit& limit,
             UnreadLines& unread) {
    if (IsEmptyRecord(line, ',')) return;
    const std::vector<std::string> fields = SplitFields(line, ',', headerFields);
    DownloadRow row;
    std::string nameColumns;
    if (download.StandardHeader) {
        row = {Cell(fields, 2), Cell(fields, 1), Cell(fields, 0)};
    } else {
        const std::string lastName = Cell(fields, 0);
        const std::string nameField = Cell(fields, 1);
        row = CombinedRow(lastName, nameField);
        nameColumns = lastName + "," + nameField;
    }
    if (row.ID.empty()) return unread.Add(line, start);
    if (!limit.Room(static_cast<int>(rows.size()))) return;
    rows.push_back(std::move(row));
    if (!download.StandardHeader) {
        BlackboardUserRec& user = download.UserMap[rows.size()];
        user.UserName = rows.back().ID;
        user.NameColumns = std::move(nameColumns);
    }
}

// A record of the joined lines, and where its first part starts in the download.
struct JoinedRecord {
    std::string Text;
    std::size_t Start = 0;
};

// The file's lines joined without separator, cut at their line feeds. Each line is cut on its
// own, as it was read, so that joining cannot move a quote and cut a quoted field.
std::vector<JoinedRecord> JoinedRecords(std::string_view text) {
    std::vector<JoinedRecord> pieces(1);
    for (const DownloadLine& line : DownloadLines(text, ',')) {
        const std::vector<std::string_view>& cut = line.Records;
        pieces.back().Text += cut[0];
        for (std::size_t i = 1; i < cut.size(); ++i)
            pieces.push_back(
                {std::string(cut[i]), static_cast<std::size_t>(cut[i].data() - text.data())});
    }
    return pieces;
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

// The line-by-line reader (the UTF-16 mark is gone already); a failure leaves no row.
void ReadGradebookByLine(std::string_view text, BlackboardDownload& download,
                         std::vector<DownloadRow>& rows, RowLimit& limit, UnreadLines& unread) {
    download.StandardHeader = false;
    rows.clear();
    unread.Clear();
    const std::vector<std::string_view> records = DownloadRecords(text, ',');
    try {
        std::size_t headerFields = 0;
        if (!records.empty() && !IsBlank(records[0]))
            headerFields = ApplyHeader(records[0], download, true);
        for (std::size_t i = 1; i < records.size(); ++i) {
            const auto start = static_cast<std::size_t>(records[i].data() - text.data());
            TakeRow(records[i], start, headerFields, download, rows, limit, unread);
        }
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
    if (i < 0) return QuotedFieldText(studentId);
    const RosterRec& entry = course.Roster[static_cast<std::size_t>(i)];
    return QuotedFieldText(entry.LastName) + "\",\"" + QuotedFieldText(entry.FirstName) + "\",\"" +
           QuotedFieldText(entry.StudentID);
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
    if (blackboard8)
        up.AddHeader("\"Last Name\",\"First Name\",\"Username\"", ",\"", "\"", true);
    else
        up.AddHeader("\"" + QuotedFieldText(download.UserMap[0].NameColumns) + "\"", ",");
    for (const RosterRec& entry : course.Roster) {
        if (IsBlank(entry.StudentID)) continue;
        const int k = up.FindStudent(entry.StudentID);
        up.text += "\"" +
                   (blackboard8 ? GetQuotedNameColumns(course, entry.StudentID)
                                : QuotedFieldText(userNames.Map(entry.StudentID))) +
                   "\"";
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
    const Download file = ReadDownload(course, kGradebookFile, ',');
    if (file.Refused) {
        course.RosterIDCount = 0;
        return download;
    }
    if (!file.Text) {
        RosterNotFound(course);
        return download;
    }
    // A UTF-16 byte-order mark left inside the text goes wherever it stands.
    const std::string text = RemoveMark(*file.Text, kUtf16LeMark);
    std::vector<DownloadRow> rows;
    RowLimit limit(course, kGradebookFile, kDownloadRowCapacity);
    UnreadLines unread(kGradebookFile, text, file.FirstLine);
    try {
        // All lines joined without separator: a file with CR LF line ends gives no row here.
        const std::vector<JoinedRecord> pieces = JoinedRecords(text);
        const std::string& header = pieces[0].Text;
        if (!IsBlank(header) || pieces.size() > 1) {
            std::size_t headerFields = 0;
            if (!IsEmptyRecord(header, ','))
                headerFields = ApplyHeader(header, download, pieces.size() > 1);
            for (std::size_t i = 1; i < pieces.size(); ++i) {
                TakeRow(pieces[i].Text, pieces[i].Start, headerFields, download, rows, limit,
                        unread);
            }
        }
    } catch (const DownloadReadError&) {
        RosterNotFound(course);
        return download;
    }
    if (rows.empty()) ReadGradebookByLine(text, download, rows, limit, unread);
    if (rows.empty()) {
        RosterNotFound(course);
        return download;
    }
    unread.Show(course);
    TakeIntoRoster(course, rows);
    return download;
}

void LoadBlackboardRoster(Course& course) { ReadBlackboardDownload(course); }

void ExportBlackboard(Course& course, const UploadRequest& request) { WriteBlackboardUpload(course, request, false); }

void ExportBlackboard8(Course& course, const UploadRequest& request) { WriteBlackboardUpload(course, request, true); }

}  // namespace velmora
