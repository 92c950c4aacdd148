#include "gradebook/ui/CaptionFit.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

namespace {

constexpr const char* kFontProperty = "velmoraFittedFont";
constexpr const char* kLinesProperty = "velmoraFittedLines";
constexpr const char* kAlignmentProperty = "velmoraFittedAlignment";
// The caption and box size last fitted, and whether it fitted: a redraw that leaves a caption as
// it was (paging through the students) measures nothing.
constexpr const char* kLastFitProperty = "velmoraLastFit";

// A caption is made smaller in quarter points, never below the size at which its lower-case
// letters still stand four pixels high on the screen: with fewer rows the strokes of a, e and s
// run together. The floor is set by the letters, not by a point size: fonts of the same point
// size draw letters of much the same height but set their lines further apart or closer (one
// common sans font's lines stand a sixth further apart than another's), and a point size that
// lets three lines fit a header in one font cuts the last line in the other.
constexpr double kStepPoints = 0.25;
constexpr int kLegibleXHeightPixels = 4;

// What QLabel itself keeps free inside its contents: the margin on every side and, for a framed
// label without an indent of its own, half an "x" on each side its text is aligned to.
QRect RoomFor(const QLabel& label, const QFont& font) {
    QRect room = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    int indent = label.indent();
    if (indent < 0) indent = label.frameWidth() > 0 ? QFontMetrics(font, &label).horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    if (indent > 0) {
        const Qt::Alignment align = label.alignment();
        if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight) room.setRight(room.right() - indent);
        if (align & Qt::AlignTop) room.setTop(room.top() + indent);
        if (align & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
    }
    return room;
}

bool FitsOn(const QFontMetricsF& fm, const QString& text, const QSizeF& room, int maxLines) {
    if (maxLines <= 1) return fm.horizontalAdvance(text) <= room.width() && fm.height() <= room.height();
    const QRectF used = fm.boundingRect(QRectF(0, 0, room.width(), 1e6), Qt::TextWordWrap, text);
    return used.width() <= room.width() && used.height() <= room.height() &&
           qRound(used.height() / fm.lineSpacing()) <= maxLines;
}

// The window may be drawn 1.25 or 1.5 times larger; the glyphs of a font do not all grow by
// exactly that factor, so a caption must fit at each of these scales to show whole at any.
constexpr std::array kScales{1.0, 1.25, 1.5};

// Paint devices of the screen's dots per inch times each scale, to measure text on.
struct ScaledDevices {
    explicit ScaledDevices(int dpi) {
        for (std::size_t i = 0; i < kScales.size(); ++i) {
            devices[i] = QImage(1, 1, QImage::Format_ARGB32);
            const int dotsPerMeter = qRound(dpi * kScales[i] / 0.0254);
            devices[i].setDotsPerMeterX(dotsPerMeter);
            devices[i].setDotsPerMeterY(dotsPerMeter);
        }
    }
    std::array<QImage, kScales.size()> devices;
};

bool FitsAtEveryScale(ScaledDevices& at, const QFont& font, const QString& text, const QSize& room, int maxLines) {
    for (std::size_t i = 0; i < kScales.size(); ++i) {
        if (!FitsOn(QFontMetricsF(font, &at.devices[i]), text, QSizeF(room) * kScales[i], maxLines)) return false;
    }
    return true;
}

// Whether the font's lower-case letters, at this point size, are still drawn legibly on the
// screen (the screen draws their height in whole pixels).
bool LegibleAt(QFont font, double size, const QPaintDevice& screen) {
    font.setPointSizeF(size);
    return qRound(QFontMetricsF(font, &screen).xHeight()) >= kLegibleXHeightPixels;
}

// Steps of kStepPoints below full size down to the smallest legible size (0 when even the full
// size is not legible: a caption is never made smaller than that).
int LegibleSteps(const QFont& font, double full, const QPaintDevice& screen) {
    int legible = 0;                                                 // known legible
    int tooSmall = static_cast<int>(std::ceil(full / kStepPoints));  // size 0 and below
    while (tooSmall - legible > 1) {
        const int middle = (legible + tooSmall) / 2;
        (LegibleAt(font, full - middle * kStepPoints, screen) ? legible : tooSmall) = middle;
    }
    return legible;
}

}  // namespace

void MarkFittedCaption(QLabel& label, const QFont& font, int maxLines) {
    label.setProperty(kFontProperty, QVariant::fromValue(font));
    label.setProperty(kLinesProperty, maxLines);
    label.setProperty(kAlignmentProperty, static_cast<int>(label.alignment()));
    label.setProperty(kLastFitProperty, QVariant());
    label.setWordWrap(maxLines > 1);
    label.setFont(font);
}

bool FitCaption(QLabel& label) {
    const QVariant lines = label.property(kLinesProperty);
    if (!lines.isValid()) return true;
    const int maxLines = lines.toInt();
    const QVariantList fitted{label.text(), label.size()};
    const QVariantList last = label.property(kLastFitProperty).toList();
    if (last.size() == 3 && last[0] == fitted[0] && last[1] == fitted[1]) return last[2].toBool();
    // Measured as designed; only a caption that fits nowhere is set to its top left (below).
    const Qt::Alignment designed(label.property(kAlignmentProperty).toInt());
    if (label.alignment() != designed) label.setAlignment(designed);
    QFont font = label.property(kFontProperty).value<QFont>();
    font.setUnderline(label.font().underline());  // a hover mark stays while the size changes
    const QString text = label.text();
    const double full = font.pointSizeF();
    ScaledDevices devices(label.logicalDpiY());
    const auto fitsAt = [&](double size) {
        if (full > 0) font.setPointSizeF(size);
        return FitsAtEveryScale(devices, font, text, RoomFor(label, font).size(), maxLines);
    };

    // Most captions fit at full size. Otherwise the sizes from full down to the smallest legible,
    // in quarter points, are searched by halving for the largest that fits.
    bool fits = fitsAt(full);
    double size = full;
    if (!fits && full > 0) {
        int tooLarge = 0;  // steps below full size
        int largestFitting = LegibleSteps(font, full, devices.devices[0]);
        fits = fitsAt(full - largestFitting * kStepPoints);
        if (fits) {
            while (largestFitting - tooLarge > 1) {
                const int middle = (tooLarge + largestFitting) / 2;
                (fitsAt(full - middle * kStepPoints) ? largestFitting : tooLarge) = middle;
            }
        }
        size = full - largestFitting * kStepPoints;
    }
    if (full > 0) font.setPointSizeF(size);
    if (label.font() != font) label.setFont(font);
    // Too long even at the smallest size: its beginning shows, never a middle cut from both ends.
    if (!fits) label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setProperty(kLastFitProperty, QVariantList{fitted[0], fitted[1], fits});
    return fits;
}

}  // namespace velmora
