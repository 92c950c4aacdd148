#pragma once
// The program's own drawn artwork: the spectacles button icon, the window icon and the logo.

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace velmora {

// A pair of spectacles, for the main window's button that reviews the unregistered remotes.
QIcon SpectaclesIcon();

// The program's window icon.
QIcon ProgramIcon();

// A simple "Velmora" logo of the given size (main window background, web sync dialog).
QPixmap ProgramLogo(QSize size);

}  // namespace velmora
