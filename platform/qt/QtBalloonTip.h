#pragma once
// Balloon tips as small frameless tip windows of our own: a title line with its icon over the
// text, drawn as a balloon with a stem (or as a plain rectangle), shown after the mouse rests
// on the control for the delay and hidden after the visible time, when the mouse leaves the
// control or a button is pressed. The balloon takes no input: clicks reach what lies beneath.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "platform/BalloonTip.h"

namespace velmora {

// The control handle the model passes on for a widget, and back.
inline TipControl TipControlOf(QWidget* widget) { return static_cast<void*>(widget); }
inline QWidget* WidgetOfTipControl(TipControl control) { return static_cast<QWidget*>(control); }

class QtBalloonTipWindow : public QWidget, public BalloonTipWindow {
    Q_OBJECT
public:
    QtBalloonTipWindow(QWidget* control, int32_t style, int32_t toolFlags, const QString& text);
    ~QtBalloonTipWindow() override;

    void SetBackColor(uint32_t colour) override;
    void SetForeColor(uint32_t colour) override;
    void SetText(const std::string& text) override;
    void SetTitle(const std::string& title, int32_t icon) override;
    void SetDelayTimes(int32_t visibleMs, int32_t initialMs) override;

    // What the tip shows and how it behaves.
    QWidget* Control() const { return control_; }
    const QString& Text() const { return text_; }
    const QString& TitleText() const { return title_; }
    int32_t TitleIcon() const { return icon_; }
    bool IsBalloon() const { return (style_ & kTipStyleBalloon) != 0; }
    int32_t ToolFlags() const { return flags_; }
    QColor BackColour() const;
    QColor TextColour() const;
    int InitialDelay() const { return delayTimer_.interval(); }
    int VisibleTime() const { return visibleTimer_.interval(); }
    // True while the tip is up.
    bool IsUp() const { return isVisible(); }
    // The point of the control the tip shows at (the mouse, or the control's bottom centre for
    // a centred tip), in global coordinates.
    QPoint AnchorPoint() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PopUp();
    void PopDown(bool leftControl);
    void Relayout();
    QRect TitleRect() const;
    QRect TextRect() const;
    bool HasTitleLine() const { return !title_.isEmpty() || icon_ != kTipIconNone; }

    QPointer<QWidget> control_;
    int32_t style_;
    int32_t flags_;
    QString text_;
    QString title_;
    int32_t icon_ = kTipIconNone;
    bool ownBack_ = false;
    bool ownFore_ = false;
    QColor back_;
    QColor fore_;
    QTimer delayTimer_;
    QTimer visibleTimer_;
    bool poppedSinceEnter_ = false;  // shown (or cancelled by a click) since the mouse came in
    bool stemOnTop_ = true;
    int stemX_ = 0;
    QSize bodySize_;
};

class QtBalloonTipPlatform : public BalloonTipPlatform {
public:
    std::unique_ptr<BalloonTipWindow> CreateTipWindow(TipControl control, int32_t style,
                                                      int32_t toolFlags,
                                                      const std::string& text) override;
};

}  // namespace velmora
