#pragma once
// Small helpers of the windows: the program's pale theme colour (the edit dialogs, the scoring
// dialog), the object names of control arrays, and dragging a window that has no title bar.

#include <QColor>
#include <QString>

class QWidget;

namespace velmora {

// The pale background of the edit dialogs.
inline QColor FormThemeColour() { return QColor(249, 250, 248); }

// Gives the window and every control on it that paints a background of its own the pale
// theme colour. Controls without a background colour (scroll bars, sliders, transparent
// widgets) are skipped silently; a null window does nothing.
void ApplyFormTheme(QWidget* window);

// The object name of a control: its own name, or "name_index" for an element of a control array
// (index 0 and up; a negative index means no array).
inline QString ControlName(const char* name, int index) {
    return index < 0 ? QString::fromLatin1(name)
                     : QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// Lets the window system move the window with the mouse, as a drag on a title bar would.
// Call from a mouse-press handler on the window's surface. Where the window system cannot
// move windows this way (or the window is not shown), nothing happens.
void DragForm(QWidget* window);

}  // namespace velmora
