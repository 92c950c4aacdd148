#pragma once
// What the student dialog does to the registrations and the session files: registering a new
// remote for a student, removing one of the student's remotes, and deleting every vote of a
// remote that no student is registered to. Each change is written at once (RemoteID.csv, then
// every session file) and the gradebook is reloaded.

#include <string>
#include <string_view>
#include <vector>

#include "core/Course.h"

namespace velmora {

// The remotes registered to the student, in registration order, each once.
std::vector<std::string> StudentRemoteList(const Course& course, std::string_view studentId);
// "Lastname , Firstname" from the roster (the last name cut to 20 characters); empty when the
// student is not on the roster or the entry has no last name.
std::string StudentNameCaption(const Course& course, std::string_view studentId);
// The keys the new-remote box takes: 0-9, A-F in either case, Backspace and Enter.
bool IsNewRemoteKey(char32_t key);

// Registers newRemote (trimmed, as typed) to the student and rewrites RemoteID.csv, then every
// session with the student's first remote (firstRemote) detached, and reloads. False when the
// registration could not be added or RemoteID.csv not written: the registrations are then as
// they were and no session file is touched.
bool AddStudentRemote(Course& course, std::string_view newRemote, std::string_view studentId,
                      std::string_view firstRemote);

// Removes the registration of remote (when not blank) and rewrites RemoteID.csv, then every
// session with that remote's votes detached from the student, and reloads. A blank remote
// rewrites the sessions with otherRemote instead. False when RemoteID.csv was not written: the
// registrations are then as they were and no session file is touched.
bool RemoveStudentRemote(Course& course, std::string_view remote, std::string_view studentId,
                         std::string_view otherRemote);

// Drops every vote line of the remote from every session file and reloads. True when every file
// was written.
bool DeleteRemoteVotes(Course& course, std::string_view remote);

}  // namespace velmora
