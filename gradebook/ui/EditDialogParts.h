#pragma once
// Decoration shared by the two edit dialogs: the frame shape drawn around their fields.

#include <QColor>
#include <QWidget>

namespace velmora {

// A rectangle outline in one colour (a shape control); it takes no mouse input, so a press on it
// reaches the dialog's surface.
class FrameShape : public QWidget {
public:
    FrameShape(const QColor& colour, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

// The outline colour of the edit dialogs' frame shapes.
inline QColor EditFrameColour() { return QColor(210, 210, 210); }
// The outline around a whole edit dialog: without a title bar it would not stand out from the
// main window behind it.
inline QColor DialogOutlineColour() { return QColor(140, 146, 138); }

}  // namespace velmora
