#pragma once
// Balloon tips: a small window with a title line, an icon and a text that the window system
// shows over one control when the mouse rests on it. The model configures them through
// ClsXpToolTip (core/BalloonTip.h); this is what the window system must offer.

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// The control a tip belongs to, as the window layer knows it (a widget of the toolkit). The
// model only passes it on.
using TipControl = void*;

// Title icons.
inline constexpr int32_t kTipIconNone = 0;
inline constexpr int32_t kTipIconInformation = 1;
inline constexpr int32_t kTipIconWarning = 2;
inline constexpr int32_t kTipIconError = 3;

// Window style: the balloon shape with a stem (else a rectangular tip).
inline constexpr int32_t kTipStyleBalloon = 64;

// Tool flags.
inline constexpr int32_t kTipFlagIdIsControl = 1;   // the tool is the whole control
inline constexpr int32_t kTipFlagCentered = 2;      // centred below the control
inline constexpr int32_t kTipFlagShowOnHover = 16;  // shows by itself when the mouse rests
inline constexpr int32_t kTipFlagTrack = 32;        // shows only when the program asks
inline constexpr int32_t kTipFlagAbsolute = 256;    // tracked at a position the program gives

// Colours are red + 256 * green + 65536 * blue.
class BalloonTipWindow {
public:
    // Destroying the object removes the tip window.
    virtual ~BalloonTipWindow() = default;
    virtual void SetBackColor(uint32_t colour) = 0;
    virtual void SetForeColor(uint32_t colour) = 0;
    virtual void SetText(const std::string& text) = 0;
    // An empty title with icon 0 shows no title line.
    virtual void SetTitle(const std::string& title, int32_t icon) = 0;
    // Milliseconds the tip stays up, and the rest of the mouse before it shows up.
    virtual void SetDelayTimes(int32_t visibleMs, int32_t initialMs) = 0;
};

class BalloonTipPlatform {
public:
    virtual ~BalloonTipPlatform() = default;
    // Creates a tip window for the control with its window style and tool flags, showing text.
    // Texts are Windows-1252 bytes; a line ends at CR LF.
    virtual std::unique_ptr<BalloonTipWindow> CreateTipWindow(TipControl control, int32_t style,
                                                              int32_t toolFlags,
                                                              const std::string& text) = 0;
};

}  // namespace velmora
