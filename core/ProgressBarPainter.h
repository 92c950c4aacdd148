#pragma once
// The progress bar's picture: a colour gradient bar with a centred percentage.

#include <cstdint>
#include <string>

namespace velmora {

// The picture box the bar is painted into. Colours are red + 256*green + 65536*blue.
class PixelCanvas {
public:
    virtual ~PixelCanvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Clear(uint32_t backColour) = 0;
    virtual void VerticalLine(int x, int y0, int y1, uint32_t colour) = 0;
    virtual uint32_t Pixel(int x, int y) const = 0;
    virtual void SetPixel(int x, int y, uint32_t colour) = 0;
    virtual void Text(int x, int y, const std::string& text, uint32_t colour) = 0;
};

bool SplitRGB(uint32_t colour, int16_t& red, int16_t& green, int16_t& blue);

// Paints style 3; keeps the last drawn value between calls (shared by every bar).
class ProgressBarPainter {
public:
    bool DrawProgressBar(PixelCanvas& picture, int32_t value, int32_t maximum, uint32_t backColour,
                         uint32_t barColour, uint32_t textColour, bool showPercent, int16_t style);
    int32_t LastDrawnValue() const { return lastDrawnValue_; }

private:
    int32_t lastDrawnValue_ = 0;
};

}  // namespace velmora
