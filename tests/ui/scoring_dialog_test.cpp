// The scoring dialog opened from "Set Scores": the question view in both layouts, the edits
// through its controls, "Set and Close", Cancel, the images and the help panel.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/Gradebook.h"
#include "gradebook/StudentEdit.h"
#include "scoring/ui/ChartWindow.h"
#include "scoring/ui/ScoringDialogLayout.h"
#include "scoring/ui/SetSessionScoringDialog.h"
#include "tests/ui/main_window_fixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(VELMORA_TEST_DATA) / "scoring";
constexpr const char* kReview = "L0812011405.csv";
constexpr const char* kQuiz = "L0812031000.csv";

// Builds a left-button mouse event at local point (3, 3), with the matching global point so that
// handlers reading either one agree. For a release the button state is NoButton, because the
// button has just come up; for a press it stays LeftButton. sendEvent delivers it synchronously,
// so the handler has run before this returns and no event loop is needed.
void SendMouse(QWidget* widget, QEvent::Type type) {
    QMouseEvent event(type, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The main window on the two fixture sessions, and the scoring dialog opened from it.
struct ScoringWindow {
    // The open main window and its TestCourse. The dialog is not created here: it is looked up
    // among the window's children after each "Set Scores" click.
    OpenWindow w;
    // A QPointer turns null once the dialog is destroyed. The Cancel test relies on this after it
    // flushes the deferred deletes.
    QPointer<SetSessionScoringDialog> dialog;

    // The files are copied into SessionData.
    explicit ScoringWindow(MainLayout layout = MainLayout::Normal, const std::string& config = "",
                           const std::vector<fs::path>& files = {kData / kReview, kData / kQuiz}) {
        // Each file is copied under its own file name. The default list gives the course two
        // sessions, so session 1 is kReview and session 2 is kQuiz.
        for (const fs::path& file : files)
            w.tc.WriteFile("SessionData/" + file.filename().string(), ReadBytes(file));
        // The CourseName row always comes first. The config argument appends more rows in the same
        // quoted, CRLF-ended form, such as the PerformanceAnyChoice rows of the correct-answer
        // tests; the empty default adds nothing.
        w.tc.WriteFile("SessionData/Config.csv",
                       "\"CourseName\" ,\"Coastal Ecology 214 - Fall 2024\" ,\"\"\r\n" + config);
        // Opening comes after all the writes, so the window's first load sees the copied sessions
        // and the config.
        w.Open(layout);
    }
    TestCourse& tc() { return w.tc; }
    // Clicks the session column's "cmdEdit" button, then looks the dialog up again instead of
    // keeping the old pointer. After "Set and Close" the same hidden window is found again. After
    // Cancel a new one is found. If no dialog exists, null is returned.
    SetSessionScoringDialog* SetScores(int column) {
        w.Find<QPushButton>(Name("cmdEdit", column))->click();
        dialog = w.window->findChild<SetSessionScoringDialog*>();
        return dialog;
    }
    template <typename T = QWidget>
    T* Get(const QString& name) const {
        T* found = dialog->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QString Text(const QString& name) const {
        // Tries a label, then a line edit, then a push button of that name. A name that matches
        // none of them gives "<missing>", so a comparison fails with a readable value.
        if (auto* label = dialog->findChild<QLabel*>(name)) return label->text();
        if (auto* box = dialog->findChild<QLineEdit*>(name)) return box->text();
        if (auto* button = dialog->findChild<QPushButton*>(name)) return button->text();
        return QStringLiteral("<missing>");
    }
    QLineEdit* Box(const QString& name) const { return Get<QLineEdit>(name); }
    // The links react to the release alone, so no press is sent before it.
    void ClickLink(const char* name) { SendMouse(Get<QLabel>(QString::fromLatin1(name)), QEvent::MouseButtonRelease); }
    // Types into a box and moves the focus on with Tab, as the user does.
    void Enter(const QString& box, const QString& text, const QString& next) {
        // setText alone does not count as leaving the box. Nothing is checked until the focus
        // moves on to `next`. processEvents then delivers whatever the focus change queued, such
        // as the focus being handed back to a refused box.
        QLineEdit* edit = Box(box);
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(text);
        Box(next)->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void Activate() {
        // Focus changes reach widgets only in the active window, so a test that uses Enter calls
        // this first. Otherwise setFocus would just be recorded and no box would ever be checked.
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        QApplication::processEvents();
    }
};

TEST(ScoringDialog, OpensOnQuestionOneInBothLayouts) {
    // Both layouts must show the same values. Only the object name and the spacing of the
    // histogram caption differ.
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        const bool normal = layout == MainLayout::Normal;
        SCOPED_TRACE(normal ? "normal" : "120 DPI");
        ScoringWindow s(layout);
        ASSERT_NE(s.SetScores(0), nullptr);
        SetSessionScoringDialog* d = s.dialog;
        EXPECT_EQ(d->objectName(), normal ? "frmSetSessionScoring" : "frmSetScr_120DPI");
        EXPECT_EQ(d->windowTitle(), "Velmora - Set Scores");
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->isWindow());
        EXPECT_FALSE(d->isModal());
        EXPECT_TRUE(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(d->palette().color(QPalette::Window), QColor(Qt::white));
        // Opening column 0 makes session 1, the kReview file, the current session of the course.
        EXPECT_EQ(s.w.tc.course.CurrentSession, 1);
        EXPECT_EQ(s.w.tc.course.CurrentSessionFile, kReview);

        // The derived values follow from the counts, for example. Of 8 students, 3 and 5 give 37.5
        // % and 62.5 %, shown as 38 and 62, so a half rounds to the even neighbour. lblTotalPoints
        // 2.51 is lblTotalPerfPoints 2.01 plus participation .5. lblNonDeleted 3 is 4 questions
        // minus the 1 deleted.
        const std::vector<std::pair<const char*, const char*>> expected{
            {"lblSession", "Dec/01/2008"},      {"lblTime", "02:05 PM"},
            {"lblClass", "Coastal Ecology 2"},  {"lblStudents", "8"},
            {"lblAverage", "1.12"},             {"txtPointsAwarded", ".5"},
            {"txtMinResponses", "2"},           {"lblCurQuestionNo", "1"},
            {"lblTotQuestions", "4"},           {"lblDeleteNo", "1"},
            {"lblNonDeleted", "3"},             {"lblTotalPerfPoints", "2.01"},
            {"lblTotalPoints", "2.51"},
            {"txtQuestionName", "PHOTOSYNTHESIS"},
            {"txtPoints_0", "0"}, {"txtPoints_1", "1"}, {"txtPoints_4", "0"},
            {"lblNum_0", "3"},    {"lblNum_1", "5"},    {"lblNum_2", "0"},
            {"lblPer_0", "38"},   {"lblPer_1", "62"},   {"lblPer_3", "0"},
            {"txtPerfMaxPoints", ""},
            {"cmdViewScreenShot", "VIEW SCREENSHOT / IMAGE"},
            {"cmdHistogram", normal ? "VIEW HISTOGRAM  IMAGE" : "VIEW HISTOGRAM IMAGE"},
            {"cmdSet", "Set and Close"},        {"cmdCancel", "Cancel"},
        };
        for (const auto& [name, text] : expected) EXPECT_EQ(s.Text(name), QString::fromLatin1(text)) << name;
        // Index 2 of the six entries is question 1's stored answer; txtPoints_1 is the only points
        // box holding 1.
        EXPECT_EQ(s.Get<QComboBox>("cmbCorrect")->currentIndex(), 2);
        EXPECT_EQ(s.Get<QComboBox>("cmbCorrect")->count(), 6);
        EXPECT_FALSE(s.Get<QCheckBox>("chkTruncPerf")->isChecked());
        EXPECT_FALSE(s.Box("txtPerfMaxPoints")->isEnabled());
        EXPECT_TRUE(s.Get<QRadioButton>("OptNo")->isChecked());
        EXPECT_TRUE(s.Get<QLabel>("lblQuestionDelete")->isHidden());
        EXPECT_TRUE(s.Get<QLabel>("lblPrevious")->isEnabled());
        EXPECT_TRUE(s.Get<QLabel>("lblNext")->isEnabled());
        // The help panel starts hidden and is shown only by cmdHelp.
        EXPECT_TRUE(s.Get<QFrame>("PicHelp")->isHidden());
        // No screenshot in this course: both image buttons are off.
        EXPECT_FALSE(s.Get<QPushButton>("cmdViewScreenShot")->isEnabled());
        EXPECT_FALSE(s.Get<QPushButton>("cmdHistogram")->isEnabled());
        EXPECT_TRUE(s.tc().messages.shown.empty());
    }
}

TEST(ScoringDialog, FractionalTotalsReadTheSameInBothLayouts) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        ScoringWindow s(layout);
        s.SetScores(0);
        s.Activate();
        // Participation 1, and B of question 1 worth 4.495 beside the 1.005 of question 2.
        s.Enter("txtPointsAwarded", "1", "txtPoints_0");
        s.Enter("txtPoints_1", "4.495", "txtPoints_2");
        EXPECT_EQ(s.Text("lblTotalPerfPoints").toStdString(), "5.50");
        EXPECT_EQ(s.Text("lblTotalPoints").toStdString(), "6.50");
        // The totals cover the whole session, so moving to question 2 must leave them exactly as
        // they were.
        s.ClickLink("lblNext");
        EXPECT_EQ(s.Text("lblTotalPerfPoints").toStdString(), "5.50");
        EXPECT_EQ(s.Text("lblTotalPoints").toStdString(), "6.50");
    }
}

TEST(ScoringDialog, QuestionStatesWhileMovingThrough) {
    ScoringWindow s;
    s.SetScores(0);
    // Two clicks reach question 3, the one the file marks as deleted.
    s.ClickLink("lblNext");
    s.ClickLink("lblNext");
    // Question 3 is deleted in the file.
    EXPECT_EQ(s.Text("lblCurQuestionNo"), "3");
    EXPECT_EQ(s.Text("txtQuestionName"), "Deleted :- 'Q3'");
    EXPECT_FALSE(s.Box("txtQuestionName")->isEnabled());
    EXPECT_FALSE(s.Box("txtPoints_0")->isEnabled());
    EXPECT_FALSE(s.Get<QComboBox>("cmbCorrect")->isEnabled());
    EXPECT_FALSE(s.Get<QCheckBox>("chkTruncPerf")->isEnabled());
    EXPECT_TRUE(s.Box("txtPointsAwarded")->isEnabled());
    EXPECT_TRUE(s.Get<QRadioButton>("OptYes")->isChecked());
    EXPECT_EQ(s.Text("lblQuestionDelete"), "Question Deleted");
    EXPECT_FALSE(s.Get<QLabel>("lblQuestionDelete")->isHidden());
    // The count of 4 is kept on a deleted question while its percentage reads 0.
    EXPECT_EQ(s.Text("lblNum_0"), "4");
    EXPECT_EQ(s.Text("lblPer_0"), "0");

    s.ClickLink("lblNext");  // question 4: anonymous polling
    EXPECT_EQ(s.Text("lblQuestionDelete"), "Anonymous Polling Question");
    EXPECT_FALSE(s.Get<QLabel>("lblQuestionDelete")->isHidden());
    EXPECT_EQ(s.Get<QComboBox>("cmbCorrect")->currentIndex(), 0);
    EXPECT_FALSE(s.Get<QComboBox>("cmbCorrect")->isEnabled());
    EXPECT_TRUE(s.Box("txtPoints_0")->isReadOnly());
    EXPECT_TRUE(s.Get<QRadioButton>("OptNo")->isChecked());

    // Next at the last question keeps question 4. Only the link colour shows that the end was
    // reached.
    s.ClickLink("lblNext");  // past the end: stays, "Next" turns &H000002
    EXPECT_EQ(s.Text("lblCurQuestionNo"), "4");
    EXPECT_EQ(s.Get<QLabel>("lblNext")->palette().color(QPalette::WindowText), QColor(2, 0, 0));
    EXPECT_EQ(s.Get<QLabel>("lblPrevious")->palette().color(QPalette::WindowText), QColor(0, 128, 0));

    // Going back must undo the anonymous state: the list moves to index 1 and Next turns green
    // again.
    s.ClickLink("lblPrevious");  // the deleted question after the anonymous one
    EXPECT_EQ(s.Text("lblQuestionDelete"), "Question Deleted");
    EXPECT_EQ(s.Get<QComboBox>("cmbCorrect")->currentIndex(), 1);
    EXPECT_EQ(s.Get<QLabel>("lblNext")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    s.ClickLink("lblPrevious");
    // Question 2 must not keep the read-only points of question 4, or its points could no longer
    // be edited.
    EXPECT_FALSE(s.Box("txtPoints_0")->isReadOnly());
    EXPECT_TRUE(s.Get<QLabel>("lblQuestionDelete")->isHidden());
    EXPECT_EQ(s.Text("txtQuestionName"), "DONT PANIC");
}

TEST(ScoringDialog, BoxesAreCheckedWhenTheFocusLeavesThem) {
    ScoringWindow s;
    s.SetScores(0);
    s.Activate();
    // Raising B from 1 to 3 adds 2, so the total goes from 2.01 to 4.01 as soon as the focus
    // leaves the box.
    s.Enter("txtPoints_1", "3", "txtPoints_2");
    EXPECT_EQ(s.Text("txtPoints_1"), "3");
    EXPECT_EQ(s.Text("lblTotalPerfPoints"), "4.01");  // refreshed at once
    EXPECT_TRUE(s.tc().messages.shown.empty());

    // A non-number raises one box and restores the last accepted value, 3, not the value the file
    // holds.
    s.Enter("txtPoints_1", "abc", "txtPoints_2");
    ASSERT_EQ(s.tc().messages.shown.size(), 1u);
    EXPECT_EQ(s.tc().messages.shown[0].text, "Must enter a numberic value for points ");
    EXPECT_EQ(s.Text("txtPoints_1"), "3");
    // The focus is handed back only after events are processed, so it is checked after this call.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), s.Box("txtPoints_1"));  // the focus came back

    // The cap: ticking gives the box the focus; an empty box unticks it again.
    s.Get<QCheckBox>("chkTruncPerf")->setFocus(Qt::MouseFocusReason);  // a click takes the focus first
    s.Get<QCheckBox>("chkTruncPerf")->click();
    EXPECT_TRUE(s.Box("txtPerfMaxPoints")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), s.Box("txtPerfMaxPoints"));
    // A cap of 2 cuts the 4.01 total down to 2.00.
    s.Enter("txtPerfMaxPoints", "2", "txtPoints_0");
    EXPECT_EQ(s.Text("lblTotalPerfPoints"), "2.00");
    EXPECT_TRUE(s.Get<QCheckBox>("chkTruncPerf")->isChecked());
    // Emptying the cap box removes the cap: the tick goes off and the box is disabled again.
    s.Enter("txtPerfMaxPoints", "", "txtPoints_0");
    EXPECT_FALSE(s.Get<QCheckBox>("chkTruncPerf")->isChecked());
    EXPECT_FALSE(s.Box("txtPerfMaxPoints")->isEnabled());

    // The refused minimum of 9 raises a box titled "Velmora", and the value goes back to 2 with
    // the focus returned.
    s.Enter("txtMinResponses", "9", "txtPoints_0");
    EXPECT_EQ(s.tc().messages.shown.back().title, "Velmora");
    EXPECT_EQ(s.Text("txtMinResponses"), "2");
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), s.Box("txtMinResponses"));

    const std::size_t shown = s.tc().messages.shown.size();
    // Participation is restored without any box, and in the plain "0.5" form rather than the ".5"
    // first shown, so the message count must stay the same.
    s.Enter("txtPointsAwarded", "lots", "txtPoints_0");
    EXPECT_EQ(s.Text("txtPointsAwarded"), "0.5");  // silently put back, in the plain form
    EXPECT_EQ(s.tc().messages.shown.size(), shown);
}

TEST(ScoringDialog, TypedValuesAreDroppedByPreviousAndNext) {
    ScoringWindow s;
    s.SetScores(0);
    s.Activate();
    // The value is typed but the focus never leaves the box, so the Next click that follows must
    // drop it.
    s.Box("txtPoints_1")->setFocus(Qt::TabFocusReason);
    s.Box("txtPoints_1")->setText("9");
    s.ClickLink("lblNext");
    EXPECT_EQ(s.Text("lblCurQuestionNo"), "2");
    s.ClickLink("lblPrevious");
    // Question 1 shows the file's 1 again, not the typed 9, and no message is raised.
    EXPECT_EQ(s.Text("txtPoints_1"), "1");
    EXPECT_TRUE(s.tc().messages.shown.empty());
}

TEST(ScoringDialog, CorrectAnswerDeleteAndRestoreThroughTheControls) {
    ScoringWindow s(MainLayout::Normal, "\"PerformanceAnyChoice\" ,\"1\" ,\"\"\r\n\"PerformanceCorrectChoice\" ,\"2\" ,\"\"\r\n");
    s.SetScores(0);
    QComboBox* correct = s.Get<QComboBox>("cmbCorrect");
    // setCurrentIndex does not emit activated, since Qt sends that signal only for a user's
    // choice. The signal is therefore emitted by hand to act as a click on C.
    correct->setCurrentIndex(3);
    emit correct->activated(3);
    // The points that come with C (1 for A, 3 for C) are those the dialog sets under this test's
    // two config rows, replacing question 1's 0 and 1.
    EXPECT_EQ(s.Text("txtPoints_0"), "1");
    EXPECT_EQ(s.Text("txtPoints_2"), "3");

    // Deleting asks first, with a box titled "Deleting a Question". The name is then wrapped as
    // deleted and the non-deleted count drops from 3 to 2. Restoring reverses both changes.
    s.Get<QRadioButton>("OptYes")->click();
    EXPECT_EQ(s.tc().messages.shown.back().title, "Deleting a Question");
    EXPECT_EQ(s.Text("txtQuestionName"), "Deleted :- 'PHOTOSYNTHESIS'");
    EXPECT_EQ(s.Text("lblNonDeleted"), "2");
    s.Get<QRadioButton>("OptNo")->click();
    EXPECT_EQ(s.tc().messages.shown.back().title, "Restoring a Question");
    EXPECT_EQ(s.Text("txtQuestionName"), "PHOTOSYNTHESIS");
    EXPECT_EQ(s.Text("lblNonDeleted"), "3");
}

TEST(ScoringDialog, OnlyAClickOrAKeyChoosesTheCorrectAnswer) {
    ScoringWindow s(MainLayout::Normal, "\"PerformanceAnyChoice\" ,\"1\" ,\"\"\r\n\"PerformanceCorrectChoice\" ,\"2\" ,\"\"\r\n");
    s.SetScores(0);
    s.Activate();
    // Typed points for A, so that any change of answer would be seen when the default points
    // overwrite them.
    s.Enter("txtPoints_0", "4", "txtPoints_1");  // points typed for A
    QComboBox* correct = s.Get<QComboBox>("cmbCorrect");
    ASSERT_EQ(correct->currentIndex(), 2);

    // Wheel notches both ways with the pointer resting on the list.
    const QPointF at(correct->width() / 2.0, correct->height() / 2.0);
    // Three wheel notches with the pointer on an unfocused list. They must change neither the
    // answer nor the points, and must not take the focus.
    for (int delta : {-120, 120, -120}) {
        QWheelEvent wheel(at, correct->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(correct, &wheel);
    }
    EXPECT_EQ(correct->currentIndex(), 2);
    EXPECT_EQ(s.Text("txtPoints_0"), "4");
    EXPECT_EQ(s.Text("txtPoints_1"), "1");
    EXPECT_NE(QApplication::focusWidget(), correct);

    // A key on the focused list is a choice: C, with the default points.
    correct->setFocus(Qt::TabFocusReason);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Down on the focused list is a real choice, from index 2 to 3. The defaults of C replace the
    // typed 4.
    QApplication::sendEvent(correct, &down);
    EXPECT_EQ(correct->currentIndex(), 3);
    EXPECT_EQ(s.Text("txtPoints_0"), "1");
    EXPECT_EQ(s.Text("txtPoints_2"), "3");
}

TEST(ScoringDialog, SetAndCloseAfterARemoteWasRemovedKeepsItsVotesAway) {
    const fs::path registered = kData / "registered";
    ScoringWindow s(MainLayout::Normal, "", {registered / "L0812051000.csv", registered / "RemoteID.csv"});
    // The file as the program writes it.
    ASSERT_TRUE(UpdateLectures(s.tc().course, LectureUpdate::RewriteOnly()));
    s.SetScores(0);
    s.Activate();
    // B is worth 1 in this session before the remote is moved.
    s.Enter("txtPoints_1", "1", "txtPoints_2");
    // The student dialog takes R1 from S1 while the scoring window stays open.
    ASSERT_TRUE(RemoveStudentRemote(s.tc().course, "R1", "S1", ""));
    s.Get<QPushButton>("cmdSet")->click();

    EXPECT_TRUE(s.tc().messages.shown.empty());
    const std::string file = s.tc().ReadFile("SessionData/L0812051000.csv");
    // R1's votes are written as "#R1", worth 2, and S1 appears nowhere in the file.
    EXPECT_NE(file.find("\r\n#R1, , 2 ,"), std::string::npos) << file;
    EXPECT_EQ(file.find("S1"), std::string::npos) << file;
    std::map<QString, QString> grid;  // the shown rows: name, points in the session
    // Rows 1 to 6 of the grid are read into a map keyed by trimmed name, so the checks do not
    // depend on row order.
    for (int r = 1; r <= 6; ++r) grid[s.w.Text(Name("lblStudentName", r)).trimmed()] = s.w.Text(Name("lblSession", r));
    EXPECT_EQ(grid[QStringLiteral("S1")], "Ab");
    EXPECT_EQ(grid[QStringLiteral("#R1")], "2");
    EXPECT_EQ(grid[QStringLiteral("#R3")], "1");
}

TEST(ScoringDialog, SetAndCloseWritesTheFileAndRedrawsTheGrid) {
    ScoringWindow s;
    s.SetScores(0);
    s.Activate();
    // B goes from 1 to 2, one more point for each student who answered B.
    s.Enter("txtPoints_1", "2", "txtPoints_2");
    // Row 4 of the grid is S4, 1.5 points in the session before.
    EXPECT_EQ(s.w.Text(Name("lblSession", 4)), "1.5");
    s.Get<QPushButton>("cmdSet")->click();
    EXPECT_FALSE(s.dialog.isNull());
    EXPECT_FALSE(s.dialog->isVisible());
    EXPECT_EQ(s.tc().ReadFile(std::string("SessionData/") + kReview), ReadBytes(kData / "L0812011405_set.csv"));
    // S4 goes from 1.5 to 2.5, in the session column and in the total alike.
    EXPECT_EQ(s.w.Text(Name("lblSession", 4)), "2.5");
    EXPECT_EQ(s.w.Text(Name("lblTotal", 4)), "2.5");

    // Opening again shows the same window at question 1, with the file's values.
    s.ClickLink("lblNext");
    SetSessionScoringDialog* before = s.dialog;
    // The same object comes back: "Set and Close" hides the window without deleting it.
    EXPECT_EQ(s.SetScores(0), before);
    EXPECT_TRUE(s.dialog->isVisible());
    EXPECT_EQ(s.Text("lblCurQuestionNo"), "1");
    EXPECT_EQ(s.Text("txtPoints_1"), "2");
}

TEST(ScoringDialog, CancelWritesNothingAndEndsTheWindow) {
    ScoringWindow s;
    s.SetScores(0);
    s.Activate();
    s.Enter("txtPoints_1", "7", "txtPoints_2");
    s.Get<QPushButton>("cmdCancel")->click();
    // Cancel schedules the deletion. Flushing the deferred deletes is needed before the QPointer
    // reads null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.dialog.isNull());
    // The course copy must still match the fixture byte for byte, and the grid must keep 1.5.
    EXPECT_EQ(s.tc().ReadFile(std::string("SessionData/") + kReview), ReadBytes(kData / kReview));
    EXPECT_EQ(s.w.Text(Name("lblSession", 4)), "1.5");
    // The next opening makes a new window and shows the file's values.
    ASSERT_NE(s.SetScores(0), nullptr);
    EXPECT_EQ(s.Text("txtPoints_1"), "1");
    // A session of one question: the links are off, also on a window that outlived a larger one.
    s.SetScores(1);
    EXPECT_FALSE(s.Get<QLabel>("lblNext")->isEnabled());
    EXPECT_FALSE(s.Get<QLabel>("lblPrevious")->isEnabled());
    // Returning to the larger session turns them back on. The link state is set on each opening,
    // not once when the window is made.
    s.SetScores(0);
    EXPECT_TRUE(s.Get<QLabel>("lblNext")->isEnabled());
}

// A small JPEG picture of the given size.
void WriteJpeg(const fs::path& path, int width, int height) {
    // ASSERT_TRUE in this helper ends only the helper on failure. The calling test goes on, with
    // the missing image caught by its own checks.
    fs::create_directories(path.parent_path());
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), "JPG"));
}

TEST(ScoringDialog, ScreenshotsAndChartsFoundInAnyCase) {
    ScoringWindow s;
    const fs::path images = s.tc().dir.path() / "Images";
    // File names differ in case, both in the stem and in the extension. The lookup must find each
    // of them regardless of case.
    WriteJpeg(images / "l0812011405_q1.JPG", 320, 240);  // no chart for question 1
    WriteJpeg(images / "L0812011405_C2.jpg", 60, 40);    // a chart without a screenshot
    WriteJpeg(images / "L0812011405_Q3.jpg", 320, 240);
    WriteJpeg(images / "L0812011405_c3.jpg", 90, 60);
    // A file with the screenshot's name that Qt cannot read as an image.
    s.tc().WriteFile("Images/L0812011405_Q4.jpg", "not a picture");
    s.SetScores(0);

    QPushButton* view = s.Get<QPushButton>("cmdViewScreenShot");
    QPushButton* chart = s.Get<QPushButton>("cmdHistogram");
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(chart->isEnabled());
    // The shown screenshot covers the participation box, as the layout test checks, so that box is
    // hidden while the image is shown.
    view->click();
    EXPECT_FALSE(s.Get<QLabel>("Image1")->isHidden());
    EXPECT_EQ(view->text(), "HIDE SCREENSHOT");
    EXPECT_TRUE(s.Box("txtPointsAwarded")->isHidden());

    // Leaving the question hides the image, restores the button caption and shows the
    // participation box again.
    s.ClickLink("lblNext");  // no screenshot: both off, even with a chart
    EXPECT_FALSE(view->isEnabled());
    EXPECT_FALSE(chart->isEnabled());
    EXPECT_TRUE(s.Get<QLabel>("Image1")->isHidden());
    EXPECT_EQ(view->text(), "VIEW SCREENSHOT / IMAGE");
    EXPECT_FALSE(s.Box("txtPointsAwarded")->isHidden());

    s.ClickLink("lblNext");
    EXPECT_TRUE(view->isEnabled());
    EXPECT_TRUE(chart->isEnabled());
    EXPECT_TRUE(s.Get<QLabel>("Image1")->isHidden());  // the shown state is kept, not reset
    chart->click();
    // findChild under the main window finds nothing, so the chart window is searched for among the
    // top-level widgets.
    ChartWindow* window = s.w.window->findChild<ChartWindow*>();
    EXPECT_EQ(window, nullptr);  // a window of its own, not a child of anything
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<ChartWindow*>(top)) window = found;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "frmViewHistogram");
    EXPECT_EQ(window->windowTitle(), "View histogram screen shot");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The window is the 90 × 60 chart plus 33 in each direction, with the picture placed at (8,
    // 8).
    EXPECT_EQ(window->size(), QSize(90 + 33, 60 + 33));
    EXPECT_EQ(window->findChild<QLabel*>("Image1")->pos(), QPoint(8, 8));

    // The unreadable Q4 file turns the button off and raises no message.
    s.ClickLink("lblNext");  // a screenshot file that is no picture counts as missing
    EXPECT_FALSE(view->isEnabled());
    EXPECT_TRUE(s.tc().messages.shown.empty());

    // The chart window stays when the dialog ends.
    s.Get<QPushButton>("cmdCancel")->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->isVisible());
    window->close();
}

TEST(ScoringDialog, HelpLeavesOnlyCancelHelpAndThePanel) {
    ScoringWindow s;
    s.SetScores(0);
    s.ClickLink("lblNext");
    s.ClickLink("lblNext");  // the deleted question
    // Help is opened on the deleted question, so the state restored afterwards is that of a
    // deleted question.
    s.Get<QPushButton>("cmdHelp")->click();
    EXPECT_FALSE(s.Get<QFrame>("PicHelp")->isHidden());
    // Every named child is checked. Only Cancel, Help, the panel and its captions may stay
    // enabled.
    for (QWidget* c : s.dialog->findChildren<QWidget*>()) {
        const QString name = c->objectName();
        // Lines are decoration, not controls.
        if (name.isEmpty() || name.startsWith("qt_") || name.startsWith("Line")) continue;
        const bool usable = name == "cmdCancel" || name == "cmdHelp" || name == "PicHelp" ||
                            name.startsWith("LblHelpCaption_");
        EXPECT_EQ(c->isEnabled(), usable) << name.toStdString();
    }
    s.Get<QPushButton>("cmdHelp")->click();
    EXPECT_TRUE(s.Get<QFrame>("PicHelp")->isHidden());
    EXPECT_TRUE(s.Get<QPushButton>("cmdSet")->isEnabled());
    // Closing help refreshes the question, so the points of the deleted question are disabled
    // again. Re-enabling every control would be wrong here.
    EXPECT_FALSE(s.Box("txtPoints_0")->isEnabled());  // the refresh disables them again
    EXPECT_TRUE(s.Get<QRadioButton>("OptNo")->isEnabled());
}

TEST(ScoringDialog, EveryTextFitsItsBoxInBothLayouts) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        ScoringWindow s(layout);
        s.SetScores(0);
        SetSessionScoringDialog* d = s.dialog;
        // The widest values the labels take: the deleted-question notice, a long date.
        s.Get<QLabel>("lblQuestionDelete")->setText("Anonymous Polling Question");
        s.Get<QLabel>("lblSession")->setText("Sep/30/2008");
        s.Get<QLabel>("lblTotalPerfPoints")->setText("1000.00");
        for (QWidget* c : d->findChildren<QWidget*>()) {
            const QString name = c->objectName();
            // Only direct children are checked here. The options inside Frame2 and the captions
            // inside PicHelp are checked below against their own parent.
            if (name.isEmpty() || name.startsWith("qt_") || c->parentWidget() != d) continue;
            EXPECT_TRUE(d->rect().contains(c->geometry())) << name.toStdString() << " leaves the dialog";
            if (auto* label = qobject_cast<QLabel*>(c)) {
                if (label->wordWrap()) {
                    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name.toStdString();
                } else if (!label->text().isEmpty()) {
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                        << name.toStdString() << ": " << label->text().toStdString();
                }
            } else if (auto* button = qobject_cast<QPushButton*>(c)) {
                // The 8 leaves room for the button's frame around the text.
                EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->width())
                    << name.toStdString();
            } else if (qobject_cast<QCheckBox*>(c)) {
                // A check box's size hint includes its indicator, so the hint is compared rather
                // than the width of the text alone.
                EXPECT_LE(c->sizeHint().width(), c->width()) << name.toStdString();
            }
        }
        for (const char* option : {"OptNo", "OptYes"}) {
            QWidget* c = s.Get<QWidget>(option);
            EXPECT_LE(c->sizeHint().width(), c->width()) << option;
            // Both rectangles are in Frame2's coordinates, since the option's geometry is relative
            // to its parent.
            EXPECT_TRUE(s.Get<QGroupBox>("Frame2")->rect().contains(c->geometry())) << option;
        }
        // The help captions lie inside the panel, each tall enough for its text.
        QFrame* help = s.Get<QFrame>("PicHelp");
        for (QLabel* caption : help->findChildren<QLabel*>()) {
            EXPECT_TRUE(help->rect().contains(caption->geometry())) << caption->objectName().toStdString();
            if (caption->wordWrap())
                EXPECT_LE(caption->heightForWidth(caption->width()), caption->height())
                    << caption->objectName().toStdString();
            else
                EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width())
                    << caption->objectName().toStdString();
        }
        // The screenshot area lies over the participation points box.
        EXPECT_TRUE(s.Get<QLabel>("Image1")->geometry().contains(s.Box("txtPointsAwarded")->geometry()));
        // Image1 covers the participation box, which is why that box is hidden while a screenshot
        // shows. It must not cover the minimum-responses box, which stays in use.
        EXPECT_FALSE(s.Get<QLabel>("Image1")->geometry().intersects(s.Box("txtMinResponses")->geometry()));
    }
}

}  // namespace
}  // namespace velmora::test
