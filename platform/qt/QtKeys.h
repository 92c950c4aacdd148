#pragma once
// What a key press types into a text box, for the boxes that filter their keys.

#include <QKeyEvent>
#include <QString>

namespace velmora {

// The text a key press types into a text box, as a box's key filter judges it: the characters
// a key filter keeps or drops. Keys that type nothing there (arrows, Home, End, Delete) give an
// empty text, so a filter never drops them: X11 sends Delete with the text "\x7f". Backspace is
// always the character 8, whatever text the platform sends with it.
inline QString TypedText(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Delete) return {};
    if (key.key() == Qt::Key_Backspace) return QStringLiteral("\b");
    const QString text = key.text();
    if (text == QStringLiteral("\x7f")) return {};
    return text;
}

}  // namespace velmora
