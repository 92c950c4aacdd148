/*
 * Turns clicks on the gradebook grid into actions. Each one maps a page-relative cell or column to
 * a 1-based session or student using the view's PageNo or a first row. "Set Scores" opens the
 * scoring dialog for that session. A session header opens EditSessionDialog and, after a rename,
 * stores the name and updates the header. A student name opens EditStudentDialog for that row.
 */
#include "gradebook/ui/GridCommands.h"

#include <QLabel>
#include <QScrollBar>
#include <QString>
#include <algorithm>

#include "core/GradebookView.h"
#include "core/Limits.h"
#include "core/Text.h"
#include "gradebook/ui/CaptionFit.h"
#include "gradebook/ui/EditSessionDialog.h"
#include "gradebook/ui/EditStudentDialog.h"
#include "platform/qt/QtText.h"
#include "ui/ScoringDialogOpener.h"

namespace velmora {

namespace {

// Each grid column takes seven label cells, and only the first cell of each column acts as the
// header. For example, index 14 is column 2's header, while index 15 is ignored.
constexpr int kCellsPerColumn = 7;

}  // namespace

// The scoring opener is owned here; the course, view, window and scroll bar are only referred to.
GridCommands::GridCommands(Course& course, GradebookView& view, MainLayout layout, QWidget* mainWindow,
                           QScrollBar* hscrlSession, std::unique_ptr<ScoringDialogOpener> scoring)
    : course_(course),
      view_(view),
      layout_(layout),
      mainWindow_(mainWindow),
      hscrlSession_(hscrlSession),
      scoring_(std::move(scoring)) {}

GridCommands::~GridCommands() = default;

// Column 0 on a page with PageNo 3 opens session 4. A null opener does nothing.
void GridCommands::CmdEditClick(int column) {
    // A second "Set Scores" re-targets the dialog already open.
    if (scoring_ != nullptr) scoring_->Open(view_.PageNo() + column + 1);
}

void GridCommands::LblSessionClick(int index, QLabel* header) {
    if (index % kCellsPerColumn != 0) return;
    // For example, index 14 with PageNo 5 gives session 2 + 5 + 1 = 8.
    const int k = index / kCellsPerColumn + view_.PageNo() + 1;
    // The session must lie within both the course's count and kMaxSessions.
    if (k < 1 || k > std::min(course_.SessionCount, kMaxSessions)) return;
    course_.CurrentSession = k;
    course_.CurrentSessionFile = course_.SessionFiles[static_cast<std::size_t>(k)];

    // The dialog lives on the stack, so it is destroyed when this function returns.
    EditSessionDialog dialog(course_, hscrlSession_, layout_ == MainLayout::HighDpi, mainWindow_);
    dialog.SetSession(course_.CurrentSessionFile, course_.SessionNames[static_cast<std::size_t>(k)]);
    dialog.exec();
    // SessionCount is rechecked because the session count may have changed while the dialog was
    // open.
    if (!dialog.blnNewNameAdded || k > course_.SessionCount) return;
    // The name as typed, as the file now holds it; a blank name gives the column its date back.
    const std::string name = dialog.SessionName();
    course_.SessionNames[static_cast<std::size_t>(k)] = name;
    // A blank name redraws the whole table. A named session only resets and refits its own header.
    if (Trim(name).empty()) view_.UpdateTable();
    else if (header != nullptr) {
        header->setText(FromCp1252(name));
        FitCaption(*header);
    }
}

void GridCommands::LblStudentNameClick(int row, int firstRow, const QString& caption) {
    // A blank caption marks an empty row, so the click does nothing.
    if (Trim(ToCp1252(caption)).empty()) return;
    // The grid row is offset by the first visible row, then bounded by the student count and
    // kMaxStudents.
    const int g = firstRow + row;
    if (g < 1 || g > std::min(course_.StudentCount, kMaxStudents)) return;
    const StudentRec& student = course_.Students[static_cast<std::size_t>(g)];
    // A student ID starting with '#' marks a remote with no student. The dialog then gets an empty
    // ID and opens in unregistered-clicker mode.
    const bool remoteOnly = !student.StudentID.empty() && student.StudentID.front() == '#';

    EditStudentDialog dialog(course_, mainWindow_);
    dialog.SetRow(g, remoteOnly ? std::string() : student.StudentID, student.RemoteID);
    dialog.exec();
}

}  // namespace velmora
