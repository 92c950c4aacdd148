#pragma once
// Registrations: SessionData/RemoteID.csv, remote -> student.

#include <filesystem>
#include <string>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Course.h"

namespace velmora {

void LoadRemoteIDFile(Course& course, const std::filesystem::path& path);
// Rewrites the file through the safe-replace helper; false on failure, after the message
// "Unable to write remote id file <path> new registrations not stored." with the reason.
bool SaveRemoteIDFile(Course& course, const std::filesystem::path& path);
std::string GetStudentRemoteIDs(const Course& course, std::string_view studentId);
// Appends a registration; false (after a message) when the table is full.
bool AddRemoteRegistration(Course& course, std::string_view remoteId, std::string_view studentId);
// Removes the first registration of exactly that remote and rewrites RemoteID.csv; false when
// the file could not be written.
bool RemoveRemoteRegistration(Course& course, std::string_view remoteId);
// The same for several remotes, one after another, with one rewrite of RemoteID.csv.
bool RemoveRemoteRegistrations(Course& course, const std::vector<std::string>& remoteIds);
std::string FindStudentByRemote(const Course& course, std::string_view remoteId);
// Rebuilds the remote index after the table was changed outside these functions.
void ReindexRegistrations(Course& course);

// Who a remote is registered to, as the session reader and writer ask it: the student of the
// remote's first registration, empty when none (FindStudentByRemote).
class RemoteOwners {
public:
    virtual ~RemoteOwners() = default;
    virtual std::string StudentOf(std::string_view remoteId) const = 0;
};

// Asks the course's registration table each time (for a single session on the window's thread).
class CourseRemoteOwners : public RemoteOwners {
public:
    explicit CourseRemoteOwners(const Course& course) : course_(course) {}
    std::string StudentOf(std::string_view remoteId) const override;

private:
    const Course& course_;
};

// A copy of the course's registrations taken once, each registration's lookup key computed once,
// for loading or rewriting every session: it never changes afterwards, so any number of worker
// threads may ask it at once while the course's own tables stay with the window's thread. The
// keys sit side by side in one small open-addressed table, so a lookup costs one hash and
// mostly one probe even while the session being read pushes everything else out of the cache.
class RemoteOwnerTable : public RemoteOwners {
public:
    explicit RemoteOwnerTable(const Course& course);
    std::string StudentOf(std::string_view remoteId) const override;

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t entry = 0;  // 1 + index into keys_ and students_; 0 = free
    };
    const std::string* Find(std::string_view key) const;
    std::vector<Slot> slots_;  // a power of two, at most half full
    std::vector<std::string> keys_;
    std::vector<std::string> students_;
};

}  // namespace velmora
