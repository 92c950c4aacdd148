// The web registration sync over the 4000-student course: a quarter of the remotes unregistered,
// a school-wide list (every student of the course among 50000 others) read from WebReg.dat, each
// unregistered remote accepted automatically, then the check of every registered remote. Timed
// through the sync alone for the first half of the students and for all of them (the check's
// growth when the students double), and once through the dialog (offscreen), which repaints as
// it goes.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <set>

#include "bench/BenchRegistry.h"
#include "bench/BenchTiming.h"
#include "core/Config.h"
#include "core/Course.h"
#include "core/Files.h"
#include "core/Limits.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "core/Text.h"
#include "registration/WebSync.h"
#include "registration/ui/WebSyncDialog.h"

namespace velmora::bench {
namespace {

constexpr int kOtherSchoolRows = 50000;
constexpr int kCheckRounds = 21;

// Makes every fourth gradebook row an unregistered remote and writes the school list.
int PrepareCourse(Course& course, const std::filesystem::path& list) {
    std::string text;
    std::set<std::string> dropped;
    for (int g = 1; g <= course.StudentCount; ++g) {
        StudentRec& row = course.Students[static_cast<std::size_t>(g)];
        const RosterRec student = GetRosterStudent(course, row.StudentID);
        text += row.RemoteID + ',' + student.LastName + ',' + student.FirstName + ',' + row.StudentID + "\r\n";
        if (g % 4 == 0 && !row.RemoteID.empty()) {
            dropped.insert(NormalRemoteID(row.RemoteID));
            row.StudentID = "#" + row.RemoteID;
        }
    }
    for (int i = 0; i < kOtherSchoolRows; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "F%07d,Other%d,Student,X%07d\r\n", i, i, i);
        text += line;
    }
    WriteFileSafely(course.CoursePath, list, text);

    // Their registrations go (in memory only).
    int kept = 0;
    for (int i = 1; i <= course.RegistrationCount; ++i) {
        const RegistrationRec entry = course.Registrations[static_cast<std::size_t>(i)];
        if (dropped.count(NormalRemoteID(entry.RemoteID)) == 0) course.Registrations[static_cast<std::size_t>(++kept)] = entry;
    }
    course.RegistrationCount = kept;
    ReindexRegistrations(course);
    SetConfigValue(course, "webcode", "local");
    return static_cast<int>(dropped.size());
}

struct SyncFigures {
    int Unregistered = 0;
    int Lookups = 0;
    int Accepted = 0;
    int Checked = 0;
    double WalkSeconds = 0;
    double CheckSeconds = 0;
};

// The sync alone: the walk with every match accepted automatically, up to the check of every
// registered remote, timed once as the walk runs it. The sync stays for more checks; its
// registrations are put back by the caller.
struct SyncRun {
    std::unique_ptr<WebSync> Sync;
    SyncFigures Figures;
};

SyncRun Walk(Course& course, const std::filesystem::path& list) {
    SyncRun run;
    run.Figures.Unregistered = PrepareCourse(course, list);
    run.Sync = std::make_unique<WebSync>(course);
    WebSync& sync = *run.Sync;
    sync.LocalListPath = list;
    sync.Load();
    auto start = std::chrono::steady_clock::now();
    sync.StartWalk();
    for (WebSyncStep step = sync.Next(); step != WebSyncStep::Done; step = sync.Next()) {
        if (step == WebSyncStep::Verify) {
            ++run.Figures.Lookups;
            const std::vector<WebSyncCandidate> candidates = sync.FillRosterCandidates();
            if (sync.IsAutomaticAccept(candidates)) sync.AcceptWebRegistration(candidates.front().RosterIndex, sync.WebSyncRow);
        } else if (step == WebSyncStep::Confirming) {
            run.Figures.WalkSeconds = SecondsSince(start);
            start = std::chrono::steady_clock::now();
        }
    }
    run.Figures.CheckSeconds = SecondsSince(start);
    run.Figures.Accepted = sync.WebUpdateCount;
    run.Figures.Checked = course.RegistrationCount;
    return run;
}

// The check of every registered remote once more (it changes nothing).
double CheckAgain(WebSync& sync, const Course& course) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 1; k <= course.RegistrationCount; ++k)
        sync.FetchRegistrationsForRemote(course.Registrations[static_cast<std::size_t>(k)].RemoteID);
    return SecondsSince(start);
}

// The course with its first `students` gradebook rows only: the roster and the registrations
// of those students, nothing of the others.
Course FirstStudents(const Course& course, int students) {
    Course part = course;
    std::set<std::string> kept;
    for (int g = 1; g <= kMaxStudents; ++g) {
        StudentRec& row = part.Students[static_cast<std::size_t>(g)];
        if (g <= students) kept.insert(UpperCase(Trim(row.StudentID)));
        else row = StudentRec{};
    }
    part.StudentCount = std::min(students, course.StudentCount);
    std::vector<RosterRec> roster(part.Roster.size());
    int rosterCount = 0;
    for (const RosterRec& entry : course.Roster)
        if (kept.count(UpperCase(Trim(entry.StudentID))) != 0) roster[static_cast<std::size_t>(rosterCount++)] = entry;
    part.Roster = std::move(roster);
    part.RosterCount = rosterCount;
    ReindexRoster(part);
    int registrations = 0;
    for (int i = 1; i <= course.RegistrationCount; ++i) {
        const RegistrationRec& entry = course.Registrations[static_cast<std::size_t>(i)];
        if (kept.count(UpperCase(Trim(entry.StudentID))) != 0)
            part.Registrations[static_cast<std::size_t>(++registrations)] = entry;
    }
    for (int i = registrations + 1; i <= course.RegistrationCount; ++i)
        part.Registrations[static_cast<std::size_t>(i)] = RegistrationRec{};
    part.RegistrationCount = registrations;
    ReindexRegistrations(part);
    return part;
}

std::vector<BenchFigure> RunWebSync(BenchCommandContext& context) {
    Course& course = context.course;
    const std::filesystem::path list = context.folder / "WebReg.dat";
    // Half the students, and all of them: the check should take about twice as long. The two
    // checks are timed in turns, 21 times each, and the fastest of each counts: the one least
    // disturbed by whatever else the machine runs (a check takes a few milliseconds, less than
    // one time slice of another process).
    Course half = FirstStudents(course, course.StudentCount / 2);
    SyncRun halfRun = Walk(half, context.folder / "WebRegHalf.dat");
    SyncRun fullRun = Walk(course, list);
    for (int round = 1; round < kCheckRounds; ++round) {
        halfRun.Figures.CheckSeconds = std::min(halfRun.Figures.CheckSeconds, CheckAgain(*halfRun.Sync, half));
        fullRun.Figures.CheckSeconds = std::min(fullRun.Figures.CheckSeconds, CheckAgain(*fullRun.Sync, course));
    }
    halfRun.Sync->RestoreRegistrations();
    fullRun.Sync->RestoreRegistrations();
    const SyncFigures& halfFigures = halfRun.Figures;
    const SyncFigures& figures = fullRun.Figures;
    const int unregistered = figures.Unregistered;
    const int lookups = figures.Lookups;
    const int accepted = figures.Accepted;
    const int checked = figures.Checked;
    const double walkSeconds = figures.WalkSeconds;
    const double checkSeconds = figures.CheckSeconds;

    // The same sync through the dialog.
    if (QApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "velmora_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    double dialogSeconds = 0;
    {
        WebSyncDialog dialog(course, nullptr);
        dialog.Sync().LocalListPath = list;
        dialog.show();
        QElapsedTimer timer;
        timer.start();
        dialog.wSync_Click();
        while (dialog.CurrentStage() != WebSyncDialog::Stage::Done) QCoreApplication::processEvents();
        dialogSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        dialog.Sync().RestoreRegistrations();
    }

    return {{"unregistered", static_cast<double>(unregistered)},
            {"matched", static_cast<double>(lookups)},
            {"accepted", static_cast<double>(accepted)},
            {"walk_s", walkSeconds},
            {"checked", static_cast<double>(checked)},
            {"check_s", checkSeconds},
            {"half_checked", static_cast<double>(halfFigures.Checked)},
            {"half_check_s", halfFigures.CheckSeconds},
            {"check_growth", halfFigures.CheckSeconds > 0 ? checkSeconds / halfFigures.CheckSeconds : 0.0},
            {"dialog_s", dialogSeconds}};
}

VELMORA_BENCH_COMMAND("websync", RunWebSync);

}  // namespace
}  // namespace velmora::bench
