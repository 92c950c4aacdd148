#include "cms/WebCt.h"

#include <algorithm>

#include "core/Numbers.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kClassFile = "class.txt";

// The class file as pieces: each line read is cut at its line feeds, so a file with bare-LF
// line ends is still taken line by line; a quoted field is never cut. The header is the first
// piece of the first line; the rows are the further pieces that are not empty (a blank line, or
// a row of empty cells as spreadsheets leave them, is no student and no upload line).
struct ClassFilePieces {
    bool AnyLine = false;
    std::string_view Header;
    std::vector<std::string_view> Rows;
};

ClassFilePieces PiecesOf(std::string_view text) {
    ClassFilePieces pieces;
    const std::vector<DownloadLine> lines = DownloadLines(text, ',');
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string_view>& cut = lines[i].Records;
        for (std::size_t j = 0; j < cut.size(); ++j) {
            if (i == 0 && j == 0) {
                pieces.AnyLine = true;
                pieces.Header = cut[j];
            } else if (!IsEmptyRecord(cut[j], ',')) {
                pieces.Rows.push_back(cut[j]);
            }
        }
    }
    return pieces;
}

// Splits a piece of the class file as every download is split, so a quote that opens no field
// (O"Brien, Bob "Bobby) is text and the line keeps its columns, and holds the result to the
// class file's array bound: fields beyond it are joined into the last one with ":", and one
// trailing empty field is dropped. Double quotes left in a value are dropped, as the class file
// has always had them dropped. Returns the last index, -1 when the piece gives nothing.
int SplitClassLine(std::string_view piece, std::size_t headerFields,
                   std::vector<std::string>& fields, int bound) {
    fields = SplitFields(piece, ',', headerFields);
    for (std::string& field : fields) field = RemoveChar(field, '"');
    const auto size = static_cast<std::size_t>(bound) + 1;
    if (fields.size() > size) {
        for (std::size_t i = size; i < fields.size(); ++i) fields[size - 1] += ":" + fields[i];
        fields.resize(size);
    }
    if (fields.back().empty()) fields.pop_back();
    return static_cast<int>(fields.size()) - 1;
}

struct Columns {
    int LastName = -1;
    int FirstName = -1;
    int UserID = -1;
    std::size_t HeaderFields = 0;  // how many fields the header has
};

// The first field of the header named "Last Name", "First Name" and "User ID" (trimmed, any
// case) gives each column; -1 for a column the header lacks.
Columns FindColumns(std::string_view header) {
    std::vector<std::string> fields;
    const int last = SplitClassLine(header, 0, fields, kWebCtClassFieldBound);
    Columns c;
    c.HeaderFields = SplitFields(header, ',').size();
    for (int i = 0; i <= last; ++i) {
        const std::string& field = fields[static_cast<std::size_t>(i)];
        if (c.LastName < 0 && IsSameText(field, "Last Name")) c.LastName = i;
        if (c.FirstName < 0 && IsSameText(field, "First Name")) c.FirstName = i;
        if (c.UserID < 0 && IsSameText(field, "User ID")) c.UserID = i;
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
    const Download download = ReadDownload(course, kClassFile, ',');
    if (!download.Text) {
        if (!download.Refused) ShowWebCtRosterNotFound(course);
        course.RosterIDCount = 0;
        return;
    }
    const ClassFilePieces pieces = PiecesOf(*download.Text);
    std::vector<std::string> fields;
    bool anyUserId = false;  // a field longer than one character at the user-ID position
    std::vector<DownloadRow> rows;
    UnreadLines unread(kClassFile, *download.Text, download.FirstLine);

    if (pieces.AnyLine) {
        const Columns found = FindColumns(pieces.Header);
        if (found.UserID < 0) ShowNotice(course, "Unable to find UserID field using LastName");
        if (found.LastName < 0) ShowNotice(course, "Unable to find Last Name field in class.txt using LastName");
        if (found.FirstName < 0) ShowNotice(course, "Unable to find First Name field in class.txt using LastName");
        const Columns c = WithFallbacks(found);

        const int headerLast = SplitClassLine(pieces.Header, 0, fields, kWebCtClassFieldBound);
        anyUserId = FieldOrEmpty(fields, headerLast, c.UserID).size() > 1;

        RowLimit limit(course, kClassFile, kDownloadRowCapacity);
        for (std::string_view piece : pieces.Rows) {
            const int last = SplitClassLine(piece, c.HeaderFields, fields, kWebCtClassFieldBound);
            DownloadRow row{FieldOrEmpty(fields, last, c.UserID), FieldOrEmpty(fields, last, c.FirstName),
                            FieldOrEmpty(fields, last, c.LastName)};
            // No user ID (also a line too short to have one): no student, and its upload line
            // gets no grades either. A user ID of one character keeps no student in the roster
            // but is still looked up for the upload, which is made from the class file's lines.
            if (row.ID.size() <= 1) {
                if (IsBlank(row.ID)) unread.Add(piece);
                continue;
            }
            anyUserId = true;
            if (!limit.Room(static_cast<int>(rows.size()))) break;
            // Rows stay in ascending last-name order by character code; among equal last names
            // a later line comes first.
            const auto at = std::lower_bound(
                rows.begin(), rows.end(), row.LastName,
                [](const DownloadRow& r, const std::string& lastName) { return r.LastName < lastName; });
            rows.insert(at, std::move(row));
        }
    }

    if (!anyUserId) {
        ShowWebCtRosterNotFound(course);
        course.RosterIDCount = 0;
        return;
    }
    unread.Show(course);
    TakeIntoRoster(course, rows);
}

WebCtClassFile ReadWebCtClassFile(Course& course) {
    WebCtClassFile file;
    const Download download = ReadDownload(course, kClassFile, ',');
    if (download.Refused) {
        file.Count = 0;
        return file;
    }
    if (!download.Text) {
        ShowNotice(course,
                   "Exporting in WebCT format requires the grade book to be downloaded and placed in "
                   "the main directory with name " +
                       std::string(kClassFile) + ".\r\n" + ManualLine());
        file.Count = 0;
        return file;
    }
    const ClassFilePieces pieces = PiecesOf(*download.Text);
    if (!pieces.AnyLine) return file;
    const Columns c = WithFallbacks(FindColumns(pieces.Header));
    file.UserIDCol = c.UserID;
    const int m = std::max({c.UserID, c.LastName, c.FirstName});

    std::vector<std::string> fields;
    UnreadLines unread(kClassFile, *download.Text, download.FirstLine);
    // A line too short to reach every column the upload needs has no upload line.
    const auto take = [&](std::string_view piece) {
        const int last = SplitClassLine(piece, c.HeaderFields, fields, kWebCtUploadFieldBound);
        if (last < m) {
            if (piece.data() != pieces.Header.data()) unread.Add(piece);
            return;
        }
        // The fields go back as split, unquoted: what could split the line or shift its
        // columns (a comma, a double quote, CR, LF) is left out, so "Smith, Jr" keeps its
        // column as Smith Jr.
        std::string cut = UnquotedFieldText(fields[0], ',');
        for (int i = 1; i <= m; ++i)
            cut += "," + UnquotedFieldText(fields[static_cast<std::size_t>(i)], ',');
        file.Lines.push_back(std::move(cut));
    };
    take(pieces.Header);
    for (std::string_view piece : pieces.Rows) take(piece);
    file.Count = static_cast<int>(file.Lines.size()) - 1;
    // Without a student line the writer says so instead.
    if (file.Count >= 1) unread.Show(course);
    return file;
}

std::string GetWebCtUserId(Course& course, std::string_view line, int userIdCol) {
    std::vector<std::string> fields;
    const int last = SplitClassLine(line, 0, fields, kWebCtUploadFieldBound);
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
