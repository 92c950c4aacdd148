// Deleting the votes of 1000 unregistered remotes on the largest course ("Confirm And Delete
// Razaraz Log(s)" with 1000 remotes ticked, the reload included), against one rewrite of every
// session file measured in the same run.

#include <chrono>
#include <string>
#include <vector>

#include "bench/BenchRegistry.h"
#include "bench/BenchTiming.h"
#include "core/Course.h"
#include "core/Gradebook.h"
#include "core/Registrations.h"
#include "registration/GhostRemotes.h"

namespace velmora::bench {
namespace {

constexpr int kRemotesDeleted = 1000;

std::vector<BenchFigure> RunGhostDelete(BenchCommandContext& context) {
    Course& course = context.course;
    // Every fourth student's remote loses its registration: after a reload its votes belong to
    // nobody, and it is listed among the unregistered remotes.
    std::vector<std::string> remotes;
    for (int g = 1; g <= course.StudentCount && static_cast<int>(remotes.size()) < kRemotesDeleted; g += 4) {
        const std::string& remote = course.Students[static_cast<std::size_t>(g)].RemoteID;
        if (!remote.empty() && remote != "Unregistered") remotes.push_back(remote);
    }
    RemoveRemoteRegistrations(course, remotes);
    LoadSessionData(course);

    auto start = std::chrono::steady_clock::now();
    UpdateLectures(course, LectureUpdate::RewriteOnly().WithoutReload());
    const double rewrite = SecondsSince(start);

    GhostRemoteList list;
    BuildGhostRemoteList(course, list);
    SelectAllGhosts(list, true);
    const int ticked = CountSelectedGhosts(list);
    start = std::chrono::steady_clock::now();
    const bool written = DeleteGhostRemoteVotes(course, list);
    const double deletion = SecondsSince(start);

    int left = 0;
    for (int g = 1; g <= course.StudentCount; ++g)
        if (course.Students[static_cast<std::size_t>(g)].StudentID.rfind('#', 0) == 0) ++left;
    return {{"remotes", static_cast<double>(ticked)},
            {"rewrite_s", rewrite},
            {"delete_s", deletion},
            {"ratio", rewrite > 0 ? deletion / rewrite : 0.0},
            {"all_written", written ? 1.0 : 0.0},
            {"remotes_left", static_cast<double>(left)}};
}

VELMORA_BENCH_COMMAND("ghost delete", RunGhostDelete);

}  // namespace
}  // namespace velmora::bench
