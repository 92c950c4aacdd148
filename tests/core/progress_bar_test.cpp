/*
 * Tests how ProgressBarPainter draws onto a PixelCanvas: how many columns a value fills, the
 * gradient colours, the percent text and its colour, and when the painter clears or skips a
 * redraw. MemoryCanvas records every call and pixel, so each test can read back what was painted.
 * Draw passes the same colours and style to every call. Each check uses a fresh painter unless it
 * is testing LastDrawnValue, because that state carries from one call to the next.
 */
#include "core/ProgressBarPainter.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// The colours use the packing Rgb builds, with red in the low byte, so kBlue equals Rgb(0, 0,
// 255).
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kBlack = 0x000000;

uint32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// An in-memory picture. Text is drawn as a solid block, 7 x 10 pixels a character.
class MemoryCanvas : public PixelCanvas {
public:
    MemoryCanvas(int width, int height, uint32_t fill = kWhite)
        : width_(width), height_(height), pixels_(width * height, fill) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Clear(uint32_t back) override {
        ++clears;
        std::fill(pixels_.begin(), pixels_.end(), back);
    }
    void VerticalLine(int x, int y0, int y1, uint32_t colour) override {
        ++lines;
        for (int y = y0; y <= y1; ++y) SetPixel(x, y, colour);
    }
    // Outside the canvas this returns 0xFFFFFFFF. No test colour has that value, so a read past an
    // edge never matches one.
    uint32_t Pixel(int x, int y) const override {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
        return pixels_[y * width_ + x];
    }
    void SetPixel(int x, int y, uint32_t colour) override {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        pixels_[y * width_ + x] = colour;
    }
    // The call is recorded and its block painted, so tests can check both the string and where it
    // was placed, and which columns it covers: "54%" covers 21 columns from x.
    void Text(int x, int y, const std::string& text, uint32_t colour) override {
        texts.push_back({x, y, text, colour});
        for (int dx = 0; dx < 7 * static_cast<int>(text.size()); ++dx)
            for (int dy = 0; dy < 10; ++dy) SetPixel(x + dx, y + dy, colour);
    }

    struct DrawnText {
        int x, y;
        std::string text;
        uint32_t colour;
    };
    // These are public so tests can count text calls, clears and line calls between two draws.
    std::vector<DrawnText> texts;
    int clears = 0;
    int lines = 0;
    const std::vector<uint32_t>& pixels() const { return pixels_; }

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
};

// Background white, bar blue, text black. Style 3 is the one the painter draws; the last test
// shows style 1 gives false.
bool Draw(ProgressBarPainter& painter, MemoryCanvas& canvas, int32_t value, int32_t maximum,
          bool showPercent = true) {
    return painter.DrawProgressBar(canvas, value, maximum, kWhite, kBlue, kBlack, showPercent, 3);
}

TEST(SplitRGB, SplitsTheThreeBytes) {
    int16_t r = -1, g = -1, b = -1;
    EXPECT_TRUE(SplitRGB(Rgb(12, 200, 255), r, g, b));
    EXPECT_EQ(r, 12);
    EXPECT_EQ(g, 200);
    EXPECT_EQ(b, 255);
}

struct FillCase {
    int32_t value;
    int32_t maximum;
    // lastColumn is the rightmost column of the bottom row the bar covers.
    int lastColumn;  // -1: no column filled
    std::string text;
    uint32_t textColour;
};

TEST(ProgressBarPainter, FillsColumnsUpToTheStepBeforeValue) {
    // The fill ends at the column of step value−1: 1 of 4 fills only column 0, 2 of 4 fills to
    // column 25, 50 of 100 to 49. 6 of 4 would run past the 100 columns, so it stops at 99.
    const FillCase cases[] = {
        {0, 4, -1, "0%", kBlack},
        {1, 4, 0, "25%", kBlack},
        {2, 4, 25, "50%", kBlack},
        {4, 4, 75, "100%", kWhite},
        {50, 100, 49, "50%", kBlack},
        {54, 100, 53, "54%", kWhite},
        {6, 4, 99, "150%", kWhite},  // past the maximum: clipped at the right edge
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.text);
        ProgressBarPainter painter;
        MemoryCanvas canvas(100, 20);
        // The first pass draws no percent, so the bottom row shows only the bar.
        ASSERT_TRUE(Draw(painter, canvas, c.value, c.maximum, false));
        for (int x = 0; x < 100; ++x)
            EXPECT_EQ(canvas.Pixel(x, 19) != kWhite, x <= c.lastColumn) << "column " << x;
        EXPECT_EQ(painter.LastDrawnValue(), c.value);

        ProgressBarPainter withText;
        MemoryCanvas textCanvas(100, 20);
        ASSERT_TRUE(Draw(withText, textCanvas, c.value, c.maximum));
        ASSERT_EQ(textCanvas.texts.size(), 1u);
        EXPECT_EQ(textCanvas.texts[0].text, c.text);
        EXPECT_EQ(textCanvas.texts[0].colour, c.textColour);
        // The text starts at column 43 whatever its length, from "0%" to "150%".
        EXPECT_EQ(textCanvas.texts[0].x, 43);
        EXPECT_EQ(textCanvas.texts[0].y, 2);
    }
}

TEST(ProgressBarPainter, GradientRunsFromOrangeToTheBarColour) {
    ProgressBarPainter painter;
    MemoryCanvas canvas(100, 20);
    ASSERT_TRUE(Draw(painter, canvas, 4, 4, false));
    // Column 0 is step 1 of 4; column 75 is the full maximum.
    EXPECT_EQ(canvas.Pixel(0, 0), Rgb(191, 96, 64));
    EXPECT_EQ(canvas.Pixel(0, 19), Rgb(191, 96, 64));
    EXPECT_EQ(canvas.Pixel(75, 10), Rgb(0, 0, 255));

    // Past the maximum the channels stay within 0..255.
    ProgressBarPainter over;
    MemoryCanvas wide(100, 20);
    ASSERT_TRUE(Draw(over, wide, 8, 4, false));
    // At 8 of 4 the last column is clamped to the bar colour instead of going past it.
    EXPECT_EQ(wide.Pixel(99, 0), Rgb(0, 0, 255));
}

TEST(ProgressBarPainter, BarWithoutStepsDrawsNothing) {
    for (int32_t maximum : {0, -1, -100}) {
        SCOPED_TRACE(maximum);
        ProgressBarPainter painter;
        MemoryCanvas canvas(100, 20);
        ASSERT_TRUE(Draw(painter, canvas, 3, 4));
        const std::vector<uint32_t> before = canvas.pixels();
        const int clears = canvas.clears;

        // A maximum of zero or less has no steps. The call returns false, does not clear, and
        // leaves LastDrawnValue at 3.
        EXPECT_FALSE(Draw(painter, canvas, 1, maximum));
        EXPECT_EQ(canvas.pixels(), before);
        EXPECT_EQ(canvas.clears, clears);
        EXPECT_EQ(painter.LastDrawnValue(), 3);
    }
}

TEST(ProgressBarPainter, LastDrawnValueDecidesClearingAndRedrawing) {
    ProgressBarPainter painter;
    MemoryCanvas canvas(100, 20);

    ASSERT_TRUE(Draw(painter, canvas, 3, 4));
    EXPECT_EQ(canvas.clears, 0);

    // The same positive value again: nothing is touched.
    const std::vector<uint32_t> before = canvas.pixels();
    const int lines = canvas.lines;
    // Drawing the same positive value twice returns false and paints no line.
    EXPECT_FALSE(Draw(painter, canvas, 3, 4));
    EXPECT_EQ(canvas.pixels(), before);
    EXPECT_EQ(canvas.lines, lines);

    // A lower value clears first, so the old bar end is gone.
    ASSERT_TRUE(Draw(painter, canvas, 2, 4));
    EXPECT_EQ(canvas.clears, 1);
    EXPECT_EQ(canvas.Pixel(50, 19), kWhite);
    EXPECT_NE(canvas.Pixel(25, 19), kWhite);
    EXPECT_EQ(painter.LastDrawnValue(), 2);

    // Zero is drawn every time (it is not above 0); going down to it clears.
    ASSERT_TRUE(Draw(painter, canvas, 0, 4));
    EXPECT_EQ(canvas.clears, 2);
    EXPECT_TRUE(Draw(painter, canvas, 0, 4));
    EXPECT_EQ(canvas.clears, 2);
}

TEST(ProgressBarPainter, DigitsOverTheFilledPartTakeTheBackgroundColour) {
    ProgressBarPainter painter;
    MemoryCanvas canvas(100, 20);
    // 50%: black text from column 43; the bar is filled up to column 49.
    ASSERT_TRUE(Draw(painter, canvas, 50, 100));
    // "50%" covers columns 43 to 63. Columns 43 to 49 lie on the fill and turn white; from 50 on
    // they stay black.
    for (int x = 43; x <= 49; ++x) EXPECT_EQ(canvas.Pixel(x, 5), kWhite) << "column " << x;
    for (int x = 50; x < 43 + 21; ++x) EXPECT_EQ(canvas.Pixel(x, 5), kBlack) << "column " << x;

    // Below the value 41 the text stays as printed, even over the bar (40 of 80 fills to 49).
    ProgressBarPainter low;
    MemoryCanvas lowCanvas(100, 20);
    ASSERT_TRUE(Draw(low, lowCanvas, 40, 80));
    EXPECT_NE(lowCanvas.Pixel(45, 19), kWhite);
    // Column 45 lies on the bar, yet the text pixel stays black.
    EXPECT_EQ(lowCanvas.Pixel(45, 5), kBlack);
}

TEST(ProgressBarPainter, OnlyTheGradientStyleIsDrawn) {
    ProgressBarPainter painter;
    MemoryCanvas canvas(100, 20);
    // With style 1 nothing is drawn: no line and no text.
    EXPECT_FALSE(painter.DrawProgressBar(canvas, 2, 4, kWhite, kBlue, kBlack, true, 1));
    EXPECT_EQ(canvas.lines, 0);
    EXPECT_TRUE(canvas.texts.empty());
}

}  // namespace
}  // namespace velmora
