#pragma once
// frmUnRegisteredStudents ("View and Export Unregistered Student(s)"): the roster students who
// have no remote, ten rows at a time, exported to three files at the top of the course folder.

#include <QDialog>

#include "core/BalloonTip.h"
#include "core/Course.h"
#include "platform/AppServices.h"
#include "registration/UnregisteredStudents.h"

class QGroupBox;
class QScrollBar;

namespace velmora {

class ReviewRows;

class UnregisteredStudentsWindow : public QDialog {
    Q_OBJECT
public:
    // Form_Load. mainWindow is the main window in use (parent and icon).
    UnregisteredStudentsWindow(Course& course, AppServices& services, QWidget* mainWindow);
    ~UnregisteredStudentsWindow() override;

    // Counts the students, creates the rows and sets the scroll bar.
    void LoadData();

    ReviewRows& Rows() const { return *rows_; }
    QScrollBar* VsScr() const { return vsScr_; }

    // Handlers (public so tests can drive them).
    void CmdCSV_Click();
    void CmdTxt_Click();
    void CmdExcel_Click();
    void CmdUnRegisteredRazarazs_Click();
    void VsScr_Change();

private:
    void ExportUnregisteredFile(const UnregisteredExportFormat& format);
    void AddStudentRow();
    void ShowStudentInRow(int entry, int row);
    void RefreshStudentRows();
    void ClearStudentRows();

    Course& course_;
    ReviewRows* rows_ = nullptr;  // owned by the window
    QScrollBar* vsScr_ = nullptr;
    QGroupBox* frmHelp_ = nullptr;
    ClsXpToolTip helpTip_;  // last: goes before its control
};

}  // namespace velmora
