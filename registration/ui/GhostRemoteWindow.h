#pragma once
// frmGhostRemote: the remotes that voted but belong to no student, with their totals and
// averages, ten rows at a time; ticked remotes can have their votes deleted from every session.
// The window never shows itself again from its own handlers: it hides and leaves an outcome
// that the review (UnregisteredReview.h) acts on.

#include <QDialog>
#include <vector>

#include "core/BalloonTip.h"
#include "core/Course.h"
#include "platform/AppServices.h"
#include "registration/GhostRemotes.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QScrollBar;

namespace velmora {

class ReviewRows;

class GhostRemoteWindow : public QDialog {
    Q_OBJECT
public:
    // Why the last modal showing ended.
    enum class Outcome {
        Closed,        // closed by the user
        ShowAgain,     // the deletion was cancelled: show the list again
        ShowStudents,  // "Unregistered Student(s)": show the students window, then this again
        VotesDeleted,  // the votes were deleted and the course reloaded
    };

    // Form_Load: the balloon tips, the list from the gradebook and its rows. mainWindow is the
    // main window in use (parent and icon).
    GhostRemoteWindow(Course& course, AppServices& services, QWidget* mainWindow);
    ~GhostRemoteWindow() override;

    // Shows the window modally; LastOutcome tells why it ended.
    int exec() override;
    Outcome LastOutcome() const { return outcome_; }

    GhostRemoteList& List() { return list_; }
    const GhostRemoteList& List() const { return list_; }
    ReviewRows& Rows() const { return *rows_; }
    int RowCount() const;
    QCheckBox* ChkSelect(int row) const;
    QScrollBar* VsScr() const { return vsScr_; }

    // Handlers (public so the review and tests can drive them).
    void ChkSelect_Click(int index);
    void CmdSelectAll_Click();
    void CmdUnSelectAll_Click();
    void CmdCustomSelect_Click();
    void CmdDelete_Click();
    void CmdUnRegisteredStudents_Click();
    void VsScr_Change();

    // The warning shown before deleting.
    static const char* DeleteWarningText();

protected:
    void reject() override;

private:
    void AttachTips();
    void LoadGhostList();
    void AddGhostRow();
    QCheckBox* AddCheckBox(int row);
    void ShowGhostInRow(int entry, int row);
    void RefreshGhostRows();
    MessageBoxes* Messages() const;

    Course& course_;
    AppServices& services_;
    QWidget* mainWindow_;
    GhostRemoteList list_;
    Outcome outcome_ = Outcome::Closed;

    ReviewRows* rows_ = nullptr;  // owned by the window
    std::vector<QCheckBox*> chkSelect_;
    std::vector<QPushButton*> styledButtons_;
    QScrollBar* vsScr_ = nullptr;
    QGroupBox* frmHelp_ = nullptr;
    QPushButton* cmdRemote_ = nullptr;
    QPushButton* cmdTotal_ = nullptr;
    QPushButton* cmdAvg_ = nullptr;
    QPushButton* cmdUnRegisteredStudents_ = nullptr;

    // Declared last so they go first: each removes its tip from its control.
    ClsXpToolTip helpTip_;
    ClsXpToolTip remoteTip_;
    ClsXpToolTip totalTip_;
    ClsXpToolTip averageTip_;
};

}  // namespace velmora
