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
    // A box whose text ends in a table of columns padded with spaces: the table is shown in a
    // fixed-pitch font, so its columns line up. The box's whole text is text followed by table.
    virtual MsgResult ShowWithTable(const std::string& text, const std::string& table,
                                    const std::string& title, MsgButtons buttons, MsgIcon icon) {
        return Show(text + table, title, buttons, icon);
    }
};

}  // namespace velmora
