/*
 * Shows one picture in a top-most window of its own, sized to the picture plus a margin that is
 * given in twips and converted to pixels. The constructor places the picture label and makes Esc
 * close the window. ShowPicture fills and sizes the label and the window, centres the window on
 * its first showing only, and brings it to the front.
 */
#include "scoring/ui/ChartWindow.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>

namespace velmora {

int TwipsToPixels(int twips) {
    constexpr int kTwipsPerPixel = 1440 / 96;
    // Rounds to the nearest pixel, at 15 twips per pixel: 120 twips give (120 + 7) / 15 = 8
    // pixels, and 500 give 507 / 15 = 33.
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

ChartWindow::ChartWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmViewHistogram"));
    setWindowTitle(QStringLiteral("View histogram screen shot"));
    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->move(TwipsToPixels(kPictureMarginTwips), TwipsToPixels(kPictureMarginTwips));
    // Esc closes the window, as its close box does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void ChartWindow::ShowPicture(const QImage& picture) {
    image1_->setPixmap(QPixmap::fromImage(picture));
    image1_->resize(picture.size());
    const int extra = TwipsToPixels(kWindowExtraTwips);
    // The size is fixed, so the user cannot resize the window: a 400 x 300 picture gives a 433 x
    // 333 window, with the picture 8 pixels in from the left and top.
    setFixedSize(picture.width() + extra, picture.height() + extra);
    if (!placed_) {
        // First shown in the middle of the screen; afterwards where the user left it.
        placed_ = true;
        if (const QScreen* where = screen()) move(where->availableGeometry().center() - rect().center());
    }
    show();
    raise();
}

}  // namespace velmora
