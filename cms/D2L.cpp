#include "cms/D2L.h"

#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kGradesExport = "gradesexport.csv";

struct Columns {
    int Username = -1;
    int LastName = -1;
    int FirstName = -1;
    std::size_t HeaderFields = 0;  // how many fields the header has
};

// A header of fewer than three fields names nothing.
void ApplyHeader(std::string_view header, Columns& c) {
    const std::vector<std::string> fields = SplitFields(header, ',');
    c.HeaderFields = fields.size();
    if (fields.size() < 3) return;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int at = static_cast<int>(i);
        const std::string key = UpperCase(Cell(fields, at));
        if (key == "USERNAME") c.Username = at;
        else if (key == "LAST NAME") c.LastName = at;
        else if (key == "FIRST NAME") c.FirstName = at;
    }
}

// A student is a line with a username: a line without one is listed as unread, and every line
// of a download whose header names no Username column is left out, so such a download reads as
// no roster at all (an upload of usernames cannot be made from it).
void TakeRow(std::string_view line, const Columns& c, std::vector<DownloadRow>& rows,
             RowLimit& limit, UnreadLines& unread) {
    if (IsEmptyRecord(line, ',')) return;
    const std::vector<std::string> fields = SplitFields(line, ',', c.HeaderFields);
    const auto field = [&](int at) { return at >= 0 ? Cell(fields, at) : std::string(); };
    DownloadRow row{field(c.Username), field(c.FirstName), field(c.LastName)};
    if (row.ID.empty()) return unread.Add(line);
    if (limit.Room(static_cast<int>(rows.size()))) rows.push_back(std::move(row));
}

// The line-by-line reader (the UTF-8 marks are gone already); a failure leaves no row.
void ReadGradesExportByLine(Course& course, std::string_view text, std::vector<DownloadRow>& rows,
                            UnreadLines& unread) {
    rows.clear();
    unread.Clear();
    Columns c;
    RowLimit limit(course, kGradesExport, kDownloadRowCapacity);
    const std::vector<std::string_view> records = DownloadRecords(text, ',');
    try {
        if (!records.empty() && !IsBlank(records[0]))
            ApplyHeader(RemoveMark(records[0], kUtf16LeMark), c);
        for (std::size_t i = 1; i < records.size(); ++i)
            TakeRow(records[i], c, rows, limit, unread);
    } catch (const DownloadReadError&) {
        rows.clear();
    }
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
    const Download download = ReadDownload(course, kGradesExport, ',');
    if (download.Refused) {
        course.RosterIDCount = 0;
        return;
    }
    if (!download.Text) return RosterNotFound(course);
    // A UTF-8 byte-order mark goes wherever it stands.
    const std::string text = RemoveMark(*download.Text, kUtf8Mark);
    std::vector<DownloadRow> rows;
    Columns c;
    RowLimit limit(course, kGradesExport, kDownloadRowCapacity);
    UnreadLines unread(kGradesExport, text, download.FirstLine);
    try {
        const std::vector<DownloadLine> lines = DownloadLines(text, ',');
        if (!lines.empty() && !IsEmptyRecord(lines[0].Text, ',')) {
            const std::vector<std::string_view>& pieces = lines[0].Records;
            if (!IsEmptyRecord(pieces[0], ',')) ApplyHeader(pieces[0], c);
            for (std::size_t i = 1; i < pieces.size(); ++i)
                TakeRow(pieces[i], c, rows, limit, unread);
        }
    } catch (const DownloadReadError&) {
        return RosterNotFound(course);
    }
    if (rows.empty()) ReadGradesExportByLine(course, text, rows, unread);
    if (rows.empty()) return RosterNotFound(course);
    unread.Show(course);
    TakeIntoRoster(course, rows);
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
        for (int s : up.Columns()) up.text += k > 0 ? "," + PaddedNumber(up.Score(k, s)) : ",";
        up.text += ",#\r\n";
    }
    FinishUpload(course, request, kUploadFileName, up.text, "Wrote upload file: ");
}

}  // namespace velmora
