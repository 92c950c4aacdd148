/*
 * Carries out the student dialog's changes to remote registrations and session files. Each change
 * takes a snapshot of the registrations first. It changes them and writes RemoteID.csv, and puts
 * the snapshot back if the change or the write fails, so memory keeps matching the file. Only
 * after that does UpdateLectures rewrite the session files. The progress window is shown around
 * this work and unloaded on every return path that showed it.
 */
#include "gradebook/StudentEdit.h"

#include <utility>

#include "core/Gradebook.h"
#include "core/Limits.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "core/Text.h"
#include "platform/Progress.h"

namespace velmora {

namespace {

// The field limit passed to SplitCSVLine when reading a student's remotes.
constexpr int kRemoteListBound = 99;
constexpr std::size_t kLastNameLength = 20;
constexpr const char* kUpdatingLectures = "Updating Lectures...";

// The registrations as they were before a change, put back when the change cannot be written.
class RegistrationsSnapshot {
public:
    // Copies slots 0..RegistrationCount inclusive, which is RegistrationCount + 1 entries, so the
    // array must hold at least that many.
    explicit RegistrationsSnapshot(const Course& course)
        : entries_(course.Registrations.begin(), course.Registrations.begin() + course.RegistrationCount + 1),
          count_(course.RegistrationCount) {}
    // After an add from count 5 to 6, slot 6 is cleared and the count goes back to 5. After a
    // removal, the copied slots 0..5 are all written back. The index is rebuilt in either case.
    void Restore(Course& course) const {
        for (std::size_t i = 0; i < entries_.size(); ++i) course.Registrations[i] = entries_[i];
        for (int i = count_ + 1; i <= course.RegistrationCount; ++i) course.Registrations[i] = RegistrationRec{};
        course.RegistrationCount = count_;
        ReindexRegistrations(course);
    }

private:
    std::vector<RegistrationRec> entries_;
    int count_;
};

// The rewrite after the student's remotes changed: the remote's records lose their student, so
// that the registrations decide it anew (a dialog without a student detaches nothing).
LectureUpdate DetachFromStudent(std::string_view remote, std::string_view studentId) {
    return studentId.empty() ? LectureUpdate::RewriteOnly() : LectureUpdate::DetachVotesOf(remote);
}

}  // namespace

std::vector<std::string> StudentRemoteList(const Course& course, std::string_view studentId) {
    std::vector<std::string> fields;
    // SplitCSVLine returns the index of the last field, so the list keeps fields 0..last and drops
    // any extra slots.
    const int last = SplitCSVLine(GetStudentRemoteIDs(course, studentId), fields, kRemoteListBound);
    fields.resize(static_cast<std::size_t>(last + 1));
    return fields;
}

std::string StudentNameCaption(const Course& course, std::string_view studentId) {
    const RosterRec entry = GetRosterStudent(course, studentId);
    if (Trim(entry.LastName).empty()) return {};
    // Only the last name is cut: a 25-character last name keeps its first 20, followed by " , "
    // and the full first name.
    return LeftText(entry.LastName, kLastNameLength) + " , " + entry.FirstName;
}

bool IsNewRemoteKey(char32_t key) {
    if (key == 8 || key == 13) return true;
    if (key >= '0' && key <= '9') return true;
    return (key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f');
}

bool AddStudentRemote(Course& course, std::string_view newRemote, std::string_view studentId,
                      std::string_view firstRemote) {
    if (course.Progress != nullptr) course.Progress->Show();
    const RegistrationsSnapshot before(course);
    // The new remote is trimmed here, so a remote typed with spaces is registered without them.
    bool added = AddRemoteRegistration(course, Trim(newRemote), studentId);
    if (added) {
        ShowProgress(course, "Saving Remote ID");
        added = SaveRemoteIDFile(course, course.CourseFile("SessionData/RemoteID.csv"));
        // The registration is undone in memory when RemoteID.csv could not be written. The session
        // files are then left alone.
        if (!added) before.Restore(course);
    }
    if (added) {
        ShowProgress(course, kUpdatingLectures);
        // The result depends only on the registration and RemoteID.csv. The session rewrite's own
        // outcome is not returned.
        UpdateLectures(course, DetachFromStudent(firstRemote, studentId));
    }
    if (course.Progress != nullptr) course.Progress->Unload();
    return added;
}

bool RemoveStudentRemote(Course& course, std::string_view remote, std::string_view studentId,
                         std::string_view otherRemote) {
    // A blank remote changes no registration, so no snapshot is taken. The sessions are still
    // rewritten with otherRemote.
    const bool removing = !Trim(remote).empty();
    if (removing) {
        if (course.Progress != nullptr) course.Progress->Show();
        ShowProgress(course, "Deleting Remote Id :- '" + std::string(remote) + "'");
        const RegistrationsSnapshot before(course);
        if (!RemoveRemoteRegistration(course, remote)) {
            before.Restore(course);
            if (course.Progress != nullptr) course.Progress->Unload();
            return false;
        }
    }
    // Both paths reach this rewrite: a remote that was removed, or a blank one.
    ShowProgress(course, kUpdatingLectures);
    // The votes of the remote taken from the student no longer belong to the student.
    UpdateLectures(course, DetachFromStudent(removing ? remote : otherRemote, studentId));
    if (course.Progress != nullptr) course.Progress->Unload();
    return true;
}

// No progress window is shown, and the result is whether every session file was written.
bool DeleteRemoteVotes(Course& course, std::string_view remote) {
    return UpdateLectures(course, LectureUpdate::DeleteVotesOf(remote));
}

}  // namespace velmora
