#pragma once
// Message boxes as modal QMessageBox windows; texts are shown as plain text. A box stands over
// the window it blocks: the top-most window showing (the progress window, "Set Scores"), not
// merely the active one; it is centred on the window it belongs to (that window, or the dialog
// that raised it) and shows that window's icon.

#include "platform/Messages.h"

class QWidget;

namespace velmora {

class WindowStacking;

class QtMessageBoxes : public MessageBoxes {
public:
    // stacking names the window each box stands over; without it, the active window does.
    explicit QtMessageBoxes(const WindowStacking* stacking = nullptr) : stacking_(stacking) {}

    MsgResult Show(const std::string& text, const std::string& title, MsgButtons buttons,
                   MsgIcon icon) override;
    // The table in a read-only box of its own, in the system's fixed-pitch font and without
    // wrapping, so its columns line up; it scrolls when it is larger than the screen allows.
    MsgResult ShowWithTable(const std::string& text, const std::string& table, const std::string& title,
                            MsgButtons buttons, MsgIcon icon) override;

    // The object name of that table box.
    static constexpr const char* kTableName = "velmoraMessageTable";

private:
    // The window a box shown now belongs to, is centred on and takes its icon from: the top-most
    // or modal window it must stand over, else the window the user is working in (the main
    // window behind a dialog that hid itself before it reports).
    QWidget* Owner() const;
    // The box's parent widget: none over a top-most or modal window (see the .cpp).
    QWidget* Parent() const;

    const WindowStacking* stacking_;
};

}  // namespace velmora
