#include "cms/Moodle.h"

#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr DownloadFormat kDownload{kMoodleRosterFile, '\t', {}, 0};

// Every column is looked for in the first field unless the header names it.
struct Columns {
    int FirstName = 0;
    int Surname = 0;
    int StudentID = 0;
};

// Any heading that holds the word EMAIL names the ID column; a later heading overrides.
bool ApplyHeader(const RecordFields& fields, Columns& c) {
    for (int at = 0; fields.Has(at); ++at) {
        const std::string key = UpperCase(fields.Cell(at));
        if (key == "FIRST NAME") c.FirstName = at;
        else if (key == "SURNAME") c.Surname = at;
        else if (key.find("EMAIL") != std::string::npos) c.StudentID = at;
    }
    return true;
}

// The roster's entries read so far stay; RosterIDCount keeps its value.
void RosterNotFound(Course& course) {
    ShowRosterNotFound(
        course, "File Not Found",
        "Uploading your Quillora scores into Moodle requires that your course gradebook has "
        "already been imported from Moodle into your Quillora course folder. Please run "
        "'Rostrafin' to import your Moodle gradebook prior to exporting scores from Velmora.\r\n" +
            ManualLine(),
        DownloadNeededText("Moodle {Ver 1.6, 1.8}", kMoodleRosterFile) + "\r\n" + ManualLine());
    course.RosterCount = 0;
    ReindexRoster(course);
}

}  // namespace

void LoadMoodleRoster(Course& course) {
    Columns c;
    RosterRead read = ReadRosterDownload(
        course, kDownload, kDirectRosterCapacity,
        [&](const RecordFields& header) { return ApplyHeader(header, c); },
        // A line is a student when its first field is not blank and it reaches the columns, with a
        // user ID.
        [&](const RecordFields& fields, DownloadRow& row) {
            return StudentFromColumns(fields, c.StudentID, c.FirstName, c.Surname, 0, row);
        });
    if (read.Status == DownloadStatus::Refused) {
        course.RosterCount = 0;
        ReindexRoster(course);
        return;
    }
    if (read.Status != DownloadStatus::Read) return RosterNotFound(course);
    ClearRosterRecords(course);
    PutIntoRoster(course, read.Rows);
    // A single student counts as no roster.
    if (course.RosterCount < 2) return RosterNotFound(course);
    read.Unread.Show(course);
    course.RosterIDCount = course.RosterCount;
}

void ExportMoodle(Course& course, const UploadRequest& request) {
    LoadMoodleRoster(course);
    if (course.RosterCount < 1) {
        ReportNoStudents(course, "Moodle");
        return;
    }
    UploadText up(course, request, "Total", '\t');
    up.AddHeader("First name\tSurname\tID number", "\t");
    up.AddDirectRosterRows(UploadText::NameOrder::FirstLastID);
    FinishUpload(course, request, kMoodleUploadFile, up.text, "Wrote upload file: ");
}

}  // namespace velmora
