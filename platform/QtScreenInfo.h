#pragma once
// The primary screen in native pixels.

#include "platform/Screen.h"

namespace velmora {

class QtScreenInfo : public ScreenInfo {
public:
    ScreenMetrics Metrics() const override;
};

}  // namespace velmora
