#pragma once
// The commands of the grid itself: "Set Scores" under a session column opens the scoring dialog,
// a click on a session's header the session dialog, a click on a student's name the student
// dialog. The main window forwards the clicks here.

#include <memory>

#include "core/Course.h"
#include "gradebook/ui/MainWindowLayout.h"

class QLabel;
class QScrollBar;
class QString;
class QWidget;

namespace velmora {

class GradebookView;
class ScoringDialogOpener;

class GridCommands {
public:
    // scoring: the scoring dialog's keeper ("Set Scores" does nothing without one).
    GridCommands(Course& course, GradebookView& view, MainLayout layout, QWidget* mainWindow,
                 QScrollBar* hscrlSession, std::unique_ptr<ScoringDialogOpener> scoring);
    ~GridCommands();
    GridCommands(const GridCommands&) = delete;
    GridCommands& operator=(const GridCommands&) = delete;

    // cmdEdit_Click: "Set Scores" under visible column 0..3.
    void CmdEditClick(int column);
    // lblSession_Click: only the column headers (0, 7, 14, 21) react.
    void LblSessionClick(int index, QLabel* header);
    // lblStudentName_Click: page row 1..6, the first gradebook row shown minus one (the student
    // scroll bar's value) and the label's caption.
    void LblStudentNameClick(int row, int firstRow, const QString& caption);

private:
    Course& course_;
    GradebookView& view_;
    MainLayout layout_;
    QWidget* mainWindow_;
    QScrollBar* hscrlSession_;
    std::unique_ptr<ScoringDialogOpener> scoring_;
};

}  // namespace velmora
