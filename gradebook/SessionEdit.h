#pragma once
// Renaming and removing a session from the gradebook's column header. A removed session is first
// copied to SessionData/x<file name>, then its file is emptied so that loading passes it over.

#include <string>
#include <string_view>

#include "core/Course.h"

namespace velmora {

// What the check of a new session name decided; a refused name has been reported and the part
// of the name box to select is given (start and length in characters).
struct SessionNameCheck {
    bool Ok = true;
    int SelectionStart = 0;
    int SelectionLength = 0;
};

// No comma, double quote or single quote; with the course system D2L, no name already carried by
// a session (or the total column) of the gradebook, compared trimmed and without regard to case.
SessionNameCheck ValidateSessionName(Course& course, std::string_view name);

// The name as a session carries it on line 1 of its file and as the name box shows it: CR, LF and
// TAB become spaces, so a name pasted from several lines or cells keeps its words apart; every
// other control character is left out.
std::string CleanSessionName(std::string_view name);

// Writes the name (cleaned as above) into line 1 of the session's file (loaded, scored and
// rewritten). False when the file could not be read or written (reported); nothing has changed
// then.
bool RenameSession(Course& course, std::string_view fileName, std::string_view newName);

// Copies the session to SessionData/x<file name>, empties its file once the copy is written, and
// reloads the gradebook. When any step fails, "Error unable to remove lecture <file>" is shown
// and the session file is as it was. Returns true when the session was removed.
bool RemoveSession(Course& course, std::string_view fileName);

}  // namespace velmora
