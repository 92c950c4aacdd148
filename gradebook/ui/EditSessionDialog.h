#pragma once
// frmEditSession: the modal dialog without a title bar that a click on a session's column header
// opens. It renames the session (line 1 of its file) or removes it from the course.

#include <QDialog>

#include "core/Course.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace velmora {

class EditSessionDialog : public QDialog {
    Q_OBJECT
public:
    // hscrlSession is the main window's session scroll bar: the dialog pages it to redraw the grid.
    EditSessionDialog(Course& course, QScrollBar* hscrlSession, bool highDpi, QWidget* parent = nullptr);
    ~EditSessionDialog() override;

    // Set by the caller before showing: the session's file name and its current name.
    void SetSession(const std::string& fileName, const std::string& name);
    // The name box's text (Windows-1252), as a rename writes it into the file.
    std::string SessionName() const;

    // True after a rename was written; false otherwise.
    bool blnNewNameAdded = false;

    // Handlers.
    void cmdSave_Click();
    void cmdRemove_Click();
    void cmdCancel_Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void PageGrid(int remembered);

    Course& course_;
    QScrollBar* hscrlSession_;
    QWidget* image1_ = nullptr;
    QLabel* lblFileName_ = nullptr;
    QLineEdit* txtSessionName_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdRemove_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace velmora
