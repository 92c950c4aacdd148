#pragma once
// Course settings: SessionData/Config.csv.

#include <string>
#include <string_view>

#include "core/Course.h"

namespace velmora {

// Fills ConfigParams from the file (missing file: empty table, no message).
void ReadConfigFile(Course& course);
// Trimmed value of the first entry whose name matches (IsSameText), else fallback unchanged.
std::string GetConfigValue(const Course& course, std::string_view name, std::string_view fallback);
void SetConfigValue(Course& course, std::string_view name, std::string_view value);
// Rewrites Config.csv through the safe-replace helper, keeping each line's extra fields and
// the lines past the table. Returns false when the file could not be written.
bool WriteConfigFile(Course& course);
void LoadCourseName(Course& course);

// One Config.csv line in the form the program writes (without the line end).
std::string ConfigLine(const ConfigParamRec& entry);

}  // namespace velmora
