// The web registration sync over the 4000-student course: a quarter of the remotes unregistered,
// a school-wide list (every student of the course among 50000 others) read from WebReg.dat, each
// unregistered remote accepted automatically, then the check of every registered remote. Timed
// once through the sync alone and once through the dialog (offscreen), which repaints as it goes.
#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <set>

#include "bench/BenchRegistry.h"
#include "core/Config.h"
#include "core/Course.h"
#include "core/Files.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "core/Text.h"
#include "registration/WebSync.h"
#include "registration/ui/WebSyncDialog.h"

namespace velmora::bench {
namespace {

constexpr int kOtherSchoolRows = 50000;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

std::vector<BenchFigure> RunWebSync(BenchCommandContext& context) {
    Course& course = context.course;
    const std::filesystem::path list = context.folder / "WebReg.dat";
    const int unregistered = PrepareCourse(course, list);

    WebSync sync(course);
    sync.LocalListPath = list;
    sync.Load();
    auto start = std::chrono::steady_clock::now();
    sync.StartWalk();
    int lookups = 0;
    double walkSeconds = 0;
    for (WebSyncStep step = sync.Next(); step != WebSyncStep::Done; step = sync.Next()) {
        if (step == WebSyncStep::Verify) {
            ++lookups;
            const std::vector<WebSyncCandidate> candidates = sync.FillRosterCandidates();
            if (sync.IsAutomaticAccept(candidates)) sync.AcceptWebRegistration(candidates.front().RosterIndex, sync.WebSyncRow);
        } else if (step == WebSyncStep::Confirming) {
            walkSeconds = Seconds(start);
            start = std::chrono::steady_clock::now();
        }
    }
    const double checkSeconds = Seconds(start);
    const int accepted = sync.WebUpdateCount;
    const int checked = course.RegistrationCount;
    sync.RestoreRegistrations();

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
            {"dialog_s", dialogSeconds}};
}

VELMORA_BENCH_COMMAND("websync", RunWebSync);

}  // namespace
}  // namespace velmora::bench
