#include "cms/Sakai.h"

#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kGradebookFile = "sakaigradebook.csv";

constexpr DownloadFormat kDownload{kGradebookFile, ',', {}, 0};

struct Columns {
    int StudentID = -1;
    int LastName = -1;
    int FirstName = -1;
    std::size_t HeaderFields = 0;
};

// "Student Name" holds "last, first": unquoted, its comma has cut it into two fields, the last
// name and then the first name. A header without "Student ID" is not a Sakai gradebook's.
bool ApplyHeader(const RecordFields& fields, Columns& c) {
    c.HeaderFields = fields.Count();
    for (int at = 0; fields.Has(at); ++at) {
        const std::string key = UpperCase(fields.Cell(at));
        if (key == "STUDENT ID") {
            c.StudentID = at;
        } else if (key == "STUDENT NAME") {
            c.LastName = at;
            c.FirstName = at + 1;
        }
    }
    return c.StudentID >= 0;
}

// A quoted "Student Name" that holds a comma is the whole name in one field: the last name
// before its last comma (a last name such as "Smith, Jr" keeps its own), the first name after
// it. Otherwise a row with more fields than the header has its name in two (the unquoted
// layout, also with every field quoted), and a row of the header's fields a last name only.
// False when the line is too short for the name.
bool TakeName(const RecordFields& fields, const Columns& c, DownloadRow& row) {
    if (c.LastName < 0) return true;
    if (!fields.Has(c.LastName)) return false;
    const std::string name = fields.Cell(c.LastName);
    if (!fields.Quoted(c.LastName) || (name.find(',') == std::string::npos && fields.Count() > c.HeaderFields)) {
        if (!fields.Has(c.FirstName)) return false;
        row.FirstName = fields.Cell(c.FirstName);
        row.LastName = name;
        return true;
    }
    const std::size_t comma = name.rfind(',');
    row.LastName = Trim(std::string_view(name).substr(0, comma));
    if (comma != std::string::npos) row.FirstName = Trim(std::string_view(name).substr(comma + 1));
    return true;
}

// A line without an ID, or too short for the columns, is no student.
RowOutcome TakeStudent(const RecordFields& fields, const Columns& c, DownloadRow& row) {
    row.ID = fields.Id(c.StudentID);
    if (row.ID.empty() || !TakeName(fields, c, row)) return RowOutcome::Unread;
    return RowOutcome::Student;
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
    Columns c;
    RosterRead read = ReadRosterDownload(
        course, kDownload, kDownloadRowCapacity,
        [&](const RecordFields& header) { return ApplyHeader(header, c); },
        [&](const RecordFields& fields, DownloadRow& row) { return TakeStudent(fields, c, row); });
    TakeRosterRead(course, read, [&] { RosterNotFound(course); });
}

std::string GetSakaiStudentName(Course& course, std::string_view studentId) {
    const int i = FindRosterStudent(course, studentId, false);
    if (i < 0) return std::string(studentId);
    const RosterRec& entry = course.Roster[static_cast<std::size_t>(i)];
    std::string name = "\"";
    name += QuotedFieldText(entry.FirstName);
    name += ',';
    name += QuotedFieldText(entry.LastName);
    return name;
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
    for (int s : up.Columns()) up.text += ',' + Trim(up.Label(s));
    up.EndLine();
    for (const RosterRec& entry : course.Roster) {
        const std::string id = Trim(entry.StudentID);
        if (id.empty()) continue;
        const int k = up.FindStudent(id);
        up.text += up.Unquoted(id) + "," + GetSakaiStudentName(course, id) + "\"";
        // A student without a gradebook row keeps every field of the header, its scores empty.
        for (int s : up.Columns()) {
            up.text += ',';
            if (k > 0) up.text += PlainNumber(up.Score(k, s));
        }
        up.EndLine();
    }
    FinishUpload(course, request, kUploadFileName, up.text, "Wrote upload file: ");
}

}  // namespace velmora
