/*
 * Builds the modal window listing roster students who have no remote, with three export buttons
 * and a tab back to the remotes window. The constructor lays out the tabs, help frame, rows and
 * buttons but fills nothing; LoadData must run before exec to add rows, set the scroll range and
 * draw. Rows are drawn from course_.UnregisteredStudents, skipping entries with a blank student
 * ID, and the scroll value counts only the students actually shown. The remotes tab removes the
 * extra rows and hides the window, which ends its exec.
 */
#include "registration/ui/UnregisteredStudentsWindow.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <string>

#include "core/Limits.h"
#include "core/Text.h"
#include "platform/qt/QtBalloonTip.h"
#include "platform/qt/QtText.h"
#include "registration/ui/UnregisteredWindowParts.h"

namespace velmora {

namespace {

constexpr int kHeight = 428;
// Last Name runs from 64 to 234, First Name from 234 to 384, and Student Id from 384 to the list's
// right edge at 524, so it is 140 wide.
constexpr int kLastNameX = kReviewFirstColumnX, kLastNameWidth = 170;
constexpr int kFirstNameX = 234, kFirstNameWidth = 150;
constexpr int kStudentIdX = 384, kStudentIdWidth = kReviewListRight - kStudentIdX;

enum Column { kSerialColumn, kLastNameColumn, kFirstNameColumn, kStudentIdColumn };

std::string HelpText() {
    return JoinLines(
        {
            "Here, you will find list of students who have not yet registered their Quillora to "
            "their student ID in your roster.",
            "Some students may have forgotten to register their Quillora or may have registered it "
            "incorrectly,",
            "other students may have dropped the course.",
            "",
            "You may export this list in one of three formats: CSV, Text file, or Microsoft Excel.",
            "You may then use this data to alert the students listed here to register their "
            "Quillora remotes",
            std::string("(via in-class registration, via ") + kRegistrationWebPage +
                ", via your locally hosted web registration site, or via manual registration).",
            "Please note that registration is flexible and even optional so this step is not "
            "required.",
            "",
            "",
            std::string("For more details regarding registration options, please consult the User "
                        "Guide or contact ") +
                kSupportAddress + " for help.",
        },
        false);
}

// An entry whose student ID is empty after TrimView takes no row and is not counted by the scroll
// bar.
bool IsBlankEntry(const UnregisteredStudentRec& entry) { return TrimView(entry.StudentID).empty(); }

}  // namespace

UnregisteredStudentsWindow::UnregisteredStudentsWindow(Course& course, AppServices& services, QWidget* mainWindow)
    : QDialog(mainWindow), course_(course), helpTip_(services.balloons) {
    setObjectName(QStringLiteral("frmUnRegisteredStudents"));
    setWindowTitle(QStringLiteral("View and Export Unregistered Student(s)"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    setFixedSize(kReviewWindowWidth, kHeight);

    const ReviewTabs tabs = AddReviewTabs(this, false);
    // Only the remotes tab is connected; the students tab is this window's current tab, and
    // MarkCurrentTab keeps it pressed.
    connect(tabs.remotes, &QPushButton::clicked, this, [this] { CmdUnRegisteredRazarazs_Click(); });
    frmHelp_ = AddHelpFrame(this, QRect(468, 4, 80, 56));

    // Column headers (no action of their own) and the rows.
    rows_ = ReviewRows::AddList(
        this,
        {{"CmdSerial", "", {"TxtSerial", kReviewListLeft, kReviewSerialWidth, Qt::AlignCenter}},
         {"CmdLastName", "Last Name", {"TxtLastName", kLastNameX, kLastNameWidth, Qt::AlignLeft | Qt::AlignVCenter}},
         {"CmdFirstName", "First name",
          {"TxtFirstName", kFirstNameX, kFirstNameWidth, Qt::AlignLeft | Qt::AlignVCenter}},
         {"CmdStudentId", "Student Id",
          {"txtStudentId", kStudentIdX, kStudentIdWidth, Qt::AlignLeft | Qt::AlignVCenter}}},
        nullptr);
    vsScr_ = rows_->ScrollBar();
    rows_->SetOnScroll([this] { VsScr_Change(); });

    auto* csv = AddReviewButton(this, "CmdCSV", QStringLiteral("Export to CSV"), QRect(16, kReviewButtonsTop, 166, 34));
    auto* txt = AddReviewButton(this, "CmdTxt", QStringLiteral("Export to Text"), QRect(187, kReviewButtonsTop, 166, 34));
    auto* excel = AddReviewButton(this, "CmdExcel", QStringLiteral("Export to Excel"),
                                  QRect(358, kReviewButtonsTop, 166, 34));
    connect(csv, &QPushButton::clicked, this, [this] { CmdCSV_Click(); });
    connect(txt, &QPushButton::clicked, this, [this] { CmdTxt_Click(); });
    connect(excel, &QPushButton::clicked, this, [this] { CmdExcel_Click(); });

    // Form_Load.
    if (mainWindow) setWindowIcon(mainWindow->windowIcon());
    AddReviewBackground(this);
    // The help balloon uses the window title as its heading.
    AttachBalloonTip(helpTip_, TipControlOf(frmHelp_), HelpText(), ToCp1252(windowTitle()), kTipIconInformation);
}

UnregisteredStudentsWindow::~UnregisteredStudentsWindow() = default;

void UnregisteredStudentsWindow::LoadData() {
    // Rows are added by the same rule as in the remotes window: row 0 already exists, plus one row
    // for each further student, up to kReviewRowCount rows.
    const int count = CountUnregisteredStudents(course_);
    for (int k = 1; k < kReviewRowCount; ++k)
        if (k < count) AddStudentRow();
    rows_->SetScrollRange(count);
    RefreshStudentRows();
}

void UnregisteredStudentsWindow::AddStudentRow() { rows_->AddRow(); }

void UnregisteredStudentsWindow::ShowStudentInRow(int entry, int row) {
    const UnregisteredStudentRec& e = course_.UnregisteredStudents[static_cast<std::size_t>(entry)];
    if (IsBlankEntry(e)) return;
    rows_->Cell(kSerialColumn, row)->setText(QString::number(e.Serial + 1));
    rows_->Cell(kLastNameColumn, row)->setText(FromCp1252(e.LastName));
    rows_->Cell(kFirstNameColumn, row)->setText(FromCp1252(e.FirstName));
    rows_->Cell(kStudentIdColumn, row)->setText(FromCp1252(e.StudentID));
}

void UnregisteredStudentsWindow::RefreshStudentRows() {
    // The scroll bar counts students; an empty entry between two students takes no row.
    const auto& entries = course_.UnregisteredStudents;
    // last is the highest entry index examined: the vector's final index, capped at
    // kUnregisteredLastIndex. An empty vector gives -1, so nothing is drawn.
    const int last = std::min<int>(kUnregisteredLastIndex, static_cast<int>(entries.size()) - 1);
    // skip counts the non-blank entries to pass over first. Example: with entries A, a blank, B
    // and C and a value of 1, A is skipped, the blank is ignored, B goes to row 0 and C to row 1.
    int skip = vsScr_->value();
    int row = 0;
    for (int e = 0; e <= last && row < rows_->RowCount(); ++e) {
        if (IsBlankEntry(entries[static_cast<std::size_t>(e)])) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        ShowStudentInRow(e, row++);
    }
}

void UnregisteredStudentsWindow::VsScr_Change() { RefreshStudentRows(); }

void UnregisteredStudentsWindow::ClearStudentRows() { rows_->RemoveExtraRows(); }

void UnregisteredStudentsWindow::ExportUnregisteredFile(const UnregisteredExportFormat& format) {
    // The qualified name calls the free function in velmora rather than this member, which would
    // call itself.
    velmora::ExportUnregisteredFile(course_, format);
}

void UnregisteredStudentsWindow::CmdCSV_Click() { ExportUnregisteredFile(kUnregisteredCsvExport); }

void UnregisteredStudentsWindow::CmdTxt_Click() { ExportUnregisteredFile(kUnregisteredTextExport); }

void UnregisteredStudentsWindow::CmdExcel_Click() { ExportUnregisteredFile(kUnregisteredExcelExport); }

void UnregisteredStudentsWindow::CmdUnRegisteredRazarazs_Click() {
    // Rows 1 and up are deleted before hiding, leaving only the row that ReviewRows made at
    // construction.
    ClearStudentRows();
    hide();  // ends the modal showing; the remotes window takes over again
}

}  // namespace velmora
