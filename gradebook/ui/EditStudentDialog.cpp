/*
 * Builds and runs frmEditStudent, a fixed-size frameless modal dialog. The caller fills it with
 * SetRow, and each showing calls FormActivate, which picks a mode from the hidden student ID. An
 * empty ID gives unregistered-clicker mode: the row's remote appears where the list would be, and
 * only cmdRemove can act, deleting that remote's votes. Otherwise the combo lists the student's
 * remotes. CmdAdd registers the typed remote, and cmdSave removes the selected one. cmdSave and
 * cmdRemove share one place on the dialog, and each mode shows only one of them. The handlers
 * close the dialog with done(): Accepted after an add or a removal, Rejected otherwise.
 */
#include "gradebook/ui/EditStudentDialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "core/Text.h"
#include "gradebook/StudentEdit.h"
#include "gradebook/ui/EditDialogParts.h"
#include "platform/Messages.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtText.h"
#include "ui/WindowHelpers.h"

namespace velmora {

namespace {

constexpr QSize kDialogSize(460, 218);
// The combo and txtRazarazId_ share this rectangle, and FormActivate shows only one of them.
const QRect kListPlace(184, 82, 256, 28);

// These captions drive cmdSave: FormActivate and cmbClickList_Change set them, and FormActivate
// compares against the add caption to decide whether to hide the button.
constexpr const char* kAddRemote = "Add Razaraz";
constexpr const char* kRemoveRemote = "Remove Razaraz";

}  // namespace

EditStudentDialog::EditStudentDialog(Course& course, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), course_(course) {
    setObjectName(QStringLiteral("frmEditStudent"));
    setModal(true);
    setFixedSize(kDialogSize);

    auto* shape = new FrameShape(EditFrameColour(), this);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setGeometry(8, 8, 444, 156);

    AddLabel("Label1", QRect(20, 20, 160, 22), QStringLiteral("Name"));
    lblLastName_ = AddLabel("lblLastName", QRect(184, 20, 256, 22));
    AddLabel("Label2", QRect(20, 50, 160, 22), QStringLiteral("Student ID"));
    lblStudentID_ = AddLabel("lblStudentID", QRect(184, 50, 256, 22));
    // Label4's caption is set per mode by FormActivate.
    label4_ = AddLabel("Label4", QRect(20, 85, 160, 22));
    AddLabel("Label3", QRect(20, 127, 160, 22), QStringLiteral("Add New Razaraz"));

    // What the main window hands over; the grid row, the student ID and the remote the rewrite
    // of the sessions uses are kept out of sight.
    lbliStudent_ = AddLabel("lbliStudent", QRect(20, 130, 60, 22));
    lbliStudent_->hide();
    // Holds the student ID that SetRow passes in. StudentId reads it, and FormActivate tests it
    // for emptiness to choose the mode.
    txtStudentId_ = new QLineEdit(this);
    txtStudentId_->setObjectName(QStringLiteral("txtStudentId"));
    txtStudentId_->setGeometry(20, 130, 100, 26);
    txtStudentId_->hide();
    // Holds the remote that the add and remove calls receive as their last argument. SetRow sets
    // it, and student mode replaces it with the first listed remote or clears it.
    lblRazarazID_ = AddLabel("lblRazarazID", QRect(130, 130, 100, 22));
    lblRazarazID_->hide();

    cmbClickList_ = new QComboBox(this);
    cmbClickList_->setObjectName(QStringLiteral("cmbClickList"));
    cmbClickList_->setGeometry(kListPlace);
    // Unregistered-clicker mode shows the row's remote where the list is.
    txtRazarazId_ = new QLineEdit(this);
    txtRazarazId_->setObjectName(QStringLiteral("txtRazarazId"));
    txtRazarazId_->setGeometry(kListPlace);

    txtNewRazarazId_ = new QLineEdit(this);
    txtNewRazarazId_->setObjectName(QStringLiteral("TxtNewRazarazId"));
    txtNewRazarazId_->setGeometry(184, 124, 256, 28);
    // The filter limits typed keys and middle-button presses. With the context menu and drops also
    // turned off, the remaining ways for text to arrive still go through the validator below.
    txtNewRazarazId_->installEventFilter(this);
    txtNewRazarazId_->setContextMenuPolicy(Qt::NoContextMenu);
    txtNewRazarazId_->setAcceptDrops(false);
    // Whatever way text arrives, only hexadecimal digits make a remote ID.
    txtNewRazarazId_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), txtNewRazarazId_));

    cmdAdd_ = AddButton("CmdAdd", QRect(8, 176, 140, 32), QStringLiteral("Add New Razaraz"));
    // cmdSave's starting caption; FormActivate resets it on every showing.
    cmdSave_ = AddButton("cmdSave", QRect(156, 176, 170, 32), QString::fromLatin1(kRemoveRemote));
    // Same rectangle as cmdSave; only one of the two is shown in each mode.
    cmdRemove_ = AddButton("cmdRemove", QRect(156, 176, 170, 32), QStringLiteral("Delete Razaraz Logs"));
    cmdCancel_ = AddButton("cmdCancel", QRect(362, 176, 90, 32), QStringLiteral("Cancel"));

    // Form_Load.
    ApplyFormTheme(this);
    // The ID box is hidden and never edited; it is only a store.
    txtStudentId_->setEnabled(false);
    auto* outline = new FrameShape(DialogOutlineColour(), this);
    outline->setObjectName(QStringLiteral("Shape2"));
    outline->setGeometry(rect());

    connect(cmdAdd_, &QPushButton::clicked, this, &EditStudentDialog::CmdAdd_Click);
    connect(cmdSave_, &QPushButton::clicked, this, &EditStudentDialog::cmdSave_Click);
    connect(cmdRemove_, &QPushButton::clicked, this, &EditStudentDialog::cmdRemove_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &EditStudentDialog::cmdCancel_Click);
    // Also fires when FormActivate clears and refills the list, so the caption follows those
    // changes too.
    connect(cmbClickList_, &QComboBox::currentIndexChanged, this, [this](int) { cmbClickList_Change(); });
}

EditStudentDialog::~EditStudentDialog() = default;

// Plain text, so a name or ID is never read as rich text.
QLabel* EditStudentDialog::AddLabel(const char* name, const QRect& place, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

QPushButton* EditStudentDialog::AddButton(const char* name, const QRect& place, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    // Enter presses no button of this dialog.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// The row number is kept in a hidden label. The remote goes both to the display box for
// unregistered mode and to the hidden label the handlers use.
void EditStudentDialog::SetRow(int row, const std::string& studentId, const std::string& remoteId) {
    lbliStudent_->setText(QString::number(row));
    txtStudentId_->setText(FromCp1252(studentId));
    txtRazarazId_->setText(FromCp1252(remoteId));
    lblRazarazID_->setText(txtRazarazId_->text());
}

std::string EditStudentDialog::StudentId() const { return ToCp1252(txtStudentId_->text()); }

// Runs FormActivate before the base show, so the widgets are set up before the dialog appears.
void EditStudentDialog::showEvent(QShowEvent* event) {
    // Once per showing; the dialog becoming active again after a message box changes nothing.
    FormActivate();
    QDialog::showEvent(event);
}

// The student ID is copied to the visible label first, and unregistered mode then overwrites that
// label.
void EditStudentDialog::FormActivate() {
    lblStudentID_->setText(txtStudentId_->text());
    // Empty ID: a remote with no student. Only deleting its votes is offered, and the add controls
    // are disabled.
    if (txtStudentId_->text().isEmpty()) {
        cmbClickList_->setEnabled(false);
        cmbClickList_->hide();
        txtRazarazId_->show();
        cmdRemove_->show();
        cmdRemove_->setEnabled(true);
        cmdSave_->hide();
        cmdSave_->setEnabled(false);
        lblStudentID_->setText(QStringLiteral("Unregistered"));
        txtRazarazId_->setEnabled(false);
        txtNewRazarazId_->setEnabled(false);
        label4_->setText(QStringLiteral("Unregistered Razaraz"));
        lblLastName_->clear();
        cmdAdd_->setEnabled(false);
    } else {
        cmbClickList_->setEnabled(true);
        cmbClickList_->show();
        txtRazarazId_->hide();
        // The list is cleared before refilling, so repeated showings do not pile up entries.
        cmbClickList_->clear();
        cmdRemove_->hide();
        cmdRemove_->setEnabled(false);
        cmdSave_->show();
        cmdSave_->setEnabled(true);
        label4_->setText(QStringLiteral("Registered Razarazs"));
        const std::string student = StudentId();
        lblLastName_->setText(FromCp1252(StudentNameCaption(course_, student)));
        // The caption starts as the add caption and switches to the remove caption only when the
        // student has remotes. The hidden remote label then holds the first remote, or stays empty
        // if there are none.
        cmdSave_->setText(QString::fromLatin1(kAddRemote));
        lblRazarazID_->clear();
        const std::vector<std::string> remotes = StudentRemoteList(course_, student);
        if (!remotes.empty()) {
            for (const std::string& remote : remotes) cmbClickList_->addItem(FromCp1252(remote));
            lblRazarazID_->setText(FromCp1252(remotes.front()));
            cmbClickList_->setCurrentIndex(0);
            cmdSave_->setText(QString::fromLatin1(kRemoveRemote));
        }
        cmdAdd_->setEnabled(true);
        txtNewRazarazId_->setEnabled(true);
    }
    // Selects the first entry whenever the list holds any.
    if (cmbClickList_->count() > 0) cmbClickList_->setCurrentIndex(0);
    // Trimmed and upper-cased, the add caption "Add Razaraz" becomes "ADD RAZARAZ". A student with
    // no remotes therefore has no cmdSave and can only use CmdAdd.
    if (UpperCase(Trim(ToCp1252(cmdSave_->text()))) == "ADD RAZARAZ") cmdSave_->hide();
}

// An index of -1 (empty list) gives the add caption; any selection gives the remove caption.
void EditStudentDialog::cmbClickList_Change() {
    cmdSave_->setText(QString::fromLatin1(cmbClickList_->currentIndex() < 0 ? kAddRemote : kRemoveRemote));
}

// Refuses a blank or all-space ID with a message and returns focus to the box. Otherwise it closes
// the dialog, registers the remote to the student and accepts.
void EditStudentDialog::CmdAdd_Click() {
    const std::string remote = Trim(ToCp1252(txtNewRazarazId_->text()));
    if (remote.empty()) {
        if (course_.Messages != nullptr)
            course_.Messages->Show("New clicker id cannot be blank", "New Razaraz Id Required", MsgButtons::Ok,
                                   MsgIcon::Information);
        txtNewRazarazId_->setFocus();
        return;
    }
    hide();
    // Arguments: the new remote, the student ID, and the hidden remote label (the first listed
    // remote, or empty).
    AddStudentRemote(course_, remote, StudentId(), ToCp1252(lblRazarazID_->text()));
    done(QDialog::Accepted);
}

// Asks first only when the selected text is not blank. A blank selection goes straight to
// RemoveStudentRemote with an empty string.
void EditStudentDialog::cmdSave_Click() {
    const std::string selected = ToCp1252(cmbClickList_->currentText());
    if (!Trim(selected).empty()) {
        const MsgResult answer =
            course_.Messages != nullptr
                ? course_.Messages->Show("Are you sure you want to delete the selected clicker. The complete "
                                         "process might take several minutes",
                                         "Confirm Delete", MsgButtons::YesNo, MsgIcon::Question)
                : MsgResult::No;
        // A No, or no message service, leaves the dialog open with nothing removed.
        if (answer != MsgResult::Yes) return;
    }
    hide();
    // The selected remote is passed alongside the hidden remote label, which holds the first
    // listed one.
    RemoveStudentRemote(course_, selected, StudentId(), ToCp1252(lblRazarazID_->text()));
    done(QDialog::Accepted);
}

// Unregistered mode only. The warning names the text in txtRazarazId_, while the delete uses
// lblRazarazID_; SetRow filled both from the same remote. Cancel, or no message service, deletes
// nothing.
void EditStudentDialog::cmdRemove_Click() {
    const std::string remote = ToCp1252(lblRazarazID_->text());
    const MsgResult answer =
        course_.Messages != nullptr
            ? course_.Messages->Show("This will permanently delete " + ToCp1252(txtRazarazId_->text()) +
                                         " from the log files.",
                                     kProgramName, MsgButtons::OkCancel, MsgIcon::None)
            : MsgResult::Cancel;
    if (answer == MsgResult::Ok) {
        hide();
        // Success is told only when every session file was rewritten without the remote.
        if (DeleteRemoteVotes(course_, remote) && course_.Messages != nullptr)
            course_.Messages->Show(remote + " records deleted from the log files.", kProgramName, MsgButtons::Ok,
                                   MsgIcon::None);
    }
    // The result is Rejected whether or not the votes were deleted.
    done(QDialog::Rejected);
}

// Closes with Rejected and changes nothing.
void EditStudentDialog::cmdCancel_Click() { done(QDialog::Rejected); }

// A left press drags the frameless dialog; the event still goes on to QDialog.
void EditStudentDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) DragForm(this);
    QDialog::mousePressEvent(event);
}

// Returning true swallows the event, so the new-ID box never receives it.
bool EditStudentDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtNewRazarazId_) {
        if (event->type() == QEvent::KeyPress) {
            // Text of more than one character is always blocked. A single character passes only if
            // IsNewRemoteKey accepts it.
            const QString text = TypedText(*static_cast<QKeyEvent*>(event));
            // Keys that type nothing (arrows, Home, Delete) edit as usual, Tab and Shift+Tab move
            // on and Esc cancels; of the typed ones only the remote's digits, Backspace and Enter
            // pass.
            if (!text.isEmpty() && (text.size() != 1 || !IsNewRemoteKey(text.at(0).unicode())))
                return true;
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
            return true;  // no pasting of the selection
        }
    }
    // Other objects and other events get the default handling.
    return QDialog::eventFilter(watched, event);
}

}  // namespace velmora
