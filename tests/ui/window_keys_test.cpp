// The keys of the windows that wait for an answer: Esc cancels "Set Scores" (or only closes its
// dropped-down list) and closes the chart window; Enter in a box of "Advanced Search" presses
// Select; Tab, Shift+Tab and Esc work in every box that filters its keys. Keys go through the
// window system's own path (QTest), so shortcuts, default buttons and focus moves act as they do
// for the user.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "cms/CourseSystemTable.h"
#include "core/BalloonTip.h"
#include "core/Registrations.h"
#include "gradebook/ui/EditSessionDialog.h"
#include "gradebook/ui/EditStudentDialog.h"
#include "registration/GhostRemotes.h"
#include "registration/ui/GhostRemoteFilterDialog.h"
#include "scoring/ui/ChartWindow.h"
#include "scoring/ui/SetSessionScoringDialog.h"
#include "tests/support/FakeBalloonTips.h"
#include "tests/ui/main_window_fixture.h"

namespace velmora::test {
namespace {

// activateWindow only asks the window system, while setActiveWindow sets Qt's active window
// directly, so keys sent through QTest reach this window even where the platform does not activate
// it; processEvents then delivers the activation and focus events before the test types anything.
void MakeActive(QWidget* window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

TEST(WindowKeys, EscInSetScoresIsCancel) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    // The file is read before any typing, so comparing it after Esc proves that Cancel wrote
    // nothing to disk.
    const std::string before = w.tc.ReadFile("SessionData/L2401081000.csv");
    w.Open(MainLayout::Normal);
    w.Find<QPushButton>(Name("cmdEdit", 0))->click();
    // A QPointer turns null once the dialog is deleted, which lets the test tell a destroyed
    // window from one that is only hidden.
    QPointer<SetSessionScoringDialog> scoring = w.window->findChild<SetSessionScoringDialog*>();
    ASSERT_NE(scoring, nullptr);
    MakeActive(scoring);
    auto* points = scoring->findChild<QLineEdit*>(QStringLiteral("txtPoints_1"));
    ASSERT_NE(points, nullptr);
    points->setFocus();
    // Typing a digit leaves an unsaved change in the box, which Esc must then throw away.
    QTest::keyClicks(points, QStringLiteral("7"));

    QTest::keyClick(points, Qt::Key_Escape);
    // A deletion requested with deleteLater runs only when DeferredDelete events are delivered;
    // sending them here lets the QPointer turn null before it is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(scoring.isNull());  // closed as Cancel closes it: the window is gone
    EXPECT_EQ(w.tc.ReadFile("SessionData/L2401081000.csv"), before);
    // No message went through the course's message service, so closing did not ask about saving
    // the typed points.
    EXPECT_TRUE(w.tc.messages.shown.empty());
}

TEST(WindowKeys, EscWithTheCorrectAnswerListDroppedDownClosesOnlyTheList) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        OpenWindow w;
        WriteSmallCourse(w.tc);
        const std::string before = w.tc.ReadFile("SessionData/L2401081000.csv");
        w.Open(layout);
        w.Find<QPushButton>(Name("cmdEdit", 0))->click();
        QPointer<SetSessionScoringDialog> scoring = w.window->findChild<SetSessionScoringDialog*>();
        ASSERT_NE(scoring, nullptr);
        MakeActive(scoring);
        // Points typed for B and taken by leaving the box; points typed for C still in their box.
        auto* pointsB = scoring->findChild<QLineEdit*>(QStringLiteral("txtPoints_1"));
        auto* pointsC = scoring->findChild<QLineEdit*>(QStringLiteral("txtPoints_2"));
        ASSERT_NE(pointsB, nullptr);
        ASSERT_NE(pointsC, nullptr);
        pointsB->setFocus();
        // Ctrl+A selects whatever the box already held, so the typed text replaces it and the box
        // reads exactly "7", as checked further down.
        QTest::keyClick(pointsB, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pointsB, QStringLiteral("7"));
        QTest::keyClick(pointsB, Qt::Key_Tab);
        // This is an ASSERT because the following steps type into pointsC, and the test would be
        // meaningless if the focus had gone anywhere else.
        ASSERT_EQ(QApplication::focusWidget(), pointsC);
        QTest::keyClick(pointsC, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pointsC, QStringLiteral("1.5"));

        auto* correct = scoring->findChild<QComboBox*>(QStringLiteral("cmbCorrect"));
        ASSERT_NE(correct, nullptr);
        // The chosen index is recorded so the test can show that Esc on the open list does not
        // change the answer.
        const int chosen = correct->currentIndex();
        QTest::mouseClick(correct, Qt::LeftButton);
        // The drop-down list lives in a popup window of its own, reached through the view's
        // top-level window, and that popup is where the Esc key is sent.
        QPointer<QWidget> list = correct->view()->window();
        // qWaitFor processes events until the popup is both visible and Qt's active popup, so the
        // Esc that follows is delivered to the list and not to the dialog.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return list->isVisible() && QApplication::activePopupWidget() == list; }));

        // The key goes where the window system sends it: to the open list.
        QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This is an ASSERT because every line after it dereferences scoring, which would be null
        // if Esc had closed Set Scores.
        ASSERT_FALSE(scoring.isNull()) << "Esc closed Set Scores with the typed points";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
        EXPECT_TRUE(scoring->isVisible());
        EXPECT_EQ(correct->currentIndex(), chosen);
        EXPECT_EQ(pointsB->text(), QStringLiteral("7"));
        EXPECT_EQ(pointsC->text(), QStringLiteral("1.5"));
        EXPECT_EQ(w.tc.ReadFile("SessionData/L2401081000.csv"), before);

        // With the list closed again, Esc is Cancel.
        QTest::keyClick(correct, Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(scoring.isNull());
        EXPECT_EQ(w.tc.ReadFile("SessionData/L2401081000.csv"), before);
        EXPECT_TRUE(w.tc.messages.shown.empty());
    }
}

TEST(WindowKeys, EscClosesTheChartWindow) {
    ChartWindow chart;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    chart.ShowPicture(picture);
    MakeActive(&chart);
    ASSERT_TRUE(chart.isVisible());

    QTest::keyClick(&chart, Qt::Key_Escape);
    EXPECT_FALSE(chart.isVisible());
}

TEST(WindowKeys, EnterInAdvancedSearchPressesSelect) {
    TestCourse tc;
    FakeBalloonTips balloons;
    AppServices services;
    services.messages = &tc.messages;
    services.balloons = &balloons;
    GhostRemoteList list;
    // The totals are 1, 3 and 1, with only entry 1 selected to begin with; filtering on a total of
    // 1 should select entries 0 and 2 and deselect entry 1, as the checks at the end expect.
    const double totals[] = {1, 3, 1};
    for (int i = 0; i < 3; ++i) {
        GhostRemoteRec& entry = list.GhostRemotes[static_cast<std::size_t>(i)];
        entry.RemoteID = "0000000" + std::to_string(i + 1);
        entry.Total = totals[i];
        entry.Serial = static_cast<int16_t>(i);
    }
    // Count tells the list how many of its entries are in use, here the three filled in above.
    list.Count = 3;
    list.GhostRemotes[1].Selected = true;

    GhostRemoteFilterDialog dialog(list, services, nullptr);
    dialog.show();
    MakeActive(&dialog);
    QLineEdit* total = dialog.Box("TxtTotal");
    total->setFocus();
    QTest::keyClicks(total, QStringLiteral("1"));
    // Return in the box acts as the dialog's Select button, which applies the filter to the list
    // and closes the dialog.
    QTest::keyClick(total, Qt::Key_Return);

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(list.GhostRemotes[0].Selected);
    EXPECT_FALSE(list.GhostRemotes[1].Selected);
    EXPECT_TRUE(list.GhostRemotes[2].Selected);
}

// The students course with the dialogs whose boxes filter their keys.
struct FilteredBoxes {
    TestCourse tc;
    FakeBalloonTips balloons;
    AppServices services;
    GhostRemoteList list;
    // The students data is copied into the test course directory and its remote IDs are loaded;
    // the one selected ghost remote lets the cases check afterwards that Esc left the selection as
    // it was.
    FilteredBoxes() {
        CopyTree(std::filesystem::path(VELMORA_TEST_DATA) / "students", tc.dir.path());
        LoadRemoteIDFile(tc.course, tc.course.CourseFile("SessionData/RemoteID.csv"));
        SelectCourseSystem(tc.course, "General");
        services.messages = &tc.messages;
        services.balloons = &balloons;
        list.GhostRemotes[0].RemoteID = "0000000D4";
        list.GhostRemotes[0].Selected = true;
        list.Count = 1;
    }
    // Both files are joined into one string, so a single comparison catches a write to either of
    // them.
    std::string Files() const {
        return tc.ReadFile("SessionData/RemoteID.csv") + tc.ReadFile("SessionData/L2401081000.csv");
    }
};

TEST(WindowKeys, TabShiftTabAndEscWorkInEveryBoxThatFiltersItsKeys) {
    enum class Dialog { Student, Session, Filter };
    struct Case {
        Dialog dialog;
        const char* box;
        const char* typed;  // keys the box takes
    };
    for (const Case& c : std::vector<Case>{
             {Dialog::Student, "TxtNewRazarazId", "d4"},
             {Dialog::Session, "txtSessionName", "Lab 2"},
             {Dialog::Filter, "txtRemoteId", "1a"},
             {Dialog::Filter, "TxtRemoteIdContaining", "b2"},
             {Dialog::Filter, "TxtTotal", "3"},
             {Dialog::Filter, "txtTotalGrater", "1"},
             {Dialog::Filter, "txtTotalLess", "9"},
             {Dialog::Filter, "TxtAvgEqual", "2"},
             {Dialog::Filter, "txtAvgGrater", "1"},
             {Dialog::Filter, "TxtAvgLess", "5"},
         }) {
        SCOPED_TRACE(c.box);
        FilteredBoxes f;
        const std::string files = f.Files();
        // Whichever dialog the case uses is owned here, while session stays null except in the
        // session case, where it is kept to check blnNewNameAdded after Esc.
        std::unique_ptr<QDialog> dialog;
        EditSessionDialog* session = nullptr;
        if (c.dialog == Dialog::Student) {
            auto student = std::make_unique<EditStudentDialog>(f.tc.course);
            student->SetRow(2, "S200", "C3");
            dialog = std::move(student);
        } else if (c.dialog == Dialog::Session) {
            auto edit = std::make_unique<EditSessionDialog>(f.tc.course, nullptr, false);
            edit->SetSession("L2401081000.csv", "");
            session = edit.get();
            dialog = std::move(edit);
        } else {
            dialog = std::make_unique<GhostRemoteFilterDialog>(f.list, f.services, nullptr);
        }
        dialog->show();
        MakeActive(dialog.get());
        auto* box = dialog->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        // The box filters its keys, so this confirms that the case's text is actually accepted
        // before the test checks that Tab, Shift+Tab and Esc are handled differently.
        ASSERT_EQ(box->text(), QString::fromLatin1(c.typed));

        // Tab and Shift+Tab (as X11 sends it, and as Shift with Tab) move the focus out of the
        // box and type nothing into it.
        const auto leaves = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, const char* what) {
            // Focus goes back to the box before each key, so every key combination is tried from
            // inside the box; a failing ASSERT in this lambda returns only from the lambda, and
            // the remaining keys are still tried.
            box->setFocus();
            ASSERT_EQ(dialog->focusWidget(), box) << what;
            QTest::keyClick(box, key, modifiers);
            EXPECT_NE(dialog->focusWidget(), box) << what;
            // The focus has to land on another widget, not simply be lost.
            EXPECT_NE(dialog->focusWidget(), nullptr) << what;
            // The text must be unchanged, showing that the filter inserted no tab character and
            // removed nothing.
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed)) << what;
        };
        leaves(Qt::Key_Tab, Qt::NoModifier, "Tab");
        leaves(Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab");
        leaves(Qt::Key_Tab, Qt::ShiftModifier, "Shift with Tab");

        // Esc closes the dialog as its Cancel (or closing without Select) does: nothing is kept.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        // Rejected is the result a dialog gets from Cancel or from reject, so a dialog hidden with
        // any other result counts as a failure.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        if (session != nullptr) {
            EXPECT_FALSE(session->blnNewNameAdded);
        }
        EXPECT_EQ(f.Files(), files);
        // The ghost remote selected in FilteredBoxes must still be selected, so the filter dialog
        // changed nothing in the list when closed with Esc.
        EXPECT_TRUE(f.list.GhostRemotes[0].Selected);
        EXPECT_TRUE(f.tc.messages.shown.empty());
    }
}

}  // namespace
}  // namespace velmora::test
