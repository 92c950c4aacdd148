#pragma once
// Ends the program at once: no window is asked to close and no event loop runs again.

#include <functional>

#include "platform/Quit.h"

namespace velmora {

class QtAppQuit : public AppQuit {
public:
    // beforeExit runs just before the end (for example to give up the instance lock).
    explicit QtAppQuit(std::function<void()> beforeExit = {}) : beforeExit_(std::move(beforeExit)) {}
    [[noreturn]] void Quit() override;

private:
    std::function<void()> beforeExit_;
};

}  // namespace velmora
