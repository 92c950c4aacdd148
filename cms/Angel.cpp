#include "cms/Angel.h"

#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kGradebookFile = "gradebook.csv";

// Columns by position: last name, first name, user ID. An empty line is skipped; a line without
// a user ID is no student and is listed as unread. headerFields: how many fields the header has.
void TakeRow(std::string_view line, std::size_t headerFields, std::vector<DownloadRow>& rows,
             RowLimit& limit, UnreadLines& unread) {
    if (IsEmptyRecord(line, ',')) return;
    const std::vector<std::string> fields = SplitFields(line, ',', headerFields);
    DownloadRow row{Cell(fields, 2), Cell(fields, 1), Cell(fields, 0)};
    if (row.ID.empty()) return unread.Add(line);
    if (limit.Room(static_cast<int>(rows.size()))) rows.push_back(std::move(row));
}

std::string DownloadNeeded() { return DownloadNeededText("Angel", kGradebookFile) + "\r\n" + ManualLine(); }

void RosterNotFound(Course& course) {
    ShowRosterNotFound(course, "Angel Roster not found",
                       "Uploading your Quillora scores into Angel format requires that your course "
                       "gradebook has already been imported from "
                       "Angel into your Quillora course folder. Please run 'Rostrafin' to import "
                       "your gradebook prior to exporting scores from Velmora.\r\n" + ManualLine(),
                       DownloadNeeded());
    course.RosterIDCount = 0;
}

// The line-by-line reader: the header line is dropped. With no row it says so itself, whether
// or not the import tool is present.
void ReadGradebookByLine(Course& course, std::string_view bytes, std::vector<DownloadRow>& rows,
                         RowLimit& limit, UnreadLines& unread) {
    rows.clear();
    unread.Clear();
    const std::vector<std::string_view> records = DownloadRecords(bytes, ',');
    try {
        const std::size_t headerFields = records.empty() ? 0 : SplitFields(records[0], ',').size();
        for (std::size_t i = 1; i < records.size(); ++i)
            TakeRow(records[i], headerFields, rows, limit, unread);
    } catch (const DownloadReadError&) {
        rows.clear();
    }
    if (rows.empty()) {
        ShowRosterNotFound(course, "Angel Roster not found", DownloadNeeded(), DownloadNeeded());
        course.RosterIDCount = 0;
    }
}

}  // namespace

void LoadAngelRoster(Course& course) {
    ClearRosterRecords(course);
    const Download download = ReadDownload(course, kGradebookFile, ',');
    if (download.Refused) {
        course.RosterIDCount = 0;
        return;
    }
    if (!download.Text) return RosterNotFound(course);
    const std::string& text = *download.Text;
    std::vector<DownloadRow> rows;
    RowLimit limit(course, kGradebookFile, kDownloadRowCapacity);
    UnreadLines unread(kGradebookFile, text, download.FirstLine);
    try {
        // Only the last line read counts: the whole file when its lines end in bare line feeds.
        const std::vector<DownloadLine> lines = DownloadLines(text, ',');
        if (!lines.empty() && !IsBlank(lines.back().Text)) {
            const std::vector<std::string_view>& pieces = lines.back().Records;
            const std::size_t headerFields = SplitFields(pieces[0], ',').size();
            for (std::size_t i = 1; i < pieces.size(); ++i)
                TakeRow(pieces[i], headerFields, rows, limit, unread);
        }
    } catch (const DownloadReadError&) {
        return RosterNotFound(course);
    }
    if (rows.empty()) {
        ReadGradebookByLine(course, text, rows, limit, unread);
        if (rows.empty()) return;
    }
    unread.Show(course);
    TakeIntoRoster(course, rows);
}

void ExportAngel(Course& course, const UploadRequest& request) {
    LoadAngelRoster(course);
    if (course.RosterIDCount < 1) {
        ReportNoStudents(course, "angel");
        return;
    }
    UploadText up(course, request, "Total");
    up.AddHeader("Name,User ID", ",");
    for (const RosterRec& entry : course.Roster) {
        if (IsBlank(entry.StudentID)) continue;
        const int k = up.FindStudent(entry.StudentID);
        up.text += "\"" + QuotedFieldText(entry.LastName) + "," + QuotedFieldText(entry.FirstName) +
                   "\"," + up.Unquoted(entry.StudentID);
        for (int s : up.Columns()) up.text += k > 0 ? ", " + PlainNumber(up.Score(k, s)) + " " : ", 0";
        up.EndLine();
    }
    FinishUpload(course, request, kUploadFileName, up.text, "Wrote data to file ");
}

}  // namespace velmora
