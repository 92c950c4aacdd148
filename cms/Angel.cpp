#include "cms/Angel.h"

#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kGradebookFile = "gradebook.csv";

// Columns by position: last name, first name, user ID; further fields are not looked at.
constexpr DownloadFormat kGradebook{kGradebookFile, ',', {}, 3};

// A line too short to hold a user ID, or whose user ID is empty, is no student.
RowOutcome TakeStudent(const RecordFields& fields, DownloadRow& row) {
    return StudentFromColumns(fields, 2, 1, 0, 2, row);
}

std::string DownloadNeeded() { return DownloadNeededText("Angel", kGradebookFile) + "\r\n" + ManualLine(); }

// A missing download: the import tool decides the text. A download that gave no student is
// always asked for again.
void RosterNotFound(Course& course, bool missing) {
    ShowRosterNotFound(course, "Angel Roster not found",
                       missing ? "Uploading your Quillora scores into Angel format requires that your course "
                                 "gradebook has already been imported from "
                                 "Angel into your Quillora course folder. Please run 'Rostrafin' to import "
                                 "your gradebook prior to exporting scores from Velmora.\r\n" +
                                     ManualLine()
                               : DownloadNeeded(),
                       DownloadNeeded());
    course.RosterIDCount = 0;
}

}  // namespace

void LoadAngelRoster(Course& course) {
    ClearRosterRecords(course);
    RosterRead read = ReadRosterDownload(course, kGradebook, kDownloadRowCapacity, AnyHeader, TakeStudent);
    TakeRosterRead(course, read, [&] { RosterNotFound(course, read.Status == DownloadStatus::Missing); });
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
        up.text += '"';
        up.text += QuotedFieldText(entry.LastName);
        up.text += ',';
        up.text += QuotedFieldText(entry.FirstName);
        up.text += "\",";
        up.text += up.Unquoted(entry.StudentID);
        for (int s : up.Columns()) up.text += k > 0 ? ", " + PlainNumber(up.Score(k, s)) + " " : ", 0";
        up.EndLine();
    }
    FinishUpload(course, request, kUploadFileName, up.text, "Wrote data to file ");
}

}  // namespace velmora
