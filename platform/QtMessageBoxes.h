#pragma once
// Message boxes as modal QMessageBox windows; texts are shown as plain text.

#include "platform/Messages.h"

class QWidget;

namespace velmora {

class QtMessageBoxes : public MessageBoxes {
public:
    MsgResult Show(const std::string& text, const std::string& title, MsgButtons buttons,
                   MsgIcon icon) override;
};

}  // namespace velmora
