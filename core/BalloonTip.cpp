/*
 * Keeps one tip window's properties and passes them to a window the platform creates. Each setter
 * stores its value and, where it can, forwards it to a live window at once. CreateToolTip destroys
 * any earlier window, asks the platform for a new one with a style and flags derived from the
 * stored properties, then applies the title, colours and delays. AttachBalloonTip sets every
 * property before it calls CreateToolTip.
 */
#include "core/BalloonTip.h"

namespace velmora {

ClsXpToolTip::ClsXpToolTip(BalloonTipPlatform* platform) : platform_(platform) {}

ClsXpToolTip::~ClsXpToolTip() { Destroy(); }

void ClsXpToolTip::SetIcon(int32_t icon) {
    icon_ = icon;
    UpdateTitle();
}

void ClsXpToolTip::SetForeColor(uint32_t colour) {
    foreColor_ = colour;
    if (window_) window_->SetForeColor(colour);
}

void ClsXpToolTip::SetTitle(const std::string& title) {
    title_ = title;
    UpdateTitle();
}

void ClsXpToolTip::SetBackColor(uint32_t colour) {
    backColor_ = colour;
    if (window_) window_->SetBackColor(colour);
}

void ClsXpToolTip::SetTipText(const std::string& text) {
    tipText_ = text;
    if (window_) window_->SetText(text);
}

void ClsXpToolTip::UpdateTitle() {
    // A live window gets the title only with both a title and an icon, although CreateToolTip sets
    // it when either is present.
    if (window_ && !title_.empty() && icon_ != kTipIconNone) window_->SetTitle(title_, icon_);
}

int32_t ClsXpToolTip::ToolFlags() const {
    if (centered_ && popupOnDemand_) return kTipFlagIdIsControl | kTipFlagCentered | kTipFlagTrack;
    if (centered_) return kTipFlagIdIsControl | kTipFlagCentered | kTipFlagShowOnHover;
    // For example, popup-on-demand without centring gives IdIsControl|Track|Absolute: the tip is
    // tracked rather than shown on hover.
    if (popupOnDemand_) return kTipFlagIdIsControl | kTipFlagTrack | kTipFlagAbsolute;
    return kTipFlagIdIsControl | kTipFlagShowOnHover;
}

// Only style 1 gives a balloon; any other value gives a plain tip.
int32_t ClsXpToolTip::WindowStyle() const { return style_ == 1 ? kTipStyleBalloon : 0; }

void ClsXpToolTip::CreateToolTip(TipControl parent) {
    Destroy();
    parent_ = parent;
    if (!platform_) return;
    window_ = platform_->CreateTipWindow(parent, WindowStyle(), ToolFlags(), tipText_);
    if (!window_) return;
    if (!title_.empty() || icon_ != kTipIconNone) window_->SetTitle(title_, icon_);
    // A colour of zero is not sent, so the window keeps the window system's own colour.
    if (foreColor_ != 0) window_->SetForeColor(foreColor_);
    if (backColor_ != 0) window_->SetBackColor(backColor_);
    window_->SetDelayTimes(visibleTime_, delayTime_);
}

void ClsXpToolTip::Destroy() { window_.reset(); }

void AttachBalloonTip(ClsXpToolTip& tip, TipControl control, const std::string& text,
                      const std::string& title, int32_t icon) {
    tip.SetStyle(1);
    tip.SetIcon(icon);
    tip.SetTitle(title);
    tip.SetTipText(text);
    tip.SetPopupOnDemand(false);
    tip.SetBackColor(kBalloonBackColour);
    tip.SetForeColor(0);  // black: the window system's own text colour
    tip.SetVisibleTime(kBalloonVisibleTime);
    tip.CreateToolTip(control);
}

}  // namespace velmora
