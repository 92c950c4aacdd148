#pragma once
// frmCourseList: the course chooser of a "DEBUG" start. Only Open goes on with a course (it is
// usable while a course is selected); Exit and the close box end the program, Esc does nothing.

#include <QDialog>
#include <QStringList>
#include <string>
#include <string_view>

#include "core/Course.h"
#include "platform/Quit.h"

class QCloseEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;

namespace velmora {

class CourseListDialog : public QDialog {
    Q_OBJECT
public:
    // Lists the course folders of course.ProgramFolder/Classes.
    CourseListDialog(Course& course, AppQuit& quit, QWidget* parent = nullptr);

    // Form_Load: the folders of Classes by name, " (*)" after those with web voting; the first
    // is selected.
    void FillCourseList();
    // Form_Activate: selects the item saved in Options.csv (same text, any case, trimmed).
    void FormActivate();
    // Open: remembers the item, sets the course folder and its folders, and accepts.
    void cmdSetAndStart_Click();
    // Exit: ends the program.
    void cmdExit_Click();

    std::filesystem::path ClassesFolder() const;

public slots:
    void reject() override;  // Esc: the chooser stays

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Course& course_;
    AppQuit& quit_;
    QListWidget* lstCourses_;
    QPushButton* cmdSetAndStart_;
    QPushButton* cmdExit_;
};

// The command line as one text: the arguments after the program, joined by spaces.
std::string CommandLineText(const QStringList& arguments);

// A "DEBUG" start: makes the Classes folder and lets the user choose the course (modal).
// Returns false when the chooser ended without a course.
bool ChooseCourseIfDebug(Course& course, std::string_view commandLine, AppQuit& quit);

}  // namespace velmora
