/*
 * Drives CourseListDialog and ChooseCourseIfDebug against a temporary folder tree. The fixture
 * points the course at a fresh temp folder that holds an empty Classes folder. Each test adds
 * course folders, some with a Config.CSV that turns on web voting, then builds the dialog and
 * reaches its list and buttons by object name. It then checks what Open writes to Options.csv and
 * to course.CoursePath. Where the chooser runs modally, a zero-delay timer is queued before the
 * call, because that callback is the only test code that runs while the chooser is up.
 */
#include "core/ui/CourseListDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/Fakes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Takes the place of the program's AppQuit so quit requests can be counted. calls starts at 0 and
// each Quit adds one, so a test can check how often Exit or the close box asked to end the
// program, while the dialog keeps running.
class RecordingQuit : public AppQuit {
public:
    void Quit() override { ++calls; }
    int calls = 0;
};

class CourseListTest : public ::testing::Test {
protected:
    // ProgramFolder and CoursePath both start at the temp folder, so a test can see Open move
    // CoursePath into Classes/<name>. Classes is made here empty; tests that need it absent or in
    // lower case remove it first.
    CourseListTest() {
        course.ProgramFolder = dir.path();
        course.CoursePath = dir.path();
        fs::create_directories(Classes());
    }
    fs::path Classes() const { return dir.path() / "Classes"; }
    // Makes Classes/<name>. With webVoting it also writes SessionData/Config.CSV with an
    // EnableWebVoting row of "true", which the dialog shows as a " (*)" suffix: "Physics" is
    // listed as "Physics (*)".
    void AddCourse(const std::string& name, bool webVoting = false) {
        fs::create_directories(Classes() / name);
        if (webVoting)
            WriteBytes(Classes() / name / "SessionData" / "Config.CSV",
                       "\"CourseName\",\"Physics\"\r\n\"EnableWebVoting\",\"true\"\r\n");
    }
    // Reads the item texts in row order from the child named "lstCourses". If that object name
    // changes in the dialog, findChild returns null and this dereference fails.
    static QStringList Items(CourseListDialog& dialog) {
        QStringList items;
        auto* list = dialog.findChild<QListWidget*>("lstCourses");
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }
    static QListWidget* List(CourseListDialog& dialog) {
        return dialog.findChild<QListWidget*>("lstCourses");
    }
    static QPushButton* Button(CourseListDialog& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(name);
    }

    TempDir dir;
    Course course;
    RecordingQuit quit;
};

// Of two folders, only the second carries the web-voting mark. With at least one item listed, Open
// starts enabled, and the captions carry their & accelerators.
TEST_F(CourseListTest, ListsCourseFoldersAndMarksWebVoting) {
    AddCourse("Biology 101");
    AddCourse("Physics", true);
    CourseListDialog dialog(course, quit);

    EXPECT_EQ(Items(dialog), (QStringList{"Biology 101", "Physics (*)"}));
    EXPECT_TRUE(Button(dialog, "cmdSetAndStart")->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), "Welcome to Velmora");
    EXPECT_EQ(Button(dialog, "cmdSetAndStart")->text(), "&Open Velmora");
    EXPECT_EQ(Button(dialog, "cmdExit")->text(), "&Exit");
}

// The name is built from raw UTF-8 bytes. The list must decode them to the matching QString, and
// Open must keep the same bytes, so that CoursePath compares equal to the folder.
TEST_F(CourseListTest, FolderNamesShowAsTheFileSystemSpellsThemAndOpenTheirFolder) {
    const std::string name = "Qu\xC3\xADmica";  // the file system's own (UTF-8) bytes
    AddCourse(name, true);
    CourseListDialog dialog(course, quit);
    dialog.show();
    EXPECT_EQ(Items(dialog), (QStringList{QString::fromUtf8("Qu\u00EDmica (*)")}));

    // Open writes the item text, mark included, with CRLF. The entry count of 2 (the course folder
    // and Options.csv) shows that no second folder was made under another spelling.
    List(dialog)->setCurrentRow(0);
    Button(dialog, "cmdSetAndStart")->click();
    EXPECT_EQ(ReadBytes(Classes() / "Options.csv"), "\"SelectedClass\",\"" + name + " (*)\"\r\n");
    EXPECT_EQ(course.CoursePath, Classes() / name);
    EXPECT_EQ(std::distance(fs::directory_iterator(Classes()), fs::directory_iterator()), 2);

    // Saved that way, the item is chosen again next time.
    CourseListDialog again(course, quit);
    again.show();
    ASSERT_EQ(List(again)->selectedItems().size(), 1);
    EXPECT_EQ(List(again)->selectedItems()[0]->text(), QString::fromUtf8("Qu\u00EDmica (*)"));
}

// With no course folders the list is empty and Open starts disabled, so nothing can be opened.
TEST_F(CourseListTest, EmptyClassesFolderDisablesOpen) {
    CourseListDialog dialog(course, quit);
    EXPECT_TRUE(Items(dialog).isEmpty());
    EXPECT_FALSE(Button(dialog, "cmdSetAndStart")->isEnabled());
}

TEST_F(CourseListTest, OpenRemembersTheItemAndPreparesTheCourseFolder) {
    AddCourse("Biology 101");
    AddCourse("Physics", true);
    fs::create_directories(Classes() / "Physics" / "reports");  // the course's own spelling
    CourseListDialog dialog(course, quit);
    dialog.show();

    // No course chosen: Open cannot be pressed.
    List(dialog)->clearSelection();
    // Clearing the selection disables Open. The click on the disabled button then does nothing:
    // the dialog stays open and Options.csv is not written.
    EXPECT_FALSE(Button(dialog, "cmdSetAndStart")->isEnabled());
    Button(dialog, "cmdSetAndStart")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(fs::exists(Classes() / "Options.csv"));

    // Row 1 is "Physics (*)". Accepting hides the dialog, saves the text with its mark, and sets
    // CoursePath to the folder name without the mark.
    List(dialog)->setCurrentRow(1);
    Button(dialog, "cmdSetAndStart")->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ReadBytes(Classes() / "Options.csv"), "\"SelectedClass\",\"Physics (*)\"\r\n");
    EXPECT_EQ(course.CoursePath, Classes() / "Physics");
    // The missing folders are made; one already there in another letter case is kept alone.
    std::vector<std::string> folders;
    // Only directories are gathered, and they are sorted so the check does not depend on iteration
    // order. Exactly these three show that the existing "reports" was taken as that folder in
    // other letter case and was not made a second time.
    for (const auto& entry : fs::directory_iterator(Classes() / "Physics"))
        if (entry.is_directory()) folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"Images", "SessionData", "reports"}));
    // Opening a course never asks to quit.
    EXPECT_EQ(quit.calls, 0);
}

TEST_F(CourseListTest, FindsTheClassesFolderInAnyCase) {
    // The course folders sit in "classes": the chooser lists them, remembers the choice there
    // and makes no second "Classes" beside it, also when started again.
    fs::remove_all(Classes());
    const fs::path lower = dir.path() / "classes";
    fs::create_directories(lower / "Biology 101");
    fs::create_directories(lower / "Physics");
    // The timer fires inside the chooser's modal loop and finds the chooser as the active modal
    // widget. It checks that two items are listed with Biology first, picks row 1 and clicks Open,
    // which ends the modal run. ASSERT in the lambda returns only from the lambda.
    QTimer::singleShot(0, [] {
        auto* chooser = qobject_cast<CourseListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        auto* list = chooser->findChild<QListWidget*>("lstCourses");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), "Biology 101");
        EXPECT_TRUE(chooser->findChild<QPushButton*>("cmdSetAndStart")->isEnabled());
        list->setCurrentRow(1);
        chooser->findChild<QPushButton*>("cmdSetAndStart")->click();
    });
    // "DEBUG" makes ChooseCourseIfDebug show the chooser; it returns true once the chooser is
    // accepted.
    ASSERT_TRUE(ChooseCourseIfDebug(course, "DEBUG", quit));
    EXPECT_EQ(course.CoursePath, lower / "Physics");
    EXPECT_TRUE(fs::is_directory(lower / "Physics" / "SessionData"));
    EXPECT_EQ(ReadBytes(lower / "Options.csv"), "\"SelectedClass\",\"Physics\"\r\n");
    // No upper-case Classes was made beside the lower-case one; on a case-sensitive file system
    // they would be two folders.
    EXPECT_FALSE(fs::exists(Classes()));

    CourseListDialog again(course, quit);
    again.show();
    ASSERT_EQ(List(again)->selectedItems().size(), 1);
    EXPECT_EQ(List(again)->selectedItems()[0]->text(), "Physics");
}

// Matching ignores case and surrounding spaces: "physics (*)" picks "Physics (*)" and "  Biology
// 101 " picks "Biology 101". The mark must still match, and a file with no SelectedClass row falls
// back to the first item.
TEST_F(CourseListTest, PreselectsTheSavedItemOnlyWithTheSameMark) {
    struct Case {
        std::string saved;
        QString selected;
    };
    // A saved item that no longer matches leaves the first course chosen.
    const Case cases[] = {
        {"\"SelectedClass\",\"physics (*)\"\r\n", "Physics (*)"},
        {"\"SelectedClass\",\"  Biology 101 \"\r\n", "Biology 101"},
        {"\"SelectedClass\",\"Physics\"\r\n", "Aardvark Studies"},  // the mark changed since
        {"\"Other\",\"Physics (*)\"\r\n", "Aardvark Studies"},
    };
    AddCourse("Aardvark Studies");
    AddCourse("Biology 101");
    AddCourse("Physics", true);
    // Each case rewrites Options.csv and builds a new dialog, since the saved item is read when
    // the dialog is made. Exactly one item is selected, it is also the current item, and Open is
    // enabled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        WriteBytes(Classes() / "Options.csv", c.saved);
        CourseListDialog dialog(course, quit);
        dialog.show();
        const QList<QListWidgetItem*> selected = List(dialog)->selectedItems();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0]->text(), c.selected);
        EXPECT_EQ(List(dialog)->currentItem(), selected[0]);
        EXPECT_TRUE(Button(dialog, "cmdSetAndStart")->isEnabled());
    }
}

TEST_F(CourseListTest, FirstStartChoosesTheFirstCourseAndEnterOpensIt) {
    // No Options.csv yet: the item that looks chosen is chosen, and Enter opens it.
    AddCourse("Biology 101");
    AddCourse("Physics");
    // With no Options.csv, exactly one item, the first, is selected on show. Enter sent to the
    // focused list accepts the dialog the way the Open button does.
    QTimer::singleShot(0, [] {
        auto* chooser = qobject_cast<CourseListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        auto* list = chooser->findChild<QListWidget*>("lstCourses");
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->selectedItems()[0]->text(), "Biology 101");
        list->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &enter);
    });
    // True follows from the Enter inside the timer; CoursePath and Options.csv then name the first
    // course.
    ASSERT_TRUE(ChooseCourseIfDebug(course, "DEBUG", quit));
    EXPECT_EQ(course.CoursePath, Classes() / "Biology 101");
    EXPECT_EQ(ReadBytes(Classes() / "Options.csv"), "\"SelectedClass\",\"Biology 101\"\r\n");
}

// Esc is swallowed, so the dialog stays and quit is not called. The close box calls quit once, but
// the dialog stays visible because RecordingQuit ends nothing, and nothing is saved. Exit calls
// quit again and leaves the result short of Accepted.
TEST_F(CourseListTest, ExitAndCloseBoxEndTheProgramEscDoesNot) {
    AddCourse("Biology 101");
    CourseListDialog dialog(course, quit);
    dialog.show();

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(quit.calls, 0);

    dialog.close();
    EXPECT_EQ(quit.calls, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(fs::exists(Classes() / "Options.csv"));

    Button(dialog, "cmdExit")->click();
    EXPECT_EQ(quit.calls, 2);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(CourseListTest, OnlyADebugStartShowsTheChooser) {
    fs::remove_all(Classes());
    // "DEBUG now" is more than the single word, so no chooser runs: true is returned, Classes is
    // not made and CoursePath stays at the temp folder.
    EXPECT_TRUE(ChooseCourseIfDebug(course, "DEBUG now", quit));
    EXPECT_FALSE(fs::exists(Classes()));
    EXPECT_EQ(course.CoursePath, dir.path());

    // Any case, spaces around: the Classes folder is made and the chooser runs modally.
    QTimer::singleShot(0, [] {
        // Exit counts one quit. done(Rejected) is what ends the modal run, so ChooseCourseIfDebug
        // returns false.
        auto* chooser = qobject_cast<CourseListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->findChild<QPushButton*>("cmdExit")->click();
        chooser->done(QDialog::Rejected);  // the recording quit does not end the test
    });
    EXPECT_FALSE(ChooseCourseIfDebug(course, "  debug ", quit));
    EXPECT_TRUE(fs::is_directory(Classes()));
    EXPECT_EQ(quit.calls, 1);
}

// The first argument is dropped and the rest are joined with single spaces, so the program name
// alone gives an empty string.
TEST(CommandLineText, JoinsTheArgumentsAfterTheProgram) {
    EXPECT_EQ(CommandLineText({"velmora"}), "");
    EXPECT_EQ(CommandLineText({"velmora", "debug"}), "debug");
    EXPECT_EQ(CommandLineText({"velmora", "DEBUG", "now"}), "DEBUG now");
}

}  // namespace
}  // namespace velmora
