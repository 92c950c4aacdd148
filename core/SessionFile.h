#pragma once
// Session files (SessionData/L<yymmddHHMM>.csv): reader and writer of the loaded session.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Course.h"
#include "core/Registrations.h"
#include "core/TextBuffer.h"

namespace velmora {

// Loads a session file into course.Session. Every load starts from clean tables. A file that
// cannot be read, or whose header does not convert, leaves QuestionCount 0.
void LoadSessionFile(Course& course, const std::filesystem::path& path);
// Same, from bytes already in memory (asking the course's registrations for the students).
void LoadSessionText(Course& course, std::string_view text);
// Reads a session from bytes into session, asking owners for the students of remotes whose line
// names none. Touches nothing but its arguments, so worker threads can each read a session of
// their own; the tables of session are reused (they start clean all the same).
void ReadSessionText(LoadedSession& session, std::string_view text, const RemoteOwners& owners);
// Puts a session's tables back to empty, as a read that finds no file leaves them.
void ClearSession(LoadedSession& session);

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
// The file content SaveSessionFile writes (changes the tables as writing does).
std::string SessionFileText(Course& course, std::string_view remoteId,
                            std::string_view clearStudent, bool deleteVotes);
// The same content of any scored session, appended to out (numbers formatted straight into it).
void AppendSessionFileText(TextBuffer& out, LoadedSession& session, const RemoteOwners& owners,
                           std::string_view remoteId, std::string_view clearStudent,
                           bool deleteVotes);
// The messages of a session that is not written back: one cut short on reading, and one that
// could not be written (or read again).
std::string CutShortMessage(const std::filesystem::path& path);
std::string UnableToStoreMessage(const std::filesystem::path& path);
// The latter for a file not written because it no longer reads as a session, with that reason.
std::string UnreadableSessionMessage(const std::filesystem::path& path);

}  // namespace velmora
