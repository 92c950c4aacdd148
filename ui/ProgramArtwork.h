#pragma once
// The program's own drawn artwork: the spectacles button icon, the window icon and the logo.

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace velmora {

// A pair of spectacles, for the main window's help-overlay button.
QIcon SpectaclesIcon();

// The program's window icon.
QIcon ProgramIcon();

// A simple "Velmora" logo of the given size (main window background, course chooser).
QPixmap ProgramLogo(QSize size);

}  // namespace velmora
