// The review of unregistered remotes and students: the remotes window (rows, paging, ticks,
// deleting votes), its filter dialog, the students window with its exports, the balloon tips,
// and the review as the main window's spectacles button runs it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/Gradebook.h"
#include "core/Roster.h"
#include "platform/qt/QtBalloonTip.h"
#include "registration/UnregisteredStudents.h"
#include "registration/ui/GhostRemoteFilterDialog.h"
#include "registration/ui/GhostRemoteWindow.h"
#include "registration/ui/UnregisteredReview.h"
#include "registration/ui/UnregisteredStudentsWindow.h"
#include "registration/ui/UnregisteredWindowParts.h"
#include "tests/support/FakeBalloonTips.h"
#include "tests/ui/main_window_fixture.h"

namespace velmora::test {
namespace {

// ---------------------------------------------------------------------------------------------
// Helpers

// Gradebook rows of n remotes R01, R02, ... (totals 1, 2, ...) over two sessions, after one
// registered student.
void FillRemotes(Course& course, int n) {
    // Two sessions, so each remote's average on screen is half its total; only the first session's
    // score is set below, which makes the total equal to i.
    course.SessionCount = 2;
    // The prefix increment puts each row in the slot just past the current count and grows the
    // count with it; the registered student S1 comes first, so it is never one of the unregistered
    // remotes the windows list.
    StudentRec& first = course.Students[static_cast<std::size_t>(++course.StudentCount)];
    first.StudentID = "S1";
    first.RemoteID = "A";
    for (int i = 1; i <= n; ++i) {
        StudentRec& row = course.Students[static_cast<std::size_t>(++course.StudentCount)];
        // Numbers under ten get a leading zero so every ID has two digits: i = 7 gives StudentID
        // "#R07" and RemoteID "R07", and i = 12 gives "#R12" and "R12".
        row.StudentID = std::string("#R") + (i < 10 ? "0" : "") + std::to_string(i);
        row.RemoteID = row.StudentID.substr(1);
        row.Score[0] = i;
    }
}

// Unregistered students S100, S101, ... with last names Last0, Last1, ..., all with the first name
// "First"; unlike Students, this array is filled from index 0.
void FillStudents(Course& course, int n) {
    for (int i = 0; i < n; ++i) {
        const std::string id = "S" + std::to_string(100 + i);
        course.UnregisteredStudents[static_cast<std::size_t>(i)] = {"Last" + std::to_string(i), "First", id,
                                                                    static_cast<int16_t>(i)};
    }
}

// Bundles a test course with fake balloon tips and points the services at the course's message,
// progress and cursor recorders, so each window under test reports into objects the test can read
// afterwards.
struct Review {
    TestCourse tc;
    FakeBalloonTips balloons;
    AppServices services;
    Review() {
        services.messages = &tc.messages;
        services.progress = &tc.progress;
        services.cursor = &tc.cursor;
        services.balloons = &balloons;
    }
};

// Column comes before row, and the cell is dereferenced without a check, so it must exist in the
// rows shown.
QString CellText(const ReviewRows& rows, int column, int row) { return rows.Cell(column, row)->text(); }

// Press and release are delivered with sendEvent, so the widget has handled both by the time this
// returns and no event loop has to run.
void SendKey(QWidget* widget, Qt::Key key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void TypeText(QWidget* widget, const QString& text) {
    // The key code uses the upper-case character because Qt's letter key codes have upper-case
    // values, while the event text keeps the typed case: 'a' arrives as Qt::Key_A with the text
    // "a".
    for (QChar c : text) SendKey(widget, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c));
}

// Polls the condition and runs the event loop in slices of up to 10 ms between checks, so timers
// such as a balloon's delay can fire; false once more than ms have passed without it coming true.
bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Steps run one after the other, each once the named window is the modal window on top. A
// script that stalls fails the test and hides every modal window, so no test hangs.
class ModalScript : public QObject {
public:
    using Action = std::function<void(QWidget*)>;
    // The name is compared with the top modal window's objectName; returning *this lets steps be
    // chained.
    ModalScript& Then(const char* window, Action action) {
        steps_.push_back({QString::fromLatin1(window), std::move(action)});
        return *this;
    }
    // Must be called before the code that opens the first modal window, because exec blocks the
    // test and only this timer, firing inside the dialog's own event loop, can run the steps; the
    // 10-second limit runs from here across all steps.
    void Start() {
        clock_.start();
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(5);
    }
    bool Finished() const { return steps_.empty(); }

private:
    struct Step {
        QString window;
        Action action;
    };
    // Once no steps are left the timer stops, so polling ends by itself after the last step.
    void Poll() {
        if (steps_.empty()) return timer_.stop();
        QWidget* top = QApplication::activeModalWidget();
        if (top && top->isVisible() && top->objectName() == steps_.front().window) {
            // The step is taken off the queue before its action runs because an action that clicks
            // a button may open another modal window, whose event loop calls Poll again before the
            // action returns; that nested call must already see the next step.
            Step step = std::move(steps_.front());
            steps_.pop_front();
            step.action(top);
            return;
        }
        // The limit counts from Start, not from the last step. Hiding each modal window ends its
        // exec loop, so the blocked click in the test returns and the test can report the failure.
        if (clock_.elapsed() > 10000) {
            ADD_FAILURE() << "the review never showed " << steps_.front().window.toStdString();
            steps_.clear();
            while (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
        }
    }
    std::deque<Step> steps_;
    QTimer timer_;
    QElapsedTimer clock_;
};

// findChild searches the whole tree under the window, not only direct children; a missing child
// records a failure naming it and returns null.
template <typename T = QWidget>
T* Child(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Every control lies inside its window and every fixed text fits its control.
void ExpectTextsFit(QWidget* window) {
    // Only direct children are checked. Buttons need the text width plus 16 and the font height
    // plus 6, labels must hold their text exactly, line edits need the font height plus 4, and
    // group boxes need the title width plus 16; Image1 is skipped.
    for (QWidget* c : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const std::string name = c->objectName().toStdString();
        if (c->objectName() == "Image1") continue;
        EXPECT_TRUE(window->rect().contains(c->geometry())) << name << " leaves the window";
        QString text;
        int margin = 0;
        if (auto* button = qobject_cast<QPushButton*>(c)) {
            text = button->text();
            margin = 16;
            const QFontMetrics fm(button->font());
            EXPECT_LE(fm.height() + 6, c->height()) << name;
            EXPECT_LE(fm.horizontalAdvance(text) + margin, c->width()) << name;
        } else if (auto* label = qobject_cast<QLabel*>(c)) {
            const QFontMetrics fm(label->font());
            EXPECT_LE(fm.horizontalAdvance(label->text()), c->width()) << name;
            EXPECT_LE(fm.height(), c->height()) << name;
        } else if (auto* box = qobject_cast<QLineEdit*>(c)) {
            const QFontMetrics fm(box->font());
            EXPECT_LE(fm.height() + 4, c->height()) << name;
        } else if (auto* frame = qobject_cast<QGroupBox*>(c)) {
            EXPECT_LE(QFontMetrics(frame->font()).horizontalAdvance(frame->title()) + 16, c->width()) << name;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The remotes window

TEST(GhostRemoteWindow, ShowsTenRowsAndPagesWithTheKeys) {
    // Twelve remotes give ten visible rows and a scroll bar whose value is the first entry shown,
    // from 0 to 12 - 10 = 2.
    Review r;
    FillRemotes(r.tc.course, 12);
    GhostRemoteWindow window(r.tc.course, r.services, nullptr);
    window.show();
    const ReviewRows& rows = window.Rows();

    EXPECT_EQ(window.windowTitle(), "View and Select Unregistered Quilloras to be deleted");
    EXPECT_EQ(window.RowCount(), 10);
    EXPECT_TRUE(window.VsScr()->isVisible());
    EXPECT_EQ(window.VsScr()->minimum(), 0);
    EXPECT_EQ(window.VsScr()->maximum(), 2);
    // Columns are row number, remote ID padded to eight characters, total, and average over the
    // two sessions, so R01 with total 1 shows an average of 0.5.
    EXPECT_EQ(CellText(rows, 0, 0), "1");
    EXPECT_EQ(CellText(rows, 1, 0), "00000R01");
    EXPECT_EQ(CellText(rows, 2, 0), "1");
    EXPECT_EQ(CellText(rows, 3, 0), "0.5");
    EXPECT_EQ(CellText(rows, 1, 9), "00000R10");
    // Controls are named with the row as a suffix, which is how the main-window tests below reach
    // them.
    EXPECT_EQ(window.findChild<QWidget*>("txtRemoteId_9")->objectName(), "txtRemoteId_9");

    // PageDown in any column: the last entries, focus on that column's last row.
    SendKey(rows.Cell(2, 3), Qt::Key_PageDown);
    // PageDown jumps straight to the maximum of 2, so row 0 shows entry 3 and row 9 shows R12,
    // whose average is 12 / 2 = 6; focus lands in the column the key was pressed in, on the last
    // row.
    EXPECT_EQ(window.VsScr()->value(), 2);
    EXPECT_EQ(CellText(rows, 0, 0), "3");
    EXPECT_EQ(CellText(rows, 1, 9), "00000R12");
    EXPECT_EQ(CellText(rows, 3, 9), "6");
    EXPECT_EQ(window.focusWidget(), rows.Cell(2, 9));

    // PageUp goes back to the first page and puts focus on row 0 of the column the key came from.
    SendKey(rows.Cell(0, 5), Qt::Key_PageUp);
    EXPECT_EQ(window.VsScr()->value(), 0);
    EXPECT_EQ(CellText(rows, 0, 0), "1");
    EXPECT_EQ(window.focusWidget(), rows.Cell(0, 0));

    // Other keys change nothing.
    SendKey(rows.Cell(1, 2), Qt::Key_Down);
    EXPECT_EQ(window.VsScr()->value(), 0);
}

TEST(GhostRemoteWindow, ScrollBarOnlyFromTenRemotes) {
    struct Case {
        int remotes;
        int rows;
        bool scrollBar;
        int maximum;
    };
    // Zero remotes still give one (empty) row; the bar appears from exactly ten remotes, and its
    // maximum is the remote count minus ten, never below 0. There is one check box per row.
    for (const Case& c : {Case{0, 1, false, 0}, Case{1, 1, false, 0}, Case{9, 9, false, 0}, Case{10, 10, true, 0},
                          Case{11, 10, true, 1}}) {
        Review r;
        FillRemotes(r.tc.course, c.remotes);
        GhostRemoteWindow window(r.tc.course, r.services, nullptr);
        EXPECT_EQ(window.RowCount(), c.rows) << c.remotes;
        // isVisibleTo is used because the window is never shown here, so plain isVisible would be
        // false for everything.
        EXPECT_EQ(window.VsScr()->isVisibleTo(&window), c.scrollBar) << c.remotes;
        EXPECT_EQ(window.VsScr()->maximum(), c.maximum) << c.remotes;
        EXPECT_EQ(window.findChildren<QCheckBox*>().size(), static_cast<qsizetype>(c.rows));
    }
}

TEST(GhostRemoteWindow, TicksLiveInTheListAcrossPages) {
    Review r;
    FillRemotes(r.tc.course, 12);
    GhostRemoteWindow window(r.tc.course, r.services, nullptr);

    // A tick is stored in the list entry, not in the check box: entry 0 is R01, and the registered
    // student never takes an entry.
    window.ChkSelect(0)->click();
    EXPECT_TRUE(window.List().GhostRemotes[0].Selected);
    // With the bar at 2, row r shows entry r + 2, so row 0 holds entry 2 and row 9 holds entry 11.
    window.VsScr()->setValue(2);
    EXPECT_FALSE(window.ChkSelect(0)->isChecked());  // entry 2 shows in row 0
    window.ChkSelect(9)->click();                    // entry 11
    EXPECT_TRUE(window.List().GhostRemotes[11].Selected);
    window.VsScr()->setValue(0);
    // Scrolling back redraws the boxes from the list, so entry 0's tick returns and entry 11's is
    // no longer on screen.
    EXPECT_TRUE(window.ChkSelect(0)->isChecked());
    EXPECT_FALSE(window.ChkSelect(9)->isChecked());
    EXPECT_EQ(CountSelectedGhosts(window.List()), 2);

    window.ChkSelect(0)->click();  // untick
    EXPECT_FALSE(window.List().GhostRemotes[0].Selected);

    // Select All and Unselect All change all twelve entries, including the ones off the page.
    Child<QPushButton>(&window, "CmdSelectAll")->click();
    EXPECT_EQ(CountSelectedGhosts(window.List()), 12);
    EXPECT_TRUE(window.ChkSelect(4)->isChecked());
    Child<QPushButton>(&window, "CmdUnSelectAll")->click();
    EXPECT_EQ(CountSelectedGhosts(window.List()), 0);
    EXPECT_FALSE(window.ChkSelect(4)->isChecked());
}

TEST(GhostRemoteWindow, NoRemoteLeavesOneEmptyRowAndOnlyTheStudentsButton) {
    // Runs once with no unregistered students and once with two; every button but the students one
    // is disabled, and that one is enabled only when there are students to show.
    for (int students : {0, 2}) {
        Review r;
        FillRemotes(r.tc.course, 0);
        FillStudents(r.tc.course, students);
        GhostRemoteWindow window(r.tc.course, r.services, nullptr);
        EXPECT_EQ(window.RowCount(), 1);
        EXPECT_TRUE(window.Rows().Cell(1, 0)->text().isEmpty());
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            const bool studentsButton = button->objectName() == "CmdUnRegisteredStudents";
            EXPECT_EQ(button->isEnabled(), studentsButton && students > 0) << button->objectName().toStdString();
        }
        // A tick on the empty row is taken back at once.
        window.ChkSelect(0)->click();
        EXPECT_FALSE(window.ChkSelect(0)->isChecked());
        EXPECT_EQ(CountSelectedGhosts(window.List()), 0);
    }
}

// The window owns four balloons while it exists; once the inner scope destroys it, the count must
// fall to 0.
TEST(GhostRemoteWindow, CarriesFourInformationBalloonsThatGoWithIt) {
    Review r;
    FillRemotes(r.tc.course, 1);
    {
        GhostRemoteWindow window(r.tc.course, r.services, nullptr);
        ASSERT_EQ(r.balloons.Alive(), 4);
        struct Expected {
            const char* control;
            const char* title;
            const char* text;
        };
        const Expected expected[] = {
            {"CmdRemote", "Remote Id",
             "The clicker ID is a unique series of numbers located on the back of each Quillora remote."},
            {"CmdTotal", "Total", "Total points earned via Quillora polling"},
            {"CmdAvg", "Average", "Average points earned via Quillora polling."},
        };
        for (const Expected& e : expected) {
            const FakeBalloonTips::Tip* tip = r.balloons.TipOf(TipControlOf(Child(&window, e.control)));
            ASSERT_NE(tip, nullptr) << e.control;
            EXPECT_EQ(tip->title, e.title);
            EXPECT_EQ(tip->text, e.text);
            EXPECT_EQ(tip->icon, kTipIconInformation);
            EXPECT_EQ(tip->style, kTipStyleBalloon);
            EXPECT_EQ(tip->visibleMs, 31000);
        }
        const FakeBalloonTips::Tip* help = r.balloons.TipOf(TipControlOf(Child(&window, "FrmHelp")));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->title, "Unregistered Razaraz(s)");
        const std::string& text = help->text;
        // rfind starting at position 0 can only match at the very start, so this checks that the
        // help text begins with this prefix.
        EXPECT_EQ(text.rfind("Here, you will find a list of clickers that have yet to be registered to a student in "
                             "your course roster.\r\nSome of these clicker IDs (also known as \"Remote ID\") may be "
                             "tied to students who are no longer in the course.\r\n",
                             0),
                  0u);
        EXPECT_NE(text.find("(Example: from an adjacent classroom inadvertently votes on your frequency).\r\n\r\nFrom"),
                  std::string::npos);
        EXPECT_NE(text.find("click on \"Confirm and Delete Razaraz Log(s)\"\r\nbutton the data"), std::string::npos);
        const std::string ending = "retrieved.\r\n\r\nPlease proceed with caution.";
        EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    }
    EXPECT_EQ(r.balloons.Alive(), 0);
}

// Totals are 1 to 12. Total box 11 picks entries 10 and 11 (totals 11 and 12), average box 1 picks
// entry 1 (total 2 over two sessions), so the expected set is {1, 10, 11}; entry 0's earlier tick
// is dropped, so the search replaces the ticks rather than adding to them.
TEST(GhostRemoteWindow, AdvancedSearchReplacesTheSelection) {
    Review r;
    FillRemotes(r.tc.course, 12);  // totals 1..12, averages half of that
    GhostRemoteWindow window(r.tc.course, r.services, nullptr);
    window.show();
    window.ChkSelect(0)->click();

    ModalScript script;
    script.Then("frmFilterGhostRemote", [](QWidget* dialog) {
        auto* filter = static_cast<GhostRemoteFilterDialog*>(dialog);
        filter->Box("txtTotalGrater")->setText("11");
        filter->Box("TxtAvgEqual")->setText("1");
        Child<QPushButton>(dialog, "CmdSelect")->click();
    });
    script.Start();
    // The click runs the dialog modally; the script fills it and presses Select from inside that
    // loop, so by the time the click returns the dialog has closed.
    Child<QPushButton>(&window, "CmdCustomSelect")->click();
    EXPECT_TRUE(script.Finished());

    std::vector<int> selected;
    for (int e = 0; e < 12; ++e)
        if (window.List().GhostRemotes[static_cast<std::size_t>(e)].Selected) selected.push_back(e);
    EXPECT_EQ(selected, (std::vector<int>{1, 10, 11}));
    EXPECT_FALSE(window.ChkSelect(0)->isChecked());
    EXPECT_TRUE(window.ChkSelect(1)->isChecked());
    // The dialog is gone from the window's children afterwards, not merely hidden.
    EXPECT_EQ(window.findChildren<GhostRemoteFilterDialog*>().size(), 0);  // unloaded afterwards
}

// Text typed before rejecting is ignored: the single earlier tick on entry 2 is all that remains.
TEST(GhostRemoteWindow, ClosingTheFilterWithoutSelectKeepsTheTicks) {
    Review r;
    FillRemotes(r.tc.course, 3);
    GhostRemoteWindow window(r.tc.course, r.services, nullptr);
    window.ChkSelect(2)->click();
    ModalScript script;
    script.Then("frmFilterGhostRemote", [](QWidget* dialog) {
        static_cast<GhostRemoteFilterDialog*>(dialog)->Box("TxtTotal")->setText("1");
        static_cast<QDialog*>(dialog)->reject();
    });
    script.Start();
    // The handler is called directly, so the window need not be shown for the filter dialog to
    // open.
    window.CmdCustomSelect_Click();
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(CountSelectedGhosts(window.List()), 1);
    EXPECT_TRUE(window.List().GhostRemotes[2].Selected);
}

// ---------------------------------------------------------------------------------------------
// The filter dialog

TEST(GhostRemoteFilterDialog, BoxesTakeOnlyTheirKeys) {
    Review r;
    GhostRemoteList list;
    GhostRemoteFilterDialog dialog(list, r.services, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Advanced Settings Options");

    // Only the characters 1, a, f and 9 of "1aG.fZ,9" survive typing; G, Z, the point and the
    // comma are dropped, and Backspace still edits.
    QLineEdit* remote = dialog.Box("txtRemoteId");
    TypeText(remote, "1aG.fZ,9");
    EXPECT_EQ(remote->text(), "1af9");
    SendKey(remote, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(remote->text(), "1af");

    QLineEdit* total = dialog.Box("txtTotalGrater");
    // Total and average boxes take digits only, so the point and comma of "4.5a,7" are dropped
    // along with the letter.
    TypeText(total, "4.5a,7");
    EXPECT_EQ(total->text(), "457");

    // Pasted text arrives whatever it holds.
    total->clear();
    // insert bypasses the key filter, so pasted text such as "4.5" is kept as it is.
    total->insert(QStringLiteral("4.5"));
    EXPECT_EQ(total->text(), "4.5");

    // Every box of the dialog has its filter.
    for (const char* name : {"TxtRemoteIdContaining"}) {
        TypeText(dialog.Box(name), "x1B");
        EXPECT_EQ(dialog.Box(name)->text(), "1B") << name;
    }
    for (const char* name : {"TxtTotal", "txtTotalLess", "TxtAvgEqual", "txtAvgGrater", "TxtAvgLess"}) {
        TypeText(dialog.Box(name), "a2");
        EXPECT_EQ(dialog.Box(name)->text(), "2") << name;
    }

    // Delete (X11 sends it with the text "\x7f") and Backspace edit every box.
    for (QLineEdit* box : dialog.findChildren<QLineEdit*>()) {
        box->setText(QStringLiteral("123"));
        box->setCursorPosition(1);
        SendKey(box, Qt::Key_Delete, QStringLiteral("\x7f"));
        SendKey(box, Qt::Key_Backspace, QStringLiteral("\b"));
        EXPECT_EQ(box->text(), "3") << box->objectName().toStdString();
    }

    // This button empties every box in the dialog.
    Child<QPushButton>(&dialog, "lvButtons_H1")->click();
    for (QLineEdit* box : dialog.findChildren<QLineEdit*>()) EXPECT_TRUE(box->text().isEmpty());
}

// The list is built from a course of four remotes, R01 to R04, with no window involved.
TEST(GhostRemoteFilterDialog, SelectAppliesTheCriteriaAndHides) {
    Review r;
    Course course;
    FillRemotes(course, 4);
    GhostRemoteList list;
    BuildGhostRemoteList(course, list);
    GhostRemoteFilterDialog dialog(list, r.services, nullptr);
    dialog.show();
    dialog.Box("TxtRemoteIdContaining")->setText("R0");
    dialog.Box("txtRemoteId")->setText("00000r02");
    // Criteria reads the boxes' text as typed, so the lower-case "00000r02" comes through
    // unchanged.
    const GhostRemoteFilter criteria = dialog.Criteria();
    EXPECT_EQ(criteria.RemoteIdContaining, "R0");
    EXPECT_EQ(criteria.RemoteIdEqual, "00000r02");
    // "R0" is contained in all four IDs, so Select ticks all four entries and hides the dialog.
    dialog.CmdSelect_Click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(CountSelectedGhosts(list), 4);

    const FakeBalloonTips::Tip* help = r.balloons.TipOf(TipControlOf(Child(&dialog, "FrmHelp")));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title, "Advanced Settings Options");
    EXPECT_EQ(help->text.rfind("Here you may :\r\n- Search for a specific remote ID", 0), 0u);
    EXPECT_NE(help->text.find("\r\n\r\nWhen you return to the main \"Unregistered clickers\" screen"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The students window

TEST(UnregisteredStudentsWindow, ListsTheStudentsTenAtATime) {
    // LoadData fills the rows; each students test calls it before reading them, and the paging
    // follows the remotes window: twelve students, ten rows, a maximum of 2.
    Review r;
    FillStudents(r.tc.course, 12);
    UnregisteredStudentsWindow window(r.tc.course, r.services, nullptr);
    window.LoadData();
    window.show();
    const ReviewRows& rows = window.Rows();
    EXPECT_EQ(window.windowTitle(), "View and Export Unregistered Student(s)");
    EXPECT_EQ(rows.RowCount(), 10);
    EXPECT_TRUE(window.VsScr()->isVisible());
    EXPECT_EQ(window.VsScr()->maximum(), 2);
    EXPECT_EQ(CellText(rows, 0, 0), "1");
    EXPECT_EQ(CellText(rows, 1, 0), "Last0");
    EXPECT_EQ(CellText(rows, 2, 0), "First");
    EXPECT_EQ(CellText(rows, 3, 0), "S100");

    // PageDown from the student ID column shows entries 2 to 11, so row 9 holds S111 and focus
    // moves to that column's last row.
    SendKey(rows.Cell(3, 0), Qt::Key_PageDown);
    EXPECT_EQ(CellText(rows, 0, 0), "3");
    EXPECT_EQ(CellText(rows, 3, 9), "S111");
    EXPECT_EQ(window.focusWidget(), rows.Cell(3, 9));

    const FakeBalloonTips::Tip* help = r.balloons.TipOf(TipControlOf(Child(&window, "FrmHelp")));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title, "View and Export Unregistered Student(s)");
    EXPECT_NE(help->text.find(std::string("(via in-class registration, via ") + kRegistrationWebPage), std::string::npos);
    EXPECT_NE(help->text.find("not required.\r\n\r\n\r\nFor more details"), std::string::npos);
    EXPECT_NE(help->text.find(kSupportAddress), std::string::npos);
}

// Each button writes its file where the test course can read it back; the CSV and text files share
// the comma layout, and the .xls file uses tabs. All three have a header, a blank line and CRLF
// line ends.
TEST(UnregisteredStudentsWindow, ExportButtonsWriteTheirFiles) {
    Review r;
    FillStudents(r.tc.course, 2);
    UnregisteredStudentsWindow window(r.tc.course, r.services, nullptr);
    window.LoadData();
    Child<QPushButton>(&window, "CmdCSV")->click();
    Child<QPushButton>(&window, "CmdTxt")->click();
    Child<QPushButton>(&window, "CmdExcel")->click();
    const std::string list = "Last Name,First Name,Student Id\r\n\r\nLast0,First,S100\r\nLast1,First,S101\r\n";
    EXPECT_EQ(r.tc.ReadFile("Unregistered Student List.CSV"), list);
    EXPECT_EQ(r.tc.ReadFile("Unregistered Student List.txt"), list);
    EXPECT_EQ(r.tc.ReadFile("Unregistered Student List.xls"),
              "Last Name\tFirst Name\tStudent Id\r\n\r\nLast0\tFirst\tS100\r\nLast1\tFirst\tS101\r\n");
    // Each export shows one message, so three are recorded; the last must be titled Export.
    ASSERT_EQ(r.tc.messages.shown.size(), 3u);
    EXPECT_EQ(r.tc.messages.shown[2].title, "Export");
}

TEST(UnregisteredStudentsWindow, AnEmptyEntryTakesNoRow) {
    Review r;
    FillStudents(r.tc.course, 3);
    // Clearing entry 1 leaves S100 and S102, which take rows 0 and 1 with no gap between them.
    r.tc.course.UnregisteredStudents[1] = {};  // a student the roster no longer knows
    UnregisteredStudentsWindow window(r.tc.course, r.services, nullptr);
    window.LoadData();
    EXPECT_EQ(window.Rows().RowCount(), 2);
    EXPECT_EQ(CellText(window.Rows(), 3, 0), "S100");
    EXPECT_EQ(CellText(window.Rows(), 3, 1), "S102");
}

// The remotes and students windows hold twelve entries each so that all ten rows and the scroll
// bar are laid out.
TEST(ReviewWindows, EveryControlAndTextFits) {
    Review r;
    FillRemotes(r.tc.course, 12);
    FillStudents(r.tc.course, 12);
    GhostRemoteWindow remotes(r.tc.course, r.services, nullptr);
    UnregisteredStudentsWindow students(r.tc.course, r.services, nullptr);
    students.LoadData();
    GhostRemoteList list;
    GhostRemoteFilterDialog filter(list, r.services, nullptr);
    for (QWidget* window : std::initializer_list<QWidget*>{&remotes, &students, &filter}) {
        SCOPED_TRACE(window->objectName().toStdString());
        ExpectTextsFit(window);
        // Small enough for a 1024 x 768 screen drawn 1.25 times larger, with a title bar.
        EXPECT_LE(window->width(), 1024 / 1.25 - 16);
        EXPECT_LE(window->height(), 768 / 1.25 - 48);
    }
}

// ---------------------------------------------------------------------------------------------
// The review from the main window

TEST(UnregisteredReview, StudentsWindowAndBackKeepTheTicksAndEverythingGoesAtTheEnd) {
    // Opened from the main window, the review goes remotes, students, remotes, students, then
    // closes with both close boxes; the tick on ABC3 must survive each trip through the students
    // window.
    OpenWindow w;
    WriteSmallCourse(w.tc);  // remote ABC3 of no student; S400 never voted
    FakeBalloonTips balloons;
    w.services.balloons = &balloons;
    MainWindow& main = w.Open(MainLayout::Normal);

    ModalScript script;
    script
        .Then("frmGhostRemote",
              [](QWidget* ghost) {
                  EXPECT_EQ(Child<QLineEdit>(ghost, "txtRemoteId_0")->text(), "0000ABC3");
                  EXPECT_EQ(Child<QLineEdit>(ghost, "TxtTotal_0")->text(), "0.25");
                  EXPECT_EQ(Child<QLineEdit>(ghost, "TxtAverage_0")->text(), "0.12");
                  Child<QCheckBox>(ghost, "ChkSelect_0")->click();
                  Child<QPushButton>(ghost, "CmdUnRegisteredStudents")->click();
              })
        .Then("frmUnRegisteredStudents",
              [](QWidget* students) {
                  EXPECT_EQ(Child<QLineEdit>(students, "TxtLastName_0")->text(), "Zed");
                  EXPECT_EQ(Child<QLineEdit>(students, "txtStudentId_0")->text(), "S400");
                  Child<QPushButton>(students, "CmdUnRegisteredRazarazs")->click();
              })
        .Then("frmGhostRemote",
              [](QWidget* ghost) {
                  EXPECT_TRUE(Child<QCheckBox>(ghost, "ChkSelect_0")->isChecked());
                  Child<QPushButton>(ghost, "CmdUnRegisteredStudents")->click();
              })
        .Then("frmUnRegisteredStudents",
              [](QWidget* students) { static_cast<QDialog*>(students)->reject(); })  // the close box
        .Then("frmGhostRemote", [](QWidget* ghost) { static_cast<QDialog*>(ghost)->reject(); });
    script.Start();
    Child<QPushButton>(&main, "CmdViewAll")->click();

    EXPECT_TRUE(script.Finished());
    // Afterwards no dialog is left under the main window, no balloon is alive, the unregistered
    // students are as loaded and no message was shown, so closing deletes nothing.
    EXPECT_TRUE(main.findChildren<QDialog*>().isEmpty());
    EXPECT_EQ(balloons.Alive(), 0);
    EXPECT_EQ(w.tc.course.UnregisteredStudents[0].StudentID, "S400");
    EXPECT_TRUE(w.tc.messages.shown.empty());
}

// The queued Cancel answers the delete warning, after which the remotes window returns with the
// tick still set.
TEST(UnregisteredReview, CancelledDeletionShowsTheListAgainAndDeletesNothing) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    MainWindow& main = w.Open(MainLayout::HighDpi);
    const std::string before = w.tc.ReadFile("SessionData/L2401081000.csv");
    w.tc.messages.QueueAnswer(MsgResult::Cancel);

    ModalScript script;
    script
        .Then("frmGhostRemote",
              [](QWidget* ghost) {
                  Child<QCheckBox>(ghost, "ChkSelect_0")->click();
                  Child<QPushButton>(ghost, "CmdDelete")->click();
              })
        .Then("frmGhostRemote", [](QWidget* ghost) {
            EXPECT_TRUE(Child<QCheckBox>(ghost, "ChkSelect_0")->isChecked());
            static_cast<QDialog*>(ghost)->reject();
        });
    script.Start();
    // The review is run directly here instead of through the button used in the other tests.
    ReviewUnregisteredRemotes(w.tc.course, w.services, &main);

    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(w.tc.messages.shown.size(), 1u);
    const ShownMessage& warning = w.tc.messages.shown[0];
    // The warning uses the window's own text, asks OK or Cancel with a stop icon, and the session
    // file must be unchanged byte for byte.
    EXPECT_EQ(warning.text, GhostRemoteWindow::DeleteWarningText());
    EXPECT_EQ(warning.text.rfind("All voting data associated with the slected Remote ID(s) will be permanently "
                                 "deleted and cannot be retrieved. \r\nPlease do not delete",
                                 0),
              0u);
    EXPECT_EQ(warning.title, "Velmora");
    EXPECT_EQ(warning.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(warning.icon, MsgIcon::Stop);
    EXPECT_EQ(w.tc.ReadFile("SessionData/L2401081000.csv"), before);
}

// No answer is queued for the warning, and the test expects the deletion of the ticked ABC3 to go
// through.
TEST(UnregisteredReview, ConfirmedDeletionRewritesEverySessionAndRedrawsTheGrid) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    MainWindow& main = w.Open(MainLayout::Normal);
    // Reads the trimmed names on the first six grid rows of the main window.
    auto gridNames = [&] {
        QStringList names;
        for (int r = 1; r <= 6; ++r) names << w.Text(Name("lblStudentName", r)).trimmed();
        return names;
    };
    ASSERT_TRUE(gridNames().contains("#ABC3"));

    ModalScript script;
    script.Then("frmGhostRemote", [](QWidget* ghost) {
        Child<QCheckBox>(ghost, "ChkSelect_0")->click();
        Child<QPushButton>(ghost, "CmdDelete")->click();
    });
    script.Start();
    Child<QPushButton>(&main, "CmdViewAll")->click();

    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(main.findChildren<QDialog*>().isEmpty());
    // Both session files lose every trace of #ABC3 while keeping #ABC1, so the deletion rewrites
    // each session and removes only the ticked remote.
    for (const char* file : {"SessionData/L2401081000.csv", "SessionData/L2401101000.csv"}) {
        const std::string bytes = w.tc.ReadFile(file);
        EXPECT_EQ(bytes.find("#ABC3"), std::string::npos) << file;
        EXPECT_NE(bytes.find("#ABC1"), std::string::npos) << file;
    }
    // The grid is redrawn without ABC3 and still shows S100, and no gradebook row keeps that ID.
    EXPECT_FALSE(gridNames().contains("#ABC3"));
    EXPECT_TRUE(gridNames().contains("S100"));
    for (int i = 1; i <= w.tc.course.StudentCount; ++i)
        EXPECT_NE(w.tc.course.Students[static_cast<std::size_t>(i)].StudentID, "#ABC3");
    // The first progress caption shown is the ghost-deletion one, so progress is reported before
    // anything else.
    EXPECT_EQ(w.tc.progress.captions.front(), kGhostDeleteCaption);
}

// ---------------------------------------------------------------------------------------------
// The balloon tip window itself

TEST(QtBalloonTip, ShowsTitleIconAndTextAfterTheDelayAndGoesAfterTheVisibleTime) {
    // The button needs a shown top-level owner so that the balloon has a control on screen to
    // point at.
    QWidget owner;
    owner.resize(200, 100);
    auto* control = new QPushButton(QStringLiteral("Total"), &owner);
    control->setGeometry(10, 10, 100, 30);
    owner.show();

    QtBalloonTipPlatform platform;
    ClsXpToolTip tip(&platform);
    // Shown text has CRLF turned into LF, as checked below.
    AttachBalloonTip(tip, TipControlOf(control), "First line\r\nSecond line", "Total", kTipIconInformation);
    // The program's balloons wait half a second and stay up 31 seconds; this test wants both short.
    tip.SetDelayTime(30);
    tip.SetVisibleTime(200);
    tip.CreateToolTip(TipControlOf(control));

    // A window of its own, not a child of the control's window.
    EXPECT_EQ(owner.findChild<QtBalloonTipWindow*>(), nullptr);
    QtBalloonTipWindow* balloon = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QtBalloonTipWindow*>(top); b && b->Control() == control) balloon = b;
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->TitleText(), "Total");
    EXPECT_EQ(balloon->TitleIcon(), kTipIconInformation);
    EXPECT_EQ(balloon->Text(), "First line\nSecond line");
    EXPECT_TRUE(balloon->IsBalloon());
    EXPECT_EQ(balloon->ToolFlags(), 17);
    EXPECT_EQ(balloon->BackColour(), QColor(239, 252, 243));
    EXPECT_EQ(balloon->InitialDelay(), 30);
    EXPECT_EQ(balloon->VisibleTime(), 200);
    // Creating the tip does not show it; it waits for the mouse.
    EXPECT_FALSE(balloon->IsUp());

    // An enter event at a point inside the control starts the 30 ms delay; the balloon then comes
    // up and goes down again after its 200 ms visible time.
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(control, &enter);
    EXPECT_TRUE(WaitFor([&] { return balloon->IsUp(); }));
    EXPECT_TRUE(WaitFor([&] { return !balloon->IsUp(); }));
    // It stays down until the mouse has left the control and come back.
    QApplication::sendEvent(control, &enter);
    // Entering again without a leave first must not bring it up within 150 ms.
    EXPECT_FALSE(WaitFor([&] { return balloon->IsUp(); }, 150));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(control, &leave);
    QApplication::sendEvent(control, &enter);
    EXPECT_TRUE(WaitFor([&] { return balloon->IsUp(); }));
    // Leaving hides it at once, without waiting for the visible time to run out.
    QApplication::sendEvent(control, &leave);
    EXPECT_FALSE(balloon->IsUp());

    // A text written later is what the balloon shows next.
    tip.SetTipText("Changed");
    EXPECT_EQ(balloon->Text(), "Changed");
    tip.Destroy();
    // After Destroy no balloon window is left among the top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QtBalloonTipWindow*>(top), nullptr);
}

}  // namespace
}  // namespace velmora::test
