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
};

// Headings are compared with only spaces trimmed: a heading in double quotes is not known.
// "Student Name" holds "last, first", so it spans two fields once the quotes are gone.
void ApplyHeader(std::string_view header, Columns& c) {
    const std::vector<std::string_view> fields = SplitAt(header, ',');
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string key = UpperCase(Trim(fields[i]));
        const int at = static_cast<int>(i);
        if (key == "STUDENT ID") {
            c.StudentID = at;
        } else if (key == "STUDENT NAME") {
            c.LastName = at;
            c.FirstName = at + 1;
        }
    }
}

// A line without an ID is skipped; without an ID column the read fails.
void TakeRow(std::string_view line, const Columns& c, std::vector<DownloadRow>& rows, RowLimit& limit) {
    if (IsBlank(line)) return;
    const std::string text = RemoveChar(line, '"');
    const std::vector<std::string_view> fields = SplitAt(text, ',');
    DownloadRow row;
    row.ID = Trim(FieldAt(fields, c.StudentID));
    if (row.ID.empty()) return;
    if (c.FirstName >= 0) row.FirstName = Trim(FieldAt(fields, c.FirstName));
    if (c.LastName >= 0) row.LastName = Trim(FieldAt(fields, c.LastName));
    if (limit.Room(static_cast<int>(rows.size()))) rows.push_back(std::move(row));
}

// The fallback: the file as one line read, cut at its line feeds.
void ReadGradebookByLf(std::string_view bytes, std::vector<DownloadRow>& rows, RowLimit& limit) {
    rows.clear();
    const std::optional<std::string_view> line = FirstLine(bytes);
    if (!line) return;
    const std::vector<std::string_view> pieces = SplitAt(*line, '\n');
    if (pieces.size() < 2) return;
    Columns c;
    ApplyHeader(pieces[0], c);
    for (std::size_t i = 1; i < pieces.size(); ++i) TakeRow(pieces[i], c, rows, limit);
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
    const std::optional<std::string> bytes = ReadDownload(course, kGradebookFile);
    if (!bytes) return RosterNotFound(course);
    const std::vector<std::string_view> lines = SplitLines(*bytes);
    if (lines.empty()) return RosterNotFound(course);
    std::vector<DownloadRow> rows;
    RowLimit limit(course, kGradebookFile, kDownloadRowCapacity);
    try {
        // Sakai reads line by line first; the single read cut at line feeds is the fallback.
        Columns c;
        ApplyHeader(lines[0], c);
        for (std::size_t i = 1; i < lines.size(); ++i) TakeRow(lines[i], c, rows, limit);
        if (rows.empty()) ReadGradebookByLf(*bytes, rows, limit);
    } catch (const DownloadReadError&) {
        return RosterNotFound(course);
    }
    if (rows.empty()) return RosterNotFound(course);
    TakeIntoRoster(course, rows);
}

std::string GetSakaiStudentName(Course& course, std::string_view studentId) {
    const int i = FindRosterStudent(course, studentId, false);
    if (i < 0) return std::string(studentId);
    const RosterRec& entry = course.Roster[static_cast<std::size_t>(i)];
    return "\"" + entry.FirstName + "," + entry.LastName;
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
        up.text += id + "," + GetSakaiStudentName(course, id) + "\"";
        // A student without a gradebook row keeps every field of the header, its scores empty.
        for (int s : up.Columns()) up.text += k > 0 ? "," + PlainNumber(up.Score(k, s)) : ",";
        up.EndLine();
    }
    FinishUpload(course, request, kUploadFileName, up.text, "Wrote upload file: ");
}

}  // namespace velmora
