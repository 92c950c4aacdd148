#pragma once
// The main window's commands wired to the windows of the scoring, report and registration
// subsystems.

#include "gradebook/ui/MainWindowCommands.h"

namespace velmora {

MainWindowCommands SubsystemCommands();

}  // namespace velmora
