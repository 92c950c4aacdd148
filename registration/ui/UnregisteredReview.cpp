/*
 * Runs the review of unregistered remotes and students as a loop around one remotes window. After
 * each modal showing, the window's outcome decides the next step: open the students window and
 * then return, show the list again, or stop.
 */
#include "registration/ui/UnregisteredReview.h"

#include <memory>

#include "registration/UnregisteredStudents.h"
#include "registration/ui/GhostRemoteWindow.h"
#include "registration/ui/UnregisteredStudentsWindow.h"

namespace velmora {

void ReviewUnregisteredRemotes(Course& course, AppServices& services, QWidget* mainWindow) {
    // Builds the course's list of unregistered students before either window reads it.
    BuildUnregisteredList(course);
    // A single remotes window serves the whole review, so its list and ticks survive between
    // showings.
    GhostRemoteWindow remotes(course, services, mainWindow);
    for (;;) {
        remotes.exec();
        switch (remotes.LastOutcome()) {
            case GhostRemoteWindow::Outcome::ShowStudents: {
                // The students window is loaded for each visit and unloaded afterwards; the
                // remotes window keeps its ticks meanwhile.
                UnregisteredStudentsWindow students(course, services, mainWindow);
                students.LoadData();
                students.exec();
                continue;
            }
            case GhostRemoteWindow::Outcome::ShowAgain:
                continue;
            case GhostRemoteWindow::Outcome::Closed:
            case GhostRemoteWindow::Outcome::VotesDeleted:
                return;
        }
    }
}

}  // namespace velmora
