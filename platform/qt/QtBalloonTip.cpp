/*
 * Draws a tip window attached to a control, either as a rounded balloon whose stem points at an
 * anchor or as a plain rectangle. It holds an optional bold title with an icon, and word-wrapped
 * text. An event filter on the control starts the delay timer when the mouse rests on it. PopUp
 * then sizes, places, masks and shows the window and starts the visible timer, and PopDown hides
 * it. Relayout, sizeHint and paintEvent all work from the same TitleRect and TextRect, so measured
 * and drawn sizes agree.
 */
#include "platform/qt/QtBalloonTip.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

#include "platform/qt/QtText.h"

namespace velmora {

namespace {

constexpr int kPadding = 9;
constexpr int kIconSize = 16;
constexpr int kIconGap = 6;
constexpr int kTitleGap = 5;
constexpr int kRadius = 7;
constexpr int kStemHeight = 14;
constexpr int kStemWidth = 16;
constexpr int kStemOverlap = 3;  // the stem's base lies this far inside the body
constexpr int kStemInset = 18;     // stem's distance from the body's nearer corner
constexpr int kCursorDrop = 16;    // the stem points just below the mouse pointer
constexpr int kMaxTextWidth = 560; // longer lines wrap
constexpr int kScreenMargin = 4;

// The low byte gives red, the next green and the third blue; the top byte is ignored. For example,
// 0x0000FF gives pure red.
QColor FromColourValue(uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The tips' texts end their lines with CR LF.
QString TipText(const std::string& bytes) {
    QString text = FromCp1252(bytes);
    // CR LF must be replaced before lone CRs. Done the other way round, each CR LF would become
    // two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QIcon TitleIconFor(int32_t icon) {
    QStyle* style = QApplication::style();
    switch (icon) {
        case kTipIconInformation: return style->standardIcon(QStyle::SP_MessageBoxInformation);
        case kTipIconWarning: return style->standardIcon(QStyle::SP_MessageBoxWarning);
        case kTipIconError: return style->standardIcon(QStyle::SP_MessageBoxCritical);
        // Any other value gives a null icon.
        default: return QIcon();
    }
}

QFont TitleFont(const QFont& base) {
    QFont font = base;
    font.setBold(true);
    return font;
}

}  // namespace

// The window is a Qt tool tip with no frame and stays on top of other windows.
QtBalloonTipWindow::QtBalloonTipWindow(QWidget* control, int32_t style, int32_t toolFlags,
                                       const QString& text)
    // Clicks go through the balloon to the controls beneath it.
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput),
      control_(control),
      style_(style),
      flags_(toolFlags),
      text_(text) {
    setObjectName(QStringLiteral("BalloonTip"));
    // Showing the tip does not take focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(QToolTip::font());
    delayTimer_.setSingleShot(true);
    visibleTimer_.setSingleShot(true);
    // The defaults are a 500 ms rest before popping up and 5 s on screen. SetDelayTimes can change
    // both.
    delayTimer_.setInterval(500);
    visibleTimer_.setInterval(5000);
    connect(&delayTimer_, &QTimer::timeout, this, [this] { PopUp(); });
    connect(&visibleTimer_, &QTimer::timeout, this, [this] { PopDown(false); });
    if (control_) {
        // Mouse tracking makes the control report MouseMove events without a button held. Those
        // moves restart the delay in eventFilter.
        control_->setMouseTracking(true);
        control_->installEventFilter(this);
    }
    // Sizes the window at once, so sizeHint is valid before the first PopUp.
    Relayout();
}

QtBalloonTipWindow::~QtBalloonTipWindow() {
    if (control_) control_->removeEventFilter(this);
}

void QtBalloonTipWindow::SetBackColor(uint32_t colour) {
    // The flag keeps the tool-tip palette colour in use until a colour is set here.
    ownBack_ = true;
    back_ = FromColourValue(colour);
    update();
}

void QtBalloonTipWindow::SetForeColor(uint32_t colour) {
    ownFore_ = true;
    fore_ = FromColourValue(colour);
    update();
}

void QtBalloonTipWindow::SetText(const std::string& text) {
    text_ = TipText(text);
    Relayout();
}

void QtBalloonTipWindow::SetTitle(const std::string& title, int32_t icon) {
    title_ = FromCp1252(title);
    icon_ = icon;
    Relayout();
}

void QtBalloonTipWindow::SetDelayTimes(int32_t visibleMs, int32_t initialMs) {
    // Negative times are clamped to 0. Note the order: the visible time comes first, then the
    // initial delay.
    visibleTimer_.setInterval(std::max(0, visibleMs));
    delayTimer_.setInterval(std::max(0, initialMs));
}

QColor QtBalloonTipWindow::BackColour() const {
    return ownBack_ ? back_ : QToolTip::palette().color(QPalette::ToolTipBase);
}

QColor QtBalloonTipWindow::TextColour() const {
    return ownFore_ ? fore_ : QToolTip::palette().color(QPalette::ToolTipText);
}

QPoint QtBalloonTipWindow::AnchorPoint() const {
    // A centred tip points at the middle of the control's bottom edge, in global coordinates.
    // Otherwise it points kCursorDrop pixels below the mouse pointer.
    if ((flags_ & kTipFlagCentered) && control_)
        return control_->mapToGlobal(QPoint(control_->width() / 2, control_->height()));
    return QCursor::pos() + QPoint(0, kCursorDrop);
}

QRect QtBalloonTipWindow::TitleRect() const {
    // An empty rect here makes the text start right at the padding.
    if (!HasTitleLine()) return {};
    const QFontMetrics fm(TitleFont(font()));
    const int iconWidth = icon_ != kTipIconNone ? kIconSize + kIconGap : 0;
    // The line is as high as the bold font or the 16-pixel icon, whichever is taller.
    const int height = std::max(fm.height(), icon_ != kTipIconNone ? kIconSize : 0);
    return QRect(kPadding, kPadding, iconWidth + fm.horizontalAdvance(title_), height);
}

QRect QtBalloonTipWindow::TextRect() const {
    const QFontMetrics fm(font());
    int limit = kMaxTextWidth;
    if (const QScreen* screen = control_ ? control_->screen() : QGuiApplication::primaryScreen())
        limit = std::min(limit, screen->availableGeometry().width() - 2 * (kPadding + kScreenMargin));
    const QRect bounds = fm.boundingRect(QRect(0, 0, std::max(limit, 40), 100000),
                                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
    const QRect title = TitleRect();
    // QRect's bottom() is top + height − 1, hence the +1. For example, a title at top 9 and height
    // 16 ends at 24, so the text starts at 30.
    const int top = title.isEmpty() ? kPadding : title.bottom() + 1 + kTitleGap;
    return QRect(kPadding, top, bounds.width(), bounds.height());
}

void QtBalloonTipWindow::Relayout() {
    const QRect title = TitleRect();
    const QRect text = TextRect();
    const int width = std::max(title.right(), text.right()) + 1 + kPadding;
    const int height = text.bottom() + 1 + kPadding;
    // The minimum width of 52 leaves room for the stem between the corner insets on both sides.
    bodySize_ = QSize(std::max(width, 2 * kStemInset + kStemWidth), height);
    resize(sizeHint());
    update();
}

QSize QtBalloonTipWindow::sizeHint() const {
    // Only the balloon style adds room for the stem, above or below the body.
    return bodySize_ + QSize(0, IsBalloon() ? kStemHeight : 0);
}

void QtBalloonTipWindow::PopUp() {
    // Gives up when the control is missing, hidden or disabled.
    if (!control_ || !control_->isVisible() || !control_->isEnabled()) return;
    // Marks the tip as shown, so it does not come back until the mouse leaves the control.
    poppedSinceEnter_ = true;
    // Sizes are taken again because TextRect depends on the screen the control is on now.
    Relayout();
    const QPoint anchor = AnchorPoint();
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen) screen = control_->screen();
    const QRect area = screen ? screen->availableGeometry().adjusted(kScreenMargin, kScreenMargin,
                                                                      -kScreenMargin, -kScreenMargin)
                              : QRect(anchor - QPoint(2000, 2000), QSize(4000, 4000));
    const QSize size = sizeHint();

    // Below the anchor with the stem on top; above it when it does not fit below.
    stemOnTop_ = anchor.y() + size.height() <= area.bottom() + 1;
    const bool centred = (flags_ & kTipFlagCentered) != 0;
    // An uncentred tip puts the stem 26 pixels from its left edge, right under the anchor.
    int left = centred ? anchor.x() - size.width() / 2 : anchor.x() - kStemInset - kStemWidth / 2;
    // The std::max keeps the upper bound at or above the lower one when the tip is wider than the
    // area, as std::clamp requires. The tip then sits at the area's left.
    left = std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int top = stemOnTop_ ? anchor.y() : anchor.y() - size.height();
    // This keeps the stem off the rounded corners: its centre stays at least 15 pixels from either
    // side, even when clamping moved the body away from the anchor.
    stemX_ = std::clamp(anchor.x() - left, kRadius + kStemWidth / 2,
                        std::max(kRadius + kStemWidth / 2, size.width() - kRadius - kStemWidth / 2));

    if (IsBalloon()) {
        QPainterPath path;
        const int bodyTop = stemOnTop_ ? kStemHeight : 0;
        path.addRoundedRect(QRectF(0, bodyTop, bodySize_.width(), bodySize_.height()), kRadius, kRadius);
        QPolygonF stem;
        if (stemOnTop_)
            stem << QPointF(stemX_ - kStemWidth / 2.0, bodyTop + kStemOverlap) << QPointF(stemX_, 0)
                 << QPointF(stemX_ + kStemWidth / 2.0, bodyTop + kStemOverlap);
        else
            stem << QPointF(stemX_ - kStemWidth / 2.0, bodySize_.height() - kStemOverlap)
                 << QPointF(stemX_, size.height())
                 << QPointF(stemX_ + kStemWidth / 2.0, bodySize_.height() - kStemOverlap);
        path.addPolygon(stem);
        // Winding fill merges the stem and the body where they overlap. Simplifying then yields a
        // single outline, and everything outside it stays transparent.
        path.setFillRule(Qt::WindingFill);
        setMask(QRegion(path.simplified().toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
    move(left, top);
    show();
    raise();
    update();
    // When this timer runs out, the tip hides without resetting poppedSinceEnter_, so it stays
    // down while the mouse stays on the control.
    visibleTimer_.start();
}

void QtBalloonTipWindow::PopDown(bool leftControl) {
    delayTimer_.stop();
    visibleTimer_.stop();
    hide();
    // Only leaving the control lets the next Enter or move show the tip again.
    if (leftControl) poppedSinceEnter_ = false;
}

bool QtBalloonTipWindow::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other watched object go straight to the base filter.
    if (watched != control_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            // The tip shows up once the mouse has rested for the delay; it does not come
            // back after it went down until the mouse has left the control.
            if ((flags_ & kTipFlagShowOnHover) && !poppedSinceEnter_ && !isVisible())
                delayTimer_.start();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::EnabledChange:
            // The tip hides, and the next hover may show it again.
            PopDown(true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            PopDown(false);
            // A click, wheel turn or key press hides the tip for the rest of this visit to the
            // control.
            poppedSinceEnter_ = true;
            break;
        default:
            break;
    }
    // The event is passed on to the base filter rather than consumed, so the control still handles
    // it.
    return QWidget::eventFilter(watched, event);
}

void QtBalloonTipWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor border(118, 118, 118);
    const int bodyTop = IsBalloon() && stemOnTop_ ? kStemHeight : 0;
    if (IsBalloon()) {
        QPainterPath path;
        // The half-pixel offsets put 1-pixel lines on pixel centres, so the border stays crisp
        // under antialiasing.
        path.addRoundedRect(QRectF(0.5, bodyTop + 0.5, bodySize_.width() - 1, bodySize_.height() - 1),
                            kRadius, kRadius);
        QPainterPath stem;
        // The stem's base reaches into the body so that the outline of both is one line.
        if (stemOnTop_) {
            stem.moveTo(stemX_ - kStemWidth / 2.0, bodyTop + kStemOverlap);
            stem.lineTo(stemX_, 0.5);
            stem.lineTo(stemX_ + kStemWidth / 2.0, bodyTop + kStemOverlap);
        } else {
            stem.moveTo(stemX_ - kStemWidth / 2.0, bodySize_.height() - kStemOverlap);
            stem.lineTo(stemX_, height() - 0.5);
            stem.lineTo(stemX_ + kStemWidth / 2.0, bodySize_.height() - kStemOverlap);
        }
        stem.closeSubpath();
        // Uniting the body and the stem gives one outline, so no border line is drawn across the
        // stem's base.
        const QPainterPath outline = path.united(stem);
        p.fillPath(outline, BackColour());
        p.setPen(QPen(border, 1));
        p.drawPath(outline);
    } else {
        p.fillRect(rect(), BackColour());
        p.setPen(QPen(border, 1));
        p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }

    // The title and text rects are relative to the body. Shifting the painter by the stem's height
    // places them below a stem drawn on top.
    p.translate(0, bodyTop);
    p.setPen(TextColour());
    const QRect title = TitleRect();
    if (!title.isEmpty()) {
        int x = title.left();
        if (icon_ != kTipIconNone) {
            const QPixmap pixmap = TitleIconFor(icon_).pixmap(kIconSize, kIconSize);
            // The icon is centred vertically in the title line, and the title text starts after
            // the icon and its gap.
            p.drawPixmap(x, title.top() + (title.height() - kIconSize) / 2, pixmap);
            x += kIconSize + kIconGap;
        }
        p.setFont(TitleFont(font()));
        p.drawText(QRect(x, title.top(), title.right() + 1 - x, title.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
    }
    p.setFont(font());
    // Uses the same flags as the TextRect measurement, so the text wraps exactly where its size
    // was computed.
    p.drawText(TextRect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
}

std::unique_ptr<BalloonTipWindow> QtBalloonTipPlatform::CreateTipWindow(TipControl control,
                                                                        int32_t style,
                                                                        int32_t toolFlags,
                                                                        const std::string& text) {
    // The text's line ends are converted here, the same way SetText converts them.
    return std::make_unique<QtBalloonTipWindow>(WidgetOfTipControl(control), style, toolFlags,
                                                TipText(text));
}

}  // namespace velmora
