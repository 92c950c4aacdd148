/*
 * Builds and runs frmEditSession, a fixed-size frameless modal dialog. The caller fills it with
 * SetSession, runs exec() and then reads blnNewNameAdded and SessionName. Save checks the typed
 * name with ValidateSessionName and, if it passes, writes it with RenameSession. Remove asks for
 * confirmation and then calls RemoveSession. After either change succeeds, PageGrid moves the main
 * window's session scroll bar so the grid redraws and returns to the page it was on. Each handler
 * that closes the dialog calls hide(), which ends a running exec().
 */
#include "gradebook/ui/EditSessionDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QValidator>
#include <algorithm>

#include "core/Limits.h"
#include "gradebook/SessionEdit.h"
#include "gradebook/ui/EditDialogParts.h"
#include "platform/Messages.h"
#include "platform/qt/QtText.h"
#include "ui/WindowHelpers.h"

namespace velmora {

namespace {

// Every geometry below is in pixels inside this fixed size.
constexpr QSize kDialogSize(420, 168);
// At 120 DPI the buttons sit 50 twips lower and 20 twips further right (in pixels of the
// 96-pixels-per-inch layout).
constexpr QPoint kHighDpiButtonShift(1, 3);

// Image1: the dialog's background picture, a soft wash of the theme colour.
class BackgroundPicture : public QWidget {
public:
    // Mouse presses pass through the picture to the dialog, where a left press starts a drag. No
    // system background is painted because paintEvent fills the whole rectangle.
    explicit BackgroundPicture(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The wash runs top to bottom, from white to the theme colour made slightly darker (factor
        // 104, about 4%).
        QLinearGradient wash(0, 0, 0, height());
        wash.setColorAt(0, Qt::white);
        wash.setColorAt(1, FormThemeColour().darker(104));
        p.fillRect(rect(), wash);
    }
};

// The name box holds only what line 1 of a session file can hold, however the text arrives
// (typed, pasted, dropped or set by the caller): the name written is the name shown.
class SessionNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Always Acceptable, so no keystroke is refused; the text is rewritten instead. The input goes
    // through Windows-1252 and CleanSessionName and back. When that changes it, the box takes the
    // cleaned text.
    State validate(QString& input, int& pos) const override {
        const QString held = FromCp1252(CleanSessionName(ToCp1252(input)));
        if (held != input) {
            // The cursor becomes the length of the cleaned text before it. For example, if
            // cleaning drops one character before the cursor, the cursor moves back one. This is
            // computed from the original input, so it must come before input is overwritten.
            pos = static_cast<int>(FromCp1252(CleanSessionName(ToCp1252(input.left(pos)))).size());
            input = held;
        }
        return Acceptable;
    }
};

}  // namespace

// The widgets are built first; the Form_Load part then themes the dialog and adds the background
// and outline, which depend on the final size.
EditSessionDialog::EditSessionDialog(Course& course, QScrollBar* hscrlSession, bool highDpi, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), course_(course), hscrlSession_(hscrlSession) {
    setObjectName(QStringLiteral("frmEditSession"));
    setModal(true);
    setFixedSize(kDialogSize);

    image1_ = new BackgroundPicture(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    auto* shape = new FrameShape(EditFrameColour(), this);
    shape->setObjectName(QStringLiteral("Shape1"));
    // Shape1 surrounds the file-name row and the name-box row.
    shape->setGeometry(8, 8, 404, 96);

    const auto addLabel = [this](const char* name, const QRect& place, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(place);
        return label;
    };
    addLabel("Label1", QRect(20, 20, 110, 22), QStringLiteral("Session File :"));
    lblFileName_ = addLabel("lblFileName", QRect(134, 20, 266, 22), QString());
    addLabel("Label2", QRect(20, 57, 110, 22), QStringLiteral("Session Name :"));
    txtSessionName_ = new QLineEdit(this);
    txtSessionName_->setObjectName(QStringLiteral("txtSessionName"));
    txtSessionName_->setGeometry(134, 54, 266, 28);
    // A longer name would not show whole in a column header.
    txtSessionName_->setMaxLength(kMaxSessionNameLength);
    // The validator is parented to the name box, so it is deleted with it.
    txtSessionName_->setValidator(new SessionNameValidator(txtSessionName_));

    // Only the three buttons take the high-DPI shift; the labels and name box keep their places.
    const QPoint shift = highDpi ? kHighDpiButtonShift : QPoint();
    const auto addButton = [this, shift](const char* name, const QRect& place, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(place.translated(shift));
        // No button becomes the dialog's default. Enter in the name box therefore reaches only the
        // returnPressed connection to Save.
        button->setAutoDefault(false);
        return button;
    };
    cmdSave_ = addButton("cmdSave", QRect(112, 120, 90, 30), QStringLiteral("Save"));
    cmdRemove_ = addButton("cmdRemove", QRect(208, 120, 120, 30), QStringLiteral("Remove Session"));
    cmdCancel_ = addButton("cmdCancel", QRect(334, 120, 78, 30), QStringLiteral("Cancel"));

    // Form_Load.
    ApplyFormTheme(this);
    blnNewNameAdded = false;
    // The background is sized to the finished dialog and lowered beneath every child created so
    // far.
    image1_->setGeometry(0, 0, width(), height());
    image1_->lower();
    // The outline is created last, so it stacks above all other children. It takes no mouse input,
    // so it does not block clicks on them.
    auto* outline = new FrameShape(DialogOutlineColour(), this);
    outline->setObjectName(QStringLiteral("Shape2"));
    outline->setGeometry(rect());

    connect(cmdSave_, &QPushButton::clicked, this, &EditSessionDialog::cmdSave_Click);
    connect(cmdRemove_, &QPushButton::clicked, this, &EditSessionDialog::cmdRemove_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &EditSessionDialog::cmdCancel_Click);
    connect(txtSessionName_, &QLineEdit::returnPressed, this, &EditSessionDialog::cmdSave_Click);
}

EditSessionDialog::~EditSessionDialog() = default;

// Called before exec(). The file name goes to the label, from which Save and Remove later read it
// back.
void EditSessionDialog::SetSession(const std::string& fileName, const std::string& name) {
    lblFileName_->setText(FromCp1252(fileName));
    // A longer name the session file already holds is shown and kept whole.
    const QString shown = FromCp1252(name);
    // The limit becomes the larger of the normal maximum and the current name's length, so setText
    // does not cut a longer stored name. The raised limit stays for the rest of this dialog's
    // life.
    txtSessionName_->setMaxLength(std::max(kMaxSessionNameLength, static_cast<int>(shown.size())));
    txtSessionName_->setText(shown);
}

std::string EditSessionDialog::SessionName() const { return ToCp1252(txtSessionName_->text()); }

// On an invalid name the dialog stays open. On a valid one it closes and writes the rename;
// blnNewNameAdded then reports whether the write succeeded.
void EditSessionDialog::cmdSave_Click() {
    const std::string name = SessionName();
    const SessionNameCheck check = ValidateSessionName(course_, name);
    if (!check.Ok) {
        blnNewNameAdded = false;
        // The span ValidateSessionName reports is selected, so the user sees which part of the
        // name to change.
        txtSessionName_->setSelection(check.SelectionStart, check.SelectionLength);
        txtSessionName_->setFocus();
        return;
    }
    // The page is read before hiding and renaming, so PageGrid can come back to it. Without a
    // scroll bar it counts as 0.
    const int remembered = hscrlSession_ != nullptr ? hscrlSession_->value() : 0;
    // Hiding ends exec(), but the rest of this handler still runs before exec() returns to the
    // caller.
    hide();
    // The grid takes the new name only once the file holds it.
    blnNewNameAdded = RenameSession(course_, ToCp1252(lblFileName_->text()), name);
    if (blnNewNameAdded) PageGrid(remembered);
}

// Having no message service counts as a No. The dialog closes whatever the answer.
void EditSessionDialog::cmdRemove_Click() {
    const std::string fileName = ToCp1252(lblFileName_->text());
    const MsgResult answer =
        course_.Messages != nullptr
            ? course_.Messages->Show("Are you sure you want to remove lecture " + fileName, "Confirm Remove",
                                     MsgButtons::YesNo, MsgIcon::Question)
            : MsgResult::No;
    hide();
    if (answer != MsgResult::Yes) return;
    const int remembered = hscrlSession_ != nullptr ? hscrlSession_->value() : 0;
    // Cleared so the caller does not treat a removal as a rename.
    blnNewNameAdded = false;
    // If the removal fails, the grid is left unpaged.
    if (!RemoveSession(course_, fileName)) return;
    PageGrid(remembered);
}

// Moves the scroll bar to its minimum and then its maximum, then back to the remembered page if
// that page still exists. For example, with 3 remembered and a maximum of 2 after a removal, it
// stays at 2; with 1 remembered and a maximum of 4, it ends at 1.
void EditSessionDialog::PageGrid(int remembered) {
    if (hscrlSession_ == nullptr) return;
    // Each change redraws the grid through the scroll bar; a page that no longer exists stays at
    // the last one.
    hscrlSession_->setValue(hscrlSession_->minimum());
    hscrlSession_->setValue(hscrlSession_->maximum());
    if (remembered <= hscrlSession_->maximum()) hscrlSession_->setValue(remembered);
}

// Closes without a change, so the caller reads blnNewNameAdded as false.
void EditSessionDialog::cmdCancel_Click() {
    blnNewNameAdded = false;
    hide();
}

// A left press anywhere on the surface drags the frameless dialog. The event still goes on to
// QDialog.
void EditSessionDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) DragForm(this);
    QDialog::mousePressEvent(event);
}

}  // namespace velmora
