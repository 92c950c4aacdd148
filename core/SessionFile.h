#pragma once
// Session files (SessionData/L<yymmddHHMM>.csv): reader and writer of the loaded session.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Course.h"

namespace velmora {

// Loads a session file into course.Session. Every load starts from clean tables. A file that
// cannot be read, or whose header does not convert, leaves QuestionCount 0.
void LoadSessionFile(Course& course, const std::filesystem::path& path);
// Same, from bytes already in memory (the loader and the tests use it).
void LoadSessionText(Course& course, std::string_view text);

// Makes sure the loaded-session tables hold every index their counts name (a caller may have
// changed a count).
void FitSessionTables(LoadedSession& session);

int16_t GetAnswerCode(std::string_view text);
// " " for 0, "A".."E", "" for 6, "X" for 7.
std::string AnswerLetter(int16_t code);

// Writes the loaded session (already scored) to path, with the remote option: delete drops
// the records of remoteId; otherwise a non-empty clearStudent detaches them from their
// student. Failures show "Unable to store changes to file ..." and return false; a session
// that was cut short on reading is never written.
bool SaveSessionFile(Course& course, const std::filesystem::path& path, std::string_view remoteId,
                     std::string_view clearStudent, bool deleteVotes);
// "Unable to store changes to file <path> Changes not saved!": the report of a session file that
// was not written.
std::string UnsavedSessionText(const std::filesystem::path& path);
// The file content SaveSessionFile writes (changes the tables as writing does).
std::string SessionFileText(Course& course, std::string_view remoteId,
                            std::string_view clearStudent, bool deleteVotes);

}  // namespace velmora
