/*
 * Draws the progress bar of long operations into an image, shows it through a label, and manages
 * the window that holds it. ImageCanvas lends the bar painter pixel access to that image, with
 * colours packed as red + 256*green + 65536*blue. ProgressBarWindow owns the image and two labels.
 * DrawBar wraps the image in a canvas, lets the painter draw, and copies the result into the bar
 * label. ProgressBarForm creates the window on first use through Load, so any call may come first;
 * Unload destroys it while the painter lives on.
 */
#include "core/ui/ProgressBarForm.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

#include "platform/qt/QtText.h"

namespace velmora {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlue = 0xFF0000;  // red 0, green 0, blue 255
constexpr uint32_t kBlack = 0x000000;
constexpr int16_t kGradientStyle = 3;

constexpr int kBarWidth = 400;
constexpr int kBarHeight = 25;

}  // namespace

// ---- ImageCanvas ----

QColor ImageCanvas::ToQColor(uint32_t colour) {
    // Red is taken from the low byte and blue from the third, so 0x0000FF gives red 255 and
    // 0xFF0000 gives blue 255.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// This is the inverse of ToQColor and drops alpha, so a colour read back through Pixel compares
// equal to the colour written.
uint32_t ImageCanvas::FromQRgb(QRgb rgb) {
    return static_cast<uint32_t>(qRed(rgb)) | (static_cast<uint32_t>(qGreen(rgb)) << 8) |
           (static_cast<uint32_t>(qBlue(rgb)) << 16);
}

int ImageCanvas::Width() const { return image_.width(); }
int ImageCanvas::Height() const { return image_.height(); }

void ImageCanvas::Clear(uint32_t backColour) { image_.fill(ToQColor(backColour)); }

// The ends may come in either order and are clipped to the picture. On a 25-row picture, y0 = 30
// and y1 = -5 are swapped and then clipped to rows 0..24. A column outside the picture draws
// nothing.
void ImageCanvas::VerticalLine(int x, int y0, int y1, uint32_t colour) {
    if (x < 0 || x >= image_.width()) return;
    if (y0 > y1) std::swap(y0, y1);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, image_.height() - 1);
    const QRgb rgb = ToQColor(colour).rgb();
    for (int y = y0; y <= y1; ++y) image_.setPixel(x, y, rgb);
}

uint32_t ImageCanvas::Pixel(int x, int y) const {
    if (!image_.valid(x, y)) return 0xFFFFFFFFu;
    return FromQRgb(image_.pixel(x, y));
}

void ImageCanvas::SetPixel(int x, int y, uint32_t colour) {
    if (!image_.valid(x, y)) return;
    image_.setPixel(x, y, ToQColor(colour).rgb());
}

// The painter exists only for this call, so each text is finished in the image before the bar
// label copies it.
void ImageCanvas::Text(int x, int y, const std::string& text, uint32_t colour) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(ToQColor(colour));
    // drawText takes the baseline, so adding the ascent makes (x, y) the top left of the text.
    painter.drawText(x, y + QFontMetrics(font).ascent(), FromCp1252(text));
}

// ---- ProgressBarWindow ----

ProgressBarWindow::ProgressBarWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      lblMsg_(new QLabel(this)),
      pb_(new QLabel(this)),
      image_(kBarWidth, kBarHeight, QImage::Format_RGB32) {
    setObjectName(QStringLiteral("frmProgressBar"));
    setWindowTitle(QStringLiteral(
        "This might take several minutes, depending on the size of your session data folder.... "
        "Please Stand By....."));
    // The bar's 400 pixels plus a 10-pixel margin on each side.
    setFixedSize(kBarWidth + 20, 100);

    lblMsg_->setObjectName(QStringLiteral("lblMsg"));
    lblMsg_->setTextFormat(Qt::PlainText);
    lblMsg_->setWordWrap(true);
    lblMsg_->setGeometry(10, 8, kBarWidth, 40);

    pb_->setObjectName(QStringLiteral("Pb"));
    pb_->setGeometry(10, 60, kBarWidth, kBarHeight);
    // The picture starts white, so the label shows an empty bar until the first DrawBar.
    image_.fill(ImageCanvas::ToQColor(kWhite));
    pb_->setPixmap(QPixmap::fromImage(image_));
}

void ProgressBarWindow::SetMessage(const QString& text) { lblMsg_->setText(text); }

// The canvas holds only a reference to image_, so the painter draws straight into it.
void ProgressBarWindow::DrawBar(ProgressBarPainter& painter, int32_t value, int32_t maximum) {
    ImageCanvas canvas(image_);
    painter.DrawProgressBar(canvas, value, maximum, kWhite, kBlue, kBlack, true, kGradientStyle);
    // The label shows a pixmap converted from the image, not the image itself. Without this line
    // it would keep showing the previous bar.
    pb_->setPixmap(QPixmap::fromImage(image_));
}

// ---- ProgressBarForm ----

ProgressBarForm::ProgressBarForm() = default;
ProgressBarForm::~ProgressBarForm() = default;

// The window is created on first need. Its icon is taken only at creation, so a later
// SetIconSource affects only a window loaded after it. A destroyed icon source reads as null
// through the QPointer and is skipped.
ProgressBarWindow& ProgressBarForm::Load() {
    if (!window_) {
        window_ = std::make_unique<ProgressBarWindow>();
        if (iconSource_) window_->setWindowIcon(iconSource_->windowIcon());
    }
    return *window_;
}

void ProgressBarForm::ShowProgressMessage(const std::string& text) {
    // Pending paint events run before and after the change, so the new message appears during a
    // long operation. Clicks and keys stay queued and cannot start other work meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Load().SetMessage(FromCp1252(text));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressBarForm::Show() {
    ProgressBarWindow& window = Load();
    // A window newly shown stands in the middle of its screen, where a box centred on it has room;
    // a window manager would put it in the space the other windows leave, often along the top edge.
    if (!window.isVisible()) {
        if (const QScreen* screen = window.screen())
            window.move(screen->availableGeometry().center() - window.rect().center());
    }
    // raise brings an already visible window back in front of others.
    window.show();
    window.raise();
}

void ProgressBarForm::DrawProgressBar(int32_t value, int32_t maximum) {
    Load().DrawBar(painter_, value, maximum);
}

// The next Load creates a new window with a white bar and the default title; the painter and its
// last value remain.
void ProgressBarForm::Unload() { window_.reset(); }

void ProgressBarForm::SetCaption(const std::string& text) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Load().setWindowTitle(FromCp1252(text));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace velmora
