/*
 * Builds the course's list of roster students whose gradebook row has the remote "Unregistered",
 * counts its filled entries, joins them into a separator text and writes that text to a file in
 * the course folder. BuildUnregisteredList must run before the others, because the count, the text
 * and the export all read course.UnregisteredStudents. They skip entries whose student ID is
 * blank. The export reports how it went through course.Messages when one is set.
 */
#include "registration/UnregisteredStudents.h"

#include <algorithm>

#include "core/Files.h"
#include "core/Roster.h"
#include "core/Text.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kExportTitle = "Export";

// Entries whose trimmed student ID is empty are left out of both the count and the export text.
bool IsBlankEntry(const UnregisteredStudentRec& entry) { return TrimView(entry.StudentID).empty(); }

void AppendLine(std::string& out, const std::string& a, const std::string& b, const std::string& c,
                char separator) {
    out += a;
    out += separator;
    out += b;
    out += separator;
    out += c;
    out += kCrLf;
}

}  // namespace

void BuildUnregisteredList(Course& course) {
    // Every slot is reset first, so no entry of an earlier build survives. The list always holds
    // kUnregisteredLastIndex + 1 slots, and the ones past the last student stay blank.
    course.UnregisteredStudents.assign(kUnregisteredLastIndex + 1, UnregisteredStudentRec{});
    int n = 0;
    // The scan stops at kMaxStudents or at the last existing row, whichever comes first. With no
    // rows, lastRow is -1 and nothing is read.
    const int lastRow = std::min<int>(kMaxStudents, static_cast<int>(course.Students.size()) - 1);
    // Once every slot is filled, any further unregistered students are not listed.
    for (int g = 0; g <= lastRow && n <= kUnregisteredLastIndex; ++g) {
        const StudentRec& row = course.Students[static_cast<std::size_t>(g)];
        const std::string id = Trim(row.StudentID);
        // The remote is trimmed and upper-cased before the compare, so "unregistered" in any case
        // matches.
        if (id.empty() || UpperCase(Trim(row.RemoteID)) != "UNREGISTERED") continue;
        const RosterRec roster = GetRosterStudent(course, id);
        UnregisteredStudentRec& entry = course.UnregisteredStudents[static_cast<std::size_t>(n)];
        entry.FirstName = roster.FirstName;
        entry.LastName = roster.LastName;
        entry.StudentID = roster.StudentID;
        // Serial is the entry's position in the list, 0 for the first.
        entry.Serial = static_cast<int16_t>(n);
        ++n;
    }
}

int CountUnregisteredStudents(const Course& course) {
    return static_cast<int>(std::count_if(course.UnregisteredStudents.begin(),
                                          course.UnregisteredStudents.end(),
                                          [](const UnregisteredStudentRec& e) { return !IsBlankEntry(e); }));
}

std::string UnregisteredStudentList(const Course& course, char separator) {
    std::string out;
    AppendLine(out, "Last Name", "First Name", "Student Id", separator);
    out += kCrLf;
    for (const UnregisteredStudentRec& entry : course.UnregisteredStudents) {
        if (IsBlankEntry(entry)) continue;
        AppendLine(out, entry.LastName, entry.FirstName, entry.StudentID, separator);
    }
    return out;
}

bool ExportUnregisteredFile(Course& course, const UnregisteredExportFormat& format) {
    const std::filesystem::path target = course.CourseFile(format.FileName);
    // When the write fails, WriteFailureText adds the reason to the message.
    const WriteStatus status =
        WriteFileSafely(course.CoursePath, target, UnregisteredStudentList(course, format.Separator));
    if (status != WriteStatus::Ok) {
        if (course.Messages)
            course.Messages->Show(
                WriteFailureText("Un Registered Student Data could not be exported to '" +
                                     target.string() + "'. The file was not changed.",
                                 status),
                kExportTitle, MsgButtons::Ok, MsgIcon::Stop);
        return false;
    }
    if (course.Messages)
        course.Messages->Show("Un Registered Student Data sucessfully Exported to '" +
                                  target.string() + "'",
                              kExportTitle, MsgButtons::Ok, MsgIcon::Information);
    return true;
}

}  // namespace velmora
