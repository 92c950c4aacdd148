// Balloon tips: the properties a tip keeps, what reaches the tip window and when, and the
// program's own style of tip.
#include <gtest/gtest.h>

#include "core/BalloonTip.h"
#include "tests/support/FakeBalloonTips.h"

namespace velmora::test {
namespace {

int control = 0;  // stands for a control of a window
TipControl Control() { return &control; }

TEST(BalloonTip, ProgramStyleGivesAPaleGreenBalloonShownAfterHalfASecondForThirtyOneSeconds) {
    FakeBalloonTips platform;
    ClsXpToolTip tip(&platform);
    AttachBalloonTip(tip, Control(), "Total points earned via Quillora polling", "Total", kTipIconInformation);

    ASSERT_EQ(platform.tips.size(), 1u);
    const FakeBalloonTips::Tip& shown = *platform.tips[0];
    EXPECT_EQ(shown.control, Control());
    EXPECT_EQ(shown.style, 64);  // balloon
    EXPECT_EQ(shown.flags, 17);  // the control is the tool, shown when the mouse rests on it
    EXPECT_EQ(shown.text, "Total points earned via Quillora polling");
    EXPECT_TRUE(shown.titleSet);
    EXPECT_EQ(shown.title, "Total");
    EXPECT_EQ(shown.icon, 1);
    EXPECT_TRUE(shown.backSet);
    EXPECT_EQ(shown.back, 15989999u);  // RGB(239, 252, 243)
    EXPECT_FALSE(shown.foreSet);       // black is left to the window system
    EXPECT_EQ(shown.visibleMs, 31000);
    EXPECT_EQ(shown.initialMs, 500);

    // Every property reads back what was written.
    EXPECT_EQ(tip.Style(), 1);
    EXPECT_EQ(tip.Icon(), 1);
    EXPECT_EQ(tip.Title(), "Total");
    EXPECT_EQ(tip.TipText(), "Total points earned via Quillora polling");
    EXPECT_FALSE(tip.PopupOnDemand());
    EXPECT_EQ(tip.BackColor(), 15989999u);
    EXPECT_EQ(tip.ForeColor(), 0u);
    EXPECT_EQ(tip.VisibleTime(), 31000);
    EXPECT_EQ(tip.DelayTime(), 500);
    EXPECT_FALSE(tip.Centered());
    EXPECT_EQ(tip.Parent(), Control());
}

TEST(BalloonTip, DefaultsBeforeAnyWrite) {
    ClsXpToolTip tip(nullptr);
    EXPECT_EQ(tip.VisibleTime(), 5000);
    EXPECT_EQ(tip.DelayTime(), 500);
    EXPECT_EQ(tip.Icon(), 0);
    EXPECT_EQ(tip.BackColor(), 0u);
    EXPECT_EQ(tip.ForeColor(), 0u);
    EXPECT_TRUE(tip.Title().empty());
    EXPECT_TRUE(tip.TipText().empty());
    EXPECT_FALSE(tip.Centered());
    EXPECT_FALSE(tip.PopupOnDemand());
    EXPECT_EQ(tip.WindowStyle(), 0);  // a rectangular tip
    EXPECT_FALSE(tip.HasTipWindow());
    tip.CreateToolTip(Control());  // no platform: nothing to show, nothing breaks
    EXPECT_FALSE(tip.HasTipWindow());
}

TEST(BalloonTip, ToolFlagsFollowCentredAndPopupOnDemand) {
    struct Case {
        bool centered;
        bool onDemand;
        int32_t flags;
    };
    for (const Case& c : {Case{true, true, 35}, Case{true, false, 19}, Case{false, true, 289}, Case{false, false, 17}}) {
        FakeBalloonTips platform;
        ClsXpToolTip tip(&platform);
        tip.SetCentered(c.centered);
        tip.SetPopupOnDemand(c.onDemand);
        tip.SetStyle(2);  // anything but 1 is a rectangular tip
        tip.CreateToolTip(Control());
        ASSERT_EQ(platform.tips.size(), 1u);
        EXPECT_EQ(platform.tips[0]->flags, c.flags) << c.centered << c.onDemand;
        EXPECT_EQ(platform.tips[0]->style, 0);
    }
}

TEST(BalloonTip, EmptyTitleAndNoIconShowNoTitleLine) {
    FakeBalloonTips platform;
    ClsXpToolTip tip(&platform);
    AttachBalloonTip(tip, Control(), "text", "", kTipIconNone);
    EXPECT_FALSE(platform.tips[0]->titleSet);

    // Either a title or an icon is enough when the tip is created.
    ClsXpToolTip iconOnly(&platform);
    AttachBalloonTip(iconOnly, Control(), "text", "", kTipIconWarning);
    EXPECT_TRUE(platform.tips[1]->titleSet);
    EXPECT_EQ(platform.tips[1]->icon, kTipIconWarning);
}

TEST(BalloonTip, WritesAfterCreationReachTheWindowWhereTheyCan) {
    FakeBalloonTips platform;
    ClsXpToolTip tip(&platform);
    tip.CreateToolTip(Control());
    const FakeBalloonTips::Tip& shown = *platform.tips[0];

    tip.SetTipText("new text");
    EXPECT_EQ(shown.text, "new text");
    EXPECT_EQ(shown.textUpdates, 1);

    // A title with icon 0 is kept but not shown; with an icon it shows.
    tip.SetTitle("Later");
    EXPECT_FALSE(shown.titleSet);
    EXPECT_EQ(tip.Title(), "Later");
    tip.SetIcon(kTipIconError);
    EXPECT_TRUE(shown.titleSet);
    EXPECT_EQ(shown.title, "Later");
    EXPECT_EQ(shown.icon, kTipIconError);

    tip.SetBackColor(255);
    tip.SetForeColor(65280);
    EXPECT_EQ(shown.back, 255u);
    EXPECT_EQ(shown.fore, 65280u);

    // Delays, style and flags wait for the next creation.
    tip.SetVisibleTime(1000);
    tip.SetDelayTime(20);
    tip.SetStyle(1);
    tip.SetCentered(true);
    EXPECT_EQ(shown.visibleMs, 5000);
    EXPECT_EQ(shown.initialMs, 500);
    EXPECT_EQ(shown.flags, 17);
    tip.CreateToolTip(Control());
    const FakeBalloonTips::Tip& again = *platform.tips[1];
    EXPECT_EQ(again.visibleMs, 1000);
    EXPECT_EQ(again.initialMs, 20);
    EXPECT_EQ(again.style, 64);
    EXPECT_EQ(again.flags, 19);
    EXPECT_EQ(again.text, "new text");
}

TEST(BalloonTip, OneWindowAtATimeAndNoneAfterDestroy) {
    FakeBalloonTips platform;
    {
        ClsXpToolTip tip(&platform);
        tip.CreateToolTip(Control());
        tip.CreateToolTip(Control());
        EXPECT_EQ(platform.tips.size(), 2u);
        EXPECT_EQ(platform.Alive(), 1);
        EXPECT_TRUE(platform.tips[1]->alive);

        tip.Destroy();
        EXPECT_EQ(platform.Alive(), 0);
        EXPECT_FALSE(tip.HasTipWindow());
        tip.Destroy();  // twice is harmless
        tip.CreateToolTip(Control());
        EXPECT_EQ(platform.Alive(), 1);
    }
    // Destroying the object removes its tip.
    EXPECT_EQ(platform.Alive(), 0);
}

}  // namespace
}  // namespace velmora::test
