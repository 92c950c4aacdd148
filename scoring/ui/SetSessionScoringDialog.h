#pragma once
// frmSetSessionScoring / frmSetScr_120DPI: the "Set Scores" window that re-scores one session
// question by question. One class for both layouts (ScoringDialogLayout). Modeless and top-most;
// "Set and Close" hides it, Cancel and the close box end it. What must outlive the window (the
// question shown, the refresh guards, the session's own tables) lives in ScoringSession.

#include <QWidget>
#include <string>
#include <vector>

#include "core/Course.h"
#include "scoring/ScoringSession.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

class GradebookView;
class ScoringDialogHost;

class SetSessionScoringDialog : public QWidget {
    Q_OBJECT
public:
    SetSessionScoringDialog(Course& course, ScoringSession& session, ScoringDialogHost& host,
                            GradebookView& view, ScoringLayout layout, QWidget* mainWindow);
    ~SetSessionScoringDialog() override;

    ScoringLayout layout() const { return layout_; }

    // Form_Load: runs once per window, before it is first shown.
    void FormLoad();
    // "Previous" and "Next" usable exactly when the session has more than one question; done at
    // every opening.
    void EnableLinks();
    // Rescores the session and fills every control for the question shown.
    void UpdateQuestion();

    // Handlers (public so the opener and the tests can drive them).
    void lblPrevious_Click();
    void lblNext_Click();
    void cmdSet_Click();
    void cmdCancel_Click();
    void cmdViewScreenShot_Click();
    void cmdHistogram_Click();
    void cmdHelp_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        QWidget* widget;
        std::string upperName;  // the control's (array's) name, upper-cased
        bool label;
    };

    void BuildControls();
    void Register(QWidget* widget, const char* name, int index, bool label);
    QLabel* AddLabel(const char* name, int index, const QString& text = QString());
    QLineEdit* AddBox(const char* name, int index);
    QPushButton* AddButton(const char* name, const QString& caption);
    void BuildHelpPanel();

    void ShowQuestionImages();
    void ShowImageState(bool screenshotShown);
    void DisableControlsForHelp();
    void EnableAllControls();
    void SetLinkColour(QLabel* link, const QColor& colour);
    void FollowLink(bool moved, QLabel* link);

    // Edit handlers.
    void cmbCorrect_Click(int listIndex);
    void chkTruncPerf_Click(bool ticked);
    void OptYes_Click();
    void OptNo_Click();
    void txtQuestionName_Change(const QString& text);
    // The check of a box the focus leaves for another control of the dialog.
    void BoxLeft(QLineEdit* box);
    void KeepFocusIn(QLineEdit* box);

    Course& course_;
    ScoringSession& session_;
    ScoringDialogHost& host_;
    GradebookView& view_;
    ScoringLayout layout_;
    bool restoringFocus_ = false;

    std::vector<Control> controls_;
    QLabel* lblSession_ = nullptr;
    QLabel* lblTime_ = nullptr;
    QLabel* lblClass_ = nullptr;
    QLabel* lblStudents_ = nullptr;
    QLabel* lblAverage_ = nullptr;
    QLabel* lblTotQuestions_ = nullptr;
    QLabel* lblDeleteNo_ = nullptr;
    QLabel* lblNonDeleted_ = nullptr;
    QLabel* lblTotalPerfPoints_ = nullptr;
    QLabel* lblTotalPoints_ = nullptr;
    QLineEdit* txtPointsAwarded_ = nullptr;
    QLineEdit* txtMinResponses_ = nullptr;
    QLabel* lblCurQuestionNo_ = nullptr;
    QLineEdit* txtQuestionName_ = nullptr;
    QComboBox* cmbCorrect_ = nullptr;
    QLineEdit* txtPoints_[5] = {};
    QLabel* lblNum_[5] = {};
    QLabel* lblPer_[5] = {};
    QCheckBox* chkTruncPerf_ = nullptr;
    QLineEdit* txtPerfMaxPoints_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QRadioButton* optNo_ = nullptr;
    QRadioButton* optYes_ = nullptr;
    QLabel* lblQuestionDelete_ = nullptr;
    QLabel* lblPrevious_ = nullptr;
    QLabel* lblNext_ = nullptr;
    QPushButton* cmdSet_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdViewScreenShot_ = nullptr;
    QPushButton* cmdHistogram_ = nullptr;
    QLabel* image1_ = nullptr;
    QFrame* picHelp_ = nullptr;
};

}  // namespace velmora
