/*
 * Builds and runs the modal window that lists remote IDs that voted but match no student, with
 * their total and average points and a tick box per row. The constructor lays out the shared tabs,
 * the header buttons, the text-box rows and the scroll bar, then loads list_ from the course and
 * draws as many rows as fit. The rows are only a view onto list_: the scroll bar value is the
 * first entry shown, and each selection handler writes to list_ and then redraws the visible rows
 * from it. The delete and students buttons hide the window and set outcome_, which the caller
 * reads after exec returns.
 */
#include "registration/ui/GhostRemoteWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <vector>
#include <algorithm>
#include <string>

#include "core/Limits.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "platform/Messages.h"
#include "platform/qt/QtBalloonTip.h"
#include "platform/qt/QtText.h"
#include "registration/UnregisteredStudents.h"
#include "registration/ui/GhostRemoteFilterDialog.h"
#include "registration/ui/UnregisteredWindowParts.h"

namespace velmora {

namespace {

// Control positions: the columns of the list, and the window's own height.
constexpr int kHeight = 468;
// Each column starts where the one before ends: Remote at 64, Total at 64 + 160 = 224, Average at
// 224 + 110 = 334. The Select column runs from 444 to the list's right edge at 524, so it is 80
// wide.
constexpr int kRemoteX = kReviewFirstColumnX, kRemoteWidth = 160;
constexpr int kTotalX = 224, kTotalWidth = 110;
constexpr int kAverageX = 334, kAverageWidth = 110;
constexpr int kSelectX = 444, kSelectWidth = kReviewListRight - kSelectX;
// Each tick box is this size and is centred in the Select column, so its x is 444 + (80 - 20) / 2
// = 474.
constexpr int kCheckSide = 20;

// These values index the ReviewRows columns and the header vector, in the order the columns are
// passed to ReviewRows::AddList. The Select column is not part of that list.
enum Column { kSerialColumn, kRemoteColumn, kTotalColumn, kAverageColumn };

// Builds the help balloon's text; the lines go to JoinLines in order, and the empty strings are
// included.
std::string HelpText() {
    const std::string quote = "\"";
    return JoinLines(
        {
            "Here, you will find a list of clickers that have yet to be registered to a student in "
            "your course roster.",
            "Some of these clicker IDs (also known as " + quote + "Remote ID" + quote +
                ") may be tied to students who are no longer in the course.",
            "Other IDs may be tied to students who inadvertently/accidentally participated but are "
            "not actually enrolled in your course",
            "(Example: from an adjacent classroom inadvertently votes on your frequency).",
            "",
            "From this window, you may permanently select and delete polling data from an "
            "individual ID or group of clicker IDs.",
            "You may also search for a specific remote ID. We recommend you use the Advanced "
            "Settings feature to isolate select Remote IDs from your polling data.",
            "For example, through Advanced Settings, you may search for remote IDs with a total or "
            "average of 0-1 points.",
            "",
            "Please note that when you select Remote ID(s) and then you click on " + quote +
                "Confirm and Delete Razaraz Log(s)" + quote,
            "button the data will be permanently deleted and cannot be retrieved.",
            "",
            "Please proceed with caution.",
        },
        false);
}

}  // namespace

// Shown by CmdDelete_Click with OK and Cancel buttons; its lines are split by carriage-return and
// line-feed pairs.
const char* GhostRemoteWindow::DeleteWarningText() {
    return "All voting data associated with the slected Remote ID(s) will be permanently deleted "
           "and cannot be retrieved. \r\n"
           "Please do not delete any Remote ID(s)/voting data unless you are sure the student is "
           "no longer enrolled in the course or\r\n"
           "there is no student currently enrolled in your course who is tied to that Remote ID.";
}

GhostRemoteWindow::GhostRemoteWindow(Course& course, AppServices& services, QWidget* mainWindow)
    : QDialog(mainWindow),
      course_(course),
      services_(services),
      mainWindow_(mainWindow),
      helpTip_(services.balloons),
      remoteTip_(services.balloons),
      totalTip_(services.balloons),
      averageTip_(services.balloons) {
    setObjectName(QStringLiteral("frmGhostRemote"));
    setWindowTitle(QStringLiteral("View and Select Unregistered Quilloras to be deleted"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    setFixedSize(kReviewWindowWidth, kHeight);

    // Tabs and help.
    const ReviewTabs tabs = AddReviewTabs(this, true);
    // The students tab is kept so it can be enabled by the student count, and so it stays enabled
    // when an empty list disables every other button.
    cmdUnRegisteredStudents_ = tabs.students;
    connect(cmdUnRegisteredStudents_, &QPushButton::clicked, this, [this] { CmdUnRegisteredStudents_Click(); });
    frmHelp_ = AddHelpFrame(this, QRect(468, 4, 80, 56));

    // Column headers (no action of their own) and the rows.
    std::vector<QPushButton*> headers;
    // AddList appends the header buttons to headers in column order, so the Column values index
    // that vector.
    rows_ = ReviewRows::AddList(
        this,
        {{"CmdSerial", "", {"TxtSerial", kReviewListLeft, kReviewSerialWidth, Qt::AlignCenter}},
         {"CmdRemote", "Remote ID", {"txtRemoteId", kRemoteX, kRemoteWidth, Qt::AlignLeft | Qt::AlignVCenter}},
         {"CmdTotal", "Total", {"TxtTotal", kTotalX, kTotalWidth, Qt::AlignRight | Qt::AlignVCenter}},
         {"CmdAvg", "Average", {"TxtAverage", kAverageX, kAverageWidth, Qt::AlignRight | Qt::AlignVCenter}}},
        &headers);
    cmdRemote_ = headers[kRemoteColumn];
    cmdTotal_ = headers[kTotalColumn];
    cmdAvg_ = headers[kAverageColumn];
    // The Select header sits over the tick boxes, which this window keeps in chkSelect_ rather
    // than in the ReviewRows columns.
    auto* cmdSelect = AddReviewButton(this, "CmdSelect", QStringLiteral("Select"),
                                      QRect(kSelectX, kReviewHeaderTop, kSelectWidth, kReviewHeaderHeight));
    vsScr_ = rows_->ScrollBar();
    // The scroll bar value is the list_ index of the entry shown in row 0, so any scroll redraws
    // every row.
    rows_->SetOnScroll([this] { VsScr_Change(); });
    // ReviewRows already made row 0 in its constructor, so row 0's tick box is added here. Later
    // boxes come from AddGhostRow, which keeps each chkSelect_ index equal to its row.
    AddCheckBox(0);

    // Commands.
    auto* selectAll = AddReviewButton(this, "CmdSelectAll", QStringLiteral("Select All"), QRect(16, kReviewButtonsTop, 150, 32));
    auto* unselectAll = AddReviewButton(this, "CmdUnSelectAll", QStringLiteral("Unselect All"),
                                        QRect(172, kReviewButtonsTop, 150, 32));
    auto* customSelect = AddReviewButton(this, "CmdCustomSelect", QStringLiteral("Advanced Search"),
                                         QRect(328, kReviewButtonsTop, 196, 32));
    auto* deleteVotes = AddReviewButton(this, "CmdDelete", QStringLiteral("Confirm And Delete Razaraz Log(s)"),
                                        QRect(16, kReviewButtonsTop + 40, 508, 34));
    connect(selectAll, &QPushButton::clicked, this, [this] { CmdSelectAll_Click(); });
    connect(unselectAll, &QPushButton::clicked, this, [this] { CmdUnSelectAll_Click(); });
    connect(customSelect, &QPushButton::clicked, this, [this] { CmdCustomSelect_Click(); });
    connect(deleteVotes, &QPushButton::clicked, this, [this] { CmdDelete_Click(); });

    // These buttons are collected so that an empty list can disable them together; the header
    // buttons are added right after.
    styledButtons_ = {tabs.remotes, tabs.students, cmdSelect, selectAll, unselectAll, customSelect, deleteVotes};
    styledButtons_.insert(styledButtons_.end(), headers.begin(), headers.end());

    // Form_Load.
    AttachTips();
    // The students tab works only when at least one roster student is unregistered.
    cmdUnRegisteredStudents_->setEnabled(CountUnregisteredStudents(course_) > 0);
    if (mainWindow_) setWindowIcon(mainWindow_->windowIcon());
    LoadGhostList();
    // If row 0's Remote ID cell is still blank after loading, every button except the students tab
    // is disabled, so nothing can be selected or deleted.
    if (Trim(ToCp1252(rows_->Cell(kRemoteColumn, 0)->text())).empty()) {
        for (QPushButton* button : styledButtons_)
            if (button != cmdUnRegisteredStudents_) button->setEnabled(false);
    }
    // Added last; AddReviewBackground lowers it beneath the controls already made.
    AddReviewBackground(this);
}

GhostRemoteWindow::~GhostRemoteWindow() = default;

MessageBoxes* GhostRemoteWindow::Messages() const {
    // The services' message boxes take precedence and the course's are the fallback. A null result
    // is treated as Cancel by CmdDelete_Click.
    return services_.messages != nullptr ? services_.messages : course_.Messages;
}

// Attaches the help balloon to the help frame and one balloon to each of the three data column
// headers.
void GhostRemoteWindow::AttachTips() {
    AttachBalloonTip(helpTip_, TipControlOf(frmHelp_), HelpText(), "Unregistered Razaraz(s)", kTipIconInformation);
    AttachBalloonTip(remoteTip_, TipControlOf(cmdRemote_),
                     "The clicker ID is a unique series of numbers located on the back of each Quillora remote.",
                     "Remote Id", kTipIconInformation);
    AttachBalloonTip(totalTip_, TipControlOf(cmdTotal_), "Total points earned via Quillora polling", "Total",
                     kTipIconInformation);
    AttachBalloonTip(averageTip_, TipControlOf(cmdAvg_), "Average points earned via Quillora polling.", "Average",
                     kTipIconInformation);
}

// outcome_ is reset to Closed before each showing. The handlers set another outcome before they
// hide, so a showing that ends in any other way reports Closed.
int GhostRemoteWindow::exec() {
    outcome_ = Outcome::Closed;
    return QDialog::exec();
}

// Escape or the close box end the showing as Closed, replacing any outcome set earlier in the same
// showing.
void GhostRemoteWindow::reject() {
    outcome_ = Outcome::Closed;
    QDialog::reject();
}

int GhostRemoteWindow::RowCount() const { return rows_->RowCount(); }

QCheckBox* GhostRemoteWindow::ChkSelect(int row) const {
    // Returns null for any row that has no tick box yet.
    if (row < 0 || row >= static_cast<int>(chkSelect_.size())) return nullptr;
    return chkSelect_[static_cast<std::size_t>(row)];
}

// ---------------------------------------------------------------------------------------------
// The list and its rows

void GhostRemoteWindow::LoadGhostList() {
    // Row 0 already exists. One more row is added for each entry after the first, up to
    // kReviewRowCount rows: 3 entries give rows 0 to 2, and 25 entries give 10 rows.
    BuildGhostRemoteList(course_, list_);
    for (int k = 1; k < kReviewRowCount; ++k)
        if (k < list_.Count) AddGhostRow();
    // The scroll range runs from 0 to Count minus the rows, so 25 entries over 10 rows give 0 to
    // 15.
    rows_->SetScrollRange(list_.Count);
    RefreshGhostRows();
}

void GhostRemoteWindow::AddGhostRow() {
    rows_->AddRow();
    // The new row's index is RowCount minus 1, so its tick box lines up with that row and has the
    // same index in chkSelect_.
    AddCheckBox(rows_->RowCount() - 1)->show();
}

QCheckBox* GhostRemoteWindow::AddCheckBox(int row) {
    auto* box = new QCheckBox(this);
    box->setObjectName(QStringLiteral("ChkSelect_%1").arg(row));
    // The box is centred in the row as well: row 0's top is 96, so its y is 96 + (26 - 20) / 2 =
    // 99.
    box->setGeometry(kSelectX + (kSelectWidth - kCheckSide) / 2, rows_->RowTop(row) + (kReviewRowHeight - kCheckSide) / 2,
                     kCheckSide, kCheckSide);
    // The lambda captures the screen row, not the list entry; ChkSelect_Click maps the row back to
    // an entry through the serial cell.
    connect(box, &QCheckBox::clicked, this, [this, row] { ChkSelect_Click(row); });
    chkSelect_.push_back(box);
    return box;
}

void GhostRemoteWindow::ShowGhostInRow(int entry, int row) {
    const GhostRemoteRec& e = list_.GhostRemotes[static_cast<std::size_t>(entry)];
    // An entry with an empty ID leaves the row's cells and tick box as they were.
    if (e.RemoteID.empty()) return;
    // The serial is shown one-based; ChkSelect_Click subtracts 1 to recover it.
    rows_->Cell(kSerialColumn, row)->setText(QString::number(e.Serial + 1));
    rows_->Cell(kAverageColumn, row)->setText(QString::fromStdString(PlainNumber(e.Average)));
    rows_->Cell(kRemoteColumn, row)->setText(FromCp1252(e.RemoteID));
    rows_->Cell(kTotalColumn, row)->setText(QString::fromStdString(PlainNumber(e.Total)));
    // Only a click changes a selection; showing an entry just sets the box.
    chkSelect_[static_cast<std::size_t>(row)]->setChecked(e.Selected);
}

void GhostRemoteWindow::RefreshGhostRows() {
    // Starting at the scroll value, entries fill successive rows until the rows run out or the
    // index passes last, the smaller of Count and kUnregisteredLastIndex. Example: with 25 entries
    // and a value of 15, entries 15 to 24 fill rows 0 to 9.
    const int last = std::min(list_.Count, kUnregisteredLastIndex);
    for (int e = vsScr_->value(), r = 0; e <= last && r < rows_->RowCount(); ++e, ++r) ShowGhostInRow(e, r);
}

void GhostRemoteWindow::VsScr_Change() { RefreshGhostRows(); }

// ---------------------------------------------------------------------------------------------
// Selection

void GhostRemoteWindow::ChkSelect_Click(int index) {
    QCheckBox* box = ChkSelect(index);
    if (box == nullptr) return;
    // A click on a row with no Remote ID is undone, so a tick never stays on an empty row.
    if (Trim(ToCp1252(rows_->Cell(kRemoteColumn, index)->text())).empty()) {
        box->setChecked(false);
        return;
    }
    // The serial text gives the entry back: a cell showing 8 gives serial 7. The rows are then
    // redrawn so every tick matches list_.
    const int serial = rows_->Cell(kSerialColumn, index)->text().toInt() - 1;
    SetGhostSelected(list_, serial, box->isChecked());
    RefreshGhostRows();
}

void GhostRemoteWindow::CmdSelectAll_Click() {
    // Marks every entry in list_, then redraws so the visible boxes follow.
    SelectAllGhosts(list_, true);
    RefreshGhostRows();
}

void GhostRemoteWindow::CmdUnSelectAll_Click() {
    SelectAllGhosts(list_, false);
    RefreshGhostRows();
}

void GhostRemoteWindow::CmdCustomSelect_Click() {
    {
        // The filter dialog receives list_. The inner block destroys the dialog before the rows
        // are redrawn from the list it may have changed.
        GhostRemoteFilterDialog filter(list_, services_, mainWindow_, this);
        filter.exec();
    }
    RefreshGhostRows();
}

// ---------------------------------------------------------------------------------------------
// Deleting votes, and the students window

void GhostRemoteWindow::CmdDelete_Click() {
    // Hiding ends this window's exec, so the warning appears without the list, and the review loop
    // decides what comes next.
    hide();
    MessageBoxes* messages = Messages();
    const MsgResult answer = messages != nullptr
                                 ? messages->Show(DeleteWarningText(), kProgramName, MsgButtons::OkCancel, MsgIcon::Stop)
                                 : MsgResult::Cancel;
    // Any answer other than OK, including having no message boxes, asks the review to show the
    // list again with list_ and its ticks unchanged.
    if (answer != MsgResult::Ok) {
        outcome_ = Outcome::ShowAgain;
        return;
    }
    // The outcome is set before the votes are deleted.
    outcome_ = Outcome::VotesDeleted;
    // The window stays hidden: the course is reloaded and the review ends.
    DeleteGhostRemoteVotes(course_, list_);
}

void GhostRemoteWindow::CmdUnRegisteredStudents_Click() {
    // With ShowStudents, the review opens the students window and then shows this window again,
    // keeping list_ and its ticks.
    outcome_ = Outcome::ShowStudents;
    hide();
}

}  // namespace velmora
