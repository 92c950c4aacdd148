#include "cms/D2L.h"

#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kGradesExport = "gradesexport.csv";

constexpr DownloadFormat kDownload{kGradesExport, ',', kUtf8Mark, 0};

struct Columns {
    int Username = -1;
    int LastName = -1;
    int FirstName = -1;
};

// A header of fewer than three fields names nothing.
bool ApplyHeader(const RecordFields& fields, Columns& c) {
    if (fields.Count() < 3) return true;
    for (int at = 0; fields.Has(at); ++at) {
        const std::string key = UpperCase(fields.Cell(at));
        if (key == "USERNAME") c.Username = at;
        else if (key == "LAST NAME") c.LastName = at;
        else if (key == "FIRST NAME") c.FirstName = at;
    }
    return true;
}

// A student is a line with a username: a line without one, or too short for a column the
// header names, is no student; every line of a download whose header names no Username column
// is left out, so such a download reads as no roster at all (an upload of usernames cannot be
// made from it).
RowOutcome TakeStudent(const RecordFields& fields, const Columns& c, DownloadRow& row) {
    for (int at : {c.Username, c.LastName, c.FirstName}) {
        if (at >= 0 && !fields.Has(at)) return RowOutcome::Unread;
    }
    if (c.Username >= 0) row.ID = fields.Id(c.Username);
    if (c.FirstName >= 0) row.FirstName = fields.Cell(c.FirstName);
    if (c.LastName >= 0) row.LastName = fields.Cell(c.LastName);
    return row.ID.empty() ? RowOutcome::Unread : RowOutcome::Student;
}

void ShowD2LRosterNotFound(Course& course) {
    const std::string closing = "\r\n\r\n" + SessionsWithoutDownloadText(kGradesExport);
    ShowRosterNotFound(
        course, "Desire2Learn Roster not found",
        "To integrate Quillora with your Desire2Learn system, \r\n"
        "Please run 'Rostrafin' to import your Desire2Learn gradebook prior to exporting scores "
        "from Velmora." + closing,
        "To integrate Quillora with your Desire2Learn system, you must download your Desire2Learn "
        "Gradebook and place a copy in your course folder with the filename \"" +
            std::string(kGradesExport) + "\"." + closing);
}

void RosterNotFound(Course& course) {
    ShowD2LRosterNotFound(course);
    course.RosterIDCount = 0;
}

// "10/01/2008" becomes "10_01_2008".
std::string ColumnTitle(std::string label) {
    for (char& ch : label) {
        if (ch == '/' || ch == '\\') ch = '_';
    }
    return Trim(label) + " Points Grade";
}

}  // namespace

void LoadD2LRoster(Course& course) {
    Columns c;
    RosterRead read = ReadRosterDownload(
        course, kDownload, kDownloadRowCapacity,
        [&](const RecordFields& header) { return ApplyHeader(header, c); },
        [&](const RecordFields& fields, DownloadRow& row) { return TakeStudent(fields, c, row); });
    TakeRosterRead(course, read, [&] { RosterNotFound(course); });
}

void ExportD2L(Course& course, const UploadRequest& request) {
    ClearRosterRecords(course);
    LoadD2LRoster(course);
    if (course.RosterIDCount < 1) {
        ReportNoStudents(course, "Desire2Learn");
        return;
    }
    UploadText up(course, request, "Total");
    up.text = "username";
    for (int s : up.Columns()) up.text += ", " + ColumnTitle(up.Label(s));
    up.text += ", End-of-Line Indicator";
    up.EndLine();
    for (const RosterRec& entry : course.Roster) {
        const std::string id = Trim(entry.StudentID);
        if (id.empty()) continue;
        const int k = up.FindStudent(id);
        up.text += up.Unquoted(id);
        // A student without a gradebook row keeps every field of the header, its scores empty.
        for (int s : up.Columns()) {
            up.text += ',';
            if (k > 0) up.text += PaddedNumber(up.Score(k, s));
        }
        up.text += ",#\r\n";
    }
    FinishUpload(course, request, kUploadFileName, up.text, "Wrote upload file: ");
}

}  // namespace velmora
