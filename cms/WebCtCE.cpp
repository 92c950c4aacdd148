#include "cms/WebCtCE.h"

#include "core/Roster.h"
#include "core/Text.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

constexpr const char* kClassFile = "class.txt";

struct Columns {
    int LastName = 0;
    int FirstName = 1;
    int UserID = 2;
    std::size_t HeaderFields = 0;  // how many fields the header has
};

// A later field of the same name overrides an earlier one.
void ApplyHeader(std::string_view header, Columns& c) {
    const std::vector<std::string> fields = SplitFields(header, ',');
    c.HeaderFields = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int at = static_cast<int>(i);
        const std::string key = UpperCase(Cell(fields, at));
        if (key == "LAST NAME") c.LastName = at;
        else if (key == "FIRST NAME") c.FirstName = at;
        else if (key == "USER ID") c.UserID = at;
    }
}

// A student line is taken when its second field is not blank, whatever the columns; an empty
// line (also the blank last line of a file) is skipped, any other line without a second field is
// listed as unread.
void TakeRow(Course& course, std::string_view line, const Columns& c, RowLimit& limit,
             UnreadLines& unread) {
    if (IsEmptyRecord(line, ',')) return;
    const std::vector<std::string> fields = SplitFields(line, ',', c.HeaderFields);
    if (Cell(fields, 1).empty()) return unread.Add(line);
    DownloadRow row{Cell(fields, c.UserID), Cell(fields, c.FirstName), Cell(fields, c.LastName)};
    if (limit.Room(course.RosterCount)) PutRosterRow(course, row);
}

void ShowCampusEditionNotFound(Course& course) {
    ShowRosterNotFound(
        course, "File Not Found",
        "Uploading your Quillora scores into WebCT Campus Edition requires that your course "
        "gradebook "
        "has already been imported from WebCT Campus Edition into your Quillora course folder. "
        "Please run 'Rostrafin' to import your WebCT Campus Edition gradebook prior to exporting "
        "scores from Velmora.\r\n" + ManualLine(),
        DownloadNeededText("WebCT Campus Edition", kClassFile) + "\r\n" + ManualLine());
}

void ShowLineReaderFailure(Course& course) {
    if (course.Messages == nullptr) return;
    const std::string format = "Blackboard (WebCT) Campus Edition {Ver 6,6.1.1,6.1.2}";
    course.Messages->Show(DownloadNeededText(format, kClassFile) + "\r\n" + ManualLine(),
                          format + " Roster Not Found", MsgButtons::Ok, MsgIcon::Information);
}

}  // namespace

void LoadWebCtCERoster(Course& course) {
    const Download download = ReadDownload(course, kClassFile, ',');
    if (!download.Text) {
        if (!download.Refused) ShowCampusEditionNotFound(course);
        course.RosterCount = 0;
        course.RosterIDCount = 0;
        return;
    }
    UnreadLines unread(kClassFile, *download.Text, download.FirstLine);
    if (const std::vector<DownloadLine> lines = DownloadLines(*download.Text, ',');
        !lines.empty()) {
        ClearRosterRecords(course);
        Columns c;
        RowLimit limit(course, kClassFile, kDirectRosterCapacity);
        try {
            const std::vector<std::string_view>& pieces = lines[0].Records;
            ApplyHeader(pieces[0], c);
            for (std::size_t i = 1; i < pieces.size(); ++i)
                TakeRow(course, pieces[i], c, limit, unread);
        } catch (const DownloadReadError&) {
            ShowCampusEditionNotFound(course);
            course.RosterCount = 0;
            course.RosterIDCount = 0;
            ReindexRoster(course);
            return;
        }
        ReindexRoster(course);
    } else {
        // An empty file: nothing read, the roster's entries stay as they are.
        course.RosterCount = 0;
    }
    course.RosterIDCount = course.RosterCount;
    // With fewer than two students the line reader reads the file again and stands instead.
    if (course.RosterCount < 2) return LoadWebCtCE6Roster(course);
    unread.Show(course);
}

void LoadWebCtCE6Roster(Course& course) {
    const Download download = ReadDownload(course, kClassFile, ',');
    if (!download.Text) {
        if (!download.Refused) ShowLineReaderFailure(course);
        course.RosterCount = 0;
        return;
    }
    const std::vector<std::string_view> lines = DownloadRecords(*download.Text, ',');
    UnreadLines unread(kClassFile, *download.Text, download.FirstLine);
    if (lines.empty()) {
        course.RosterCount = 0;
    } else {
        ClearRosterRecords(course);
        Columns c;
        RowLimit limit(course, kClassFile, kDirectRosterCapacity);
        try {
            ApplyHeader(lines[0], c);
            for (std::size_t i = 1; i < lines.size(); ++i)
                TakeRow(course, lines[i], c, limit, unread);
        } catch (const DownloadReadError&) {
            ShowLineReaderFailure(course);
            course.RosterCount = 0;
            ReindexRoster(course);
            return;
        }
        ReindexRoster(course);
    }
    course.RosterIDCount = course.RosterCount;
    if (course.RosterCount < 2 && course.Messages != nullptr) {
        const std::string unable = "Unable to read " + std::string(kClassFile);
        course.Messages->Show(unable + ", The file may be corrupt.", unable, MsgButtons::Ok,
                              MsgIcon::Information);
    }
    // A single student read stays and is uploaded: the lines left out beside it are named.
    if (course.RosterCount > 0) unread.Show(course);
}

void ExportWebCtCE(Course& course, const UploadRequest& request) {
    LoadWebCtCERoster(course);
    if (course.RosterCount < 1) {
        ReportNoStudents(course, "WebCT");
        return;
    }
    UploadText up(course, request, "Total");
    up.AddHeader("Last Name,First Name,User ID", ",");
    up.AddDirectRosterRows(UploadText::NameOrder::LastFirstID);
    FinishUpload(course, request, kUploadFileName, up.text, "Wrote upload file: ");
}

}  // namespace velmora
