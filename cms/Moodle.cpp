#include "cms/Moodle.h"

#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

// Every column is looked for in the first field unless the header names it.
struct Columns {
    int FirstName = 0;
    int Surname = 0;
    int StudentID = 0;
    std::size_t HeaderFields = 0;  // how many fields the header has
};

// Any heading that holds the word EMAIL names the ID column; a later heading overrides.
void ApplyHeader(std::string_view header, Columns& c) {
    const std::vector<std::string> fields = SplitFields(header, '\t');
    c.HeaderFields = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int at = static_cast<int>(i);
        const std::string key = UpperCase(Cell(fields, at));
        if (key == "FIRST NAME") c.FirstName = at;
        else if (key == "SURNAME") c.Surname = at;
        else if (key.find("EMAIL") != std::string::npos) c.StudentID = at;
    }
}

// A line is taken when its first field is not blank, whatever the columns; an empty line is
// skipped, any other line without a first field is listed as unread.
void TakeRow(Course& course, std::string_view line, const Columns& c, RowLimit& limit,
             UnreadLines& unread) {
    if (IsEmptyRecord(line, '\t')) return;
    const std::vector<std::string> fields = SplitFields(line, '\t', c.HeaderFields);
    if (Cell(fields, 0).empty()) return unread.Add(line);
    DownloadRow row{Cell(fields, c.StudentID), Cell(fields, c.FirstName), Cell(fields, c.Surname)};
    if (limit.Room(course.RosterCount)) PutRosterRow(course, row);
}

// The line-by-line reader, for a file with CR LF line ends. Fewer than two students, or a
// failure, leave RosterCount at 0 without a message (the caller reports).
void ReadMoodleRosterByLine(Course& course, std::string_view bytes, RowLimit& limit,
                            UnreadLines& unread) {
    const std::vector<std::string_view> lines = DownloadRecords(bytes, '\t');
    if (!lines.empty()) {
        ClearRosterRecords(course);
        try {
            Columns c;
            if (!IsBlank(lines[0])) ApplyHeader(lines[0], c);
            for (std::size_t i = 1; i < lines.size(); ++i)
                TakeRow(course, lines[i], c, limit, unread);
        } catch (const DownloadReadError&) {
            course.RosterCount = 0;
            return;
        }
    }
    if (course.RosterCount < 2) course.RosterCount = 0;
    else course.RosterIDCount = course.RosterCount;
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
    const Download download = ReadDownload(course, kMoodleRosterFile, '\t');
    if (download.Refused) {
        course.RosterCount = 0;
        ReindexRoster(course);
        return;
    }
    if (!download.Text) return RosterNotFound(course);
    const std::string& text = *download.Text;
    const std::vector<DownloadLine> lines = DownloadLines(text, '\t');
    if (lines.empty()) return RosterNotFound(course);  // an empty file holds no row
    UnreadLines unread(kMoodleRosterFile, text, download.FirstLine);
    {
        ClearRosterRecords(course);
        RowLimit limit(course, kMoodleRosterFile, kDirectRosterCapacity);
        const std::vector<std::string_view>& pieces = lines[0].Records;
        if (pieces.size() > 1) {
            try {
                Columns c;
                ApplyHeader(pieces[0], c);
                for (std::size_t i = 1; i < pieces.size(); ++i)
                    TakeRow(course, pieces[i], c, limit, unread);
            } catch (const DownloadReadError&) {
                return RosterNotFound(course);
            }
        } else {
            ReadMoodleRosterByLine(course, text, limit, unread);
        }
    }
    // A single student counts as no roster.
    if (course.RosterCount < 2) return RosterNotFound(course);
    unread.Show(course);
    course.RosterIDCount = course.RosterCount;
    ReindexRoster(course);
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
