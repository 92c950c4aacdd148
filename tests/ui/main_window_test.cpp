// Main window start-up, exits and the choice of layout.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

#include "cms/CourseSystemTable.h"
#include "core/Config.h"
#include "core/Gradebook.h"
#include "core/Limits.h"
#include "gradebook/ui/EditSessionDialog.h"
#include "platform/qt/QtText.h"
#include "tests/support/SansFonts.h"
#include "tests/support/Watchdog.h"
#include "tests/ui/main_window_fixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// The cases mark where the layout switches. At 1024x768, 97 and 120 pixels to the inch give the
// high-DPI layout and 96 does not. At 120, a 1280x1024 screen, or the same screen with width and
// height swapped, stays normal.
TEST(MainWindowLayoutChoice, FollowsTheScreenRule) {
    struct Case {
        ScreenMetrics metrics;
        MainLayout expected;
    };
    const Case cases[] = {
        {{1024, 768, 120}, MainLayout::HighDpi},
        {{1024, 768, 97}, MainLayout::HighDpi},
        {{1024, 768, 96}, MainLayout::Normal},
        {{1280, 1024, 120}, MainLayout::Normal},
        {{768, 1024, 120}, MainLayout::Normal},
    };
    for (const Case& c : cases) {
        // The screen size and density are streamed so that a failing row can be told from the
        // others.
        EXPECT_EQ(MainWindow::ChooseLayout(c.metrics), c.expected)
            << c.metrics.widthPixels << "x" << c.metrics.heightPixels << " @" << c.metrics.pixelsPerInch;
    }
}

TEST(MainWindowStartup, OpensTheCourse) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        OpenWindow w;
        WriteSmallCourse(w.tc);
        // A 45-character title; CMS in another case with blanks.
        w.tc.WriteFile("SessionData/Config.csv",
                       "\"CourseName\" ,\"Cell Biology and Genetics for Second-Year Majors\" ,\"\"\r\n"
                       "\"CMS\" ,\" blackboard \" ,\"\"\r\n");
        w.tc.WriteFile("gb_export.csv", "Last Name,First Name,Username\r\nBrown,Bob,S200\r\n");
        // Screenshots to move are the .jpg files, matched in any case. notes.JpG goes too and
        // replaces the older copy in Images, while chart.jpeg stays where it is.
        w.tc.WriteFile("SessionData/L0901151030_Q1.jpg", "q1");
        w.tc.WriteFile("SessionData/notes.JpG", "notes");
        w.tc.WriteFile("SessionData/chart.jpeg", "other");
        w.tc.WriteFile("Images/notes.JpG", "old");
        w.Open(layout);

        // The title shows the whole 45-character name after "Velmora-". The subject label takes
        // only the first 40 characters in the normal layout and all of them in the high-DPI one.
        EXPECT_EQ(w.window->windowTitle(),
                  QStringLiteral("Velmora-Cell Biology and Genetics for Second-Year Majors"));
        const QString title = QStringLiteral("Cell Biology and Genetics for Second-Year Majors");
        EXPECT_EQ(w.Text("lblSubject"), layout == MainLayout::Normal ? title.left(40) : title);
        // The folder name is the last part of the course path.
        EXPECT_EQ(w.tc.course.CourseFolderName, w.tc.dir.path().filename().string());
        EXPECT_EQ(w.Text("lblCMS"), QStringLiteral("Blackboard {Ver 6, 6.3, 7, 8}"));
        // The label's Tag property keeps the short code of the chosen system beside its caption.
        EXPECT_EQ(w.Label("lblCMS")->property("Tag").toString(), QStringLiteral("BB"));

        // Screenshots are moved (replacing an older copy); other files stay.
        EXPECT_EQ(w.tc.ReadFile("Images/L0901151030_Q1.jpg"), "q1");
        EXPECT_EQ(w.tc.ReadFile("Images/notes.JpG"), "notes");
        EXPECT_FALSE(fs::exists(w.tc.dir.path() / "SessionData" / "L0901151030_Q1.jpg"));
        EXPECT_FALSE(fs::exists(w.tc.dir.path() / "SessionData" / "notes.JpG"));
        EXPECT_TRUE(fs::exists(w.tc.dir.path() / "SessionData" / "chart.jpeg"));
        EXPECT_TRUE(fs::exists(w.tc.dir.path() / "SessionData" / "L2401081000.csv"));
        // Start-up makes Reports even though the course files here fill only SessionData.
        EXPECT_TRUE(fs::is_directory(w.tc.dir.path() / "Reports"));

        // The grid is loaded in the student-ID mode, no session ticked, progress closed.
        EXPECT_EQ(w.window->DisplayMode(), 1);
        EXPECT_EQ(w.tc.course.SessionCount, 2);
        EXPECT_EQ(w.Text("lblStudentName_1"), QStringLiteral(" S100"));
        // The fake progress window has been closed by the end of start-up, and no message was
        // shown.
        EXPECT_FALSE(w.tc.progress.loaded);
        EXPECT_TRUE(w.tc.messages.shown.empty());
        EXPECT_EQ(w.quit.quits, 0);

        // Colours: the form colour everywhere, light yellow for the averages.
        EXPECT_EQ(w.Label("lblAverage_3")->palette().color(QPalette::Window), QColor(255, 254, 166));
        // Totals and buttons take the form colour; push buttons carry it in the Button role and
        // labels in the Window role.
        EXPECT_EQ(w.Label("lblTotal_3")->palette().color(QPalette::Window), QColor(238, 240, 236));
        EXPECT_EQ(w.Find<QPushButton>("CmdExportAll")->palette().color(QPalette::Button), QColor(238, 240, 236));
    }
}

// Without a CourseName in Config.csv, the folder name stands in both places, cut to 40 characters
// in the label, and the system caption falls back to General.
TEST(MainWindowStartup, TitleFallsBackToTheFolderName) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    w.Open(MainLayout::Normal);
    const QString folder = QString::fromStdString(w.tc.dir.path().filename().string());
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Velmora-") + folder);
    EXPECT_EQ(w.Text("lblSubject"), folder.left(40));
    EXPECT_EQ(w.Text("lblCMS"), QStringLiteral("General"));
}

// The running build stamps itself 3.3.233, as current shows.
TEST(MainWindowStartup, VersionStamp) {
    const std::string current =
        "velmora.exe.major,3\r\nvelmora.exe.minor,3\r\nvelmora.exe.rev,233\r\nCMS,General\r\n";
    struct Case {
        const char* what;
        bool configExists;
        std::string config;
        bool rewritten;
    };
    // An older stamp, or none, gets the file rewritten; the same stamp leaves it byte for byte; a
    // course without Config.csv gets no file made.
    const Case cases[] = {
        {"older version", true, "velmora.exe.major,3\r\nvelmora.exe.minor,2\r\nvelmora.exe.rev,233\r\nCMS,General\r\n", true},
        {"no stamp yet", true, "CMS,General\r\n", true},
        {"same version", true, current, false},
        {"no Config.csv", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWindow w;
        WriteSmallCourse(w.tc);
        if (c.configExists) w.tc.WriteFile("SessionData/Config.csv", c.config);
        w.Open(MainLayout::Normal);

        // These values are read from the course in memory, so they hold in all four cases,
        // including the one with no file on disk.
        EXPECT_EQ(GetConfigValue(w.tc.course, "velmora.exe.major", ""), "3");
        EXPECT_EQ(GetConfigValue(w.tc.course, "velmora.exe.minor", ""), "3");
        EXPECT_EQ(GetConfigValue(w.tc.course, "velmora.exe.rev", ""), "233");
        const fs::path file = w.tc.dir.path() / "SessionData" / "Config.csv";
        if (!c.configExists) {
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        // The compare is on raw bytes, so any rewrite at all, even one with the same values, would
        // fail the unchanged cases.
        const std::string after = ReadBytes(file);
        if (!c.rewritten) {
            EXPECT_EQ(after, c.config);
            continue;
        }
        EXPECT_NE(after, c.config);
        // A fresh Course reads the file from disk, which proves the new stamp was written and the
        // CMS line kept.
        Course reread;
        reread.CoursePath = w.tc.dir.path();
        ReadConfigFile(reread);
        EXPECT_EQ(GetConfigValue(reread, "velmora.exe.minor", ""), "3");
        EXPECT_EQ(GetConfigValue(reread, "velmora.exe.rev", ""), "233");
        EXPECT_EQ(GetConfigValue(reread, "CMS", ""), "General");
    }
}

// Three stamp lines and 102 more keys make a 105-line file; numbering the keys from 4 puts key i
// on line i.
TEST(MainWindowStartup, VersionStampKeepsEveryLineOfAFullSettingsFile) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    std::string config = "velmora.exe.major,2\r\nvelmora.exe.minor,9\r\nvelmora.exe.rev,1\r\n";
    for (int i = 4; i <= 105; ++i) config += "Key" + std::to_string(i) + ",Value" + std::to_string(i) + "\r\n";
    w.tc.WriteFile("SessionData/Config.csv", config);
    w.Open(MainLayout::Normal);

    const std::string after = w.tc.ReadFile("SessionData/Config.csv");
    EXPECT_NE(after, config);
    // Each extra value must survive the rewrite.
    for (int i = 4; i <= 105; ++i) {
        EXPECT_NE(after.find("Value" + std::to_string(i)), std::string::npos) << "line " << i;
    }
    // The new revision number is in the file.
    EXPECT_NE(after.find("233"), std::string::npos);
}

// Whether start-up makes the three course folders depends on the layout and on
// Classes/Options.csv: the normal layout makes them only when that file is absent, and the
// high-DPI one makes them either way.
TEST(MainWindowStartup, CourseFolders) {
    struct Case {
        MainLayout layout;
        bool chooserUsedBefore;  // Classes/Options.csv exists
        bool foldersMade;
    };
    const Case cases[] = {
        {MainLayout::Normal, false, true},
        {MainLayout::Normal, true, false},
        {MainLayout::HighDpi, true, true},
    };
    for (const Case& c : cases) {
        OpenWindow w;
        // The path lies under the course folder, like the other files the fixture writes.
        if (c.chooserUsedBefore) w.tc.WriteFile("Classes/Options.csv", "\"SelectedClass\",\"Bio\"\r\n");
        w.Open(c.layout);
        for (const char* folder : {"Images", "SessionData", "Reports"}) {
            EXPECT_EQ(fs::is_directory(w.tc.dir.path() / folder), c.foldersMade)
                << folder << " layout " << static_cast<int>(c.layout) << " options " << c.chooserUsedBefore;
        }
    }
}

// Another instance holds the lock: one information box, one quit, no Images folder made and no
// session loaded.
TEST(MainWindowStartup, SecondInstanceEndsAtOnce) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    w.instance.result = InstanceLock::HeldByAnother;
    w.Open(MainLayout::Normal);

    ASSERT_EQ(w.tc.messages.shown.size(), 1u);
    EXPECT_EQ(w.tc.messages.shown[0].text, "Velmora already running");
    EXPECT_EQ(w.tc.messages.shown[0].title, "Velmora");
    EXPECT_EQ(w.tc.messages.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(w.quit.quits, 1);
    EXPECT_FALSE(fs::exists(w.tc.dir.path() / "Images"));
    EXPECT_EQ(w.tc.course.SessionCount, 0);

    // The 120-DPI layout does not look for another instance.
    OpenWindow hi;
    // The same lock result has no effect in the high-DPI layout, which makes no attempt on the
    // lock.
    hi.instance.result = InstanceLock::HeldByAnother;
    hi.Open(MainLayout::HighDpi);
    EXPECT_EQ(hi.instance.attempts, 0);
    EXPECT_EQ(hi.quit.quits, 0);
}

TEST(MainWindowStartup, LockThatCannotBeMadeIsToldAsSuchAndStartUpGoesOn) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    // The lock cannot be made: a message names the read-only lock folder, and start-up still loads
    // both sessions.
    w.instance.result = InstanceLock::Unavailable;
    w.Open(MainLayout::Normal);

    ASSERT_FALSE(w.tc.messages.shown.empty());
    EXPECT_EQ(w.tc.messages.shown[0].text,
              "Velmora cannot tell whether it is already running: the lock folder is read-only. "
              "It goes on without that check.");
    EXPECT_EQ(w.quit.quits, 0);
    EXPECT_EQ(w.tc.course.SessionCount, 2);
}

TEST(MainWindowStartup, SharedCourseFolderCannotHoldStartUpOrLoseAFile) {
    // Pipes in place of the settings, registrations and roster; the settings a link out of the
    // course; a temporary file left by a killed rewrite.
    TempDir outside;
    // The outside file carries revision 100, which differs from the running 233, so a start-up
    // that followed the link would rewrite it; the test expects it untouched.
    WriteBytes(outside.path() / "settings.csv", "\"velmora.exe.rev\",\"100\"\r\n");
    OpenWindow w;
    WriteSmallCourse(w.tc);
    const fs::path base = w.tc.dir.path();
    fs::remove(base / "Roster.Txt");
    // The roster file is removed first because mkfifo does not replace an existing file; it
    // returns 0 on success.
    ASSERT_EQ(::mkfifo((base / "Roster.Txt").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((base / "SessionData" / "RemoteID.csv").c_str(), 0644), 0);
    fs::create_symlink(outside.path() / "settings.csv", base / "SessionData" / "Config.csv");
    w.tc.WriteFile("SessionData/.L2401081000.csv.tmp-0123456789ab", "partial");
    // The temporary file is backdated an hour, and start-up is expected to delete it.
    fs::last_write_time(base / "SessionData/.L2401081000.csv.tmp-0123456789ab",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));

    {
        // A reader that opened a pipe would wait for a writer that never comes.
        test::Watchdog watchdog("start-up with pipes in place of course files");
        // The watchdog lives only for this call, so it times start-up and nothing else.
        w.Open(MainLayout::Normal);
    }
    // Both sessions load with pipes in place of the roster and the remote-ID file.
    EXPECT_EQ(w.tc.course.SessionCount, 2);
    EXPECT_EQ(ReadBytes(outside.path() / "settings.csv"), "\"velmora.exe.rev\",\"100\"\r\n");
    EXPECT_FALSE(fs::exists(base / "SessionData/.L2401081000.csv.tmp-0123456789ab"));
    EXPECT_EQ(w.quit.quits, 0);
}

// A course folder with no files in it.
TEST(MainWindowStartup, EmptyCourseLeavesOnlyTheExits) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        OpenWindow w;
        w.Open(layout);
        EXPECT_TRUE(fs::is_directory(w.tc.dir.path() / "SessionData"));

        // CmdExitApp is the only push button left on; the cmdExit tool button is checked on its
        // own below.
        for (QPushButton* b : w.window->findChildren<QPushButton*>()) {
            EXPECT_EQ(b->isEnabled(), b->objectName() == "CmdExitApp") << b->objectName().toStdString();
        }
        EXPECT_TRUE(w.Find<QToolButton>("cmdExit")->isEnabled());
        // Every label is off except the course title and the system caption.
        for (QLabel* l : w.window->findChildren<QLabel*>()) {
            const bool keeps = l->objectName() == "lblCMS" || l->objectName() == "lblSubject";
            EXPECT_EQ(l->isEnabled(), keeps) << l->objectName().toStdString();
        }
        // The other controls keep their state.
        EXPECT_TRUE(w.Find<QComboBox>("cmbDisplayName")->isEnabled());
        // The session bar is off with a range of 0..0, and no row is drawn.
        EXPECT_FALSE(w.Sessions()->isEnabled());
        EXPECT_EQ(w.Sessions()->minimum(), 0);
        EXPECT_EQ(w.Sessions()->maximum(), 0);
        EXPECT_EQ(w.Text("lblStudentName_1"), QString());
    }
}

TEST(MainWindowExits, EveryExitEndsTheProgram) {
    // Each exit runs on a fresh window and must quit exactly once without a message.
    const std::vector<std::pair<const char*, std::function<void(OpenWindow&)>>> exits{
        {"close box", [](OpenWindow& w) { w.window->close(); }},
        {"cmdExit", [](OpenWindow& w) { w.Find<QToolButton>("cmdExit")->click(); }},
        {"CmdExitApp", [](OpenWindow& w) { w.Find<QPushButton>("CmdExitApp")->click(); }},
        {"lblExit", [](OpenWindow& w) {
             // lblExit is a label, so the click is sent as a press and a release at (4, 4); the
             // release carries no held button because the left one has just come up.
             QLabel* area = w.Label("lblExit");
             const QPointF at(4, 4);
             QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QMouseEvent release(QEvent::MouseButtonRelease, at, area->mapToGlobal(at), Qt::LeftButton,
                                 Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(area, &press);
             QApplication::sendEvent(area, &release);
         }},
    };
    for (const auto& [what, run] : exits) {
        OpenWindow w;
        WriteSmallCourse(w.tc);
        w.Open(MainLayout::Normal);
        run(w);
        EXPECT_EQ(w.quit.quits, 1) << what;
        EXPECT_TRUE(w.tc.messages.shown.empty()) << what;
    }
}

TEST(MainWindowLayouts, CommandLabelsOnlyInTheNormalLayout) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        OpenWindow w;
        WriteSmallCourse(w.tc);
        w.Open(layout);
        const bool normal = layout == MainLayout::Normal;
        for (const char* name : {"lblExportAll", "lblExportSelected", "lblSessionSummaryReport",
                                 "lblSyncWebRegn", "lblExit"}) {
            // isVisibleTo asks against the window, so the check works without the window shown on
            // screen.
            EXPECT_EQ(w.Label(name)->isVisibleTo(w.window.get()), normal) << name;
        }
        // The background picture Image1 exists only in the normal layout.
        EXPECT_EQ(w.Find<QWidget>("Image1") != nullptr, normal);
        EXPECT_TRUE(w.Find<QPushButton>("CmdExportAll")->isVisibleTo(w.window.get()));
    }
}

TEST(MainWindowLayouts, ControlsFitWithoutOverlapAndFramesKeepWholePixels) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        OpenWindow w;
        WritePagingCourse(w.tc, 8);  // both scroll bars shown
        w.Open(layout);
        QWidget* window = w.window.get();

        std::vector<QWidget*> shown;
        // Only the window's direct children that have a name count.
        for (QWidget* c : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QString name = c->objectName();
            if (name.isEmpty() || !c->isVisibleTo(window)) continue;
            EXPECT_TRUE(window->rect().contains(c->geometry())) << name.toStdString() << " leaves the window";
            // The background picture lies under everything, the help overlay over the grid.
            if (name != "Image1" && name != "PicHelp") shown.push_back(c);
        }
        // The help overlay hides the whole grid with its scroll bars.
        const QRect overlay = w.Find<QWidget>("PicHelp")->geometry();
        // The grid's rectangle from the layout plan, corner to corner.
        const GridGeometry& g = LayoutPlan(layout).grid;
        EXPECT_TRUE(overlay.contains(QRect(QPoint(g.left, g.top), QPoint(g.Right(), g.Bottom()))));
        const QStringList grid{"lblSession", "lblStudentName", "lblTotal", "lblAverage", "Label2", "chkExport",
                               "cmdEdit", "cmbDisplayName", "hscrlSession", "vscrlStudent"};
        for (QWidget* c : shown) {
            // The base name is the text before the first underscore: lblSession_14 gives
            // lblSession.
            if (grid.contains(c->objectName().section('_', 0, 0))) {
                EXPECT_TRUE(overlay.contains(c->geometry())) << c->objectName().toStdString() << " shows beside the help";
            }
        }

        // No two controls share a pixel.
        for (std::size_t a = 0; a < shown.size(); ++a) {
            // Each unordered pair is checked once.
            for (std::size_t b = a + 1; b < shown.size(); ++b) {
                EXPECT_FALSE(shown[a]->geometry().intersects(shown[b]->geometry()))
                    << shown[a]->objectName().toStdString() << " overlaps " << shown[b]->objectName().toStdString();
            }
        }

        // A frame drawn 1.25 times larger (120 DPI) keeps every edge only on whole pixels.
        for (QFrame* f : window->findChildren<QFrame*>()) {
            // Unnamed frames and those with no frame shape are left out.
            if (f->frameShape() == QFrame::NoFrame || f->objectName().isEmpty()) continue;
            const QRect g = f->geometry();
            // At 120 DPI every length grows by 1.25, and 4 × 1.25 = 5, so a multiple of 4 lands on
            // a whole pixel: x = 12 becomes 15, while x = 10 would become 12.5.
            EXPECT_TRUE(g.x() % 4 == 0 && g.y() % 4 == 0 && g.width() % 4 == 0 && g.height() % 4 == 0)
                << f->objectName().toStdString() << " at " << g.x() << "," << g.y() << " " << g.width() << "x"
                << g.height();
        }
    }
}

// Why a label's caption does not show whole at 100 %, 125 % and 150 %, or an empty text when it
// does. The text is measured in the label's own font on a device of 96, 120 and 144 dots per
// inch, against the label's contents grown by the same factor; a word-wrapped label may take
// maxLines lines, broken between words.
std::string CaptionProblem(const QLabel& label, int maxLines = 2) {
    const QString text = label.text();
    for (int dpi : {96, 120, 144}) {
        QImage device(1, 1, QImage::Format_ARGB32);
        // A QImage with a set resolution stands in for each screen; 96 dpi divided by 0.0254
        // metres per inch is about 3779.5 dots per metre, rounded to 3780.
        const int dotsPerMeter = qRound(dpi / 0.0254);
        device.setDotsPerMeterX(dotsPerMeter);
        device.setDotsPerMeterY(dotsPerMeter);
        // Font metrics taken on that image are scaled to its resolution.
        const QFontMetricsF fm(label.font(), &device);
        // The room grows by the same factor: a contents width of 100 at 96 dpi becomes 125 at 120
        // dpi and 150 at 144.
        const QSizeF room = QSizeF(label.contentsRect().size()) * (dpi / 96.0);
        QSizeF used(fm.horizontalAdvance(text), fm.height());
        if (label.wordWrap()) {
            // The height of 1e6 leaves the wrap to the width alone, and the height used is then
            // measured against the room below.
            used = fm.boundingRect(QRectF(0, 0, room.width(), 1e6), Qt::TextWordWrap, text).size();
            // The line count rounds the height over the line spacing, so 2.9 line spacings count
            // as 3 lines.
            if (qRound(used.height() / fm.lineSpacing()) > maxLines)
                return "more than " + std::to_string(maxLines) + " lines at " + std::to_string(dpi) + " dpi";
        }
        // An unwrapped label needs its single-line width and one font height.
        if (used.width() > room.width() || used.height() > room.height()) {
            return "needs " + std::to_string(used.width()) + " x " + std::to_string(used.height()) + " but has " +
                   std::to_string(room.width()) + " x " + std::to_string(room.height()) + " at " +
                   std::to_string(dpi) + " dpi";
        }
    }
    // An empty string means the text fits at all three resolutions, and the tests compare against
    // it.
    return {};
}

const char* LayoutName(MainLayout layout) { return layout == MainLayout::Normal ? "normal" : "120 DPI"; }

// Each row of the course-system table is loaded through Config.csv in each layout.
TEST(MainWindowLayouts, EveryCourseSystemCaptionShowsWholeAtFullSize) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        for (const CourseSystemRow& row : CourseSystemTable()) {
            SCOPED_TRACE(std::string(LayoutName(layout)) + ", CMS " + row.Code);
            OpenWindow w;
            w.tc.WriteFile("SessionData/Config.csv", std::string("CMS,") + row.Code + "\r\n");
            w.Open(layout);
            QLabel* caption = w.Label("lblCMS");
            // The stored caption is converted with FromCp1252 before the compare.
            EXPECT_EQ(w.Text("lblCMS"), FromCp1252(row.Caption));
            EXPECT_EQ(CaptionProblem(*caption), "");
            // The box is sized for the longest caption: none needs a smaller font.
            EXPECT_EQ(caption->font().pointSizeF(), w.window->font().pointSizeF());
        }
    }
}

// The normal layout shows up to 40 characters, and the high-DPI one shows all 121 of the longest
// case. fullSize says whether the title must keep 1.35 times the window's font.
TEST(MainWindowLayouts, CourseTitleShowsWhole) {
    struct Case {
        MainLayout layout;
        std::string title;
        int shownLength;  // characters shown
        bool fullSize;    // shown without making the font smaller
    };
    const std::string forty = "Principles of Environmental Science 2024";
    const std::string fortyWide = "WORLD MUSIC: MOZART, HAYDN AND WAGNER 101";
    const std::string sixty = "Principles of Environmental Science and Sustainable Food 101";
    // The lengths the cases count on are checked first; the wide title is 41 characters and shows
    // its first 40.
    ASSERT_EQ(forty.size(), 40u);
    ASSERT_EQ(fortyWide.size(), 41u);
    ASSERT_EQ(sixty.size(), 60u);
    const Case cases[] = {
        {MainLayout::Normal, forty, 40, true},
        {MainLayout::Normal, forty + " (Section 2)", 40, true},
        {MainLayout::Normal, fortyWide, 40, false},
        {MainLayout::HighDpi, forty, 40, true},
        {MainLayout::HighDpi, sixty, 60, true},
        {MainLayout::HighDpi, sixty + " " + sixty, 121, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LayoutName(c.layout)) + ", " + c.title);
        OpenWindow w;
        WriteSmallCourse(w.tc);
        w.tc.WriteFile("SessionData/Config.csv", "CourseName,\"" + c.title + "\"\r\n");
        w.Open(c.layout);
        QLabel* title = w.Label("lblSubject");
        // substr keeps the whole title when shownLength reaches its end.
        EXPECT_EQ(w.Text("lblSubject"), QString::fromStdString(c.title.substr(0, c.shownLength)));
        EXPECT_EQ(CaptionProblem(*title), "");
        if (c.fullSize) {
            EXPECT_EQ(title->font().pointSizeF(), w.window->font().pointSizeF() * 1.35);
        }
    }
}

TEST(MainWindowLayouts, LongSessionHeadersShowWhole) {
    const std::string thirty = "Chapter 12 Review and Practice";
    ASSERT_EQ(thirty.size(), 30u);
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(LayoutName(layout));
        OpenWindow w;
        w.tc.WriteFile("SessionData/L2401081000.csv",
                       OneQuestionSession("Chapter 12 Review Quiz", {1, 0, 0, 0, 0}, {{"R1", "S1", 'A'}}));
        w.tc.WriteFile("SessionData/L2401101000.csv",
                       OneQuestionSession(thirty, {1, 0, 0, 0, 0}, {{"R1", "S1", 'A'}}));
        w.tc.WriteFile("SessionData/L2401121000.csv",
                       OneQuestionSession("Supercalifragilistic exam one", {1, 0, 0, 0, 0}, {{"R1", "S1", 'A'}}));
        w.Open(layout);
        const bool normal = layout == MainLayout::Normal;
        // The normal layout cuts headers to 12 characters, and the high-DPI one shows them whole.
        EXPECT_EQ(w.Text("lblSession_0"), normal ? "Chapter 12 R" : "Chapter 12 Review Quiz");
        EXPECT_EQ(w.Text("lblSession_7"), normal ? QString::fromStdString(thirty.substr(0, 12)) : QString::fromStdString(thirty));
        // The headers of the first three columns sit at 0, 7 and 14.
        for (int header : {0, 7, 14}) {
            QLabel* label = w.Label(Name("lblSession", header));
            EXPECT_EQ(CaptionProblem(*label), "") << header;
        }
        // A header wraps onto its second line before its font gets smaller: it keeps the full
        // size whenever its text shows whole on two lines at that size in the font at hand.
        QLabel* wrapped = w.Label("lblSession_0");
        const QFont fitted = wrapped->font();
        QFont full = fitted;
        full.setPointSizeF(w.window->font().pointSizeF());
        // The label is measured at full size and then set back, so the checks below see the font
        // the window chose.
        wrapped->setFont(full);
        const std::string atFullSize = CaptionProblem(*wrapped);
        wrapped->setFont(fitted);
        if (atFullSize.empty()) {
            EXPECT_EQ(fitted.pointSizeF(), full.pointSizeF());
        } else {
            EXPECT_LT(fitted.pointSizeF(), full.pointSizeF()) << atFullSize;
        }
        // The other two headers stay bold and no smaller than 0.6 of the window's font.
        for (int header : {7, 14}) {
            const QFont font = w.Label(Name("lblSession", header))->font();
            EXPECT_TRUE(font.bold()) << header;
            EXPECT_GE(font.pointSizeF(), w.window->font().pointSizeF() * 0.6) << header;
        }
        // The hover mark survives a redraw that fits the header again.
        QLabel* first = w.Label("lblSession_0");
        // The underline stands for the hover mark.
        QFont underlined = first->font();
        underlined.setUnderline(true);
        first->setFont(underlined);
        // The redraw fits the header's font again and must carry the underline over.
        w.window->UpdateTable();
        EXPECT_TRUE(first->font().underline());
    }
}

TEST(MainWindowLayouts, HighDpiHeadersShowNamesAsLongAsTheRenameDialogTakes) {
    // Names of the longest length the rename dialog takes, of narrow and wide letters.
    const std::string names[] = {
        "Chapter 12 Review and Practice Quiz before the Midterm Exam",
        "MIDTERM EXAM REVIEW SESSION: CHAPTERS 1 TO 12 AND LAB WORK",
        "Guest Lecture by Dr. Maximilian Wolfgang Oppenheimer-Smith",
        "Lab Safety Walkthrough / Equipment Check-Out / Group Forming",
    };
    // In the system's font and in each other common sans font installed here.
    for (const QString& family : SansFamiliesHere()) {
        SCOPED_TRACE(FamilyName(family));
        ApplicationFontFamily font(family);
        OpenWindow w;
        // Four sessions fill the four columns, and session s takes header s * 7.
        for (int s = 0; s < 4; ++s)
            w.tc.WriteFile("SessionData/L24011" + std::to_string(s + 1) + "1000.csv",
                           OneQuestionSession(names[s].substr(0, kMaxSessionNameLength),
                                              {1, 0, 0, 0, 0}, {{"R1", "S1", 'A'}}));
        w.Open(MainLayout::HighDpi);
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(names[s]);
            QLabel* header = w.Label(Name("lblSession", s * 7));
            // The header shows the full name, so each name here is no longer than
            // kMaxSessionNameLength.
            EXPECT_EQ(header->text(), QString::fromStdString(names[s]));
            // A high-DPI header may take three lines here, not the default two.
            EXPECT_EQ(CaptionProblem(*header, 3), "");
            // Headers that fit are centred vertically, unlike the one-word case below, which goes
            // to the top left.
            EXPECT_TRUE(header->alignment() & Qt::AlignVCenter);
            // Still readable: its lower-case letters are drawn at least four pixels high.
            EXPECT_GE(qRound(QFontMetricsF(header->font(), header).xHeight()), 4);
        }

        // A name that fits nowhere (one long word) shows its beginning, never a middle cut from
        // both ends.
        const std::string word(kMaxSessionNameLength, 'W');
        // The file name matches the one written for s = 0, so this replaces the first session.
        w.tc.WriteFile("SessionData/L2401111000.csv",  // the first session, renamed in its file
                       OneQuestionSession(word, {1, 0, 0, 0, 0}, {{"R1", "S1", 'A'}}));
        // The reload redraws the header with the new name.
        LoadSessionData(w.tc.course);
        QLabel* header = w.Label(Name("lblSession", 0));
        EXPECT_EQ(header->text(), QString::fromStdString(word));
        EXPECT_EQ(header->alignment(), Qt::AlignLeft | Qt::AlignTop);
        EXPECT_GE(qRound(QFontMetricsF(header->font(), header).xHeight()), 4);
    }
}

TEST(EditSessionDialog, TakesNamesUpToTheLongestAHeaderShows) {
    TestCourse tc;
    // The dialog gets the fixture's course and no parent widget.
    EditSessionDialog dialog(tc.course, nullptr, true);
    dialog.SetSession("L2401081000.csv", "Quiz");
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("txtSessionName"));
    ASSERT_NE(box, nullptr);
    // Selecting all first makes the typed text replace "Quiz".
    box->selectAll();
    // Five characters past the limit are typed, and the box keeps the first kMaxSessionNameLength.
    QTest::keyClicks(box, QString(kMaxSessionNameLength + 5, QLatin1Char('a')));
    EXPECT_EQ(dialog.SessionName(), std::string(kMaxSessionNameLength, 'a'));

    // A longer name the session file already holds is shown and kept whole.
    const std::string longer(kMaxSessionNameLength + 20, 'b');
    // The limit stops only typing: a name set from the session file comes back whole, 20
    // characters over it.
    dialog.SetSession("L2401081000.csv", longer);
    EXPECT_EQ(dialog.SessionName(), longer);
}

}  // namespace
}  // namespace velmora::test
