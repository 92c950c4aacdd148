#pragma once
// The gradebook: every session of the course loaded, scored and merged into one row per student.

#include <string>
#include <string_view>
#include <vector>

#include "core/Course.h"
#include "core/PoolSize.h"
#include "core/SessionFile.h"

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
// How UpdateLectures rewrites every session: what it does with the vote records of one remote,
// and whether it loads the gradebook again afterwards.
struct LectureUpdate {
    RemoteVotes Votes = RemoteVotes::Kept;
    std::string RemoteID;
    bool Reload = true;

    // Nothing is dropped or detached: every session is written back as it was read.
    static LectureUpdate RewriteOnly();
    // The remote's records lose their student, so that the next reading takes the student the
    // registrations give the remote.
    static LectureUpdate DetachVotesOf(std::string_view remoteId);
    // The remote's records are dropped from every session.
    static LectureUpdate DeleteVotesOf(std::string_view remoteId);
    // The same rewrite, leaving the gradebook as it is afterwards.
    LectureUpdate WithoutReload() const;
};
// Rewrites every session as update says; returns true when every file was written.
bool UpdateLectures(Course& course, const LectureUpdate& update);
// Deletes the votes of every remote of remotes from every session file in one rewrite of each,
// leaving the files as UpdateLectures with deletion, once per remote in that order, would leave
// them. Sessions that cannot be rewritten are told in one box (and those cut short in another),
// each listing the files. Nothing is rewritten when remotes is empty. Returns true when every
// file was written; reloads the gradebook unless noReload is set.
bool DeleteVotesOfRemotes(Course& course, const std::vector<std::string>& remotes, bool noReload);
std::string GetSessionDate(std::string_view fileName);
std::string GetSessionLabel(const Course& course, int k);

// The session file names of the course folder, as loading takes them (sorted, at most 99),
// and whether further names were left out.
struct SessionListing {
    std::vector<std::string> Names;
    bool TooMany = false;
};
SessionListing ListSessionFiles(const Course& course);

// The worker threads loading (Compute) or rewriting (Write) the course's session files uses:
// Course::SessionThreads when set, else one per core (at least kMinWriterThreads for a rewrite),
// fewer when the sessions are so large that the workers would hold more than the machine's
// memory budget allows.
int SessionPoolThreads(const Course& course, PoolWork work = PoolWork::Compute);

}  // namespace velmora
