#pragma once
// The general CSV export: every gradebook row with the student columns the instructor picks,
// in one comma-separated UploadFile.csv that any system or spreadsheet can take in.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Course.h"

namespace velmora {

// The student columns written before the scores.
enum class GeneralLayout {
    NamesAndID = 0,     // last name, first name, student ID
    LastNameAndID = 1,  // last name, student ID
    IDOnly = 2,         // student ID
    Names = 3,          // last name, first name
};

// The layout for the option picked in the export-option dialog: options 0, 1 and 3 give their
// own layout, every other one (also "Remote ID Only") the student ID alone.
GeneralLayout GeneralLayoutFor(int option);

// The last name shown for a gradebook row: empty for an empty ID, the ID itself for a remote
// that belongs to no student ("#..."), else the roster's last name (empty when not listed).
std::string GetRosterLastName(const Course& course, std::string_view studentId);
// The roster's first name (empty when not listed).
std::string GetRosterFirstName(const Course& course, std::string_view studentId);

// The upload text: the header line, then one line per gradebook row with an ID; no line end
// after the last student line.
std::string GeneralExportText(const Course& course, GeneralLayout layout, bool fullUpload);

// Asks which student columns to write (the export-option dialog): the option picked, or
// nullopt when the instructor cancelled.
using ChooseExportOption = std::function<std::optional<int>()>;

// Asks for the columns, writes the upload file at path and says so; a cancel writes nothing.
void ExportScoresGeneral(Course& course, const std::filesystem::path& path, bool fullUpload,
                         const ChooseExportOption& chooseOption);

}  // namespace velmora
