/*
 * Startup chores run before and while opening a course: finding the Classes folder, reading and
 * writing the selected course in Options.csv, listing the course folders, making a course's
 * subfolders, fixing doubled roster file names and sweeping leftover temporary files. Both
 * Options.csv and each course's SessionData/Config.CSV are read through the same keyed-line
 * lookup. The list items mark web-voting courses with " (*)", which CourseFolderForItem strips
 * again to find the folder. The roster renames stop at the first failure, after its message has
 * been shown.
 */
#include "core/Startup.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include "core/Files.h"
#include "core/Text.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

constexpr const char* kOptionsFile = "Options.csv";

// Splits a line at every "," after removing its double quotes (no quoting rules).
std::vector<std::string> SplitUnquoted(std::string_view line) {
    // Quotes go before the split, so a quoted comma still splits: "\"a,b\",c" gives the three
    // fields a, b and c.
    const std::string text = RemoveChar(line, '"');
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // The rest after the last comma is the final field, so a line without a comma yields one
        // field, which FindKeyedValue skips as too short.
        if (comma == std::string::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// The trimmed second field of the first line whose first field is the key; nullopt when the
// file (read only inside root) or the line is missing.
std::optional<std::string> FindKeyedValue(const std::filesystem::path& root,
                                          const std::filesystem::path& file,
                                          std::string_view upperKey) {
    const std::optional<std::string> bytes = ReadFileBytes(root, file, kMaxSettingsFileBytes);
    if (!bytes) return std::nullopt;
    for (std::string_view line : SplitLines(*bytes)) {
        const std::vector<std::string> fields = SplitUnquoted(line);
        if (fields.size() < 2) continue;
        // Only the key side is trimmed and upper-cased, so callers pass upperKey already in
        // capitals; the first matching line wins. For example, "selectedClass ", " Bio 101 "
        // matches SELECTEDCLASS and gives "Bio 101".
        if (UpperCase(Trim(fields[0])) == upperKey) return Trim(fields[1]);
    }
    return std::nullopt;
}

// These codes mean the file is locked, busy or read-only; they get the roster-in-use message, and
// every other code gets the system's error text.
bool IsAccessError(const std::error_code& ec) {
    return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
           ec == std::errc::text_file_busy || ec == std::errc::device_or_resource_busy ||
           ec == std::errc::read_only_file_system;
}

std::string TwoRosterFilesText() {
    return "It seems you already have a roster file in your MyCourse folder. This may have "
           "happened because you have \r\n two roster files saved with different file "
           "extensions (e.g. \"roster.txt\" and \"roster.txt.txt\").\r\n Please review your two "
           "class roster files and remote one of them and then restart Velmora.";
}

// The quotation marks are the Windows-1252 typographic quotes 0x93 and 0x94.
std::string RosterInUseText() {
    return "Your class roster appears to be incorrectly named (\x93"
           "class.txt.txt\x94 or \x93"
           "roster.txt.txt\x94 instead of \x93"
           "class.txt\x94 \r\nor \x93"
           "roster.txt.\x94 The software cannot rename the file properly because it is open "
           "and in use in another program. \r\n Please close the file so that we may fix the "
           "file extension and then restart Velmora.";
}

void ShowStop(Course& course, const std::string& text, const std::string& title) {
    if (course.Messages) course.Messages->Show(text, title, MsgButtons::Ok, MsgIcon::Stop);
}

// Renames one doubled name; false (after its message) when the rename did not happen.
bool RenameDoubledName(Course& course, std::string_view doubled, std::string_view plain) {
    const std::filesystem::path from = course.CourseFile(doubled);
    // With no doubled file there is nothing to fix, and this counts as success so the next name is
    // still checked.
    if (!FileExists(from)) return true;
    // A POSIX rename would silently replace an existing roster, so look for it first, in any
    // letter case.
    if (FileExists(course.CourseFile(plain))) {
        ShowStop(course, TwoRosterFilesText(), "Warning!");
        return false;
    }
    const std::error_code ec = RenameInFolder(course.CoursePath, from, plain);
    if (!ec) return true;
    if (IsAccessError(ec))
        ShowStop(course, WriteFailureText(RosterInUseText(), {WriteStatus::Failed, ec.value()}), "Warning!");
    else
        ShowStop(course, SystemErrorText(ec.value()), "Error while renaming file : " + std::to_string(ec.value()));
    return false;
}

}  // namespace

bool IsDebugCommandLine(std::string_view commandLine) {
    return UpperCase(Trim(commandLine)) == "DEBUG";
}

bool IsHighDpiScreen(int widthPixels, int heightPixels, int pixelsPerInch) {
    // Only the exact 1024x768 screen above 96 pixels per inch counts: 1024x768 at 120 is true, and
    // 1280x800 at 120 is false.
    return widthPixels == 1024 && heightPixels == 768 && pixelsPerInch > 96;
}

std::filesystem::path ClassesFolder(const std::filesystem::path& programFolder) {
    return ResolveNoCase(programFolder, "Classes");
}

std::string LoadSelectedCourse(const std::filesystem::path& classesFolder) {
    // A missing Options file or a missing SelectedClass line both give an empty string.
    return FindKeyedValue(classesFolder, ResolveNoCase(classesFolder, kOptionsFile), "SELECTEDCLASS")
        .value_or(std::string());
}

bool SaveSelectedCourse(const std::filesystem::path& classesFolder, std::string_view item) {
    // The whole file becomes this one line, in the form FindKeyedValue reads back: the item Bio
    // writes "SelectedClass","Bio" followed by CRLF.
    const std::string line = "\"SelectedClass\",\"" + std::string(item) + "\"\r\n";
    return WriteFileSafely(classesFolder, ResolveNoCase(classesFolder, kOptionsFile), line) ==
           WriteStatus::Ok;
}

std::vector<std::string> CourseListItems(const std::filesystem::path& classesFolder) {
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    std::filesystem::directory_iterator it(classesFolder, ec);
    // A Classes folder that cannot be opened lists no courses.
    if (ec) return {};
    for (const auto& entry : it) {
        std::error_code typeError;
        // With the error_code overload, an entry whose type cannot be read counts as no directory
        // and is left out.
        if (entry.is_directory(typeError)) folders.push_back(entry.path());
    }
    // Listed by name, as the folder list shows them: letter case aside first.
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
        const std::string nameA = a.filename().string();
        const std::string nameB = b.filename().string();
        const std::string upperA = UpperCase(nameA);
        const std::string upperB = UpperCase(nameB);
        // Names are compared in upper case first, and ties are broken by plain byte order: "bio",
        // "Chem" and "Bio" come out as Bio, bio, Chem.
        if (upperA != upperB) return upperA < upperB;
        return nameA < nameB;
    });
    std::vector<std::string> items;
    items.reserve(folders.size());
    for (const auto& folder : folders) {
        std::string item = Trim(folder.filename().string());
        if (IsWebVotingEnabled(folder)) item += " (*)";
        items.push_back(std::move(item));
    }
    return items;
}

bool IsWebVotingEnabled(const std::filesystem::path& courseFolder) {
    const std::optional<std::string> value =
        FindKeyedValue(courseFolder, ResolveNoCase(courseFolder, "SessionData/Config.CSV"),
                       "ENABLEWEBVOTING");
    // The stored value is already trimmed and is matched in any case, so "true" enables web
    // voting; a missing file or key does not.
    return value && UpperCase(*value) == "TRUE";
}

std::filesystem::path CourseFolderForItem(const std::filesystem::path& classesFolder,
                                          std::string_view item) {
    // For example, "Bio 101 (*)" loses "(*)" wherever it stands and is trimmed to "Bio 101", which
    // is then found under Classes in any letter case.
    return ResolveNoCase(classesFolder, Trim(RemoveAllNoCase(item, "(*)")));
}

void EnsureCourseFolders(const std::filesystem::path& coursePath) {
    EnsureFolder(ResolveNoCase(coursePath, "SessionData"));
    EnsureFolder(ResolveNoCase(coursePath, "Reports"));
    EnsureFolder(ResolveNoCase(coursePath, "Images"));
}

void FixRosterFileNames(Course& course) {
    // class.txt.txt is tried only after the roster name needed no fix or was renamed.
    if (!RenameDoubledName(course, "Roster.txt.txt", "Roster.txt")) return;
    RenameDoubledName(course, "class.txt.txt", "class.txt");
}

int RemoveLeftoverTempFiles(const Course& course) {
    // The course folder and its three subfolders are each swept, all rooted at the course path and
    // with the same minimum age, and the counts are added up.
    int removed = RemoveLeftoverTempFiles(course.CoursePath, course.CoursePath,
                                          kLeftoverTempMinAgeSeconds);
    for (const char* folder : {"SessionData", "Images", "Reports"}) {
        removed += RemoveLeftoverTempFiles(course.CoursePath, course.CourseFile(folder),
                                           kLeftoverTempMinAgeSeconds);
    }
    return removed;
}

}  // namespace velmora
