/*
 * Maps the program's button and icon choices onto QMessageBox standard buttons and icons. Show
 * then runs the box modally over the active window and maps the clicked standard button back to a
 * MsgResult.
 */
#include "platform/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "core/Limits.h"
#include "platform/QtText.h"

namespace velmora {

namespace {

QMessageBox::StandardButtons ButtonsFor(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // This is reached only for a value outside the enum, and falls back to a single Ok button.
    return QMessageBox::Ok;
}

QMessageBox::Icon IconFor(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The answer of a box closed without a button: what Esc would have chosen.
MsgResult DismissedResult(MsgButtons buttons) {
    // For example, a YesNo box gives No, and OkCancel, YesNoCancel and RetryCancel boxes give
    // Cancel.
    switch (buttons) {
    case MsgButtons::Ok: return MsgResult::Ok;
    case MsgButtons::YesNo: return MsgResult::No;
    default: return MsgResult::Cancel;
    }
}

}  // namespace

MsgResult QtMessageBoxes::Show(const std::string& text, const std::string& title,
                               MsgButtons buttons, MsgIcon icon) {
    // When no window is active, the parent is null and the box becomes a top-level window.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title.empty() ? QString::fromLatin1(kProgramName) : FromCp1252(title));
    // Plain text keeps angle brackets or ampersands in the model's texts from being read as
    // rich-text markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(FromCp1252(text));
    box.setIcon(IconFor(icon));
    box.setStandardButtons(ButtonsFor(buttons));
    box.exec();
    // A box closed without one of its standard buttons gives NoButton here. That falls to the
    // default case.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Retry: return MsgResult::Retry;
    default: return DismissedResult(buttons);
    }
}

}  // namespace velmora
