#pragma once
// Roster students without a remote: the list the review of unregistered remotes builds from
// the gradebook, and its three export files at the top of the course folder.

#include <string>

#include "core/Course.h"

namespace velmora {

// Rebuilds course.UnregisteredStudents from the gradebook rows of roster students who never
// voted (RemoteID "Unregistered"), in row order, with their names from the roster.
void BuildUnregisteredList(Course& course);

// Entries with a student ID (the others are empty and skipped everywhere).
int CountUnregisteredStudents(const Course& course);

// The export text: a header line, an empty line and one line per student, fields as held,
// joined by the separator; every line ends with CR LF.
std::string UnregisteredStudentList(const Course& course, char separator);

struct UnregisteredExportFormat {
    const char* FileName;  // at the top of the course folder
    char Separator;
};
inline constexpr UnregisteredExportFormat kUnregisteredCsvExport{"Unregistered Student List.CSV", ','};
inline constexpr UnregisteredExportFormat kUnregisteredTextExport{"Unregistered Student List.txt", ','};
// A TAB-separated text file that spreadsheet programs open.
inline constexpr UnregisteredExportFormat kUnregisteredExcelExport{"Unregistered Student List.xls", '\t'};

// Writes the list into the course folder (an existing file of that name in another case keeps
// its name) and tells the user how it went. True when the file was written; on failure the
// older file stays as it was.
bool ExportUnregisteredFile(Course& course, const UnregisteredExportFormat& format);

// Where the help text of the students window sends students to register.
inline constexpr const char* kRegistrationWebPage = "www.velmora.example/register";

}  // namespace velmora
