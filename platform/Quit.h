#pragma once
// Ends the program at once.

namespace velmora {

class AppQuit {
public:
    virtual ~AppQuit() = default;
    virtual void Quit() = 0;
};

}  // namespace velmora
