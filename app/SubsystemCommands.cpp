/*
 * Fills the main window's command table with callables that build each subsystem's window or
 * command object. The scoring callable returns the dialog host it creates. The report and web sync
 * callables create their objects with new and return nothing.
 */
#include "app/SubsystemCommands.h"

#include <memory>

#include "registration/ui/UnregisteredReview.h"
#include "registration/ui/WebSyncCommand.h"
#include "reports/ui/ReportCommand.h"
#include "scoring/ui/ScoringDialogHost.h"

namespace velmora {

MainWindowCommands SubsystemCommands() {
    MainWindowCommands commands;
    commands.scoring = [](Course& course, GradebookView& view, bool highDpi, QWidget* mainWindow) {
        // Converts the host to a ScoringDialogOpener pointer and picks the layout from highDpi:
        // true gives HighDpi, false gives Normal.
        return std::unique_ptr<ScoringDialogOpener>(std::make_unique<ScoringDialogHost>(
            course, view, highDpi ? ScoringLayout::HighDpi : ScoringLayout::Normal, mainWindow));
    };
    commands.reports = [](Course& course, AppServices& services, QWidget* mainWindow) {
        new ReportCommand(course, services, mainWindow);
    };
    commands.webSync = [](Course& course, AppServices& services, QWidget* mainWindow,
                          QAbstractButton* button, QWidget* clickArea) {
        new WebSyncCommand(course, services, mainWindow, button, clickArea);
    };
    // Assigned as a plain function pointer, with no wrapping lambda.
    commands.reviewUnregistered = &ReviewUnregisteredRemotes;
    return commands;
}

}  // namespace velmora
