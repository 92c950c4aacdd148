#pragma once
// Unregistered remotes: the remotes that voted in the course but belong to no student (the
// gradebook rows "#" + remote ID), listed with their totals and averages, selected by hand or
// by criteria, and whose votes can be deleted from every session file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Course.h"
#include "core/Limits.h"

namespace velmora {

struct GhostRemoteRec {
    std::string RemoteID;  // as listed: without "#", padded with "0" to 8 characters
    double Total = 0;      // the row's course total
    double Average = 0;    // Total per session, rounded to 2 decimals
    bool Selected = false; // ticked for deletion
    int16_t Serial = 0;    // position in the list, from 0
};

struct GhostRemoteList {
    std::vector<GhostRemoteRec> GhostRemotes =
        std::vector<GhostRemoteRec>(kUnregisteredLastIndex + 1);
    int Count = 0;
};

// Empties the list and fills it from the gradebook rows whose ID begins with "#", in row order.
void BuildGhostRemoteList(const Course& course, GhostRemoteList& list);

// Total / sessionCount rounded to 2 decimals, halves to even; 0 for a total of 0 or less or a
// course without sessions.
double GhostRemoteAverage(double total, int sessionCount);

// The remote as the gradebook and the session files hold it: the listed ID without the "0"
// characters put in front for display (a single "0" stays).
std::string GradebookRemoteID(std::string_view listedId);

// Sets the tick of the entry with that serial (nothing for a serial outside the list).
void SetGhostSelected(GhostRemoteList& list, int serial, bool value);
void SelectAllGhosts(GhostRemoteList& list, bool value);
int CountSelectedGhosts(const GhostRemoteList& list);

// The texts of the filter dialog's boxes, as typed or pasted.
struct GhostRemoteFilter {
    std::string RemoteIdEqual;       // "Remote ID ="
    std::string RemoteIdContaining;  // "Remote ID Containing", parts separated by ","
    std::string TotalEqual;          // "Total Points = "
    std::string TotalFrom;           // "Total between" ...
    std::string TotalTo;             // ... "and"
    std::string AverageEqual;        // "Points Average ="
    std::string AverageFrom;         // "Average between" ...
    std::string AverageTo;           // ... "and"
};

// Replaces the whole selection by the union of the filled-in criteria. Numbers compare as the
// list shows them; a box holding text that is no number matches nothing.
void ApplyGhostRemoteFilter(GhostRemoteList& list, const GhostRemoteFilter& filter);

// Key filters of the filter dialog's boxes: the key to keep, or 0 to drop it.
// Digits, Backspace and Enter.
int FilterDigitKey(int keyAscii);
// Digits, "A" to "F" in either case, Backspace and Enter.
int FilterHexKey(int keyAscii);

// The progress window's titles while the votes are deleted.
inline constexpr const char* kGhostDeleteCaption =
    "Processing Request, this might take several minutes depending on the size of your session "
    "data folder .... Please Stand By....";
inline constexpr const char* kGhostReloadCaption =
    "This might take several minutes, depending on the size of your session data folder.... "
    "Please Stand By.....";

// Deletes the votes of every ticked remote from every session file (and its registration, if
// it has one), then reloads the course. True when every session file was rewritten.
bool DeleteGhostRemoteVotes(Course& course, const GhostRemoteList& list);

}  // namespace velmora
