#pragma once
// Screen metrics in native pixels, as the layout rule reads them.

namespace velmora {

struct ScreenMetrics {
    int widthPixels = 0;
    int heightPixels = 0;
    int pixelsPerInch = 96;  // logical pixels per inch along the width
};

class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;
    virtual ScreenMetrics Metrics() const = 0;
};

}  // namespace velmora
