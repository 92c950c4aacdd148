// The stacking of the program's windows under a real X server and window manager: the test starts
// its own Xvfb (on the first free display from kFirstDisplay up) and openbox, runs the windows on
// Qt's xcb platform and asks the X server which window is on top (_NET_CLIENT_LIST_STACKING,
// bottom to top), where it shows each window, frame included (boxes centred on the window they
// belong to), and which icon it gives each window (_NET_WM_ICON). Where no X server or window
// manager can start, every test is skipped saying why.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/ui/ProgressBarForm.h"
#include "gradebook/ui/EditSessionDialog.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtWindowStacking.h"
#include "scoring/ui/SetSessionScoringDialog.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/stacking_cases.h"
#include "tests/ui/when_modal_shows.h"

extern char** environ;

namespace velmora::test {
namespace {

constexpr int kStartSeconds = 20;  // for the X server and the window manager to come up
// The displays the test's X servers take, one per test process running: well above the small
// numbers of the X servers people start by hand to look at the program, which a server of the
// test's own must never take first.
constexpr int kFirstDisplay = 140;
constexpr int kDisplays = 60;

// ---------------------------------------------------------------------------------------------
// The X session of this test process: Xvfb and openbox, ended by their process IDs.

pid_t Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

void End(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    QDeadlineTimer deadline(5000);
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        ::poll(nullptr, 0, 10);
    }
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The windows a property of a window names (WINDOW or ATOM lists), in their order.
std::vector<uint32_t> WindowList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    std::vector<uint32_t> out;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1 << 20), nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        out.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

class XSession {
public:
    XSession() {
        if (!StartServer()) return;
        ::setenv("DISPLAY", display_.c_str(), 1);
        connection_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_) != 0) {
            why_ = "cannot connect to Xvfb on " + display_;
            return;
        }
        openbox_ = Spawn({"openbox", "--sm-disable"});
        if (openbox_ == 0) {
            why_ = "openbox cannot be started (is it installed?)";
            return;
        }
        if (!WaitForWindowManager()) {
            why_ = "openbox did not take over the screen";
            return;
        }
        ready_ = true;
    }
    ~XSession() {
        if (connection_ != nullptr) xcb_disconnect(connection_);
        End(openbox_);
        End(xvfb_);
    }

    bool ready() const { return ready_; }
    const std::string& why() const { return why_; }
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

private:
    // Xvfb on the first display of the test's range that no other X server holds. A server that
    // finds its display taken ends at once, closing the pipe it tells its display number on.
    bool StartServer() {
        for (int number = kFirstDisplay; number < kFirstDisplay + kDisplays; ++number) {
            int pipeFds[2];
            if (::pipe(pipeFds) != 0) {
                why_ = "no pipe for the X server's display number";
                return false;
            }
            xvfb_ = Spawn({"Xvfb", ":" + std::to_string(number), "-displayfd", std::to_string(pipeFds[1]),
                           "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
            ::close(pipeFds[1]);
            if (xvfb_ == 0) {
                ::close(pipeFds[0]);
                why_ = "Xvfb cannot be started (is it installed?)";
                return false;
            }
            bool ended = false;
            const std::string told = ReadLine(pipeFds[0], ended);
            ::close(pipeFds[0]);
            if (told == std::to_string(number)) {
                display_ = ":" + told;
                return true;
            }
            End(xvfb_);
            xvfb_ = 0;
            if (!ended) {
                why_ = "Xvfb did not come up";
                return false;
            }
        }
        why_ = "every display from :" + std::to_string(kFirstDisplay) + " to :" +
               std::to_string(kFirstDisplay + kDisplays - 1) + " is taken";
        return false;
    }
    // A line from fd; ended tells whether the writer closed it before the line was whole.
    std::string ReadLine(int fd, bool& ended) {
        std::string line;
        ended = false;
        QDeadlineTimer deadline(kStartSeconds * 1000);
        while (!deadline.hasExpired()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))) <= 0) break;
            char ch = 0;
            if (::read(fd, &ch, 1) != 1) {
                ended = true;
                break;
            }
            if (ch == '\n') return line;
            line += ch;
        }
        return {};
    }
    bool WaitForWindowManager() {
        const xcb_atom_t check = Atom(connection_, "_NET_SUPPORTING_WM_CHECK");
        QDeadlineTimer deadline(kStartSeconds * 1000);
        while (!deadline.hasExpired()) {
            if (!WindowList(connection_, Root(), check, XCB_ATOM_WINDOW).empty()) return true;
            if (::waitpid(openbox_, nullptr, WNOHANG) == openbox_) {
                openbox_ = 0;
                return false;
            }
            ::poll(nullptr, 0, 20);
        }
        return false;
    }

    pid_t xvfb_ = 0;
    pid_t openbox_ = 0;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    std::string why_;
    bool ready_ = false;
};

XSession* session = nullptr;

// ---------------------------------------------------------------------------------------------
// Asking the X server

// Lets the program run until condition holds; false when it still does not after a minute. Every
// wait is for something that does happen: the minute only keeps a lost window from hanging the
// run, and a machine busy with other builds and X servers may take seconds to map a window.
bool WaitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::poll(nullptr, 0, 5);
    }
    return true;
}

std::vector<uint32_t> Stacking() {
    xcb_connection_t* c = session->connection();
    return WindowList(c, session->Root(), Atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

// The window's place from the bottom of the stacking order; -1 while the window manager does not
// manage it.
int PlaceOf(const std::vector<uint32_t>& order, QWidget* window) {
    const auto it = std::find(order.begin(), order.end(), static_cast<uint32_t>(window->winId()));
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// True once the window manager stacks upper above lower.
bool StandsAbove(QWidget* upper, QWidget* lower) {
    const std::vector<uint32_t> order = Stacking();
    const int up = PlaceOf(order, upper);
    const int down = PlaceOf(order, lower);
    return up >= 0 && down >= 0 && up > down;
}

uint32_t TransientFor(QWidget* window) {
    const std::vector<uint32_t> owner =
        WindowList(session->connection(), static_cast<xcb_window_t>(window->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                   XCB_ATOM_WINDOW);
    return owner.empty() ? 0 : owner.front();
}

// Where the X server shows the window, the frame the window manager drew included; empty while
// the window is not viewable.
QRect FrameOnScreen(QWidget* window) {
    xcb_connection_t* c = session->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable) return {};
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, id, session->Root(), 0, 0), nullptr);
    QRect client;
    if (size != nullptr && at != nullptr)
        client = QRect(at->dst_x, at->dst_y, size->width, size->height);
    std::free(size);
    std::free(at);
    const std::vector<uint32_t> frame =
        WindowList(c, id, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (client.isEmpty() || frame.size() != 4) return client;
    return client.adjusted(-static_cast<int>(frame[0]), -static_cast<int>(frame[2]),
                           static_cast<int>(frame[1]), static_cast<int>(frame[3]));
}

// The pictures of the window's icon as the window manager gets them (_NET_WM_ICON: width,
// height and the pixels of each size in turn); empty when the window gives none and the window
// manager shows its own.
std::vector<uint32_t> IconOf(QWidget* window) {
    xcb_connection_t* c = session->connection();
    return WindowList(c, static_cast<xcb_window_t>(window->winId()), Atom(c, "_NET_WM_ICON"),
                      XCB_ATOM_CARDINAL);
}

// True once the program knows where the window manager placed window.
bool Placed(QWidget* window) {
    const QRect shown = FrameOnScreen(window);
    return !shown.isEmpty() && shown == window->frameGeometry();
}

// True once the X server shows box centred on owner, frames included (to a pixel or two of
// rounding). where tells both places.
bool CentredOn(QWidget* box, QWidget* owner, std::string& where) {
    const QRect outer = FrameOnScreen(box);
    const QRect under = FrameOnScreen(owner);
    const auto text = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + "x" + std::to_string(r.height());
    };
    where = "box at " + text(outer) + ", its window at " + text(under);
    return !outer.isEmpty() && !under.isEmpty() &&
           (outer.center() - under.center()).manhattanLength() <= 2;
}

#define REQUIRE_X()                                                                  \
    do {                                                                             \
        if (session == nullptr || !session->ready())                                 \
            GTEST_SKIP() << (session != nullptr ? session->why() : "no X session");  \
    } while (0)

// Runs look once a modal window shows (inside its own event loop), then closes that window.
void OnceModalShows(std::function<void(QWidget*)> look) {
    QTimer::singleShot(0, [look] {
        QWidget* modal = nullptr;
        if (!WaitUntil([&] { return (modal = QApplication::activeModalWidget()) != nullptr; })) {
            ADD_FAILURE() << "no modal window showed";
            return;
        }
        look(modal);
        modal->close();
    });
}

// ---------------------------------------------------------------------------------------------

TEST(WindowStackingX11, TheSessionDialogAndABoxOpenAboveSetScores) {
    REQUIRE_X();
    WindowStacking stacking;
    OpenWindow w;
    QtMessageBoxes boxes(&stacking);
    WriteSmallCourse(w.tc);
    w.Open(MainLayout::Normal);
    w.window->show();
    w.Find<QPushButton>(Name("cmdEdit", 0))->click();
    QPointer<SetSessionScoringDialog> scoring = w.window->findChild<SetSessionScoringDialog*>();
    ASSERT_NE(scoring, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return StandsAbove(scoring, w.window.get()); }));

    // A click on a session header opens the session dialog above the top-most scoring window,
    // and it stays there when the scoring window is raised (as a click on it would).
    bool dialogAbove = false;
    bool dialogStaysAbove = false;
    uint32_t dialogOwner = 0;
    OnceModalShows([&](QWidget* dialog) {
        dialogAbove = WaitUntil([&] { return StandsAbove(dialog, scoring); });
        dialogOwner = TransientFor(dialog);
        scoring->raise();
        dialogStaysAbove = WaitUntil([&] { return StandsAbove(dialog, scoring); });
    });
    QLabel* header = w.Label(Name("lblSession", 0));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), header->mapToGlobal(QPointF(3, 3)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header, &release);
    EXPECT_TRUE(dialogAbove);
    EXPECT_TRUE(dialogStaysAbove);
    EXPECT_EQ(dialogOwner, static_cast<uint32_t>(scoring->winId()));

    // A message box shown while the scoring window is open.
    bool boxAbove = false;
    OnceModalShows([&](QWidget* box) { boxAbove = WaitUntil([&] { return StandsAbove(box, scoring); }); });
    boxes.Show("Unable to store changes", "", MsgButtons::Ok, MsgIcon::None);
    EXPECT_TRUE(boxAbove);
    scoring->close();
}

TEST(WindowStackingX11, TheStartUpWarningOpensAboveTheProgressWindow) {
    REQUIRE_X();
    WindowStacking stacking;
    QtMessageBoxes boxes(&stacking);
    ProgressBarForm progress;
    progress.ShowProgressMessage("Sorting Data");
    progress.Show();
    ASSERT_TRUE(WaitUntil([&] { return PlaceOf(Stacking(), progress.Window()) >= 0; }));

    bool above = false;
    OnceModalShows([&](QWidget* box) { above = WaitUntil([&] { return StandsAbove(box, progress.Window()); }); });
    boxes.ShowWithTable("Warning! The student(s) below appear to be registered to multiple remotes.\r\n\r\n",
                        "SrNo   StudentID          Registered Razaraz(s)             Affected Session(s)\r\n"
                        "1         S1                  R1,R2                        01/15/2024",
                        "Warning - Multiple clickers Registered with one Student", MsgButtons::Ok,
                        MsgIcon::Exclamation);
    EXPECT_TRUE(above);
}

// A box stands centred on the dialog that raised it over "Set Scores", where the X server shows
// both: the window manager leaves a dialog without a title bar that it has just framed reading
// 0,0 as its own place, which once put these boxes in the screen's top-left corner.
TEST(WindowStackingX11, ABoxStandsCentredOnTheDialogThatRaisedItOverSetScores) {
    REQUIRE_X();
    for (const MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        for (const BoxFromDialog& c : BoxesFromDialogs()) {
            SCOPED_TRACE(std::string(c.dialog) + ", " + LayoutName(layout));
            SetScoresOver s(layout);
            ASSERT_NE(s.scoring, nullptr);
            ASSERT_TRUE(WaitUntil([&] { return StandsAbove(s.scoring, s.w.window.get()); }));
            // As the instructor would: with both windows where the window manager placed them.
            ASSERT_TRUE(WaitUntil([&] { return Placed(s.w.window.get()) && Placed(s.scoring); }));
            QString title;
            bool centred = false;
            bool above = false;
            std::string where;
            WhenModalShows<QDialog>([&](QDialog* dialog) {
                ASSERT_TRUE(WaitUntil([&] { return StandsAbove(dialog, s.scoring); }));
                WhenModalShows<QMessageBox>([&](QMessageBox* box) {
                    title = box->windowTitle();
                    above = WaitUntil([&] { return StandsAbove(box, dialog); });
                    centred = WaitUntil([&] { return CentredOn(box, dialog, where); });
                });
                c.raiseBox(dialog);
            });
            c.open(s);
            EXPECT_EQ(title, QString::fromLatin1(c.title));
            EXPECT_TRUE(above);
            EXPECT_TRUE(centred) << where;
        }
    }
}

// A box "Set Scores" raises stands centred on it while it shows, and on the main window once "Set
// and Close" has hidden it: above that window, where the X server shows them, with the main
// window's icon.
TEST(WindowStackingX11, ABoxFromSetScoresStandsCentredOnItsOwner) {
    REQUIRE_X();
    for (const MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        for (const BoxFromSetScores& c : BoxesFromSetScores()) {
            SCOPED_TRACE(std::string(c.cause) + ", " + LayoutName(layout));
            SetScoresOver s(layout);
            ASSERT_NE(s.scoring, nullptr);
            QWidget* main = s.w.window.get();
            QWidget* owner = c.overSetScores ? static_cast<QWidget*>(s.scoring) : main;
            ASSERT_TRUE(WaitUntil([&] { return StandsAbove(s.scoring, main); }));
            ASSERT_TRUE(WaitUntil([&] { return Placed(main) && Placed(s.scoring); }));
            const std::vector<uint32_t> programIcon = IconOf(main);
            ASSERT_FALSE(programIcon.empty());
            QString text;
            bool centred = false;
            bool above = false;
            bool sameIcon = false;
            std::string where;
            WhenModalShows<QMessageBox>([&](QMessageBox* box) {
                text = box->text();
                above = WaitUntil([&] { return StandsAbove(box, owner); });
                centred = WaitUntil([&] { return CentredOn(box, owner, where); });
                sameIcon = IconOf(box) == programIcon;
            });
            c.raise(s);
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.endOfText))) << text.toStdString();
            EXPECT_TRUE(above);
            EXPECT_TRUE(centred) << where;
            EXPECT_TRUE(sameIcon);
        }
    }
}

// The multiple-remote warning at the end of a reload stands centred on the new progress window,
// which stands in the middle of the screen beside the main window (a window manager would have put
// it along the top edge, where no box centred on it fits).
TEST(WindowStackingX11, TheWarningAfterAReloadStandsCentredOnTheProgressWindow) {
    REQUIRE_X();
    for (const MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(LayoutName(layout));
        ReloadWarns r(layout);
        ASSERT_TRUE(WaitUntil([&] { return Placed(r.w.window.get()); }));
        QString title;
        bool centred = false;
        std::string where;
        // The load lets events through as it goes: the look waits for the warning, not holding it.
        WhenModalShows<QDialog>([&](QDialog* box) {
            title = box->windowTitle();
            centred = WaitUntil([&] { return CentredOn(box, r.progress.Window(), where); });
        });
        r.Reload();
        EXPECT_EQ(title, QStringLiteral("Warning - Multiple clickers Registered with one Student"));
        EXPECT_TRUE(centred) << where;
    }
}

// A box raised over its owner stays above it when the owner is raised; and the owner, hidden and
// shown again while the box is showing, never becomes the box's transient in turn: a loop of
// transient parents, which no window manager can stack.
TEST(WindowStackingX11, AWindowShownAgainNeverBecomesTheTransientOfTheBoxItOwns) {
    REQUIRE_X();
    WindowStacking stacking;
    QDialog owner;
    owner.setWindowTitle(QStringLiteral("Owner"));
    owner.setModal(true);
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(WaitUntil([&] { return PlaceOf(Stacking(), &owner) >= 0; }));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Box"), QStringLiteral("Over its owner"));
    box.setModal(true);
    box.show();
    ASSERT_TRUE(WaitUntil([&] { return StandsAbove(&box, &owner); }));
    EXPECT_EQ(TransientFor(&box), static_cast<uint32_t>(owner.winId()));
    owner.raise();
    QApplication::processEvents();
    EXPECT_TRUE(WaitUntil([&] { return StandsAbove(&box, &owner); }));

    owner.hide();
    ASSERT_TRUE(WaitUntil([&] { return PlaceOf(Stacking(), &owner) < 0; }));
    owner.show();
    ASSERT_TRUE(WaitUntil([&] { return PlaceOf(Stacking(), &owner) >= 0; }));
    EXPECT_NE(TransientFor(&owner), static_cast<uint32_t>(box.winId()));
    box.hide();
    owner.hide();
}

}  // namespace
}  // namespace velmora::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as the build does) needs no X server.
    std::unique_ptr<velmora::test::XSession> x;
    if (!::testing::GTEST_FLAG(list_tests)) x = std::make_unique<velmora::test::XSession>();
    if (x != nullptr && x->ready()) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    velmora::test::session = x.get();
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    velmora::test::session = nullptr;
    x.reset();  // the window manager and the X server end after the last window
    return result;
}
