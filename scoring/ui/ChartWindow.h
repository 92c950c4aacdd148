#pragma once
// frmViewHistogram: the result chart of a question, in a top-most window of its own (not a child
// of the scoring dialog, so it stays open when the dialog closes).

#include <QWidget>

class QImage;
class QLabel;

namespace velmora {

class ChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChartWindow(QWidget* parent = nullptr);

    // Puts the picture into the window, sizes the window to it and shows it.
    void ShowPicture(const QImage& picture);

    // 120 twips: the picture's distance from the window's left and top edges; the window is
    // 500 twips wider and taller than the picture.
    static constexpr int kPictureMarginTwips = 120;
    static constexpr int kWindowExtraTwips = 500;

private:
    QLabel* image1_;
    bool placed_ = false;
};

// Twips (1/1440 inch) as pixels of a 96 pixels-per-inch screen, the logical pixels the windows
// are laid out in.
int TwipsToPixels(int twips);

}  // namespace velmora
