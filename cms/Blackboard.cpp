#include "cms/Blackboard.h"

#include <unordered_map>

#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kGradebookFile = "gb_export.csv";

// A UTF-16 byte-order mark left inside the text goes wherever it stands.
constexpr DownloadFormat kDownload{kGradebookFile, ',', kUtf16LeMark, 0};

// Entry 0 of the user map takes the header's first two fields; a header that starts with the
// three standard columns marks the standard layout.
bool ApplyHeader(const RecordFields& fields, BlackboardDownload& download) {
    download.UserMap[0].NameColumns = fields.Cell(0) + "," + fields.Cell(1);
    if (fields.Count() >= 3 && UpperCase(fields.Cell(0)) == "LAST NAME" &&
        UpperCase(fields.Cell(1)) == "FIRST NAME" && UpperCase(fields.Cell(2)) == "USERNAME")
        download.StandardHeader = true;
    return true;
}

// The combined layout's second field: first name, "(", user name, ")", then "| number". A
// nickname in parentheses comes before the user name ("Ann (Annie) (asmith) | 1234"), so the
// user name is the last parenthesis before the "|"; when none stands before it, the last one
// after it ("Ann | 1234 (asmith)"). The first name ends at the first "(" or "|". A field
// without any "(" names no user.
bool CombinedRow(const std::string& nameField, DownloadRow& row) {
    const std::string_view field(nameField);
    const std::size_t bar = field.find('|');
    std::string_view part = field.substr(0, bar);
    if (part.find('(') == std::string_view::npos)
        part = bar == std::string_view::npos ? std::string_view() : field.substr(bar + 1);
    const std::size_t open = part.rfind('(');
    if (open == std::string_view::npos) return false;
    std::string_view id = part.substr(open + 1);
    id = id.substr(0, id.find(')'));
    row.ID = Trim(id);
    row.FirstName = Trim(field.substr(0, field.find_first_of("(|")));
    return true;
}

// A line without a user name (too short, or a combined-layout name without one) is no student:
// the upload is made of user names.
RowOutcome TakeStudent(const RecordFields& fields, bool standard, DownloadRow& row) {
    if (standard) return StudentFromColumns(fields, 2, 1, 0, 2, row);
    if (!fields.Has(1)) return RowOutcome::Unread;
    row.LastName = fields.Cell(0);
    // The user name within the field is an ID: a line break in it is dropped.
    DownloadRow named;
    if (!CombinedRow(fields.Id(1), named)) return RowOutcome::Unread;
    const std::string nameField = fields.Cell(1);
    CombinedRow(nameField, row);
    row.ID = named.ID;
    row.NameText = row.LastName + "," + nameField;
    return row.ID.empty() ? RowOutcome::Unread : RowOutcome::Student;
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
        up.AddHeader(InQuotes(QuotedFieldText(download.UserMap[0].NameColumns)), ",");
    for (const RosterRec& entry : course.Roster) {
        if (IsBlank(entry.StudentID)) continue;
        const int k = up.FindStudent(entry.StudentID);
        up.text += InQuotes(blackboard8 ? GetQuotedNameColumns(course, entry.StudentID)
                                        : QuotedFieldText(userNames.Map(entry.StudentID)));
        // A student without a gradebook row keeps every field of the header, its scores empty.
        for (int s : up.Columns()) {
            up.text += ',';
            up.text += InQuotes(k > 0 ? PlainNumber(up.Score(k, s)) : std::string());
        }
        up.EndLine();
    }
    FinishUpload(course, request, kUploadFileName, up.text, "Wrote upload file: ");
}

}  // namespace

BlackboardDownload ReadBlackboardDownload(Course& course) {
    // Each read starts from an empty user map, so names of an earlier download never stand in
    // for this one's.
    BlackboardDownload download;
    RosterRead read = ReadRosterDownload(
        course, kDownload, kDownloadRowCapacity,
        [&](const RecordFields& header) { return ApplyHeader(header, download); },
        [&](const RecordFields& fields, DownloadRow& row) {
            return TakeStudent(fields, download.StandardHeader, row);
        });
    if (!TakeRosterRead(course, read, [&] { RosterNotFound(course); })) return download;
    if (!download.StandardHeader) {
        for (std::size_t i = 0; i < read.Rows.size(); ++i)
            download.UserMap[i + 1] = {read.Rows[i].ID, read.Rows[i].NameText};
    }
    return download;
}

void LoadBlackboardRoster(Course& course) { ReadBlackboardDownload(course); }

void ExportBlackboard(Course& course, const UploadRequest& request) { WriteBlackboardUpload(course, request, false); }

void ExportBlackboard8(Course& course, const UploadRequest& request) { WriteBlackboardUpload(course, request, true); }

}  // namespace velmora
