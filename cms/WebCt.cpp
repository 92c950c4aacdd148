#include "cms/WebCt.h"

#include <algorithm>

#include "core/Numbers.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kClassFile = "class.txt";

constexpr DownloadFormat kDownload{kClassFile, ',', {}, 0};

// A record of the class file split as it has always been read, held to the class file's array
// bound: fields beyond it are joined into the last one with ":", and one trailing empty field
// is dropped. Double quotes are dropped, line breaks in a field read as spaces (dropped in the
// user ID, idColumn). Returns the last index, -1 when the record gives nothing.
int ClassFields(const RecordFields& record, std::vector<std::string>& fields, int bound,
                int idColumn) {
    fields.clear();
    for (int i = 0; record.Has(i); ++i) fields.push_back(record.Text(i, i != idColumn));
    const auto size = static_cast<std::size_t>(bound) + 1;
    if (fields.size() > size) {
        for (std::size_t i = size; i < fields.size(); ++i) fields[size - 1] += ":" + fields[i];
        fields.resize(size);
    }
    if (!fields.empty() && fields.back().empty()) fields.pop_back();
    return static_cast<int>(fields.size()) - 1;
}

// A cut line of the upload split again: as the class file's fields, without quotes.
int SplitClassLine(std::string_view line, std::vector<std::string>& fields, int bound) {
    RecordFields record;
    record.Split(line, ',');
    return ClassFields(record, fields, bound, -1);
}

struct Columns {
    int LastName = -1;
    int FirstName = -1;
    int UserID = -1;
};

// The first field of the header named "Last Name", "First Name" and "User ID" (trimmed, any
// case) gives each column; -1 for a column the header lacks.
Columns FindColumns(const std::vector<std::string>& fields) {
    Columns c;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        const int at = static_cast<int>(i);
        if (c.LastName < 0 && IsSameText(field, "Last Name")) c.LastName = at;
        if (c.FirstName < 0 && IsSameText(field, "First Name")) c.FirstName = at;
        if (c.UserID < 0 && IsSameText(field, "User ID")) c.UserID = at;
    }
    return c;
}

// Where a missing column is looked for instead: the user ID in the third field, the names in
// the first.
Columns WithFallbacks(Columns c) {
    if (c.UserID < 0) c.UserID = 2;
    if (c.LastName < 0) c.LastName = 0;
    if (c.FirstName < 0) c.FirstName = 0;
    return c;
}

// A field of a split line; a field the line does not have reads as empty (never as what an
// earlier line left in the array).
std::string FieldOrEmpty(const std::vector<std::string>& fields, int last, int index) {
    return index >= 0 && index <= last ? fields[static_cast<std::size_t>(index)] : std::string();
}

void ShowWebCtRosterNotFound(Course& course) {
    ShowRosterNotFound(
        course, "WebCT Roster not found",
        "Uploading your Quillora scores into WebCT requires that your course gradebook has already "
        "been imported from "
        "WebCT into your Quillora course folder. Please run 'Rostrafin' to import your gradebook "
        "prior to exporting scores from Velmora.\r\n" + ManualLine(),
        DownloadNeededText("WebCT", kClassFile) + "\r\n" + ManualLine());
}

}  // namespace

void LoadWebCtRoster(Course& course) {
    course.RosterIDCount = 0;
    Columns c;
    std::vector<std::string> fields;
    bool anyUserId = false;  // a field longer than one character at the user-ID position
    RosterRead read = ReadRosterDownload(
        course, kDownload, kDownloadRowCapacity,
        [&](const RecordFields& header) {
            const int last = ClassFields(header, fields, kWebCtClassFieldBound, -1);
            const Columns found = FindColumns(fields);
            if (found.UserID < 0) ShowNotice(course, "Unable to find UserID field using LastName");
            if (found.LastName < 0)
                ShowNotice(course, "Unable to find Last Name field in class.txt using LastName");
            if (found.FirstName < 0)
                ShowNotice(course, "Unable to find First Name field in class.txt using LastName");
            c = WithFallbacks(found);
            anyUserId = FieldOrEmpty(fields, last, c.UserID).size() > 1;
            return true;
        },
        [&](const RecordFields& record, DownloadRow& row) {
            const int last = ClassFields(record, fields, kWebCtClassFieldBound, c.UserID);
            row.ID = FieldOrEmpty(fields, last, c.UserID);
            row.FirstName = FieldOrEmpty(fields, last, c.FirstName);
            row.LastName = FieldOrEmpty(fields, last, c.LastName);
            // No user ID (also a line too short to have one): no student, and its upload line
            // gets no grades either. A user ID of one character keeps no student in the roster
            // but is still looked up for the upload, which is made from the class file's lines.
            if (row.ID.size() <= 1) return IsBlank(row.ID) ? RowOutcome::Unread : RowOutcome::Passed;
            anyUserId = true;
            return RowOutcome::Student;
        });
    if (read.Status == DownloadStatus::Refused) return;
    if (!anyUserId) {
        ShowWebCtRosterNotFound(course);
        course.RosterIDCount = 0;
        return;
    }
    // Rows in ascending last-name order by character code; among equal last names a later line
    // comes first.
    std::reverse(read.Rows.begin(), read.Rows.end());
    std::stable_sort(read.Rows.begin(), read.Rows.end(),
                     [](const DownloadRow& a, const DownloadRow& b) { return a.LastName < b.LastName; });
    read.Unread.Show(course);
    TakeIntoRoster(course, read.Rows);
}

WebCtClassFile ReadWebCtClassFile(Course& course) {
    WebCtClassFile file;
    Columns c;
    int m = 0;
    std::vector<std::string> fields;
    bool header = true;
    UnreadLines unread(kClassFile);
    const auto take = [&](const RecordFields& record) {
        const int last = ClassFields(record, fields, kWebCtUploadFieldBound, header ? -1 : c.UserID);
        const bool wasHeader = header;
        header = false;
        // A line too short to reach every column the upload needs, or without a user ID, has
        // no upload line: it would upload no grades.
        if (last < m || (!wasHeader && IsBlank(fields[static_cast<std::size_t>(c.UserID)])))
            return wasHeader ? RowOutcome::Passed : RowOutcome::Unread;
        // The fields go back as split, unquoted: what could split the line or shift its
        // columns (a comma, a double quote, CR, LF) is left out, so "Smith, Jr" keeps its
        // column as Smith Jr.
        std::string cut = UnquotedFieldText(fields[0], ',');
        for (int i = 1; i <= m; ++i)
            cut += ',' + UnquotedFieldText(fields[static_cast<std::size_t>(i)], ',');
        file.Lines.push_back(std::move(cut));
        return RowOutcome::Student;
    };
    const DownloadStatus status = ReadDownloadRecords(
        course, kDownload, unread,
        [&](const RecordFields& record) {
            ClassFields(record, fields, kWebCtClassFieldBound, -1);
            c = WithFallbacks(FindColumns(fields));
            file.UserIDCol = c.UserID;
            m = std::max({c.UserID, c.LastName, c.FirstName});
            take(record);
            return true;
        },
        take);
    if (status == DownloadStatus::Refused) {
        file.Count = 0;
        return file;
    }
    if (status == DownloadStatus::Missing) {
        ShowNotice(course,
                   "Exporting in WebCT format requires the grade book to be downloaded and placed in "
                   "the main directory with name " +
                       std::string(kClassFile) + ".\r\n" + ManualLine());
        file.Count = 0;
        return file;
    }
    file.Count = static_cast<int>(file.Lines.size()) - 1;
    // Without a student line the writer says so instead.
    if (file.Count >= 1) unread.Show(course);
    return file;
}

std::string GetWebCtUserId(Course& course, std::string_view line, int userIdCol) {
    std::vector<std::string> fields;
    const int last = SplitClassLine(line, fields, kWebCtUploadFieldBound);
    if (last < userIdCol) {
        ShowNotice(course, "Unable to convert username:" + std::string(line));
        return {};
    }
    return fields[static_cast<std::size_t>(userIdCol)];
}

void ExportWebCt(Course& course, const UploadRequest& request) {
    const WebCtClassFile file = ReadWebCtClassFile(course);
    if (file.Count < 1) {
        ReportNoStudents(course, "WebCT");
        return;
    }
    UploadText up(course, request, "Total");
    up.AddHeader(file.Lines[0], ",");
    for (int j = 1; j <= file.Count; ++j) {
        const std::string& line = file.Lines[static_cast<std::size_t>(j)];
        const int k = up.FindStudent(GetWebCtUserId(course, line, file.UserIDCol));
        up.text += line;
        for (int s : up.Columns()) {
            if (k > 0) up.text += ", " + PlainNumber(up.Score(k, s)) + " ";
            else if (s != 0) up.text += ",  ";  // no empty field for the total
        }
        up.EndLine();
    }
    FinishUpload(course, request, kUploadFileName, up.text, "Wrote upload file: ");
}

}  // namespace velmora
