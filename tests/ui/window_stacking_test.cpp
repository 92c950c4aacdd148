// Windows that wait for an answer stand over the windows they block: a dialog or box opened while
// "Set Scores" or the progress window (both top-most) shows is made their transient, a box is
// centred on the window it belongs to (the dialog that raised it, the top-most window, or the main
// window once "Set and Close" has hidden "Set Scores") as far as the screen allows, with the
// program's icon, and no loop of transient parents is made; the multiple-remote warning shows its table in a fixed-pitch
// font. (The real stacking under a window manager is checked by
// tests/x11/window_stacking_x11_test.cpp.)
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QWindow>
#include <gtest/gtest.h>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/ui/ProgressBarForm.h"
#include "gradebook/ui/EditSessionDialog.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtWindowStacking.h"
#include "scoring/ui/SetSessionScoringDialog.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/stacking_cases.h"
#include "tests/ui/when_modal_shows.h"

namespace velmora::test {
namespace {

QWindow* TransientParentOf(QWidget* window) {
    return window->windowHandle() != nullptr ? window->windowHandle()->transientParent() : nullptr;
}

// How far the centres of two windows lie apart, in pixels.
int CentresApart(QWidget* a, QWidget* b) {
    return (a->frameGeometry().center() - b->frameGeometry().center()).manhattanLength();
}

// The main window on the small course with "Set Scores" open on its first session.
struct SetScoresOpen {
    WindowStacking stacking;
    OpenWindow w;
    QtMessageBoxes boxes{&stacking};
    QPointer<SetSessionScoringDialog> scoring;

    SetScoresOpen() {
        WriteSmallCourse(w.tc);
        w.Open(MainLayout::Normal);
        w.window->show();
        w.Find<QPushButton>(Name("cmdEdit", 0))->click();
        scoring = w.window->findChild<SetSessionScoringDialog*>();
    }
};

TEST(WindowStacking, TheSessionDialogAndBoxesStandOverSetScores) {
    SetScoresOpen s;
    ASSERT_NE(s.scoring, nullptr);
    ASSERT_TRUE(s.scoring->isVisible());
    ASSERT_TRUE(s.scoring->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A click on a session header: the session dialog (parented to the main window) stands over
    // the top-most scoring window that would otherwise hide it.
    QWindow* dialogOver = nullptr;
    WhenModalShows<QWidget>([&](QWidget* modal) {
        EXPECT_NE(qobject_cast<EditSessionDialog*>(modal), nullptr);
        dialogOver = TransientParentOf(modal);
    });
    QLabel* header = s.w.Label(Name("lblSession", 0));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), header->mapToGlobal(QPointF(3, 3)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header, &release);
    EXPECT_EQ(dialogOver, s.scoring->windowHandle());

    // A message box shown meanwhile is centred on it and stands over it too.
    int apart = -1;
    QWindow* boxOver = nullptr;
    WhenModalShows<QWidget>([&](QWidget* modal) {
        apart = CentresApart(modal, s.scoring);
        boxOver = TransientParentOf(modal);
    });
    EXPECT_EQ(s.boxes.Show("Unable to store changes", "", MsgButtons::Ok, MsgIcon::None), MsgResult::Ok);
    EXPECT_EQ(boxOver, s.scoring->windowHandle());
    EXPECT_GE(apart, 0);
    EXPECT_LE(apart, 4);

    // Once it is closed, boxes go back to the window in front of the user.
    s.scoring->close();
    QApplication::processEvents();
    EXPECT_EQ(s.stacking.OwnerForModal(), nullptr);
}

// A box "Set Scores" raises stands centred on it while it shows, and on the main window once "Set
// and Close" has hidden it, over that window and with the program's icon; in both layouts.
TEST(WindowStacking, ABoxFromSetScoresStandsCentredOnItsOwner) {
    for (const MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        for (const BoxFromSetScores& c : BoxesFromSetScores()) {
            SCOPED_TRACE(std::string(c.cause) + ", " + LayoutName(layout));
            SetScoresOver s(layout);
            ASSERT_NE(s.scoring, nullptr);
            QWidget* owner = c.overSetScores ? static_cast<QWidget*>(s.scoring) : s.w.window.get();
            QString text;
            bool scoringShown = !c.overSetScores;
            int apart = -1;
            QWindow* boxOver = nullptr;
            bool programIcon = false;
            WhenModalShows<QMessageBox>([&](QMessageBox* box) {
                text = box->text();
                scoringShown = s.scoring->isVisible();
                apart = CentresApart(box, owner);
                boxOver = TransientParentOf(box);
                programIcon = SamePicture(box->windowIcon(), s.w.window->windowIcon());
            });
            c.raise(s);
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.endOfText))) << text.toStdString();
            EXPECT_EQ(scoringShown, c.overSetScores);
            EXPECT_GE(apart, 0);
            EXPECT_LE(apart, 4);
            EXPECT_EQ(boxOver, owner->windowHandle());
            EXPECT_TRUE(programIcon);
        }
    }
}

// A box is centred on its owner as far as the screen's free area allows: beside an edge with less
// room than half the box, it keeps to that edge, and it stays centred along the other direction.
TEST(WindowStacking, ABoxLargerThanTheRoomAroundItsOwnerStaysOnTheScreen) {
    struct Case {
        const char* edge;
        Qt::Edge side;
    };
    const Case cases[] = {{"left", Qt::LeftEdge}, {"right", Qt::RightEdge}, {"top", Qt::TopEdge},
                          {"bottom", Qt::BottomEdge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        QWidget owner;
        owner.setWindowFlag(Qt::FramelessWindowHint);
        owner.setFixedSize(120, 90);
        owner.show();
        const QRect free = owner.screen()->availableGeometry();
        QRect place(QPoint(0, 0), owner.size());
        place.moveCenter(free.center());
        if (c.side == Qt::LeftEdge) place.moveLeft(free.left());
        if (c.side == Qt::RightEdge) place.moveRight(free.right());
        if (c.side == Qt::TopEdge) place.moveTop(free.top());
        if (c.side == Qt::BottomEdge) place.moveBottom(free.bottom());
        owner.setGeometry(place);

        QDialog box;
        box.setWindowFlag(Qt::FramelessWindowHint);
        box.setFixedSize(std::min(free.width() - 10, 3 * owner.width()),
                         std::min(free.height() - 10, 3 * owner.height()));
        StandCentredOn(&box, &owner);
        box.show();
        const QRect shown = box.frameGeometry();
        EXPECT_TRUE(free.contains(shown)) << shown.x() << "," << shown.y() << " in " << free.x() << ","
                                          << free.y() << " " << free.width() << "x" << free.height();
        const bool sideways = c.side == Qt::LeftEdge || c.side == Qt::RightEdge;
        const int across = sideways ? shown.center().y() - place.center().y()
                                    : shown.center().x() - place.center().x();
        EXPECT_LE(std::abs(across), 1);
        box.hide();
    }
}

// A box stands centred on the dialog that raised it, not on "Set Scores" below the dialog nor in a
// corner of the screen; in both layouts.
TEST(WindowStacking, ABoxStandsCentredOnTheDialogThatRaisedItOverSetScores) {
    for (const MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        for (const BoxFromDialog& c : BoxesFromDialogs()) {
            SCOPED_TRACE(std::string(c.dialog) + ", " + LayoutName(layout));
            SetScoresOver s(layout);
            ASSERT_NE(s.scoring, nullptr);
            ASSERT_TRUE(s.scoring->isVisible());
            QString title;
            int apart = -1;
            QWindow* boxOver = nullptr;
            QWindow* dialogWindow = nullptr;
            WhenModalShows<QDialog>([&](QDialog* dialog) {
                dialogWindow = dialog->windowHandle();
                WhenModalShows<QMessageBox>([&](QMessageBox* box) {
                    title = box->windowTitle();
                    apart = CentresApart(box, dialog);
                    boxOver = TransientParentOf(box);
                });
                c.raiseBox(dialog);
            });
            c.open(s);
            EXPECT_EQ(title, QString::fromLatin1(c.title));
            EXPECT_EQ(boxOver, dialogWindow);
            EXPECT_GE(apart, 0);
            EXPECT_LE(apart, 4);
        }
    }
}

// A reload (after a web sync, a new remote, a remote removed) shows a new progress window and, at
// its end, the multiple-remote warning over it: the progress window stands in the middle of the
// screen, where the warning, centred on it, has room.
TEST(WindowStacking, TheWarningAfterAReloadStandsCentredOnTheProgressWindow) {
    for (const MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(LayoutName(layout));
        ReloadWarns r(layout);
        QString title;
        QRect progressPlace;
        QRect screen;
        int apart = -1;
        WhenModalShows<QDialog>([&](QDialog* box) {
            title = box->windowTitle();
            ASSERT_NE(r.progress.Window(), nullptr);
            progressPlace = r.progress.Window()->frameGeometry();
            screen = r.progress.Window()->screen()->availableGeometry();
            apart = CentresApart(box, r.progress.Window());
        });
        r.Reload();
        EXPECT_EQ(title, QStringLiteral("Warning - Multiple clickers Registered with one Student"));
        EXPECT_LE((progressPlace.center() - screen.center()).manhattanLength(), 4);
        EXPECT_GE(apart, 0);
        EXPECT_LE(apart, 4);
    }
}

// A modal window shown again while a window it owns is showing (a box made its transient) never
// becomes that window's transient in turn: a loop of transient parents, which a window manager
// cannot stack.
TEST(WindowStacking, AWindowShownAgainNeverStandsOverAWindowItOwns) {
    WindowStacking stacking;
    QDialog owner;
    owner.setModal(true);
    owner.show();
    QMessageBox box;  // no parent widget, as a box over a top-most or modal window
    box.setModal(true);
    box.show();
    ASSERT_EQ(TransientParentOf(&box), owner.windowHandle());

    owner.hide();
    owner.show();
    EXPECT_NE(TransientParentOf(&owner), box.windowHandle());
    EXPECT_EQ(TransientParentOf(&box), owner.windowHandle());
    box.hide();
    owner.hide();
}

// The table's columns line up as the box shows them, in whatever font the system gives for
// monospace text: the test looks at where each column starts on the screen and at the advance of
// each character, not at whether the font calls itself fixed pitch (Noto Sans Mono does not).
// Run again under a fontconfig file of its own that names the monospace font it wants
// (VELMORA_TEST_MONOSPACE), it checks that font, and skips where it is not installed.
TEST(WindowStacking, TheWarningAtStartUpStandsOverTheProgressWindowWithItsTableAligned) {
    const QString wanted = qEnvironmentVariable("VELMORA_TEST_MONOSPACE");
    const QString monospace = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    if (!wanted.isEmpty() && monospace != wanted) {
        GTEST_SKIP() << wanted.toStdString() << " is not installed; the system's monospace font is "
                     << monospace.toStdString();
    }
    WindowStacking stacking;
    ProgressBarForm progress;
    progress.Show();
    ASSERT_NE(progress.Window(), nullptr);
    // In the middle of the screen, where a box centred on it has room.
    const QRect screen = progress.Window()->screen()->availableGeometry();
    progress.Window()->move(screen.center() - progress.Window()->rect().center());
    QtMessageBoxes boxes(&stacking);

    const std::string table =
        "SrNo   StudentID          Registered Razaraz(s)             Affected Session(s)\r\n"
        "1         S100                #ABC1,#ABC9                  01/08/2024\r\n"
        "2         WWWWWWWWWWWW        #MMMMMMMM                    Midterm Review1,01/10/2024";
    QWidget* parent = nullptr;
    int apart = -1;
    QWindow* over = nullptr;
    QString text;
    QStringList lines;
    QFont font;
    bool tableWhole = false;
    std::map<int, std::vector<int>> columnStarts;  // column -> where it starts on each line
    WhenModalShows<QWidget>([&](QWidget* modal) {
        parent = modal->parentWidget();
        apart = CentresApart(modal, progress.Window());
        over = TransientParentOf(modal);
        auto* view = modal->findChild<QPlainTextEdit*>(QString::fromLatin1(QtMessageBoxes::kTableName));
        ASSERT_NE(view, nullptr);
        lines = view->toPlainText().split(QLatin1Char('\n'));
        font = view->font();
        text = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        // Every line is shown whole, without scrolling sideways.
        tableWhole = view->horizontalScrollBar()->maximum() == 0 && view->geometry().right() < modal->width();
        for (int line = 0; line < view->document()->blockCount(); ++line) {
            const QTextBlock block = view->document()->findBlockByNumber(line);
            for (int column : {10, 30, 59}) {
                QTextCursor at(block);
                at.setPosition(block.position() + column);
                columnStarts[column].push_back(view->cursorRect(at).left());
            }
        }
    });
    EXPECT_EQ(boxes.ShowWithTable("Warning! The student(s) below ...\r\n\r\n", table,
                                  "Warning - Multiple clickers Registered with one Student", MsgButtons::Ok,
                                  MsgIcon::Exclamation),
              MsgResult::Ok);

    // It stands over the progress window, centred on it, without being its child: unloading
    // the progress window never takes the warning away.
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(over, progress.Window()->windowHandle());
    EXPECT_GE(apart, 0);
    EXPECT_LE(apart, 4);
    EXPECT_EQ(text, QStringLiteral("Warning! The student(s) below ...\n\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QStringLiteral("2         WWWWWWWWWWWW        #MMMMMMMM                    Midterm Review1,01/10/2024"));
    EXPECT_TRUE(tableWhole);
    if (!wanted.isEmpty()) {
        EXPECT_EQ(QFontInfo(font).family(), wanted);
    }
    // Columns line up: each column starts at the same place on every line of the box, to the
    // right of the column before it.
    int before = -1;
    for (const auto& [column, starts] : columnStarts) {
        SCOPED_TRACE(column);
        ASSERT_EQ(starts.size(), 3u);
        EXPECT_EQ(starts[1], starts[0]);
        EXPECT_EQ(starts[2], starts[0]);
        EXPECT_GT(starts[0], before);
        before = starts[0];
    }
    // And so would any other rows: every character of the table takes the same width.
    const QFontMetricsF fm(font);
    const qreal space = fm.horizontalAdvance(QLatin1Char(' '));
    EXPECT_GT(space, 0);
    for (const QString& line : lines) {
        for (const QChar c : line) EXPECT_EQ(fm.horizontalAdvance(c), space) << QString(c).toStdString();
    }
}

}  // namespace
}  // namespace velmora::test
