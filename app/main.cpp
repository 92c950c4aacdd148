// Velmora entry point: the course folder, the chooser of a "DEBUG" start, the roster file
// names, then the main window in the layout the screen asks for.
#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/SubsystemCommands.h"
#include "core/Course.h"
#include "core/PoolSize.h"
#include "core/Startup.h"
#include "core/ui/CourseListDialog.h"
#include "core/ui/ProgressBarForm.h"
#include "gradebook/ui/MainWindow.h"
#include "platform/AppServices.h"
#include "platform/qt/QtAppQuit.h"
#include "platform/qt/QtBalloonTip.h"
#include "platform/qt/QtCursorControl.h"
#include "platform/qt/QtHttpClient.h"
#include "platform/qt/QtLauncher.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtScreenInfo.h"
#include "platform/qt/QtSingleInstance.h"
#include "platform/qt/QtWindowStacking.h"

int main(int argc, char** argv) {
    using namespace velmora;
    LimitRetainedMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kProgramName));

    Course course;
    // From the first window on, every window that waits for an answer stands over the windows
    // it blocks.
    WindowStacking stacking;
    QtMessageBoxes messages(&stacking);
    ProgressBarForm progress;
    QtCursorControl cursor;
    QtScreenInfo screen;
    QtSingleInstance instance;
    QtAppQuit quit([&instance] { instance.Release(); });
    QtLauncher launcher;
    QtHttpClient http;
    AppServices services{&messages, &progress, &cursor, &screen, &instance, &quit, &launcher, &http};
    QtBalloonTipPlatform balloons;
    services.balloons = &balloons;
    course.Messages = &messages;
    course.Progress = &progress;
    course.Cursor = &cursor;

    course.ProgramFolder = std::filesystem::path(
        QFile::encodeName(QDir::cleanPath(QCoreApplication::applicationDirPath())).toStdString());
    course.CoursePath = course.ProgramFolder;

    if (!ChooseCourseIfDebug(course, CommandLineText(QCoreApplication::arguments()), quit)) return 0;

    FixRosterFileNames(course);

    MainWindow window(course, services, SubsystemCommands(),
                      MainWindow::ChooseLayout(screen.Metrics()));
    course.View = &window;
    progress.SetIconSource(&window);
    window.FormLoad();
    window.show();
    return QApplication::exec();
}
