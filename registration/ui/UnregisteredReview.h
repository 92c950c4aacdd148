#pragma once
// The review of unregistered remotes and students behind the main window's spectacles button.

#include "core/Course.h"
#include "platform/AppServices.h"

class QWidget;

namespace velmora {

// CmdViewAll_Click: builds the list of roster students without a remote, then shows the
// unregistered remotes window modally until the user is done. The windows hide themselves and
// leave an outcome; showing one again is decided here, never from a window's own handler.
// Every window of the review is gone when this returns.
void ReviewUnregisteredRemotes(Course& course, AppServices& services, QWidget* mainWindow);

}  // namespace velmora
