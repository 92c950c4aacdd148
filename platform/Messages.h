#pragma once
// Modal message boxes, as the model asks for them. Texts are Windows-1252 bytes.

#include <string>

namespace velmora {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgIcon { None, Stop, Question, Exclamation, Information };
enum class MsgResult { Ok, Cancel, Yes, No, Retry };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows a modal box and returns the button pressed. An empty title means the program's name.
    virtual MsgResult Show(const std::string& text, const std::string& title, MsgButtons buttons,
                           MsgIcon icon) = 0;
};

}  // namespace velmora
