#pragma once
// Start-up rules that need no window: the course folder, Options.csv, the screen rule and the
// roster file name repair.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Course.h"

namespace velmora {

// True when the command line, trimmed and upper-cased, is exactly "DEBUG".
bool IsDebugCommandLine(std::string_view commandLine);

// Exactly 1024 x 768 pixels and more than 96 pixels per logical inch.
bool IsHighDpiScreen(int widthPixels, int heightPixels, int pixelsPerInch);

// The folder of the chooser's courses, ProgramFolder/Classes, found without regard to case as
// every course folder is (an existing "classes" is the one).
std::filesystem::path ClassesFolder(const std::filesystem::path& programFolder);
// Course chooser memory, ProgramFolder/Classes/Options.csv.
std::string LoadSelectedCourse(const std::filesystem::path& classesFolder);
bool SaveSelectedCourse(const std::filesystem::path& classesFolder, std::string_view item);
// The list items of the chooser: each course folder's name, with " (*)" when web voting is on.
std::vector<std::string> CourseListItems(const std::filesystem::path& classesFolder);
bool IsWebVotingEnabled(const std::filesystem::path& courseFolder);
// The course folder for a chosen item: the item with every "(*)" removed and trimmed.
std::filesystem::path CourseFolderForItem(const std::filesystem::path& classesFolder,
                                          std::string_view item);
// Creates SessionData, Reports and Images in the course folder (in that order) when missing;
// a folder that cannot be created is left to the windows that need it.
void EnsureCourseFolders(const std::filesystem::path& coursePath);

// Removes the temporary files a rewrite leaves when the program is killed mid-write, from the
// course folder, SessionData, Images and Reports; a young one may belong to a write still under
// way elsewhere on a shared drive and stays. Returns how many went.
int RemoveLeftoverTempFiles(const Course& course);

// Renames Roster.txt.txt and class.txt.txt; shows its own messages.
void FixRosterFileNames(Course& course);

}  // namespace velmora
