#include "cms/WebCtCE.h"

#include "core/Roster.h"
#include "core/Text.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

constexpr const char* kClassFile = "class.txt";

constexpr DownloadFormat kDownload{kClassFile, ',', {}, 0};

struct Columns {
    int LastName = 0;
    int FirstName = 1;
    int UserID = 2;
};

// A later field of the same name overrides an earlier one.
bool ApplyHeader(const RecordFields& fields, Columns& c) {
    for (int at = 0; fields.Has(at); ++at) {
        const std::string key = UpperCase(fields.Cell(at));
        if (key == "LAST NAME") c.LastName = at;
        else if (key == "FIRST NAME") c.FirstName = at;
        else if (key == "USER ID") c.UserID = at;
    }
    return true;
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

}  // namespace

void LoadWebCtCERoster(Course& course) {
    Columns c;
    RosterRead read = ReadRosterDownload(
        course, kDownload, kDirectRosterCapacity,
        [&](const RecordFields& header) { return ApplyHeader(header, c); },
        // A line is a student when its second field is not blank and it reaches the columns, with
        // a user ID.
        [&](const RecordFields& fields, DownloadRow& row) {
            return StudentFromColumns(fields, c.UserID, c.FirstName, c.LastName, 1, row);
        });
    if (read.Status == DownloadStatus::Refused || read.Status == DownloadStatus::Missing) {
        if (read.Status == DownloadStatus::Missing) ShowCampusEditionNotFound(course);
        course.RosterCount = 0;
        course.RosterIDCount = 0;
        return;
    }
    // An empty file leaves the roster's entries as they are.
    if (read.Status == DownloadStatus::Read) {
        ClearRosterRecords(course);
        PutIntoRoster(course, read.Rows);
    } else {
        course.RosterCount = 0;
    }
    course.RosterIDCount = course.RosterCount;
    // A single student read stays and is uploaded, but the file is not what it should be.
    if (course.RosterCount < 2 && course.Messages != nullptr) {
        const std::string unable = "Unable to read " + std::string(kClassFile);
        course.Messages->Show(unable + ", The file may be corrupt.", unable, MsgButtons::Ok,
                              MsgIcon::Information);
    }
    if (course.RosterCount > 0) read.Unread.Show(course);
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
