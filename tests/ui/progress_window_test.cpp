#include "core/ui/ProgressBarForm.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <vector>

namespace velmora {
namespace {

QLabel* Child(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(QString::fromLatin1(name));
}

TEST(ProgressWindow, MessageLoadsTheWindowHiddenAndShowsPlainText) {
    ProgressBarForm form;
    ASSERT_EQ(form.Window(), nullptr);

    form.ShowProgressMessage("<b>Loading</b> \x93L0901151030.csv\x94");
    ASSERT_NE(form.Window(), nullptr);
    EXPECT_FALSE(form.Window()->isVisible());
    QLabel* message = Child(form.Window(), "lblMsg");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text(), QString::fromUtf8("<b>Loading</b> \u201CL0901151030.csv\u201D"));

    form.Show();
    EXPECT_TRUE(form.Window()->isVisible());
    EXPECT_TRUE(form.Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.Window()->objectName(), QStringLiteral("frmProgressBar"));
    EXPECT_TRUE(form.Window()->windowTitle().startsWith(QStringLiteral("This might take several minutes")));
}

TEST(ProgressWindow, BarIsPaintedIntoThePicture) {
    ProgressBarForm form;
    form.DrawProgressBar(1, 4);
    ASSERT_NE(form.Window(), nullptr);
    const QImage& image = form.Window()->BarImage();
    const int width = image.width();
    const int height = image.height();

    // Step 1 of 4 fills column 0 only, in the orange end of the gradient.
    EXPECT_EQ(image.pixel(0, height - 1), qRgb(191, 96, 64));
    EXPECT_EQ(image.pixel(1, height - 1), qRgb(255, 255, 255));

    // The picture widget shows what was painted.
    QLabel* pb = Child(form.Window(), "Pb");
    ASSERT_NE(pb, nullptr);
    const QImage shown = pb->pixmap().toImage();
    EXPECT_EQ(shown.pixel(0, height - 1), qRgb(191, 96, 64));

    // Full bar: blue up to three quarters; the white "100%" stands on the bar.
    form.DrawProgressBar(4, 4);
    const QImage& full = form.Window()->BarImage();
    EXPECT_EQ(full.pixel(width * 3 / 4, height - 1), qRgb(0, 0, 255));
    EXPECT_EQ(full.pixel(width - 1, height - 1), qRgb(255, 255, 255));
    int whiteInText = 0;
    for (int x = width / 2 - 7; x < width / 2 + 25; ++x)
        for (int y = 0; y < height; ++y)
            if (full.pixel(x, y) == qRgb(255, 255, 255)) ++whiteInText;
    EXPECT_GT(whiteInText, 0);
}

TEST(ProgressWindow, EachStepShowsOnlyItsOwnPercentage) {
    // Steps drawn one after the other look exactly like the last step drawn alone: no digits
    // of an earlier percentage are left beside the bar.
    struct Case {
        std::vector<int32_t> steps;
        int32_t maximum;
    };
    const Case cases[] = {
        {{20, 21}, 100},     // black digits beyond the bar's end
        {{1, 7, 8}, 9},      // 11% .. 89%: the text moves from black to white
        {{45, 52, 53}, 99},  // text straddling the bar's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.back());
        ProgressBarForm stepped;
        for (int32_t step : c.steps) stepped.DrawProgressBar(step, c.maximum);
        ProgressBarForm alone;
        alone.DrawProgressBar(c.steps.back(), c.maximum);
        EXPECT_EQ(stepped.Window()->BarImage(), alone.Window()->BarImage());
    }
}

TEST(ProgressWindow, UnloadDropsTheWindowButKeepsTheLastDrawnValue) {
    ProgressBarForm form;
    form.Show();
    form.DrawProgressBar(3, 4);
    form.Unload();
    EXPECT_EQ(form.Window(), nullptr);
    EXPECT_EQ(form.Painter().LastDrawnValue(), 3);

    // Loaded again: a fresh, blank picture.
    form.ShowProgressMessage("again");
    ASSERT_NE(form.Window(), nullptr);
    EXPECT_FALSE(form.Window()->isVisible());
    EXPECT_EQ(form.Window()->BarImage().pixel(0, 0), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace velmora
