/*
 * Reads the primary screen and scales its device-independent size and dots per inch by the device
 * pixel ratio, giving native pixels.
 */
#include "platform/QtScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace velmora {

ScreenMetrics QtScreenInfo::Metrics() const {
    ScreenMetrics metrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, the defaults stay: 0 by 0 pixels at 96 per inch.
    if (screen == nullptr) return metrics;
    const double ratio = screen->devicePixelRatio();
    const QSize size = screen->geometry().size();
    // For example, 1280 by 720 at ratio 1.5 gives 1920 by 1080, and 96 logical dots per inch give
    // 144.
    metrics.widthPixels = static_cast<int>(std::lround(size.width() * ratio));
    metrics.heightPixels = static_cast<int>(std::lround(size.height() * ratio));
    metrics.pixelsPerInch = static_cast<int>(std::lround(screen->logicalDotsPerInchX() * ratio));
    return metrics;
}

}  // namespace velmora
