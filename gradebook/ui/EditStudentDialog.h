#pragma once
// frmEditStudent: the modal dialog without a title bar that a click on a student's name opens.
// Student mode lists the student's remotes and registers or removes one; for a remote that no
// student is registered to it deletes that remote's votes from every session file.

#include <QDialog>

#include "core/Course.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class EditStudentDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditStudentDialog(Course& course, QWidget* parent = nullptr);
    ~EditStudentDialog() override;

    // What the main window fills in before it shows the dialog: the grid row, the student ID
    // (empty for a remote of no student) and the row's remote.
    void SetRow(int row, const std::string& studentId, const std::string& remoteId);

    // Form_Activate: the set-up of each showing (student or unregistered-clicker mode).
    void FormActivate();

    // Handlers.
    void CmdAdd_Click();
    void cmdSave_Click();
    void cmdRemove_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* AddLabel(const char* name, const QRect& place, const QString& text = QString());
    QPushButton* AddButton(const char* name, const QRect& place, const QString& caption);
    void cmbClickList_Change();
    std::string StudentId() const;

    Course& course_;
    QLabel* lbliStudent_ = nullptr;
    QLineEdit* txtStudentId_ = nullptr;
    QLineEdit* txtRazarazId_ = nullptr;
    QLabel* lblRazarazID_ = nullptr;
    QLabel* lblStudentID_ = nullptr;
    QLabel* lblLastName_ = nullptr;
    QLabel* label4_ = nullptr;
    QComboBox* cmbClickList_ = nullptr;
    QLineEdit* txtNewRazarazId_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdRemove_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace velmora
