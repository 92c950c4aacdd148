#pragma once
// frmProgressBar: the top-most progress window of long operations, with its message line
// (lblMsg) and the bar picture (Pb).

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/ProgressBarPainter.h"
#include "platform/Progress.h"

class QLabel;

namespace velmora {

// The bar painter's picture box over an image. Colours are red + 256*green + 65536*blue.
class ImageCanvas : public PixelCanvas {
public:
    explicit ImageCanvas(QImage& image) : image_(image) {}
    int Width() const override;
    int Height() const override;
    void Clear(uint32_t backColour) override;
    // Draws y0..y1, clipped to the picture.
    void VerticalLine(int x, int y0, int y1, uint32_t colour) override;
    // A point outside the picture has no colour (0xFFFFFFFF).
    uint32_t Pixel(int x, int y) const override;
    void SetPixel(int x, int y, uint32_t colour) override;
    // (x, y) is the top left of the text; drawn without smoothing so it has one exact colour.
    void Text(int x, int y, const std::string& text, uint32_t colour) override;

    static QColor ToQColor(uint32_t colour);
    static uint32_t FromQRgb(QRgb rgb);

private:
    QImage& image_;
};

// The window itself; created by ProgressBarForm when it is loaded.
class ProgressBarWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBarWindow(QWidget* parent = nullptr);

    void SetMessage(const QString& text);
    // Paints the bar through the painter into the picture and shows it.
    void DrawBar(ProgressBarPainter& painter, int32_t value, int32_t maximum);
    const QImage& BarImage() const { return image_; }

private:
    QLabel* lblMsg_;
    QLabel* pb_;
    QImage image_;
};

class ProgressBarForm : public ProgressWindow {
public:
    ProgressBarForm();
    ~ProgressBarForm() override;
    ProgressBarForm(const ProgressBarForm&) = delete;
    ProgressBarForm& operator=(const ProgressBarForm&) = delete;

    void ShowProgressMessage(const std::string& text) override;
    void Show() override;
    void DrawProgressBar(int32_t value, int32_t maximum) override;
    void Unload() override;
    void SetCaption(const std::string& text) override;

    // The window takes this window's icon when it is loaded (the main window in use).
    void SetIconSource(QWidget* window) { iconSource_ = window; }

    // The loaded window, or nullptr.
    ProgressBarWindow* Window() const { return window_.get(); }
    const ProgressBarPainter& Painter() const { return painter_; }

private:
    ProgressBarWindow& Load();

    ProgressBarPainter painter_;  // outlives the window: its last drawn value is kept
    std::unique_ptr<ProgressBarWindow> window_;
    QPointer<QWidget> iconSource_;
};

}  // namespace velmora
