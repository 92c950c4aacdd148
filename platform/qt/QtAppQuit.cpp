#include "platform/qt/QtAppQuit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace velmora {

void QtAppQuit::Quit() {
    if (beforeExit_) beforeExit_();
    // Every course file is written and closed when it changes; only the standard streams
    // may hold buffered output.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // No destructors run: windows and the toolkit are torn down with the process.
    std::_Exit(0);
}

}  // namespace velmora
