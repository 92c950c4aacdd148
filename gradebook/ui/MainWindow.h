#pragma once
// The gradebook main window, in its normal and 120-DPI layouts: one class, two tables of
// control positions (MainWindowLayout.h).

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/Course.h"
#include "core/GradebookView.h"
#include "gradebook/ui/MainWindowCommands.h"
#include "gradebook/ui/MainWindowLayout.h"
#include "platform/AppServices.h"
#include "platform/Screen.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace velmora {

class GridCommands;
class MessageBoxes;

class MainWindow : public QWidget, public GradebookView {
    Q_OBJECT
public:
    // commands: the windows of the other subsystems the window's commands open.
    MainWindow(Course& course, AppServices& services, MainWindowCommands commands, MainLayout layout,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The layout for a screen: the 120-DPI one for exactly 1024 x 768 pixels at more than
    // 96 pixels per inch, the normal one otherwise.
    static MainLayout ChooseLayout(const ScreenMetrics& m);

    // Form_Load: finishes start-up (single instance, folders, settings, sessions, grid).
    void FormLoad();

    MainLayout layout() const { return layout_; }

    // GradebookView
    void ClearTable() override;
    void UpdateTable() override;
    int DisplayMode() const override;
    int PageNo() const override;
    void SetPageNo(int page) override;
    void SetMaxPages(int pages) override;
    void SetStudentScrollRange(int minimum, int maximum, int largeChange) override;
    void HideStudentScroll() override;

    int MaxPages() const { return maxPages_; }

    // True while an "Export All" runs; read by the grade writers.
    bool FullUpload = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ControlKind { Label, StyledButton, PlainButton, CheckBox, ComboBox, ScrollBar, Picture, Image };
    struct Control {
        QWidget* widget;
        std::string upperName;  // the control's (array's) name, upper-cased
        ControlKind kind;
    };

    void BuildControls();
    QLabel* AddLabel(const char* name, int index, const QString& text = QString());
    QPushButton* AddButton(const char* name, int index, const QString& caption);
    void Register(QWidget* widget, const char* name, int index, ControlKind kind);
    void ApplyColours();
    void SetCaption(QLabel* label, const std::string& bytes);

    void MoveImagesAndStampVersion();
    void SetCourseTitle();
    void DisableForEmptyCourse();
    void SizeBackgroundPicture();
    void EndProgram();
    MessageBoxes* Messages() const;

    // Handlers.
    void ChkExportClick(int index, bool ticked);
    void HscrlSessionValueChanged(int value);
    void CmbDisplayNameClick();
    void CmdHelpClick();
    void EnterHelpMode();
    void LeaveHelpMode();
    void FormMouseMove();
    void ClearHoverEffects(int except);
    void LblSessionMouseMove(int index);
    void LblStudentNameMouseMove(int index);
    void SetUnderline(QLabel* label, bool on);

    Course& course_;
    AppServices& services_;
    MainWindowCommands commands_;
    MainLayout layout_;
    const MainLayoutPlan& plan_;

    int pageNo_ = 0;      // nPageNo
    int maxPages_ = 0;    // nMaxPages
    bool tableUpdating_ = false;

    std::vector<Control> controls_;
    QLabel* lblSubject_ = nullptr;
    QLabel* lblCMS_ = nullptr;
    QLabel* lblSession_[28] = {};
    QCheckBox* chkExport_[4] = {};
    QPushButton* cmdEdit_[4] = {};
    QLabel* lblStudentName_[7] = {};
    QLabel* lblTotal_[7] = {};     // 1..6
    QLabel* lblAverage_[7] = {};
    QComboBox* cmbDisplayName_ = nullptr;
    QScrollBar* hscrlSession_ = nullptr;
    QScrollBar* vscrlStudent_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QToolButton* cmdExit_ = nullptr;
    QLabel* lblExit_ = nullptr;
    QFrame* picHelp_ = nullptr;
    QWidget* image1_ = nullptr;
    std::unique_ptr<GridCommands> gridCommands_;  // "Set Scores", header and name clicks
};

}  // namespace velmora
