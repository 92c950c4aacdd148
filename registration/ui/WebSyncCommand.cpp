/*
 * Connects a main-window button and an optional click area to one sync action. Both a button click
 * and a left-button release inside the enabled click area reach lblSyncWebRegn_Click. When the
 * course folder holds Rostrafin.xml and the import tool, and the instructor agrees, the action
 * starts that tool and stops there. Otherwise it runs the modal web sync dialog and, unless that
 * was cancelled, saves the remote IDs, reloads the session data and refreshes the gradebook view.
 */
#include "registration/ui/WebSyncCommand.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QWidget>

#include "core/Course.h"
#include "core/Files.h"
#include "core/Gradebook.h"
#include "core/ImportTool.h"
#include "core/GradebookView.h"
#include "core/Registrations.h"
#include "platform/AppServices.h"
#include "platform/Launcher.h"
#include "platform/Messages.h"
#include "registration/ui/WebSyncDialog.h"

namespace velmora {

std::string ImportToolQuestion() {
    const std::string crLf = "\r\n";
    // The apostrophe is the typographic one (code 146).
    return "We see that you are also using Quillora\x92s Rostrafin, which integrates your local Quillora " + crLf +
           "desktop information with your campus course management system (CMS). We can now synchronize your "
           "campus CMS " +
           crLf +
           "roster/registration data from Velmora. Would you like us to synchronize your campus roster and "
           "registration data now?" +
           crLf + crLf +
           " Note: In order to save and synchronize your registration data with your CMS successfully, you "
           "will need to exit and re-start Velmora.";
}

WebSyncCommand::WebSyncCommand(Course& course, AppServices& services, QWidget* mainWindow,
                               QAbstractButton* button, QWidget* clickArea)
    : QObject(mainWindow), course_(course), services_(services), mainWindow_(mainWindow), clickArea_(clickArea) {
    // With this as the context object, the connection ends when the command is destroyed.
    if (button != nullptr) connect(button, &QAbstractButton::clicked, this, [this] { CmdSyncWebRegn_Click(); });
    if (clickArea_ != nullptr) clickArea_->installEventFilter(this);
}

bool WebSyncCommand::eventFilter(QObject* watched, QEvent* event) {
    // Events for other objects, and every event while the area is disabled, pass through
    // untouched.
    if (watched != clickArea_ || !clickArea_->isEnabled()) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) return true;  // the click completes on release
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the area's rectangle (the press dragged away) or with another button
        // starts nothing and falls through.
        if (mouse->button() == Qt::LeftButton && clickArea_->rect().contains(mouse->position().toPoint())) {
            lblSyncWebRegn_Click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WebSyncCommand::lblSyncWebRegn_Click() {
    // The services' message boxes come before the course's. With neither, the question cannot be
    // asked and the dialog runs instead.
    MessageBoxes* messages = services_.messages != nullptr ? services_.messages : course_.Messages;
    // A No answer, or either file missing, also leads on to the web sync dialog below.
    if (FileExists(course_.CourseFile("Rostrafin.xml")) && FileExists(course_.CourseFile(kImportToolName)) &&
        messages != nullptr &&
        messages->Show(ImportToolQuestion(), "Confirm Sync", MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes) {
        // Started with its one argument, never through a shell; not waited for. A tool that
        // may not or cannot run is told in one line, and the command ends as it would have.
        if (services_.launcher != nullptr) {
            // A non-empty result is the one-line reason the tool did not start.
            const std::string notStarted = StartImportTool(course_, *services_.launcher, "download");
            if (!notStarted.empty()) messages->Show(notStarted, "", MsgButtons::Ok, MsgIcon::Exclamation);
        }
        return;
    }

    WebSyncDialog dialog(course_, services_.http, mainWindow_);
    dialog.exec();
    // BlnCancel is true only when the dialog's button still read Cancel. A sync closed with Done
    // is therefore saved.
    if (!dialog.BlnCancel) {
        SaveRemoteIDFile(course_, course_.CourseFile("SessionData/RemoteID.csv"));
        LoadSessionData(course_);
        if (course_.View != nullptr) course_.View->UpdateTable();
    }
}

}  // namespace velmora
