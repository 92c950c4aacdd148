/*
 * Draws a word-wrapped plain-text label itself so that only its first line is shifted right by an
 * indent. LayOut places all the lines, and heightForWidth and paintEvent both call it, so the
 * height a layout reserves matches what gets painted.
 */
#include "ui/ContinuedCaption.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace velmora {

ContinuedCaption::ContinuedCaption(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void ContinuedCaption::SetFirstLineIndent(int pixels) {
    if (pixels == firstLineIndent_) return;
    // A negative indent counts as no indent.
    firstLineIndent_ = std::max(0, pixels);
    update();
}

qreal ContinuedCaption::LayOut(QTextLayout& layout, qreal width) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal lineSpacing = QFontMetricsF(font(), this).lineSpacing();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Only the first line sits at y == 0. Its indent is capped at the width, so an indent
        // wider than the caption leaves no room rather than a negative one.
        const qreal x = y == 0 ? std::min<qreal>(firstLineIndent_, width) : 0;
        line.setLineWidth(std::max<qreal>(1, width - x));
        line.setPosition(QPointF(x, y));
        // Lines step by the font's line spacing, so the returned height is the number of lines
        // times the spacing.
        y += lineSpacing;
    }
    layout.endLayout();
    return y;
}

int ContinuedCaption::heightForWidth(int width) const {
    QTextLayout layout(text(), font(), const_cast<ContinuedCaption*>(this));
    const QMargins frame = contentsMargins();
    const int inner = width - frame.left() - frame.right();
    // The fractional height is rounded up before the frame margins are added: two lines of 15.5
    // give 31 plus top and bottom margins.
    return static_cast<int>(std::ceil(LayOut(layout, inner))) + frame.top() + frame.bottom();
}

void ContinuedCaption::paintEvent(QPaintEvent* event) {
    // QFrame's paint draws only the frame and skips QLabel's own text painting, so the text is
    // drawn once, by the layout below.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect room = contentsRect();
    QTextLayout layout(text(), font(), this);
    LayOut(layout, room.width());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    layout.draw(&painter, room.topLeft());
}

}  // namespace velmora
