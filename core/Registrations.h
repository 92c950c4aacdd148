#pragma once
// Registrations: SessionData/RemoteID.csv, remote -> student.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/Course.h"

namespace velmora {

void LoadRemoteIDFile(Course& course, const std::filesystem::path& path);
// Rewrites the file through the safe-replace helper; false (after the Part's message) on failure.
bool SaveRemoteIDFile(Course& course, const std::filesystem::path& path);
std::string GetStudentRemoteIDs(const Course& course, std::string_view studentId);
// Appends a registration; false (after a message) when the table is full.
bool AddRemoteRegistration(Course& course, std::string_view remoteId, std::string_view studentId);
// Removes the first registration of exactly that remote and rewrites RemoteID.csv; false when
// the file could not be written.
bool RemoveRemoteRegistration(Course& course, std::string_view remoteId);
std::string FindStudentByRemote(const Course& course, std::string_view remoteId);
// Rebuilds the remote index after the table was changed outside these functions.
void ReindexRegistrations(Course& course);

}  // namespace velmora
