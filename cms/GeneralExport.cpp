/*
 * Builds the general CSV upload from the gradebook and writes it to a file. ExportScoresGeneral
 * asks for a column option through a callback and maps it to a layout with GeneralLayoutFor.
 * GeneralExportText then writes a header of the name columns and one label per exported column.
 * After that comes one line per student with a non-blank ID, with the names looked up in the
 * roster. The text is written with WriteFileSafely, and either an error box or a notice follows.
 */
#include "cms/GeneralExport.h"

#include <algorithm>

#include "cms/CourseSystemFrame.h"
#include "core/Files.h"
#include "core/Gradebook.h"
#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

const char* NameColumnsHeader(GeneralLayout layout) {
    switch (layout) {
    case GeneralLayout::NamesAndID: return "Last Name,First Name,Student ID";
    case GeneralLayout::LastNameAndID: return "Last Name,Student ID";
    case GeneralLayout::IDOnly: return "Student ID";
    case GeneralLayout::Names: return "Last Name,First Name";
    }
    // Reached only for a value outside the enum; it gives the ID-only header.
    return "Student ID";
}

// The failure box of the general export; the same whatever went wrong.
constexpr const char* kUploadOpenText =
    "The UploadFile.csv is already open (with write access by another program). Please close "
    "this file before attempting to export scores from Velmora.\r\n"
    "While UploadFile.csv is open, any changes you make in Velmora will not be saved and will be "
    "overwritten. Please close UploadFile.csv before continuing with your work and exporting "
    "session data from Velmora";

}  // namespace

GeneralLayout GeneralLayoutFor(int option) {
    switch (option) {
    case 0: return GeneralLayout::NamesAndID;
    case 1: return GeneralLayout::LastNameAndID;
    case 3: return GeneralLayout::Names;
    // Option 2 and any other value, such as 4 or -1, give the ID-only layout.
    default: return GeneralLayout::IDOnly;
    }
}

std::string GetRosterLastName(const Course& course, std::string_view studentId) {
    const std::string id = Trim(studentId);
    if (id.empty()) return {};
    // An ID starting with '#' is returned as given, untrimmed, in place of a last name.
    if (id.front() == '#') return std::string(studentId);
    return Trim(GetRosterStudent(course, studentId).LastName);
}

std::string GetRosterFirstName(const Course& course, std::string_view studentId) {
    return Trim(GetRosterStudent(course, studentId).FirstName);
}

std::string GeneralExportText(const Course& course, GeneralLayout layout, bool fullUpload) {
    const std::vector<int> columns = ExportedColumns(course, fullUpload);
    std::string text = NameColumnsHeader(layout);
    for (int s : columns) {
        // The total; a named session by its name (spaces only count as a name), an unnamed
        // one by its date label. Neither may split the line or add a column.
        const std::string& name = course.SessionNames[static_cast<std::size_t>(s)];
        // The total is written as ", Total " and a named session as ", name". An unnamed session
        // gets its date label after a bare comma. Every label is made unable to add a column or
        // break the line.
        if (s == 0) text += ", Total ";
        else if (name.empty())
            text += ',' + UnquotedFieldText(GetSessionLabel(course, s), ',');
        else
            text += ", " + UnquotedFieldText(name, ',');
    }
    text += " \r\n";

    // Keeps k within the Students table: a negative StudentCount writes no rows, and a count above
    // kMaxStudents stops at kMaxStudents.
    const int count = std::clamp(course.StudentCount, 0, kMaxStudents);
    bool first = true;
    for (int k = 1; k <= count; ++k) {
        const StudentRec& student = course.Students[static_cast<std::size_t>(k)];
        if (IsBlank(student.StudentID)) continue;
        // The line break goes before every line but the first, so the last student line has no
        // line end. The header already ends with " \r\n".
        if (!first) text += "\r\n";
        first = false;
        // QuotedFieldText removes whatever could end the quoted field or the line, then InQuotes
        // wraps the result.
        const auto quoted = [](const std::string& field) {
            return InQuotes(QuotedFieldText(field));
        };
        const std::string last = quoted(GetRosterLastName(course, student.StudentID));
        const std::string id = quoted(student.StudentID);
        switch (layout) {
        case GeneralLayout::NamesAndID:
            text += last + "," + quoted(GetRosterFirstName(course, student.StudentID)) + "," + id;
            break;
        case GeneralLayout::LastNameAndID: text += last + "," + id; break;
        case GeneralLayout::IDOnly: text += id; break;
        case GeneralLayout::Names:
            text += last + "," + quoted(GetRosterFirstName(course, student.StudentID));
            break;
        }
        // Each exported column adds ", score " in the same order as the header labels.
        for (int s : columns) text += ", " + PlainNumber(student.Score[static_cast<std::size_t>(s)]) + " ";
    }
    return text;
}

void ExportScoresGeneral(Course& course, const std::filesystem::path& path, bool fullUpload,
                         const ChooseExportOption& chooseOption) {
    // With no callback the option is 2, which gives the student ID alone.
    const std::optional<int> option = chooseOption ? chooseOption() : std::optional<int>(2);
    if (!option) return;  // cancelled: nothing is written and nothing is said
    const std::string text = GeneralExportText(course, GeneralLayoutFor(*option), fullUpload);
    const WriteStatus status = WriteFileSafely(course.CoursePath, path, text);
    if (status != WriteStatus::Ok) {
        // Without a message sink a failed write is silent.
        if (course.Messages != nullptr)
            course.Messages->Show(WriteFailureText(kUploadOpenText, status), "Error", MsgButtons::Ok,
                                  MsgIcon::Information);
        return;
    }
    // The path is converted to CP1252 text for the notice.
    ShowNotice(course, "Saved scores to file: " + Utf8ToCp1252(path.string()));
}

}  // namespace velmora
