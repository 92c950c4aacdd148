#pragma once
// The roster table and the general roster file Roster.Txt.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/Course.h"

namespace velmora {

int FindRosterStudent(Course& course, std::string_view studentId, bool addIfMissing);
void SetRosterStudent(Course& course, std::string_view studentId, std::string_view firstName,
                      std::string_view lastName);
void SetRosterRemote(Course& course, std::string_view studentId, std::string_view remoteId,
                     bool keepFirst);
RosterRec GetRosterStudent(const Course& course, std::string_view studentId);
std::string GetRosterStudentID(const Course& course, int index);
void LoadGeneralRoster(Course& course, const std::filesystem::path& path);
void StripRosterQuotes(Course& course);
void ClearRosterRecords(Course& course);
// Rebuilds the student-ID index after the roster was written outside these functions.
void ReindexRoster(Course& course);

}  // namespace velmora
