// Timing of the scoring dialog's "Set and Close" and of registering a remote from the student
// dialog, on the loaded course. "Set and Close" rewrites one session and merges it back into its
// column; a new remote rewrites RemoteID.csv and every session, then reloads the gradebook.

#include <chrono>
#include <string>
#include <vector>

#include "bench/BenchRegistry.h"
#include "bench/BenchTiming.h"
#include "core/Course.h"
#include "core/Gradebook.h"
#include "gradebook/StudentEdit.h"
#include "scoring/ScoringSession.h"

namespace {

using velmora::bench::BenchCommandContext;
using velmora::bench::BenchFigure;
using velmora::bench::SecondsSince;

std::vector<BenchFigure> RunScoring(BenchCommandContext& context) {
    velmora::Course& course = context.course;
    std::vector<BenchFigure> figures;

    // "Set Scores" on the latest session, one point box changed, then "Set and Close" (its
    // refresh, the rewrite, the merge).
    velmora::ScoringSession session(course);
    auto start = std::chrono::steady_clock::now();
    session.Open(course.SessionCount);
    session.Score();
    session.State.CurrentQuestion = 1;
    session.Refresh(velmora::ScoringLayout::Normal);
    figures.push_back({"open_s", SecondsSince(start)});
    session.CheckPoints(1, "2.5");
    start = std::chrono::steady_clock::now();
    session.Refresh(velmora::ScoringLayout::Normal);
    const bool saved = session.SetAndClose();
    figures.push_back({"set_and_close_s", SecondsSince(start)});
    figures.push_back({"saved", saved ? 1.0 : 0.0});

    // A full course has every registration in use: one remote is taken from its student first
    // (the same rewrite of every session), then one registered to the first student.
    const velmora::RegistrationRec last = course.Registrations[course.RegistrationCount];
    start = std::chrono::steady_clock::now();
    const bool removed = velmora::RemoveStudentRemote(course, last.RemoteID, last.StudentID, last.RemoteID);
    figures.push_back({"remove_remote_s", SecondsSince(start)});
    const std::string student = course.Students[1].StudentID;
    const std::vector<std::string> remotes = velmora::StudentRemoteList(course, student);
    start = std::chrono::steady_clock::now();
    const bool added =
        velmora::AddStudentRemote(course, "FFFF0001", student, remotes.empty() ? std::string() : remotes.front());
    figures.push_back({"add_remote_s", SecondsSince(start)});
    figures.push_back({"changed", removed && added ? 1.0 : 0.0});
    // The reload alone, to tell the rewrite from it.
    start = std::chrono::steady_clock::now();
    velmora::LoadSessionData(course);
    figures.push_back({"reload_s", SecondsSince(start)});
    return figures;
}

VELMORA_BENCH_COMMAND("scoring", RunScoring);

}  // namespace
