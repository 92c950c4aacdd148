// The grid's own commands: "Set Scores", a click on a session header (the session dialog) and a
// click on a student's name (the student dialog), in the pages the grid shows.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "cms/CourseSystemTable.h"
#include "core/Registrations.h"
#include "gradebook/ui/EditSessionDialog.h"
#include "gradebook/ui/EditStudentDialog.h"
#include "scoring/ui/SetSessionScoringDialog.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/when_modal_shows.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Sends only a button release at (3,3); the header and name labels here open their dialog on the
// release alone.
void Click(QWidget* widget) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Looks a child up by object name and records a failure that names the missing object, without
// stopping, so the caller still gets the pointer, which may be null.
template <typename T = QWidget>
T* In(QWidget* dialog, const char* name) {
    T* found = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Turns each character into a key press: Return for '\r', Backspace for '\b', and otherwise the
// upper-case key code with the character itself as the event text. No release events are sent.
void Type(QWidget* box, const QString& keys) {
    for (QChar c : keys) {
        const int key = c == '\r' ? Qt::Key_Return : c == '\b' ? Qt::Key_Backspace : c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

// At bar value 1 the visible sessions are 2..5, so column 2 is session 4, and its file and date
// appear in the scoring dialog. At value 3 column 3 is session 7, and the same dialog object is
// retargeted to it.
TEST(GridCommands, SetScoresOpensTheSessionOfTheVisibleColumn) {
    OpenWindow w;
    WritePagingCourse(w.tc, 3);
    w.Open(MainLayout::Normal);
    w.Sessions()->setValue(1);  // sessions 2..5 visible
    w.Find<QPushButton>(Name("cmdEdit", 2))->click();
    EXPECT_EQ(w.tc.course.CurrentSession, 4);
    EXPECT_EQ(w.tc.course.CurrentSessionFile, "L2401141000.csv");
    auto* dialog = w.window->findChild<SetSessionScoringDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("lblSession")->text(), "Jan/14/2024");
    // A second "Set Scores" re-targets the same window.
    w.Sessions()->setValue(3);
    w.Find<QPushButton>(Name("cmdEdit", 3))->click();
    EXPECT_EQ(w.window->findChild<SetSessionScoringDialog*>(), dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>("lblSession")->text(), "Jan/17/2024");
}

TEST(GridCommands, HeaderClickRenamesTheSessionOfThePage) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        OpenWindow w;
        WritePagingCourse(w.tc, 3);
        w.Open(layout);
        w.Sessions()->setValue(1);

        // A cell is no header: nothing opens.
        bool opened = false;
        // Each column has seven labels, index = column × 7 + row, with row 0 the header. Index 8 =
        // 7 × 1 + 1 is the first cell of the second column, so nothing modal opens.
        Click(w.Label(Name("lblSession", 8)));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        const QString longName = QStringLiteral("Midterm review with the lab");  // 27 characters
        // The callback handles the EditSessionDialog opened by the click further down. In "Week 3,
        // Quiz" the comma is at index 6, and the dialog selects it and stays open.
        WhenModalShows<EditSessionDialog>([&](EditSessionDialog* d) {
            opened = true;
            EXPECT_EQ(d->objectName(), "frmEditSession");
            EXPECT_TRUE(d->windowFlags().testFlag(Qt::FramelessWindowHint));
            EXPECT_EQ(In<QLabel>(d, "lblFileName")->text(), "L2401131000.csv");
            EXPECT_EQ(In<QLineEdit>(d, "txtSessionName")->text(), "S3");
            const QPoint save = In<QPushButton>(d, "cmdSave")->pos();
            // The Save button sits at different positions in the two layouts.
            EXPECT_EQ(save, layout == MainLayout::Normal ? QPoint(112, 120) : QPoint(113, 123));
            // A comma is refused with the comma selected; the dialog stays.
            In<QLineEdit>(d, "txtSessionName")->setText("Week 3, Quiz");
            d->cmdSave_Click();
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(In<QLineEdit>(d, "txtSessionName")->selectionStart(), 6);
            EXPECT_EQ(In<QLineEdit>(d, "txtSessionName")->selectedText(), ",");
            In<QLineEdit>(d, "txtSessionName")->setText(longName);
            emit In<QLineEdit>(d, "txtSessionName")->returnPressed();  // Enter saves
        });
        Click(w.Label(Name("lblSession", 7)));  // the header of the second visible column
        EXPECT_TRUE(opened);
        // Header 7 is the second visible column, session 3. The saved name goes into
        // SessionNames[3] and into the session file as a quoted value ending its line.
        EXPECT_EQ(w.tc.course.CurrentSession, 3);
        EXPECT_EQ(w.tc.course.SessionNames[3], longName.toStdString());
        EXPECT_NE(w.tc.ReadFile("SessionData/L2401131000.csv").find("\"" + longName.toStdString() + "\"\r\n"),
                  std::string::npos);
        // The whole name until the next redraw; then the grid's own form.
        EXPECT_EQ(w.Text(Name("lblSession", 7)), longName);
        w.window->UpdateTable();
        // Right after saving, the header shows the whole 27-character name. After UpdateTable the
        // normal layout cuts it to 12 characters, while 120 DPI keeps it all, and the page stays
        // at 1.
        EXPECT_EQ(w.Text(Name("lblSession", 7)), layout == MainLayout::Normal ? longName.left(12) : longName);
        EXPECT_EQ(w.Sessions()->value(), 1);

        // A blank name: the column shows its date again.
        WhenModalShows<EditSessionDialog>([](EditSessionDialog* d) {
            // A single space is stored as it is, yet the header falls back to the session's date,
            // 01/13/2024.
            In<QLineEdit>(d, "txtSessionName")->setText(" ");
            d->cmdSave_Click();
        });
        Click(w.Label(Name("lblSession", 7)));
        EXPECT_EQ(w.tc.course.SessionNames[3], " ");
        EXPECT_EQ(w.Text(Name("lblSession", 7)), "01/13/2024");
    }
}

TEST(GridCommands, APastedNameIsWrittenAsTheBoxShowsIt) {
    OpenWindow w;
    WritePagingCourse(w.tc, 3);
    w.Open(MainLayout::Normal);
    w.Sessions()->setValue(0);
    // Two lines and two cells of a spreadsheet, with a NUL and an escape character.
    const QString pasted =
        QStringLiteral("Week\t3\r\nQuiz") + QChar(u'\0') + QStringLiteral("\x1b 1");
    // The box shows the tab, the CR and the LF each as a space and drops the NUL and the escape:
    // "Week"+" 3"+"  Quiz"+" 1" gives "Week 3  Quiz 1", with the typed "!" after it.
    const QString shown = QStringLiteral("Week 3  Quiz 1!");
    WhenModalShows<EditSessionDialog>([&](EditSessionDialog* d) {
        d->activateWindow();
        QApplication::setActiveWindow(d);
        auto* box = In<QLineEdit>(d, "txtSessionName");
        box->setFocus();
        box->selectAll();
        QApplication::clipboard()->setText(pasted);
        QTest::keySequence(box, QKeySequence::Paste);
        QTest::keyClicks(box, QStringLiteral("!"));  // typing goes on at the end of the pasted text
        EXPECT_EQ(box->text().toStdString(), shown.toStdString());
        QTest::keyClick(box, Qt::Key_Return);
    });
    Click(w.Label(Name("lblSession", 0)));
    const std::string file = w.tc.ReadFile("SessionData/L2401111000.csv");
    const std::string firstLine = file.substr(0, file.find("\r\n"));
    // The name ends the session file's first line; it is read from the last `,"` in that line.
    EXPECT_EQ(firstLine.substr(firstLine.rfind(",\"")), ",\"" + shown.toStdString() + "\"");
    EXPECT_EQ(w.tc.course.SessionNames[1], shown.toStdString());
    EXPECT_EQ(w.Text(Name("lblSession", 0)).toStdString(), shown.toStdString());
}

TEST(GridCommands, HeaderClickRemovesTheSessionWithItsCopy) {
    OpenWindow w;
    WritePagingCourse(w.tc, 3);
    w.Open(MainLayout::Normal);
    // Opening lands on the last page, sessions 4..7, and header 21 = 7 × 3 is column 3, session 7.
    ASSERT_EQ(w.Sessions()->value(), 3);  // the last page: sessions 4..7
    // Answers are used in the order they are queued. No leaves all seven sessions in place, while
    // Yes empties the file and keeps a copy under an "x" prefix that still holds S7.
    w.tc.messages.QueueAnswer(MsgResult::No);
    WhenModalShows<EditSessionDialog>([](EditSessionDialog* d) { d->cmdRemove_Click(); });
    Click(w.Label(Name("lblSession", 21)));
    EXPECT_EQ(w.tc.course.SessionCount, 7);
    EXPECT_EQ(w.tc.messages.shown.back().title, "Confirm Remove");
    EXPECT_EQ(w.tc.messages.shown.back().text, "Are you sure you want to remove lecture L2401171000.csv");

    w.tc.messages.QueueAnswer(MsgResult::Yes);
    WhenModalShows<EditSessionDialog>([](EditSessionDialog* d) { d->cmdRemove_Click(); });
    Click(w.Label(Name("lblSession", 21)));
    EXPECT_EQ(w.tc.course.SessionCount, 6);
    EXPECT_EQ(w.tc.ReadFile("SessionData/L2401171000.csv"), "");
    EXPECT_NE(w.tc.ReadFile("SessionData/xL2401171000.csv").find("\"S7\""), std::string::npos);
    // Shown from the last page, the bar stays at its new last page.
    EXPECT_EQ(w.Sessions()->maximum(), 2);
    EXPECT_EQ(w.Sessions()->value(), 2);
    EXPECT_EQ(w.Text(Name("lblSession", 21)), "S6");
}

TEST(GridCommands, NameClickOpensTheStudentOfTheRow) {
    OpenWindow w;
    WritePagingCourse(w.tc, 9);
    w.Open(MainLayout::Normal);
    // At value 2 rows 3..8 are shown, so name label 2 is student 4, P04. For a registered student
    // the list is empty, Save is hidden and Add is enabled.
    w.Students()->setValue(2);  // rows 3..8 visible
    bool opened = false;
    WhenModalShows<EditStudentDialog>([&](EditStudentDialog* d) {
        opened = true;
        EXPECT_EQ(d->objectName(), "frmEditStudent");
        EXPECT_EQ(In<QLabel>(d, "lblStudentID")->text(), "P04");
        EXPECT_EQ(In<QLabel>(d, "lbliStudent")->text(), "4");
        EXPECT_EQ(In<QLabel>(d, "Label4")->text(), "Registered Razarazs");
        EXPECT_EQ(In<QComboBox>(d, "cmbClickList")->count(), 0);
        EXPECT_TRUE(In<QPushButton>(d, "cmdSave")->isHidden());
        EXPECT_TRUE(In<QPushButton>(d, "CmdAdd")->isEnabled());
        d->cmdCancel_Click();
    });
    Click(w.Label(Name("lblStudentName", 2)));
    EXPECT_TRUE(opened);
}

// The students course of the core tests, in a main window.
struct StudentWindow {
    OpenWindow w;
    StudentWindow() {
        // Copies the shared "students" data into the course folder before opening, so each
        // StudentWindow starts from the same files.
        CopyTree(fs::path(VELMORA_TEST_DATA) / "students", w.tc.dir.path());
        w.Open(MainLayout::Normal);
    }
    // The page row that shows a student ID (student-ID mode).
    QLabel* NameLabel(const std::string& id) {
        // Labels 1..6 are the page rows, and in student-ID mode each shows its ID after a space.
        // If none matches, a failure is recorded and row 1 is returned so the caller can go on.
        for (int r = 1; r <= 6; ++r)
            if (w.Text(Name("lblStudentName", r)) == QString::fromStdString(" " + id)) return w.Label(Name("lblStudentName", r));
        ADD_FAILURE() << "no row " << id;
        return w.Label(Name("lblStudentName", 1));
    }
};

// The queued No and Yes answer the two cmdSave_Click calls in turn. Only the registration at index
// 1 leaves RemoteID.csv, and its "#B2" row then shows on its own.
TEST(GridCommands, StudentModeRemovesARemoteOnlyWhenConfirmed) {
    StudentWindow s;
    const std::string registrations = s.w.tc.ReadFile("SessionData/RemoteID.csv");
    WhenModalShows<EditStudentDialog>([&](EditStudentDialog* d) {
        EXPECT_EQ(In<QLabel>(d, "lblLastName")->text(), "Abernathy , Ann");
        QComboBox* list = In<QComboBox>(d, "cmbClickList");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentText(), "A1");
        EXPECT_EQ(In<QLabel>(d, "lblRazarazID")->text(), "A1");
        EXPECT_EQ(In<QPushButton>(d, "cmdSave")->text(), "Remove Razaraz");
        EXPECT_FALSE(In<QPushButton>(d, "cmdSave")->isHidden());
        EXPECT_TRUE(In<QPushButton>(d, "cmdRemove")->isHidden());
        list->setCurrentIndex(1);
        d->cmdSave_Click();  // declined: still open, nothing changed
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(list->count(), 2);  // the set-up did not run again after the box
        d->cmdSave_Click();  // confirmed
        EXPECT_FALSE(d->isVisible());
    });
    s.w.tc.messages.QueueAnswer(MsgResult::No);
    s.w.tc.messages.QueueAnswer(MsgResult::Yes);
    Click(s.NameLabel("S100"));
    EXPECT_EQ(s.w.tc.messages.shown.at(0).title, "Confirm Delete");
    EXPECT_NE(registrations, s.w.tc.ReadFile("SessionData/RemoteID.csv"));
    EXPECT_EQ(s.w.tc.ReadFile("SessionData/RemoteID.csv"), "#A1,\"S100\"\r\n#C3,\"S200\"\r\n");
    s.NameLabel("#B2");  // the removed remote's votes belong to nobody now
}

TEST(GridCommands, StudentModeAddsARemoteFromFilteredKeys) {
    StudentWindow s;
    WhenModalShows<EditStudentDialog>([&](EditStudentDialog* d) {
        auto* box = In<QLineEdit>(d, "TxtNewRazarazId");
        // An empty box refuses Add with a message, and the dialog stays open.
        d->CmdAdd_Click();  // blank: refused, the dialog stays
        EXPECT_EQ(s.w.tc.messages.shown.back().title, "New Razaraz Id Required");
        EXPECT_EQ(s.w.tc.messages.shown.back().text, "New clicker id cannot be blank");
        EXPECT_TRUE(d->isVisible());
        box->setFocus();
        Type(box, QStringLiteral("g ,d4x\bZ\r"));
        // From "g ,d4x\bZ\r" only d and 4 are kept, the Backspace removes the 4, and the Return
        // presses no button. Then "e" is added and removed by a Delete press whose text is 0x7f,
        // which must delete and not insert.
        EXPECT_EQ(box->text(), "d");  // g, space, comma, x and Z are dropped; Backspace takes the 4
        EXPECT_TRUE(d->isVisible());  // Enter pressed no button
        Type(box, QStringLiteral("e"));
        box->cursorBackward(false);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));  // as X11 sends it
        QApplication::sendEvent(box, &del);
        EXPECT_EQ(box->text(), "d");
        Type(box, QStringLiteral("4"));
        d->CmdAdd_Click();
    });
    Click(s.NameLabel("S200"));
    // The new remote is saved in lower case as "#d4" for S200, whose total becomes 1 from that
    // remote's vote.
    EXPECT_EQ(s.w.tc.ReadFile("SessionData/RemoteID.csv"), "#A1,\"S100\"\r\n#B2,\"S100\"\r\n#C3,\"S200\"\r\n#d4,\"S200\"\r\n");
    EXPECT_EQ(s.w.Text(Name("lblTotal", 2)), "1");  // S200 took D4's point
}

TEST(GridCommands, UnregisteredModeDeletesTheRemotesVotes) {
    StudentWindow s;
    const std::string second = s.w.tc.ReadFile("SessionData/L2401101000.csv");
    // For an unregistered row the ID fields and Add are disabled, Save is hidden and Remove is
    // shown.
    const auto check = [](EditStudentDialog* d) {
        EXPECT_EQ(In<QLabel>(d, "lblStudentID")->text(), "Unregistered");
        EXPECT_EQ(In<QLabel>(d, "Label4")->text(), "Unregistered Razaraz");
        EXPECT_EQ(In<QLineEdit>(d, "txtRazarazId")->text(), "D4");
        EXPECT_FALSE(In<QLineEdit>(d, "txtRazarazId")->isEnabled());
        EXPECT_FALSE(In<QPushButton>(d, "CmdAdd")->isEnabled());
        EXPECT_FALSE(In<QLineEdit>(d, "TxtNewRazarazId")->isEnabled());
        EXPECT_TRUE(In<QPushButton>(d, "cmdSave")->isHidden());
        EXPECT_FALSE(In<QPushButton>(d, "cmdRemove")->isHidden());
        d->cmdRemove_Click();
    };
    // Cancel leaves the log file byte for byte as it was.
    s.w.tc.messages.QueueAnswer(MsgResult::Cancel);
    WhenModalShows<EditStudentDialog>(check);
    Click(s.NameLabel("#D4"));
    EXPECT_EQ(s.w.tc.messages.shown.at(0).text, "This will permanently delete D4 from the log files.");
    EXPECT_EQ(s.w.tc.messages.shown.at(0).buttons, MsgButtons::OkCancel);
    EXPECT_EQ(s.w.tc.ReadFile("SessionData/L2401101000.csv"), second);

    // Ok removes every "#D4" from the log and reports it, and no page row shows that remote any
    // more.
    s.w.tc.messages.QueueAnswer(MsgResult::Ok);
    WhenModalShows<EditStudentDialog>(check);
    Click(s.NameLabel("#D4"));
    EXPECT_EQ(s.w.tc.ReadFile("SessionData/L2401101000.csv").find("#D4"), std::string::npos);
    EXPECT_EQ(s.w.tc.messages.shown.back().text, "D4 records deleted from the log files.");
    for (int r = 1; r <= 6; ++r) EXPECT_NE(s.w.Text(Name("lblStudentName", r)), " #D4");
}

TEST(GridCommands, ScoringDialogKeepsItsSessionWhileTheHeaderRenamesAnother) {
    OpenWindow w;
    WritePagingCourse(w.tc, 3);
    w.Open(MainLayout::Normal);  // sessions 4..7 visible
    w.Find<QPushButton>(Name("cmdEdit", 0))->click();  // session 4
    auto* dialog = w.window->findChild<SetSessionScoringDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    // The scoring dialog is made active before its first box gets 5 and focus moves on to the next
    // box as Tab would.
    dialog->findChild<QLineEdit*>("txtPoints_0")->setText("5");
    dialog->findChild<QLineEdit*>("txtPoints_0")->setFocus(Qt::TabFocusReason);
    dialog->findChild<QLineEdit*>("txtPoints_1")->setFocus(Qt::TabFocusReason);

    // Renaming session 6 loads it into the shared tables and retargets the current session.
    WhenModalShows<EditSessionDialog>([](EditSessionDialog* d) {
        In<QLineEdit>(d, "txtSessionName")->setText("Renamed");
        d->cmdSave_Click();
    });
    // Header 14 = 7 × 2 is column 2, session 6. Renaming it makes 6 the current session.
    Click(w.Label(Name("lblSession", 14)));
    EXPECT_EQ(w.tc.course.CurrentSession, 6);

    // Set still writes the 5 into session 4's file, while session 6's file keeps 1 and gains the
    // new name; the grid shows both, with 11 as the first row's total.
    dialog->cmdSet_Click();
    EXPECT_NE(w.tc.ReadFile("SessionData/L2401141000.csv").find("Response A,    ,   , 3 , 5 ,"), std::string::npos);
    const std::string renamed = w.tc.ReadFile("SessionData/L2401161000.csv");
    EXPECT_NE(renamed.find("\"Renamed\""), std::string::npos);
    EXPECT_NE(renamed.find("Response A,    ,   , 3 , 1 ,"), std::string::npos);
    EXPECT_EQ(w.Text(Name("lblSession", 1)), "5");   // session 4, first row
    EXPECT_EQ(w.Text(Name("lblSession", 15)), "1");  // session 6 unchanged
    EXPECT_EQ(w.Text(Name("lblTotal", 1)), "11");
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// Captions and buttons of a dialog show whole.
void ExpectTextsFit(QWidget* dialog) {
    // Every named, non-hidden child must lie inside the dialog. A label's text width in its own
    // font must fit its contents rect, and a button needs 8 pixels beyond its text width.
    for (QWidget* c : dialog->findChildren<QWidget*>()) {
        if (c->isHidden() || c->objectName().isEmpty()) continue;
        EXPECT_TRUE(dialog->rect().contains(c->geometry())) << c->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(c))
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << label->objectName().toStdString();
        if (auto* button = qobject_cast<QPushButton*>(c))
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->width())
                << button->objectName().toStdString();
    }
}

// The student dialog is checked in both modes ("S300" and an empty ID, at row 3) after
// RemoteID.csv is loaded and the General system is chosen. The session dialog is checked in both
// layouts.
TEST(EditDialogs, TextsFitInBothModesAndLayouts) {
    TestCourse tc;
    CopyTree(fs::path(VELMORA_TEST_DATA) / "students", tc.dir.path());
    LoadRemoteIDFile(tc.course, tc.course.CourseFile("SessionData/RemoteID.csv"));
    SelectCourseSystem(tc.course, "General");
    for (const char* student : {"S300", ""}) {
        EditStudentDialog dialog(tc.course);
        dialog.SetRow(3, student, "Unregistered");
        dialog.show();
        ExpectTextsFit(&dialog);
    }
    for (bool highDpi : {false, true}) {
        EditSessionDialog dialog(tc.course, nullptr, highDpi);
        dialog.SetSession("L2401101000.csv", "Lab");
        dialog.show();
        ExpectTextsFit(&dialog);
    }
}

}  // namespace
}  // namespace velmora::test
