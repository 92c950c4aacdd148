#include "core/Config.h"

#include <algorithm>
#include <vector>

#include "core/Files.h"
#include "core/Text.h"
#include "platform/Progress.h"

namespace velmora {

namespace {

constexpr std::string_view kConfigFile = "SessionData/Config.csv";

// Index of the first entry whose name matches, 0 when none.
int FindConfigEntry(const Course& course, std::string_view name) {
    for (int i = 1; i <= course.ConfigParamCount; ++i) {
        if (IsSameText(course.ConfigParams[i].Name, name)) return i;
    }
    return 0;
}

// The part of a line after its second field separator, exactly as it stands; empty when the
// line has no third field. Separators are "," and line feed outside double quotes, as the
// splitter sees them.
std::string_view RawExtraFields(std::string_view line) {
    bool quoted = false;
    int separators = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ',' || c == '\n')) {
            if (++separators == 2) return line.substr(i + 1);
        }
    }
    return {};
}

}  // namespace

void ReadConfigFile(Course& course) {
    course.ConfigParamCount = 0;
    for (auto& entry : course.ConfigParams) entry = ConfigParamRec{};
    course.ConfigOverflowLines.clear();
    course.ConfigUnreadable = false;
    ShowProgress(course, "Reading Configuration File ....");

    ReadStatus status = ReadStatus::Missing;
    const auto bytes =
        ReadCourseBytes(course, course.CourseFile(kConfigFile), kMaxSettingsFileBytes, &status);
    if (!bytes) {
        // A link out of the course reads as a missing file: its settings are not ours to read.
        course.ConfigUnreadable = status != ReadStatus::Missing && status != ReadStatus::Outside;
        return;
    }

    // Lines that hold no setting wait here until the next entry takes them.
    std::vector<std::string> pending;
    bool full = false;
    std::vector<std::string> fields;
    for (std::string_view line : SplitLines(*bytes)) {
        if (full) {
            course.ConfigOverflowLines.emplace_back(line);
            continue;
        }
        fields.clear();
        const int last = SplitCSVLine(line, fields, kConfigFieldBound);
        if (last < 1) {
            pending.emplace_back(line);
            continue;
        }
        if (course.ConfigParamCount >= kMaxConfigParams) {
            // Reading stops at the next usable line; the rest is kept for the rewrite.
            full = true;
            course.ConfigOverflowLines.emplace_back(line);
            continue;
        }
        ConfigParamRec& entry = course.ConfigParams[++course.ConfigParamCount];
        entry.Name = UpperCase(Trim(fields[0]));
        entry.Value = Trim(fields[1]);
        entry.Extra = std::string(RawExtraFields(line));
        entry.LinesBefore = std::move(pending);
        pending.clear();
    }
    // Lines after the last entry are written after it again.
    course.ConfigOverflowLines.insert(course.ConfigOverflowLines.begin(),
                                      std::make_move_iterator(pending.begin()),
                                      std::make_move_iterator(pending.end()));
    if (!full) ShowProgress(course, "File read sucessfully ....");
}

std::string GetConfigValue(const Course& course, std::string_view name, std::string_view fallback) {
    const int i = FindConfigEntry(course, name);
    if (i == 0) return std::string(fallback);
    return Trim(course.ConfigParams[i].Value);
}

void SetConfigValue(Course& course, std::string_view name, std::string_view value) {
    if (const int i = FindConfigEntry(course, name); i != 0) {
        course.ConfigParams[i].Value = std::string(value);
        return;
    }
    if (course.ConfigParamCount >= kMaxConfigParams) return;
    ConfigParamRec& entry = course.ConfigParams[++course.ConfigParamCount];
    entry.Name = Trim(name);
    entry.Value = Trim(value);
    entry.Extra.clear();
    entry.LinesBefore.clear();
}

std::string ConfigLine(const ConfigParamRec& entry) {
    std::string line;
    line.reserve(entry.Name.size() + entry.Value.size() + entry.Extra.size() + 10);
    line += '"';
    line += Trim(entry.Name);
    line += "\" ,\"";
    line += entry.Value;
    line += "\" ,";
    if (entry.Extra.empty()) {
        line += "\"\"";
    } else {
        line += entry.Extra;
    }
    return line;
}

bool WriteConfigFile(Course& course) {
    // What is in memory stands for a file that could not be read: writing it would lose that file.
    if (course.ConfigUnreadable) return false;
    std::string content;
    for (int i = 1; i <= course.ConfigParamCount; ++i) {
        for (const std::string& kept : course.ConfigParams[i].LinesBefore) {
            content += kept;
            content += "\r\n";
        }
        content += ConfigLine(course.ConfigParams[i]);
        content += "\r\n";
    }
    for (const std::string& line : course.ConfigOverflowLines) {
        content += line;
        content += "\r\n";
    }
    // A failed rewrite is not reported to the user; the old file stays whole.
    return WriteFileSafely(course.CoursePath, course.CourseFile(kConfigFile), content) ==
           WriteStatus::Ok;
}

void LoadCourseName(Course& course) {
    course.CourseName = GetConfigValue(course, "CourseName", "");
    if (Trim(course.CourseName).empty()) course.CourseName = FolderName(course.CoursePath);
}

}  // namespace velmora
