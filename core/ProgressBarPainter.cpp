#include "core/ProgressBarPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

// Whole number nearest to x, halves to the even neighbour (the default rounding mode).
int64_t Nearest(double x) {
    if (!std::isfinite(x)) return 0;
    const double r = std::nearbyint(x);
    if (r >= 9.0e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.0e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

int ColourByte(double x) {
    const int64_t v = Nearest(x);
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<int>(v);
}

uint32_t MakeColour(int red, int green, int blue) {
    return static_cast<uint32_t>(red) | (static_cast<uint32_t>(green) << 8) |
           (static_cast<uint32_t>(blue) << 16);
}

constexpr uint32_t kWhite = 0xFFFFFF;

}  // namespace

bool SplitRGB(uint32_t colour, int16_t& red, int16_t& green, int16_t& blue) {
    red = static_cast<int16_t>(colour & 0xFF);
    green = static_cast<int16_t>((colour >> 8) & 0xFF);
    blue = static_cast<int16_t>((colour >> 16) & 0xFF);
    return true;
}

bool ProgressBarPainter::DrawProgressBar(PixelCanvas& picture, int32_t value, int32_t maximum,
                                         uint32_t backColour, uint32_t barColour,
                                         uint32_t textColour, bool showPercent, int16_t style) {
    // Only the gradient bar exists; a bar without steps has nothing to show (and no scale).
    if (style != 3 || maximum <= 0) return false;

    if (value < lastDrawnValue_) picture.Clear(backColour);
    if (value == lastDrawnValue_ && value > 0) return false;

    const int width = picture.Width();
    const int height = picture.Height();
    const float scale = static_cast<float>(width) / static_cast<float>(maximum);
    const double steps = static_cast<double>(maximum);

    int16_t r = 0;
    int16_t g = 0;
    int16_t b = 0;
    SplitRGB(barColour, r, g, b);

    // Columns past the right edge would be clipped anyway; stop there.
    const int64_t lastColumn = Nearest(static_cast<double>(scale) * (static_cast<double>(value) - 1));
    for (int64_t x = 0; x <= lastColumn && x < width; ++x) {
        const double k = static_cast<double>(x) / scale + 1;
        const int red = ColourByte(b - k * (b - r) / steps);
        const int green = ColourByte(128 - k * (128 - g) / steps);
        const int blue = ColourByte(r - k * (r - b) / steps);
        picture.VerticalLine(static_cast<int>(x), 0, height, MakeColour(red, green, blue));
    }

    if (showPercent) {
        // Only the percentage is ever drawn past the bar's end; blank that part so the text of
        // an earlier step does not show through the new one.
        for (int64_t x = std::max<int64_t>(lastColumn + 1, 0); x < width; ++x)
            picture.VerticalLine(static_cast<int>(x), 0, height, backColour);

        const int64_t percent = Nearest(static_cast<double>(value) / steps * 100);
        const uint32_t colour = percent > 53 ? kWhite : textColour;
        const int textX = static_cast<int>(Nearest(width / 2.0 - 7));
        const int textY = static_cast<int>(Nearest(height / 2.0 - 8));
        picture.Text(textX, textY, std::to_string(percent) + "%", colour);

        // Digits lying over the filled part turn to the background colour.
        if (value >= 41) {
            const double limit = static_cast<double>(scale) * 60;
            const int64_t first = Nearest(static_cast<double>(scale) * 40);
            for (int64_t x = first; x <= lastColumn && x < width; ++x) {
                if (x >= 0) {
                    for (int y = 0; y < height; ++y) {
                        if (picture.Pixel(static_cast<int>(x), y) == textColour)
                            picture.SetPixel(static_cast<int>(x), y, backColour);
                    }
                }
                if (static_cast<double>(x) > limit) break;
            }
        }
    }

    lastDrawnValue_ = value;
    return true;
}

}  // namespace velmora
