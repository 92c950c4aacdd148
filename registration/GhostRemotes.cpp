/*
 * Keeps the list of ghost remotes: gradebook rows whose ID begins with '#', each with its total
 * and its average per session. BuildGhostRemoteList fills a fixed-size list whose unused slots
 * have a blank RemoteID, and every selection step skips those slots. The filter and selection
 * functions set the Selected flags, and DeleteGhostRemoteVotes removes the selected remotes'
 * registrations and votes, then reloads the session data.
 */
#include "registration/GhostRemotes.h"

#include <algorithm>
#include <optional>

#include "core/Gradebook.h"
#include "core/Numbers.h"
#include "core/Registrations.h"
#include "core/Text.h"
#include "platform/Progress.h"

namespace velmora {

namespace {

// A number as the list shows it (15 significant digits), so that a total of 0.1 + 0.2 is
// found by the 0.3 the user sees.
double ShownValue(double value) {
    // The value is rounded through its shown text, and if that text does not read back, the raw
    // value is used.
    const std::optional<double> shown = ToDouble(PlainNumber(value));
    return shown ? *shown : value;
}

bool IsBlank(std::string_view text) { return TrimView(text).empty(); }

// A filled-in range: both bounds, or one of them. A bound that is no number matches nothing.
struct Range {
    bool filled = false;
    bool valid = true;
    std::optional<double> from;
    std::optional<double> to;
};

Range ReadRange(const std::string& fromText, const std::string& toText) {
    Range range;
    // filled is set when either bound has text. A non-blank bound that does not parse clears
    // valid, and SelectInRange then selects nothing for this range.
    range.filled = !IsBlank(fromText) || !IsBlank(toText);
    if (!IsBlank(fromText)) {
        range.from = ToDouble(fromText);
        if (!range.from) range.valid = false;
    }
    if (!IsBlank(toText)) {
        range.to = ToDouble(toText);
        if (!range.to) range.valid = false;
    }
    return range;
}

// Bounds are inclusive and a missing one is open: "from 2" alone takes 2 and everything above.
bool InRange(const Range& range, double value) {
    if (range.from && value < *range.from) return false;
    if (range.to && value > *range.to) return false;
    return true;
}

template <typename Match>
void SelectWhere(GhostRemoteList& list, Match match) {
    for (GhostRemoteRec& entry : list.GhostRemotes) {
        if (IsBlank(entry.RemoteID)) continue;
        if (match(entry)) entry.Selected = true;
    }
}

void SelectEqual(GhostRemoteList& list, const std::string& text, double GhostRemoteRec::*field) {
    if (IsBlank(text)) return;
    // An entry text that is not a number selects nothing.
    const std::optional<double> wanted = ToDouble(text);
    if (!wanted) return;
    SelectWhere(list, [&](const GhostRemoteRec& e) { return ShownValue(e.*field) == *wanted; });
}

void SelectInRange(GhostRemoteList& list, const std::string& fromText, const std::string& toText,
                   double GhostRemoteRec::*field) {
    const Range range = ReadRange(fromText, toText);
    if (!range.filled || !range.valid) return;
    SelectWhere(list, [&](const GhostRemoteRec& e) { return InRange(range, ShownValue(e.*field)); });
}

}  // namespace

double GhostRemoteAverage(double total, int sessionCount) {
    // A non-positive total or session count gives 0, which also keeps zero sessions out of the
    // division; a total of 7 over 3 sessions gives 2.33.
    if (total <= 0 || sessionCount <= 0) return 0;
    return RoundHalfEven(total / sessionCount, 2);
}

void BuildGhostRemoteList(const Course& course, GhostRemoteList& list) {
    list.Count = 0;
    // The list always has kUnregisteredLastIndex + 1 reset slots, however many ghosts are found.
    list.GhostRemotes.assign(kUnregisteredLastIndex + 1, GhostRemoteRec{});
    // Rows 0 to kMaxStudents, capped at the course's last row; an empty course gives -1, so the
    // loop never runs.
    const int lastRow = std::min<int>(kMaxStudents, static_cast<int>(course.Students.size()) - 1);
    for (int g = 0; g <= lastRow; ++g) {
        const StudentRec& row = course.Students[static_cast<std::size_t>(g)];
        const std::string_view id = TrimView(row.StudentID);
        if (id.empty() || id.front() != '#') continue;
        // Once every slot is used, further ghosts are left out.
        if (list.Count > kUnregisteredLastIndex) break;
        GhostRemoteRec& entry = list.GhostRemotes[static_cast<std::size_t>(list.Count)];
        entry.RemoteID = PadRemoteID(RemoveChar(id, '#'));
        entry.Total = row.Score[0];
        entry.Average = GhostRemoteAverage(entry.Total, course.SessionCount);
        entry.Selected = false;
        // Serial records the slot index, which SetGhostSelected searches for.
        entry.Serial = static_cast<int16_t>(list.Count);
        ++list.Count;
    }
}

std::string GradebookRemoteID(std::string_view listedId) {
    // Trimmed, then passed through StripLeadingZeros: this is the form in which
    // DeleteGhostRemoteVotes hands IDs on for removal.
    std::string id = Trim(listedId);
    StripLeadingZeros(id);
    return id;
}

void SetGhostSelected(GhostRemoteList& list, int serial, bool value) {
    // Only the first Count slots are searched; a serial that is not found changes nothing.
    for (int e = 0; e < list.Count; ++e) {
        GhostRemoteRec& entry = list.GhostRemotes[static_cast<std::size_t>(e)];
        if (entry.Serial == serial) {
            entry.Selected = value;
            return;
        }
    }
}

void SelectAllGhosts(GhostRemoteList& list, bool value) {
    for (GhostRemoteRec& entry : list.GhostRemotes)
        if (!IsBlank(entry.RemoteID)) entry.Selected = value;
}

int CountSelectedGhosts(const GhostRemoteList& list) {
    int n = 0;
    for (const GhostRemoteRec& entry : list.GhostRemotes)
        if (entry.Selected && !IsBlank(entry.RemoteID)) ++n;
    return n;
}

void ApplyGhostRemoteFilter(GhostRemoteList& list, const GhostRemoteFilter& filter) {
    // All flags are cleared first, blank slots included. Each filter below only adds selections,
    // so the result is their union: AverageEqual "2.5" with TotalFrom "10" selects averages of 2.5
    // and also totals of 10 or more.
    for (GhostRemoteRec& entry : list.GhostRemotes) entry.Selected = false;

    SelectEqual(list, filter.AverageEqual, &GhostRemoteRec::Average);
    SelectInRange(list, filter.AverageFrom, filter.AverageTo, &GhostRemoteRec::Average);
    SelectEqual(list, filter.TotalEqual, &GhostRemoteRec::Total);
    SelectInRange(list, filter.TotalFrom, filter.TotalTo, &GhostRemoteRec::Total);

    // One remote by its ID as listed: the first match only.
    if (!IsBlank(filter.RemoteIdEqual)) {
        // Both sides are trimmed and upper-cased, so case does not matter.
        const std::string wanted = UpperCase(Trim(filter.RemoteIdEqual));
        for (GhostRemoteRec& entry : list.GhostRemotes) {
            if (IsBlank(entry.RemoteID)) continue;
            if (UpperCase(Trim(entry.RemoteID)) == wanted) {
                entry.Selected = true;
                break;
            }
        }
    }

    // Every remote containing any of the parts; an empty part is in every ID.
    if (!IsBlank(filter.RemoteIdContaining)) {
        std::vector<std::string> parts;
        const std::string& text = filter.RemoteIdContaining;
        std::size_t start = 0;
        for (;;) {
            // Every comma starts a new part, so "A1,,B" gives "A1", "" and "B", and a trailing
            // comma adds an empty part that selects every ID.
            const std::size_t comma = text.find(',', start);
            parts.push_back(UpperCase(Trim(std::string_view(text).substr(
                start, comma == std::string::npos ? std::string::npos : comma - start))));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        SelectWhere(list, [&](const GhostRemoteRec& e) {
            const std::string id = UpperCase(Trim(e.RemoteID));
            return std::any_of(parts.begin(), parts.end(), [&](const std::string& part) {
                return id.find(part) != std::string::npos;
            });
        });
    }
}

int FilterDigitKey(int keyAscii) {
    // Digits and the codes 8 and 13 pass unchanged; any other key becomes 0.
    if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == 8 || keyAscii == 13) return keyAscii;
    return 0;
}

int FilterHexKey(int keyAscii) {
    // Hex letters of either case pass as typed; all other keys go through the digit filter.
    if ((keyAscii >= 'A' && keyAscii <= 'F') || (keyAscii >= 'a' && keyAscii <= 'f'))
        return keyAscii;
    return FilterDigitKey(keyAscii);
}

bool DeleteGhostRemoteVotes(Course& course, const GhostRemoteList& list) {
    // A course without a progress window gets no captions.
    if (course.Progress) course.Progress->SetCaption(kGhostDeleteCaption);
    std::vector<std::string> remotes;
    for (const GhostRemoteRec& entry : list.GhostRemotes) {
        if (IsBlank(entry.RemoteID) || !entry.Selected) continue;
        // Only selected, non-blank entries are deleted, each ID in its gradebook form.
        remotes.push_back(GradebookRemoteID(entry.RemoteID));
    }
    // Every remote's registration goes first, then every session is rewritten once without
    // their votes: the files of a rewrite per remote, in a single one.
    bool allWritten = true;
    // With nothing selected, no registration or vote is removed and the result stays true.
    if (!remotes.empty()) {
        RemoveRemoteRegistrations(course, remotes);
        allWritten = DeleteVotesOfRemotes(course, remotes, true);
    }
    if (course.Progress) course.Progress->SetCaption(kGhostReloadCaption);
    // The session data is reloaded whether or not every write succeeded.
    LoadSessionData(course);
    return allWritten;
}

}  // namespace velmora
