/*
 * Keeps a course's remote-to-student registrations: a table in Registrations, counted from index 1
 * up to RegistrationCount, and a map from each remote's normalized key to the index of its first
 * registration. LoadRemoteIDFile fills both from RemoteID.csv. AddRemoteRegistration and the
 * removal functions change them, and SaveRemoteIDFile writes the table back, refusing when the
 * load overflowed or the file could not be read. Lookups go through FindRegistration, which trusts
 * the map only after checking the entry it points at and otherwise scans. RemoteOwnerTable copies
 * keys and students once into a fixed open-addressed table, so lookups never touch the course.
 */
#include "core/Registrations.h"

#include <algorithm>
#include <vector>

#include "core/Files.h"
#include "core/Text.h"
#include "platform/Messages.h"
#include "platform/Progress.h"

namespace velmora {

namespace {

constexpr std::string_view kRemoteIdFile = "SessionData/RemoteID.csv";
constexpr const char* kCrLf = "\r\n";

void ShowBox(Course& course, const std::string& text, const std::string& title, MsgIcon icon) {
    // Nothing is shown when the course has no message sink.
    if (course.Messages != nullptr) course.Messages->Show(text, title, MsgButtons::Ok, icon);
}

// Two remote IDs are the same remote exactly when their keys are equal: the key is the
// lookup form with the spaces that stripping "#" and "0" may uncover trimmed as well. The key is
// built in a buffer on the stack (in a string only for a very long ID) and handed to use.
template <class Use>
auto WithRemoteKey(std::string_view remoteId, Use use) {
    constexpr std::size_t kShort = 64;
    char shortBuffer[kShort];
    std::string longBuffer;
    const std::string_view id = TrimView(remoteId);
    char* upper = shortBuffer;
    // An ID of up to 64 characters fits the stack buffer; only a longer one goes to longBuffer,
    // which is declared outside the branch because key points into it until use returns.
    if (id.size() > kShort) {
        longBuffer.resize(id.size());
        upper = longBuffer.data();
    }
    for (std::size_t i = 0; i < id.size(); ++i) upper[i] = UpperChar1252(id[i]);
    std::string_view key(upper, id.size());
    for (const char mark : {'#', '0'}) {  // NormalRemoteID: leading "#", then leading "0"
        std::size_t n = 0;
        while (n + 1 < key.size() && key[n] == mark) ++n;
        key.remove_prefix(n);
    }
    // The key points into a local buffer, so use must copy anything it keeps; RemoteKey returns a
    // string for that reason.
    return use(TrimView(key));
}

std::string RemoteKey(std::string_view remoteId) {
    return WithRemoteKey(remoteId, [](std::string_view key) { return std::string(key); });
}

// Index of the first registration of the remote, 0 when none.
int FindRegistration(const Course& course, std::string_view remoteId) {
    const std::string key = RemoteKey(remoteId);
    const auto scan = [&] {
        for (int j = 1; j <= course.RegistrationCount; ++j) {
            if (RemoteKey(course.Registrations[j].RemoteID) == key) return j;
        }
        return 0;
    };
    // A table filled without the index is looked through.
    if (course.RegistrationIndex.empty()) return scan();
    const auto found = course.RegistrationIndex.find(key);
    // A key missing from a non-empty index counts as unregistered without a scan, so the index
    // must cover every entry.
    if (found == course.RegistrationIndex.end()) return 0;
    const int i = found->second;
    // The index is checked against the table and the entry's own key before use, since entries may
    // have moved after the index was built.
    if (i >= 1 && i <= course.RegistrationCount &&
        RemoteKey(course.Registrations[i].RemoteID) == key) {
        return i;
    }
    // The index is out of date (the table was changed without it).
    return scan();
}

// Records a new last entry in the index unless an earlier entry has the same remote.
void IndexLastRegistration(Course& course) {
    const int i = course.RegistrationCount;
    // try_emplace leaves an existing key alone, so the map keeps the first registration of a
    // remote, the same one scan would return.
    course.RegistrationIndex.try_emplace(RemoteKey(course.Registrations[i].RemoteID), i);
}

std::string ConflictMessage(const std::string& remoteId, const std::string& owner,
                            const std::string& studentId) {
    std::string text;
    text += "Error: The following Quillora remote ID (clicker ID " + remoteId +
            ") and all accompanying votes/points have already been assigned to " + owner + ".";
    text += kCrLf;
    text += "We cannot assign this same clicker ID to " + studentId + ".";
    text += kCrLf;
    text += kCrLf;
    text +=
        "Often, this can occur when a student is accidentally registered to the wrong clicker. ";
    text += kCrLf;
    text += "Another possible cause for this error could be 2 students sharing the same Quillora. ";
    text += kCrLf;
    text +=
        "Students can share Quillora remotes as long as they are taking different "
        "classes/sections. ";
    text += kCrLf;
    text += "They cannot share an Quillora for the same class/section.";
    text += kCrLf;
    text += kCrLf;
    text += "To resolve this problem,";
    text += kCrLf;
    text += "1. Find these two students(s) on the main screen of Velmora.";
    text += kCrLf;
    text +=
        "2. Click on the underlined students' names to view all clickers registered to each "
        "student.";
    text += kCrLf;
    text += "3. Confirm the correct ID with the students and add or remove the incorrect clicker.";
    text += kCrLf;
    text += kCrLf;
    text += "If you have questions or are unsure about how to proceed, contact ";
    text += kSupportAddress;
    text += " for additional assistance.";
    return text;
}

// A field of a RemoteID.csv line keeps only characters that cannot end it: the remote stands
// unquoted, so it also loses commas; the student stands between double quotes. Without this a
// remote read from a quoted field ("#A,B") would come back as another remote of another student.
std::string FileField(std::string_view text, bool unquoted) {
    return unquoted ? UnquotedFieldText(text, ',') : QuotedFieldText(text);
}

std::string FullTableMessage() {
    return "RemoteID.csv holds more than " + std::to_string(kMaxRegistrations) +
           " registrations. Only the first " + std::to_string(kMaxRegistrations) +
           " are used, and Velmora will not rewrite the file, so that none of them is lost.";
}

}  // namespace

void ReindexRegistrations(Course& course) {
    course.RegistrationIndex.clear();
    const int count = course.RegistrationCount;
    course.RegistrationIndex.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        course.RegistrationIndex.try_emplace(RemoteKey(course.Registrations[i].RemoteID), i);
    }
}

void LoadRemoteIDFile(Course& course, const std::filesystem::path& path) {
    ShowProgress(course, "Reading Remote Id(s) .... Patience requested");
    // Old entries are reset so nothing from an earlier load lingers in the fixed table.
    for (int i = 1; i <= course.RegistrationCount; ++i) course.Registrations[i] = RegistrationRec{};
    course.RegistrationCount = 0;
    course.RegistrationIndex.clear();
    course.RegistrationsOverflowed = false;
    course.RegistrationsUnreadable = false;

    ReadStatus status = ReadStatus::Missing;
    const auto bytes = ReadCourseBytes(course, path, kMaxRegistrationFileBytes, &status);
    if (!bytes) {
        // A link out of the course reads as a missing file.
        course.RegistrationsUnreadable =
            status != ReadStatus::Missing && status != ReadStatus::Outside;
        return;
    }

    std::vector<std::string> fields;
    for (std::string_view line : SplitLines(*bytes)) {
        // Quote-aware: a student ID written between quotes keeps its commas.
        fields.clear();
        // The result is the last field's index, so lines with fewer than two fields are skipped
        // and fields[1] exists below.
        if (SplitCSVLine(line, fields, kRemoteIdFieldBound) < 1) continue;
        const std::string remoteId = NormalRemoteID(fields[0]);
        const std::string studentId = Trim(fields[1]);

        const int ownerIndex = FindRegistration(course, remoteId);
        const std::string& owner =
            ownerIndex != 0 ? course.Registrations[ownerIndex].StudentID : studentId;
        // A remote already held by another student is reported and skipped; student IDs are
        // compared exactly, with case. A repeat for the same student is appended again.
        if (owner != studentId) {
            ShowBox(course, ConflictMessage(remoteId, owner, studentId),
                    "Remote Assigned to more than one Student", MsgIcon::Exclamation);
            continue;
        }
        // Reading stops at the first line past the limit, without the success message.
        // RegistrationsOverflowed then keeps SaveRemoteIDFile from writing the shortened table.
        if (course.RegistrationCount >= kMaxRegistrations) {
            course.RegistrationsOverflowed = true;
            ShowBox(course, FullTableMessage(), "", MsgIcon::Exclamation);
            return;
        }
        // Pre-increment because slot 0 is unused; the count must be raised before
        // IndexLastRegistration reads it.
        RegistrationRec& entry = course.Registrations[++course.RegistrationCount];
        entry.RemoteID = remoteId;
        entry.StudentID = studentId;
        IndexLastRegistration(course);
    }
    ShowProgress(course, "Remote Id(s) file read sucessfully");
}

bool SaveRemoteIDFile(Course& course, const std::filesystem::path& path) {
    const std::string failure =
        "Unable to write remote id file " + path.string() + " new registrations not stored.";
    if (course.RegistrationsOverflowed) {
        // The table holds only part of the file; writing it would drop the rest.
        ShowBox(course,
                failure + kCrLf + "The file holds more than " + std::to_string(kMaxRegistrations) +
                    " registrations.",
                "", MsgIcon::None);
        return false;
    }
    if (course.RegistrationsUnreadable) {
        // The table is empty only because the file could not be read: writing it would wipe it.
        ShowBox(course, failure + kCrLf + "The file could not be read.", "", MsgIcon::None);
        return false;
    }
    ShowProgress(course, "Updating File for the changed Information");
    std::string content;
    // Each line is written as #remote,"student" ending in CR LF.
    for (int i = 1; i <= course.RegistrationCount; ++i) {
        const RegistrationRec& entry = course.Registrations[i];
        content += '#';
        content += FileField(entry.RemoteID, true);
        content += ",\"";
        content += FileField(entry.StudentID, false);
        content += '"';
        content += kCrLf;
    }
    const WriteStatus written = WriteFileSafely(course.CoursePath, path, content);
    if (written != WriteStatus::Ok) {
        ShowBox(course, WriteFailureText(failure, written), "", MsgIcon::None);
        return false;
    }
    return true;
}

std::string GetStudentRemoteIDs(const Course& course, std::string_view studentId) {
    std::string list;
    std::vector<std::string> listed;
    for (int i = 1; i <= course.RegistrationCount; ++i) {
        const RegistrationRec& entry = course.Registrations[i];
        if (!IsSameText(entry.StudentID, studentId)) continue;
        const std::string key = RemoteKey(entry.RemoteID);
        // Remotes with equal keys are listed once, in the spelling of their first registration.
        // Every listed remote is followed by a comma, the last one included.
        if (std::find(listed.begin(), listed.end(), key) != listed.end()) continue;
        listed.push_back(key);
        list += entry.RemoteID;
        list += ',';
    }
    return list;
}

bool AddRemoteRegistration(Course& course, std::string_view remoteId, std::string_view studentId) {
    // Unlike LoadRemoteIDFile, nothing here checks for a remote already registered. A second
    // registration is stored, but lookups keep returning the first.
    const std::string remote = RemoveLeadingHashes(remoteId);
    const std::string student = Trim(studentId);
    if (course.RegistrationCount >= kMaxRegistrations) {
        ShowBox(course,
                "The registration list is full (" + std::to_string(kMaxRegistrations) +
                    " remotes). Remote " + remote + " was not registered to " + student + ".",
                "", MsgIcon::Exclamation);
        return false;
    }
    // A table filled without the index gets one now. Otherwise the index would hold only the new
    // entry, and FindRegistration would report every older remote as unregistered.
    if (course.RegistrationIndex.empty() && course.RegistrationCount > 0) {
        ReindexRegistrations(course);
    }
    RegistrationRec& entry = course.Registrations[++course.RegistrationCount];
    entry.RemoteID = remote;
    entry.StudentID = student;
    IndexLastRegistration(course);
    return true;
}

bool RemoveRemoteRegistration(Course& course, std::string_view remoteId) {
    return RemoveRemoteRegistrations(course, {std::string(remoteId)});
}

bool RemoveRemoteRegistrations(Course& course, const std::vector<std::string>& remoteIds) {
    bool removed = false;
    for (const std::string& remoteId : remoteIds) {
        int found = 0;
        for (int i = 1; i <= course.RegistrationCount; ++i) {
            // Matching is on the stored text exactly, not on the lookup key, and only the first
            // match per ID is removed.
            if (course.Registrations[i].RemoteID == remoteId) {
                found = i;
                break;
            }
        }
        ShowProgress(course, "Removing Remote ID from Memory");
        if (found == 0) continue;
        const int count = course.RegistrationCount;
        // Entries after found shift down one: with count 5 and found 2, entries 3..5 move to 2..4,
        // and slot 5 is cleared below.
        std::move(course.Registrations.begin() + found + 1,
                  course.Registrations.begin() + count + 1, course.Registrations.begin() + found);
        course.Registrations[count] = RegistrationRec{};
        course.RegistrationCount = count - 1;
        removed = true;
    }
    // Removal shifts indices, so the map is rebuilt once after all removals.
    if (removed) ReindexRegistrations(course);
    // The file is rewritten even when nothing was removed, so the result reports only whether the
    // write succeeded.
    return SaveRemoteIDFile(course, course.CourseFile(kRemoteIdFile));
}

std::string FindStudentByRemote(const Course& course, std::string_view remoteId) {
    const int i = FindRegistration(course, remoteId);
    return i != 0 ? course.Registrations[i].StudentID : std::string();
}

std::string CourseRemoteOwners::StudentOf(std::string_view remoteId) const {
    // Reads the live course table on every call, so it sees any changes made to it.
    return FindStudentByRemote(course_, remoteId);
}

namespace {

// FNV-1a: remote keys are a few characters long.
uint32_t KeyHash(std::string_view key) {
    uint32_t h = 2166136261u;
    for (const char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace

RemoteOwnerTable::RemoteOwnerTable(const Course& course) {
    // Registrations is indexed from 1, so at most size() - 1 entries are read even if the count is
    // larger.
    const int count = std::min<int>(course.RegistrationCount,
                                    static_cast<int>(course.Registrations.size()) - 1);
    std::size_t size = 16;
    while (size < 2 * static_cast<std::size_t>(std::max(count, 0))) size *= 2;
    slots_.resize(size);
    keys_.reserve(static_cast<std::size_t>(std::max(count, 0)));
    students_.reserve(static_cast<std::size_t>(std::max(count, 0)));
    const std::size_t mask = size - 1;
    // The first registration of a remote wins, as in the table's own lookup.
    for (int i = 1; i <= count; ++i) {
        std::string key = RemoteKey(course.Registrations[i].RemoteID);
        // A remote already stored keeps its first registration.
        if (Find(key) != nullptr) continue;
        const uint32_t hash = KeyHash(key);
        std::size_t at = hash & mask;
        while (slots_[at].entry != 0) at = (at + 1) & mask;
        keys_.push_back(std::move(key));
        students_.push_back(course.Registrations[i].StudentID);
        // entry is keys_.size() after the push, that is index + 1, so it is never 0, the mark of a
        // free slot.
        slots_[at] = {hash, static_cast<uint32_t>(keys_.size())};
    }
}

const std::string* RemoteOwnerTable::Find(std::string_view key) const {
    const uint32_t hash = KeyHash(key);
    const std::size_t mask = slots_.size() - 1;
    // Probing stops at the first free slot, which exists because the table is at most half full.
    // The stored hash is compared before the key string.
    for (std::size_t at = hash & mask; slots_[at].entry != 0; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.hash == hash && keys_[slot.entry - 1] == key) return &students_[slot.entry - 1];
    }
    return nullptr;
}

std::string RemoteOwnerTable::StudentOf(std::string_view remoteId) const {
    // The key lives in WithRemoteKey's buffer; the student is copied out before that buffer goes
    // away.
    return WithRemoteKey(remoteId, [this](std::string_view key) {
        const std::string* student = Find(key);
        return student != nullptr ? *student : std::string();
    });
}

}  // namespace velmora
