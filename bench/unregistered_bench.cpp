// The review of unregistered remotes on the largest course: opening the remotes window with
// every gradebook row an unregistered remote (the most rows the list can hold), applying a
// filter with every criterion filled in, and opening the students window with every row a
// student without a remote. The window work runs on Qt's offscreen platform.

#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <string>
#include <vector>

#include "bench/BenchRegistry.h"
#include "bench/BenchTiming.h"
#include "core/Course.h"
#include "platform/AppServices.h"
#include "platform/qt/QtBalloonTip.h"
#include "registration/GhostRemotes.h"
#include "registration/UnregisteredStudents.h"
#include "registration/ui/GhostRemoteFilterDialog.h"
#include "registration/ui/GhostRemoteWindow.h"
#include "registration/ui/UnregisteredStudentsWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
using velmora::bench::SecondsSince;

// Creates the QApplication on the first call and returns at once on later calls. The offscreen
// platform is set only when QT_QPA_PLATFORM is unset or empty, so a value the caller chose is
// kept.
void EnsureApplication() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because QApplication keeps referring to them for as long as it
    // exists.
    static int argc = 1;
    static char name[] = "velmora_bench";
    static char* argv[] = {name, nullptr};
    // The application is created with new and never deleted here, so it lasts for the rest of the
    // process.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

std::vector<velmora::bench::BenchFigure> RunUnregisteredReview(velmora::bench::BenchCommandContext& context) {
    using namespace velmora;
    EnsureApplication();
    Course& course = context.course;
    QtBalloonTipPlatform balloons;
    AppServices services;
    // The balloon platform lives on this function's stack. The windows built below are declared
    // after it, so they are destroyed before it.
    services.messages = course.Messages;
    services.progress = course.Progress;
    services.cursor = course.Cursor;
    services.balloons = &balloons;

    // Every row a remote of no student.
    std::vector<std::string> ids;
    // For row i, the student's ID is saved at ids[i - 1] and replaced by "#" followed by its
    // remote, so the row reads as a remote with no student. The second half puts these IDs back.
    for (int i = 1; i <= course.StudentCount; ++i) {
        StudentRec& row = course.Students[static_cast<std::size_t>(i)];
        ids.push_back(row.StudentID);
        row.StudentID = "#" + row.RemoteID;
    }

    // The open time covers building the list, constructing and showing the window, and one pass of
    // the event loop.
    auto start = Clock::now();
    BuildUnregisteredList(course);
    GhostRemoteWindow remotes(course, services, nullptr);
    remotes.show();
    QApplication::processEvents();
    const double open = SecondsSince(start);
    const int listed = remotes.List().Count;

    start = Clock::now();
    {
        GhostRemoteFilterDialog filter(remotes.List(), services, nullptr, &remotes);
        // The remote-ID criterion is taken from the eighteenth listed remote, so the list must
        // hold at least eighteen entries.
        filter.Box("txtRemoteId")->setText(QString::fromStdString(remotes.List().GhostRemotes[17].RemoteID));
        filter.Box("TxtRemoteIdContaining")->setText(QStringLiteral("1A,B2"));
        filter.Box("TxtTotal")->setText(QStringLiteral("10"));
        filter.Box("txtTotalGrater")->setText(QStringLiteral("50"));
        filter.Box("TxtAvgEqual")->setText(QStringLiteral("1"));
        filter.Box("txtAvgGrater")->setText(QStringLiteral("0"));
        filter.Box("TxtAvgLess")->setText(QStringLiteral("0.5"));
        filter.CmdSelect_Click();
    }
    // The scroll handler and one event pass are counted in the filter time.
    remotes.VsScr_Change();
    QApplication::processEvents();
    const double filtered = SecondsSince(start);
    const int selected = CountSelectedGhosts(remotes.List());
    remotes.hide();

    // Every row a roster student who never voted.
    for (int i = 1; i <= course.StudentCount; ++i) {
        StudentRec& row = course.Students[static_cast<std::size_t>(i)];
        row.StudentID = ids[static_cast<std::size_t>(i - 1)];
        row.RemoteID = "Unregistered";
    }
    start = Clock::now();
    BuildUnregisteredList(course);
    UnregisteredStudentsWindow students(course, services, nullptr);
    students.LoadData();
    students.show();
    QApplication::processEvents();
    const double studentsOpen = SecondsSince(start);

    // The student count is taken after the students window is open.
    return {{"remotes", static_cast<double>(listed)},
            {"open_s", open},
            {"filter_s", filtered},
            {"selected", static_cast<double>(selected)},
            {"students", static_cast<double>(CountUnregisteredStudents(course))},
            {"students_open_s", studentsOpen}};
}

}  // namespace

VELMORA_BENCH_COMMAND("unregistered review", RunUnregisteredReview);
