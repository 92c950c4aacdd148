#pragma once
// One balloon tip attached to one control, and the program's own style of tip. Writing a
// property while the tip window exists updates the window at once where the window system
// allows it; the others take effect at the next CreateToolTip.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/BalloonTip.h"

namespace velmora {

class ClsXpToolTip {
public:
    // Without a platform the object keeps its properties but never shows anything.
    explicit ClsXpToolTip(BalloonTipPlatform* platform);
    ~ClsXpToolTip();
    ClsXpToolTip(const ClsXpToolTip&) = delete;
    ClsXpToolTip& operator=(const ClsXpToolTip&) = delete;

    int32_t VisibleTime() const { return visibleTime_; }
    void SetVisibleTime(int32_t ms) { visibleTime_ = ms; }
    int32_t DelayTime() const { return delayTime_; }
    void SetDelayTime(int32_t ms) { delayTime_ = ms; }
    int32_t Icon() const { return icon_; }
    void SetIcon(int32_t icon);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t colour);
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);
    bool PopupOnDemand() const { return popupOnDemand_; }
    void SetPopupOnDemand(bool value) { popupOnDemand_ = value; }
    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t colour);
    const std::string& TipText() const { return tipText_; }
    void SetTipText(const std::string& text);
    int32_t Style() const { return style_; }
    void SetStyle(int32_t style) { style_ = style; }
    bool Centered() const { return centered_; }
    void SetCentered(bool value) { centered_ = value; }

    // (Re)creates the tip window for the control; an earlier one is destroyed first.
    void CreateToolTip(TipControl parent);
    // Destroys the tip window, if there is one.
    void Destroy();

    bool HasTipWindow() const { return window_ != nullptr; }
    TipControl Parent() const { return parent_; }
    // The tool flags CreateToolTip registers for the current Centered and PopupOnDemand.
    int32_t ToolFlags() const;
    // The window style CreateToolTip gives the tip window for the current Style.
    int32_t WindowStyle() const;

private:
    // The title line is set only when there is a title and an icon.
    void UpdateTitle();

    BalloonTipPlatform* platform_;
    std::unique_ptr<BalloonTipWindow> window_;
    TipControl parent_ = nullptr;

    uint32_t backColor_ = 0;
    std::string title_;
    uint32_t foreColor_ = 0;
    int32_t icon_ = kTipIconNone;
    bool centered_ = false;
    int32_t style_ = 0;
    std::string tipText_;
    int32_t visibleTime_ = 5000;
    int32_t delayTime_ = 500;
    bool popupOnDemand_ = false;
};

// The pale green of the program's balloons: RGB(239, 252, 243).
inline constexpr uint32_t kBalloonBackColour = 239 + 256 * 252 + 65536 * 243;
// How long the program's balloons stay up.
inline constexpr int32_t kBalloonVisibleTime = 31000;

// Configures tip in the program's style (a balloon in pale green that shows up half a second
// after the mouse comes to rest on the control and stays up to 31 seconds) and attaches it.
void AttachBalloonTip(ClsXpToolTip& tip, TipControl control, const std::string& text,
                      const std::string& title, int32_t icon);

}  // namespace velmora
