#include "ui/ProgramArtwork.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace velmora {

namespace {

constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

const QColor InkColour(40, 52, 74);          // frames and lettering
const QColor BrandColour(46, 110, 160);      // badge
const QColor BrandLightColour(92, 160, 205);
const QColor LensColour(200, 226, 245, 150);
const QColor AccentColour(255, 254, 166);    // the gradebook's yellow total column

QPixmap TransparentPixmap(int width, int height) {
    QPixmap pixmap(std::max(width, 1), std::max(height, 1));
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Two round lenses joined by a bridge, with short temples, drawn in a square of side s.
QPixmap DrawSpectacles(int s) {
    QPixmap pixmap = TransparentPixmap(s, s);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max<qreal>(1.2, s / 16.0);
    const qreal radius = s * 0.18;
    const qreal cy = s * 0.56;
    const QPointF left(s * 0.27, cy), right(s * 0.73, cy);

    p.setPen(Qt::NoPen);
    p.setBrush(LensColour);
    p.drawEllipse(left, radius, radius);
    p.drawEllipse(right, radius, radius);

    p.setPen(QPen(InkColour, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(left, radius, radius);
    p.drawEllipse(right, radius, radius);

    // Bridge: a small arch between the lenses.
    QPainterPath bridge;
    bridge.moveTo(left.x() + radius * 0.95, cy - radius * 0.3);
    bridge.quadTo(s * 0.5, cy - radius * 0.95, right.x() - radius * 0.95, cy - radius * 0.3);
    p.drawPath(bridge);

    // Temples running out sideways from the top of the outer rims.
    p.drawLine(QPointF(left.x() - radius * 0.9, cy - radius * 0.45), QPointF(s * 0.04, cy - radius * 0.7));
    p.drawLine(QPointF(right.x() + radius * 0.9, cy - radius * 0.45), QPointF(s * 0.96, cy - radius * 0.7));

    // A glint on each lens at larger sizes.
    if (s >= 24) {
        p.setPen(QPen(QColor(255, 255, 255, 210), pen * 0.7, Qt::SolidLine, Qt::RoundCap));
        for (const QPointF& c : {left, right}) {
            const QRectF arc(c.x() - radius * 0.6, c.y() - radius * 0.6, radius * 1.2, radius * 1.2);
            p.drawArc(arc, 100 * 16, 60 * 16);
        }
    }
    return pixmap;
}

// The program's badge: a rounded square with a "V" over three rows of a small gradebook.
void DrawBadge(QPainter& p, const QRectF& box) {
    const qreal s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, BrandLightColour);
    fill.setColorAt(1, BrandColour);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03), s * 0.18, s * 0.18);

    // Gradebook rows along the bottom, the last cell of each in the total column's yellow.
    if (s >= 24) {
        const qreal rowHeight = s * 0.07;
        const qreal left = r.left() + s * 0.18, width = s * 0.64;
        for (int row = 0; row < 3; ++row) {
            const qreal top = r.top() + s * (0.60 + row * 0.10);
            p.setBrush(QColor(255, 255, 255, 190));
            p.drawRect(QRectF(left, top, width * 0.72, rowHeight));
            p.setBrush(AccentColour);
            p.drawRect(QRectF(left + width * 0.78, top, width * 0.22, rowHeight));
        }
    }

    // The "V" as a thick stroke, higher up when the rows are shown.
    const qreal vBottom = s >= 24 ? 0.52 : 0.78;
    QPainterPath v;
    v.moveTo(r.left() + s * 0.24, r.top() + s * 0.16);
    v.lineTo(r.left() + s * 0.50, r.top() + s * vBottom);
    v.lineTo(r.left() + s * 0.76, r.top() + s * 0.16);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, std::max<qreal>(1.5, s * 0.12), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.drawPath(v);
    p.restore();
}

}  // namespace

QIcon SpectaclesIcon() {
    QIcon icon;
    for (int s : IconSizes) icon.addPixmap(DrawSpectacles(s));
    return icon;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int s : IconSizes) {
        QPixmap pixmap = TransparentPixmap(s, s);
        QPainter p(&pixmap);
        DrawBadge(p, QRectF(0, 0, s, s));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap ProgramLogo(QSize size) {
    QPixmap pixmap = TransparentPixmap(size.width(), size.height());
    const qreal w = pixmap.width(), h = pixmap.height();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The badge on the left at the full height, the name beside it, both scaled to fit.
    const qreal badge = std::min(h, w * 0.3);
    DrawBadge(p, QRectF(0, (h - badge) / 2, badge, badge));

    const QString name = QStringLiteral("Velmora");
    const qreal gap = badge * 0.15;
    const QRectF textBox(badge + gap, 0, std::max<qreal>(w - badge - gap, 1), h);
    QFont font;
    font.setBold(true);
    font.setPixelSize(100);
    const QFontMetricsF metrics(font);
    const qreal scale = std::min(textBox.width() / std::max<qreal>(metrics.horizontalAdvance(name), 1),
                                 textBox.height() * 0.7 / std::max<qreal>(metrics.height(), 1));
    font.setPixelSize(std::max(1, static_cast<int>(100 * scale)));
    p.setFont(font);
    p.setPen(InkColour);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    return pixmap;
}

}  // namespace velmora
