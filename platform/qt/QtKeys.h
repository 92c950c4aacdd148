#pragma once
// What a key press types into a text box, for the boxes that filter their keys.

#include <QKeyEvent>
#include <QString>

namespace velmora {

// The text a key press types into a text box, as a box's key filter judges it: the characters
// a key filter keeps or drops. Keys that type nothing there give an empty text, so a filter never
// drops them: the editing keys (arrows, Home, End, Delete; X11 sends Delete with the text "\x7f"),
// Tab and Shift+Tab, which move the focus on, and Esc, which the window answers (as its Cancel).
// Backspace is always the character 8, whatever text the platform sends with it.
inline QString TypedText(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            return {};
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        default:
            break;
    }
    const QString text = key.text();
    if (text == QStringLiteral("\x7f")) return {};
    return text;
}

}  // namespace velmora
