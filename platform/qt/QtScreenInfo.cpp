/*
 * Reports the primary screen's size and density in native pixels by scaling Qt's
 * device-independent geometry by the device pixel ratio.
 */
#include "platform/qt/QtScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "core/Numbers.h"

namespace velmora {

int NativePixels(int logical, double ratio) {
    return static_cast<int>(RoundHalfEven(logical * ratio));
}

ScreenMetrics QtScreenInfo::Metrics() const {
    ScreenMetrics metrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the metrics stay default-constructed.
    if (screen == nullptr) return metrics;
    const double ratio = screen->devicePixelRatio();
    const QSize size = screen->geometry().size();
    metrics.widthPixels = NativePixels(size.width(), ratio);
    metrics.heightPixels = NativePixels(size.height(), ratio);
    // Logical dots per inch times the ratio, rounded to the nearest whole number with halves away
    // from zero.
    metrics.pixelsPerInch = static_cast<int>(std::lround(screen->logicalDotsPerInchX() * ratio));
    return metrics;
}

}  // namespace velmora
