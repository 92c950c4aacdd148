#pragma once
// The gradebook: every session of the course loaded, scored and merged into one row per student.

#include <string>
#include <string_view>
#include <vector>

#include "core/Course.h"

namespace velmora {

void LoadSessionData(Course& course);
void ClearGradebook(Course& course);
void MergeSessionIntoGradebook(Course& course, int k);
void AddUnregisteredStudents(Course& course, int n);
void SortStudents(Course& course);
void AddMultipleRazarazEntry(Course& course, std::string_view studentId, std::string_view clickers,
                             std::string_view sessionLabel);
std::string BuildMultipleRazarazReport(const Course& course);
void ClearMultipleRazarazList(Course& course);
// Rewrites every session with the remote option; returns true when every file was written.
bool UpdateLectures(Course& course, std::string_view remoteId, std::string_view clearStudent,
                    bool deleteVotes, bool noReload);
std::string GetSessionDate(std::string_view fileName);
std::string GetSessionLabel(const Course& course, int k);

// The session file names of the course folder, as loading takes them (sorted, at most 99),
// and whether further names were left out.
struct SessionListing {
    std::vector<std::string> Names;
    bool TooMany = false;
};
SessionListing ListSessionFiles(const Course& course);

// The worker threads loading the course's session files uses: Course::SessionThreads when set,
// else one per core, fewer when the sessions are so large that the workers would hold too much.
int SessionPoolThreads(const Course& course);

}  // namespace velmora
