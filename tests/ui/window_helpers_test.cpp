// The pale form theme and window dragging helpers.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>
#include <gtest/gtest.h>

#include "ui/WindowHelpers.h"

using velmora::ApplyFormTheme;
using velmora::DragForm;

namespace {

// The colour ApplyFormTheme is expected to give the window and each control it themes; QColor
// equality compares the exact RGB values, so every channel must match.
const QColor Pale(249, 250, 248);
const QColor Marker(10, 200, 30);  // a colour no theme would pick

// Reads the colour of the widget's own background role, the same role Add paints with Marker, so
// the result shows whether the theme changed that widget (Pale) or skipped it (Marker).
QColor Background(const QWidget* w) { return w->palette().color(w->backgroundRole()); }

template <typename T>
T* Add(QWidget* parent, const char* name) {
    // The widget is parented to the given parent, which owns and deletes it with the window, and
    // its object name is what SCOPED_TRACE reports when a check fails.
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    QPalette palette = w->palette();
    // Painting Marker first makes a skipped widget detectable: only a widget the theme touched can
    // read back Pale.
    palette.setColor(w->backgroundRole(), Marker);
    w->setPalette(palette);
    return w;
}

}  // namespace

TEST(ApplyFormTheme, ColoursControlsWithABackgroundAndSkipsTheOthers) {
    QWidget window;
    auto* frame = Add<QGroupBox>(&window, "Frame1");
    // Sits inside the group box, so the theme has to reach children of children and not only
    // direct children of the window.
    auto* nestedLabel = Add<QLabel>(frame, "lblInFrame");
    auto* label = Add<QLabel>(&window, "lblName");
    label->setAutoFillBackground(true);
    auto* edit = Add<QLineEdit>(&window, "txtName");
    auto* button = Add<QPushButton>(&window, "cmdOK");
    auto* check = Add<QCheckBox>(&window, "chkOption");

    auto* scroll = Add<QScrollBar>(&window, "vscrl");
    auto* slider = Add<QSlider>(&window, "sld");
    auto* clear = Add<QWidget>(&window, "transparent");
    clear->setAttribute(Qt::WA_TranslucentBackground);
    window.show();

    ApplyFormTheme(&window);

    EXPECT_EQ(window.palette().color(QPalette::Window), Pale);
    EXPECT_TRUE(window.autoFillBackground());
    for (QWidget* w : std::initializer_list<QWidget*>{frame, nestedLabel, label, edit, button, check}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(Background(w), Pale);
    }
    // The label had auto-fill switched on before the theme ran, and it must still be on
    // afterwards.
    EXPECT_TRUE(label->autoFillBackground());
    for (QWidget* w : std::initializer_list<QWidget*>{scroll, slider, clear}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(Background(w), Marker);
    }
}

TEST(ApplyFormTheme, LeavesSeparateWindowsAloneAndIgnoresNull) {
    ApplyFormTheme(nullptr);

    QWidget window;
    auto* popup = Add<QWidget>(&window, "popup");
    // The Popup flag makes this child a window of its own, so it must keep Marker although it is a
    // child of the themed window.
    popup->setWindowFlag(Qt::Popup);
    ApplyFormTheme(&window);
    EXPECT_EQ(Background(popup), Marker);

    // A second run changes nothing further.
    ApplyFormTheme(&window);
    // Running the theme a second time still leaves the window Pale.
    EXPECT_EQ(window.palette().color(QPalette::Window), Pale);
}

// Where the window system cannot move windows (the offscreen platform, a hidden window),
// dragging leaves the window where it is and does not fail.
TEST(DragForm, DoesNothingWhereTheWindowSystemCannotMoveWindows) {
    // A null widget must return without crashing, as a null window does for ApplyFormTheme.
    DragForm(nullptr);

    QWidget hidden;
    hidden.move(40, 50);
    DragForm(&hidden);
    // The window was never shown, so dragging must leave the position set by move unchanged.
    EXPECT_EQ(hidden.pos(), QPoint(40, 50));

    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.resize(200, 100);
    window.move(30, 20);
    window.show();
    auto* child = new QLabel(&window);
    // The child holds the mouse grab before the drag, so the check below shows that DragForm
    // releases it even when the window does not move.
    child->grabMouse();
    DragForm(child);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(window.pos(), QPoint(30, 20));
}
