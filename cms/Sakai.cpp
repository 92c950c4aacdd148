#include "cms/Sakai.h"

#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kGradebookFile = "sakaigradebook.csv";

struct Columns {
    int StudentID = -1;
    int LastName = -1;
    int FirstName = -1;
    std::size_t HeaderFields = 0;  // how many fields the header has
};

// "Student Name" holds "last, first": unquoted, its comma has cut it into two fields, the last
// name and then the first name.
void ApplyHeader(std::string_view header, Columns& c) {
    const std::vector<std::string> fields = SplitFields(header, ',');
    c.HeaderFields = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int at = static_cast<int>(i);
        const std::string key = UpperCase(Cell(fields, at));
        if (key == "STUDENT ID") {
            c.StudentID = at;
        } else if (key == "STUDENT NAME") {
            c.LastName = at;
            c.FirstName = at + 1;
        }
    }
}

// A quoted "Student Name" is the whole name in one field: the last name before its last comma
// (a last name such as "Smith, Jr" keeps its own), the first name after it.
void TakeName(const std::vector<std::string>& fields, const std::vector<bool>& quoted,
              const Columns& c, DownloadRow& row) {
    if (c.LastName < 0) return;
    const std::string name = Cell(fields, c.LastName);
    if (!quoted[static_cast<std::size_t>(c.LastName)]) {
        row.FirstName = Cell(fields, c.FirstName);
        row.LastName = name;
        return;
    }
    const std::size_t comma = name.rfind(',');
    row.LastName = Trim(std::string_view(name).substr(0, comma));
    if (comma != std::string::npos) row.FirstName = Trim(std::string_view(name).substr(comma + 1));
}

// An empty line is skipped; a line without an ID is no student and is listed as unread; without
// an ID column the read fails.
void TakeRow(std::string_view line, const Columns& c, std::vector<DownloadRow>& rows,
             RowLimit& limit, UnreadLines& unread) {
    if (IsEmptyRecord(line, ',')) return;
    std::vector<bool> quoted;
    const std::vector<std::string> fields = SplitFields(line, ',', c.HeaderFields, &quoted);
    DownloadRow row;
    row.ID = Cell(fields, c.StudentID);
    if (row.ID.empty()) return unread.Add(line);
    TakeName(fields, quoted, c, row);
    if (limit.Room(static_cast<int>(rows.size()))) rows.push_back(std::move(row));
}

void RosterNotFound(Course& course) {
    ShowRosterNotFound(
        course, "Sakai Roster not found",
        "Uploading your Quillora scores into Sakai requires that your course gradebook has already "
        "been imported from Sakai into your Quillora course folder. Please run 'Rostrafin' to "
        "import your Sakai gradebook prior to exporting scores from Velmora.\r\n" + ManualLine(),
        "To integrate Quillora with your Sakai system, you must download your Sakai Gradebook and "
        "place a copy in your course folder with the filename \"" +
            std::string(kGradebookFile) + "\".\r\n\r\n" + SessionsWithoutDownloadText(kGradebookFile));
    course.RosterIDCount = 0;
}

}  // namespace

void LoadSakaiRoster(Course& course) {
    const Download download = ReadDownload(course, kGradebookFile, ',');
    if (download.Refused) {
        course.RosterIDCount = 0;
        return;
    }
    if (!download.Text) return RosterNotFound(course);
    // Every record is read whatever the file's line ends, so no second reading of the file as one
    // line cut at its line feeds could find more.
    const std::vector<std::string_view> records = DownloadRecords(*download.Text, ',');
    if (records.empty()) return RosterNotFound(course);
    std::vector<DownloadRow> rows;
    RowLimit limit(course, kGradebookFile, kDownloadRowCapacity);
    UnreadLines unread(kGradebookFile, *download.Text, download.FirstLine);
    try {
        Columns c;
        ApplyHeader(records[0], c);
        for (std::size_t i = 1; i < records.size(); ++i)
            TakeRow(records[i], c, rows, limit, unread);
    } catch (const DownloadReadError&) {
        return RosterNotFound(course);
    }
    if (rows.empty()) return RosterNotFound(course);
    unread.Show(course);
    TakeIntoRoster(course, rows);
}

std::string GetSakaiStudentName(Course& course, std::string_view studentId) {
    const int i = FindRosterStudent(course, studentId, false);
    if (i < 0) return std::string(studentId);
    const RosterRec& entry = course.Roster[static_cast<std::size_t>(i)];
    return "\"" + QuotedFieldText(entry.FirstName) + "," + QuotedFieldText(entry.LastName);
}

void ExportSakai(Course& course, const UploadRequest& request) {
    ClearRosterRecords(course);
    LoadSakaiRoster(course);
    if (course.RosterIDCount < 1) {
        ReportNoStudents(course, "Sakai");
        return;
    }
    UploadText up(course, request, "Cumulative");
    up.text = "Student ID,Student Name";
    for (int s : up.Columns()) up.text += "," + Trim(up.Label(s));
    up.EndLine();
    for (const RosterRec& entry : course.Roster) {
        const std::string id = Trim(entry.StudentID);
        if (id.empty()) continue;
        const int k = up.FindStudent(id);
        up.text += up.Unquoted(id) + "," + GetSakaiStudentName(course, id) + "\"";
        // A student without a gradebook row keeps every field of the header, its scores empty.
        for (int s : up.Columns()) up.text += k > 0 ? "," + PlainNumber(up.Score(k, s)) : ",";
        up.EndLine();
    }
    FinishUpload(course, request, kUploadFileName, up.text, "Wrote upload file: ");
}

}  // namespace velmora
