#pragma once
// The progress window of long operations: a message line and a bar.

#include <cstdint>
#include <string>

namespace velmora {

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Sets the message line, letting the window system repaint before and after. Loads the
    // window hidden when it is not loaded.
    virtual void ShowProgressMessage(const std::string& text) = 0;
    // Loads the window when needed, makes it top-most and shows it modeless.
    virtual void Show() = 0;
    // Paints the bar at value of maximum (blue bar on white, black percentage).
    virtual void DrawProgressBar(int32_t value, int32_t maximum) = 0;
    // Unloads the window (it may be loaded again later).
    virtual void Unload() = 0;
    // Sets the window's title, letting the window system repaint before and after. Loads the
    // window hidden when it is not loaded; a later load starts from the usual title.
    virtual void SetCaption(const std::string& text) { (void)text; }
};

}  // namespace velmora
