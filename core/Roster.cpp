#include "core/Roster.h"

#include <algorithm>
#include <vector>

#include "core/Files.h"
#include "core/Text.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

constexpr int kRosterSize = kRosterLastIndex + 1;

// Student IDs match trimmed and without regard to case.
std::string RosterKey(std::string_view studentId) { return UpperCase(Trim(studentId)); }

// First entry 0..4000 whose ID matches, -1 when none. Blank IDs are not indexed (unused
// entries are blank too), so they are looked for in order.
int LookUpRoster(const Course& course, std::string_view studentId) {
    const std::string key = RosterKey(studentId);
    if (key.empty()) {
        for (int i = 0; i < kRosterSize; ++i) {
            if (Trim(course.Roster[i].StudentID).empty()) return i;
        }
        return -1;
    }
    const auto scan = [&] {
        for (int i = 0; i < kRosterSize; ++i) {
            if (RosterKey(course.Roster[i].StudentID) == key) return i;
        }
        return -1;
    };
    // A roster filled without the index is looked through.
    if (course.RosterIndex.empty()) return course.RosterCount > 0 ? scan() : -1;
    const auto found = course.RosterIndex.find(key);
    if (found == course.RosterIndex.end()) return -1;
    const int i = found->second;
    if (i >= 0 && i < kRosterSize && RosterKey(course.Roster[i].StudentID) == key) return i;
    return scan();  // the index is out of date
}

void WarnRosterFull(Course& course) {
    if (course.RosterFullWarned) return;
    course.RosterFullWarned = true;
    if (course.Messages == nullptr) return;
    course.Messages->Show("The roster is full (" + std::to_string(kRosterSize) +
                              " students). Further students were not added to the roster.",
                          "", MsgButtons::Ok, MsgIcon::Exclamation);
}

// Adds a student at RosterCount; -1 (after a warning) when the roster is full.
int AddRosterStudent(Course& course, std::string_view studentId) {
    if (course.RosterCount >= kRosterSize) {
        WarnRosterFull(course);
        return -1;
    }
    const int i = course.RosterCount++;
    // A new entry starts empty, whatever an earlier use of the slot left in it.
    course.Roster[i] = RosterRec{};
    course.Roster[i].StudentID = std::string(studentId);
    const std::string key = RosterKey(studentId);
    if (!key.empty()) course.RosterIndex.try_emplace(key, i);
    return i;
}

}  // namespace

void ReindexRoster(Course& course) {
    course.RosterIndex.clear();
    for (int i = 0; i < kRosterSize; ++i) {
        std::string key = RosterKey(course.Roster[i].StudentID);
        if (!key.empty()) course.RosterIndex.try_emplace(std::move(key), i);
    }
}

int FindRosterStudent(Course& course, std::string_view studentId, bool addIfMissing) {
    const int i = LookUpRoster(course, studentId);
    if (i >= 0 || !addIfMissing) return i;
    return AddRosterStudent(course, studentId);
}

void SetRosterStudent(Course& course, std::string_view studentId, std::string_view firstName,
                      std::string_view lastName) {
    const int i = FindRosterStudent(course, studentId, true);
    if (i < 0) return;
    RosterRec& entry = course.Roster[i];
    // The key stays the same: the new form matches the old one.
    entry.StudentID = std::string(studentId);
    entry.FirstName = std::string(firstName);
    entry.LastName = std::string(lastName);
}

void SetRosterRemote(Course& course, std::string_view studentId, std::string_view remoteId,
                     bool keepFirst) {
    const int i = FindRosterStudent(course, studentId, true);
    if (i < 0) return;
    RosterRec& entry = course.Roster[i];
    if (keepFirst && !entry.RemoteID.empty() && entry.RemoteID != remoteId) return;
    entry.RemoteID = std::string(remoteId);
}

RosterRec GetRosterStudent(const Course& course, std::string_view studentId) {
    const int i = LookUpRoster(course, studentId);
    return i >= 0 ? course.Roster[i] : RosterRec{};
}

std::string GetRosterStudentID(const Course& course, int index) {
    if (index < 0 || index > kRosterLastIndex) return {};
    return course.Roster[index].StudentID;
}

void LoadGeneralRoster(Course& course, const std::filesystem::path& path) {
    if (Trim(path.string()).empty()) return;
    course.RosterIDCount = 0;
    const auto bytes = ReadCourseBytes(course, path, kMaxRosterFileBytes);
    if (!bytes) return;

    std::vector<std::string> fields;
    int count = 0;  // IDs listed in RosterIDs 1..count
    for (std::string_view line : SplitLines(*bytes)) {
        fields.clear();
        const int last = SplitCSVLine(line, fields, kRosterFieldBound);
        if (last < 0 || fields[0].starts_with('!')) continue;
        const auto field = [&](int f) { return f <= last ? Trim(fields[f]) : std::string(); };
        const std::string lastName = field(0);
        const std::string firstName = field(1);
        std::string id = field(2);
        if (id.size() <= 1) id = lastName;

        SetRosterStudent(course, id, firstName, lastName);

        if (id.size() > 1) {
            if (count + 1 > kRosterLastIndex) {
                // One ID too many for the list: the roster counts as not read.
                course.RosterIDCount = 0;
                return;
            }
            // Sorted by plain byte order; equal IDs end up newest first.
            const auto begin = course.RosterIDs.begin() + 1;
            const auto end = begin + count;
            const auto at = std::lower_bound(begin, end, id);
            std::move_backward(at, end, end + 1);
            *at = id;
            ++count;
        }
    }
    course.RosterIDCount = count;
}

void StripRosterQuotes(Course& course) {
    for (RosterRec& entry : course.Roster) {
        entry.FirstName = RemoveChar(entry.FirstName, '"');
        entry.LastName = RemoveChar(entry.LastName, '"');
        entry.StudentID = RemoveChar(entry.StudentID, '"');
    }
    ReindexRoster(course);
}

void ClearRosterRecords(Course& course) {
    for (RosterRec& entry : course.Roster) entry = RosterRec{};
    course.RosterCount = 0;
    course.RosterIndex.clear();
    course.RosterFullWarned = false;
}

}  // namespace velmora
