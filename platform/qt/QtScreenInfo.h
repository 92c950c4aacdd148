#pragma once
// The primary screen in native pixels.

#include "platform/Screen.h"

namespace velmora {

// A native pixel count from Qt's device-independent size and the device pixel ratio. Qt rounds
// native / ratio to whole pixels, so at a ratio like 1.5 the product can fall exactly halfway
// between two counts (683 x 1.5 = 1024.5); the tie goes to the even count, as real screens have.
int NativePixels(int logical, double ratio);

class QtScreenInfo : public ScreenInfo {
public:
    ScreenMetrics Metrics() const override;
};

}  // namespace velmora
