/*
 * Draws the frame shape, a two-pixel outline in one colour with no fill, so the widgets beneath it
 * stay visible.
 */
#include "gradebook/ui/EditDialogParts.h"

#include <QPainter>

namespace velmora {

FrameShape::FrameShape(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void FrameShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(colour_, 2));
    p.setBrush(Qt::NoBrush);
    // Insetting by one pixel keeps the two-pixel pen, which straddles the path, inside the widget.
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

}  // namespace velmora
