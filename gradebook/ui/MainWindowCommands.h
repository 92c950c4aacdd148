#pragma once
// The main window's commands that open the windows of other subsystems: "Set Scores", the
// report run, the web sync and the review of unregistered remotes. The main window knows them
// only as these entry points; start-up fills them in (app/SubsystemCommands.h), so the windows
// of one subsystem never include another's. A command left empty does nothing.

#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;

namespace velmora {

struct AppServices;
struct Course;
class GradebookView;
class ScoringDialogOpener;

struct MainWindowCommands {
    // The scoring dialog's keeper of one main window, made with the window (highDpi: the
    // dialog's 120-DPI layout).
    std::function<std::unique_ptr<ScoringDialogOpener>(Course& course, GradebookView& view,
                                                       bool highDpi, QWidget* mainWindow)>
        scoring;
    // "Run / Update HTML Reports", wired to the window's button and click area; the window
    // owns what it makes.
    std::function<void(Course& course, AppServices& services, QWidget* mainWindow)> reports;
    // "Synchronize Student Web Registrations", wired to its button and the click area of the
    // normal layout (may be null); the window owns what it makes.
    std::function<void(Course& course, AppServices& services, QWidget* mainWindow,
                       QAbstractButton* button, QWidget* clickArea)>
        webSync;
    // The spectacles button: the review of unregistered remotes and students, to its end.
    std::function<void(Course& course, AppServices& services, QWidget* mainWindow)>
        reviewUnregistered;
};

}  // namespace velmora
