#include "ui/WindowHelpers.h"

#include <QAbstractSlider>
#include <QPalette>
#include <QWidget>
#include <QWindow>

namespace velmora {

namespace {

// A control has a background colour when it paints one from its palette; scroll bars and
// sliders are drawn wholly by the style, and transparent widgets paint none.
bool HasBackgroundColour(const QWidget* widget) {
    if (widget->testAttribute(Qt::WA_TranslucentBackground)) return false;
    if (widget->testAttribute(Qt::WA_NoSystemBackground)) return false;
    if (qobject_cast<const QAbstractSlider*>(widget)) return false;
    return true;
}

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
}

}  // namespace

void ApplyFormTheme(QWidget* window) {
    if (!window) return;
    const QColor colour = FormThemeColour();

    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Pop-ups and dialogs owned by the window are windows of their own, not its controls.
        if (child->isWindow()) continue;
        if (!HasBackgroundColour(child)) continue;
        SetBackground(child, colour);
    }
}

void DragForm(QWidget* window) {
    if (!window) return;
    QWidget* top = window->window();
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    QWindow* handle = top->windowHandle();
    if (!handle) return;
    // The window system follows the pointer until the button is released; it answers false
    // where it cannot (for instance without a window manager), and the window stays put.
    handle->startSystemMove();
}

}  // namespace velmora
