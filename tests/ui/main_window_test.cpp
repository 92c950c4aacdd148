// Main window start-up, exits and the choice of layout.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "core/Config.h"
#include "tests/ui/main_window_fixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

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
        w.tc.WriteFile("SessionData/L0901151030_Q1.jpg", "q1");
        w.tc.WriteFile("SessionData/notes.JpG", "notes");
        w.tc.WriteFile("SessionData/chart.jpeg", "other");
        w.tc.WriteFile("Images/notes.JpG", "old");
        w.Open(layout);

        EXPECT_EQ(w.window->windowTitle(),
                  QStringLiteral("Velmora-Cell Biology and Genetics for Second-Year Majors"));
        const QString title = QStringLiteral("Cell Biology and Genetics for Second-Year Majors");
        EXPECT_EQ(w.Text("lblSubject"), layout == MainLayout::Normal ? title.left(40) : title);
        EXPECT_EQ(w.tc.course.CourseFolderName, w.tc.dir.path().filename().string());
        EXPECT_EQ(w.Text("lblCMS"), QStringLiteral("Blackboard {Ver 6, 6.3, 7, 8}"));
        EXPECT_EQ(w.Label("lblCMS")->property("Tag").toString(), QStringLiteral("BB"));

        // Screenshots are moved (replacing an older copy); other files stay.
        EXPECT_EQ(w.tc.ReadFile("Images/L0901151030_Q1.jpg"), "q1");
        EXPECT_EQ(w.tc.ReadFile("Images/notes.JpG"), "notes");
        EXPECT_FALSE(fs::exists(w.tc.dir.path() / "SessionData" / "L0901151030_Q1.jpg"));
        EXPECT_FALSE(fs::exists(w.tc.dir.path() / "SessionData" / "notes.JpG"));
        EXPECT_TRUE(fs::exists(w.tc.dir.path() / "SessionData" / "chart.jpeg"));
        EXPECT_TRUE(fs::exists(w.tc.dir.path() / "SessionData" / "L2401081000.csv"));
        EXPECT_TRUE(fs::is_directory(w.tc.dir.path() / "Reports"));

        // The grid is loaded in the student-ID mode, no session ticked, progress closed.
        EXPECT_EQ(w.window->DisplayMode(), 1);
        EXPECT_EQ(w.tc.course.SessionCount, 2);
        EXPECT_EQ(w.Text("lblStudentName_1"), QStringLiteral(" S100"));
        EXPECT_FALSE(w.tc.progress.loaded);
        EXPECT_TRUE(w.tc.messages.shown.empty());
        EXPECT_EQ(w.quit.quits, 0);

        // Colours: the form colour everywhere, light yellow for the averages.
        EXPECT_EQ(w.Label("lblAverage_3")->palette().color(QPalette::Window), QColor(255, 254, 166));
        EXPECT_EQ(w.Label("lblTotal_3")->palette().color(QPalette::Window), QColor(238, 240, 236));
        EXPECT_EQ(w.Find<QPushButton>("CmdExportAll")->palette().color(QPalette::Button), QColor(238, 240, 236));
    }
}

TEST(MainWindowStartup, TitleFallsBackToTheFolderName) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    w.Open(MainLayout::Normal);
    const QString folder = QString::fromStdString(w.tc.dir.path().filename().string());
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Velmora-") + folder);
    EXPECT_EQ(w.Text("lblSubject"), folder.left(40));
    EXPECT_EQ(w.Text("lblCMS"), QStringLiteral("General"));
}

TEST(MainWindowStartup, VersionStamp) {
    const std::string current =
        "velmora.exe.major,3\r\nvelmora.exe.minor,3\r\nvelmora.exe.rev,233\r\nCMS,General\r\n";
    struct Case {
        const char* what;
        bool configExists;
        std::string config;
        bool rewritten;
    };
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

        EXPECT_EQ(GetConfigValue(w.tc.course, "velmora.exe.major", ""), "3");
        EXPECT_EQ(GetConfigValue(w.tc.course, "velmora.exe.minor", ""), "3");
        EXPECT_EQ(GetConfigValue(w.tc.course, "velmora.exe.rev", ""), "233");
        const fs::path file = w.tc.dir.path() / "SessionData" / "Config.csv";
        if (!c.configExists) {
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        const std::string after = ReadBytes(file);
        if (!c.rewritten) {
            EXPECT_EQ(after, c.config);
            continue;
        }
        EXPECT_NE(after, c.config);
        Course reread;
        reread.CoursePath = w.tc.dir.path();
        ReadConfigFile(reread);
        EXPECT_EQ(GetConfigValue(reread, "velmora.exe.minor", ""), "3");
        EXPECT_EQ(GetConfigValue(reread, "velmora.exe.rev", ""), "233");
        EXPECT_EQ(GetConfigValue(reread, "CMS", ""), "General");
    }
}

TEST(MainWindowStartup, VersionStampKeepsEveryLineOfAFullSettingsFile) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    std::string config = "velmora.exe.major,2\r\nvelmora.exe.minor,9\r\nvelmora.exe.rev,1\r\n";
    for (int i = 4; i <= 105; ++i) config += "Key" + std::to_string(i) + ",Value" + std::to_string(i) + "\r\n";
    w.tc.WriteFile("SessionData/Config.csv", config);
    w.Open(MainLayout::Normal);

    const std::string after = w.tc.ReadFile("SessionData/Config.csv");
    EXPECT_NE(after, config);
    for (int i = 4; i <= 105; ++i) {
        EXPECT_NE(after.find("Value" + std::to_string(i)), std::string::npos) << "line " << i;
    }
    EXPECT_NE(after.find("233"), std::string::npos);
}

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
        if (c.chooserUsedBefore) w.tc.WriteFile("Classes/Options.csv", "\"SelectedClass\",\"Bio\"\r\n");
        w.Open(c.layout);
        for (const char* folder : {"Images", "SessionData", "Reports"}) {
            EXPECT_EQ(fs::is_directory(w.tc.dir.path() / folder), c.foldersMade)
                << folder << " layout " << static_cast<int>(c.layout) << " options " << c.chooserUsedBefore;
        }
    }
}

TEST(MainWindowStartup, SecondInstanceEndsAtOnce) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    w.instance.available = false;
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
    hi.instance.available = false;
    hi.Open(MainLayout::HighDpi);
    EXPECT_EQ(hi.instance.attempts, 0);
    EXPECT_EQ(hi.quit.quits, 0);
}

TEST(MainWindowStartup, EmptyCourseLeavesOnlyTheExits) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        OpenWindow w;
        w.Open(layout);
        EXPECT_TRUE(fs::is_directory(w.tc.dir.path() / "SessionData"));

        for (QPushButton* b : w.window->findChildren<QPushButton*>()) {
            EXPECT_EQ(b->isEnabled(), b->objectName() == "CmdExitApp") << b->objectName().toStdString();
        }
        EXPECT_TRUE(w.Find<QToolButton>("cmdExit")->isEnabled());
        for (QLabel* l : w.window->findChildren<QLabel*>()) {
            const bool keeps = l->objectName() == "lblCMS" || l->objectName() == "lblSubject";
            EXPECT_EQ(l->isEnabled(), keeps) << l->objectName().toStdString();
        }
        // The other controls keep their state.
        EXPECT_TRUE(w.Find<QComboBox>("cmbDisplayName")->isEnabled());
        EXPECT_FALSE(w.Sessions()->isEnabled());
        EXPECT_EQ(w.Sessions()->minimum(), 0);
        EXPECT_EQ(w.Sessions()->maximum(), 0);
        EXPECT_EQ(w.Text("lblStudentName_1"), QString());
    }
}

TEST(MainWindowExits, EveryExitEndsTheProgram) {
    const std::vector<std::pair<const char*, std::function<void(OpenWindow&)>>> exits{
        {"close box", [](OpenWindow& w) { w.window->close(); }},
        {"cmdExit", [](OpenWindow& w) { w.Find<QToolButton>("cmdExit")->click(); }},
        {"CmdExitApp", [](OpenWindow& w) { w.Find<QPushButton>("CmdExitApp")->click(); }},
        {"lblExit", [](OpenWindow& w) {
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
            EXPECT_EQ(w.Label(name)->isVisibleTo(w.window.get()), normal) << name;
        }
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
        for (QWidget* c : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QString name = c->objectName();
            if (name.isEmpty() || !c->isVisibleTo(window)) continue;
            EXPECT_TRUE(window->rect().contains(c->geometry())) << name.toStdString() << " leaves the window";
            // The background picture lies under everything, the help overlay over the grid.
            if (name != "Image1" && name != "PicHelp") shown.push_back(c);
        }
        // The help overlay hides the whole grid with its scroll bars.
        const QRect overlay = w.Find<QWidget>("PicHelp")->geometry();
        const GridGeometry& g = LayoutPlan(layout).grid;
        EXPECT_TRUE(overlay.contains(QRect(QPoint(g.left, g.top), QPoint(g.Right(), g.Bottom()))));
        const QStringList grid{"lblSession", "lblStudentName", "lblTotal", "lblAverage", "Label2", "chkExport",
                               "cmdEdit", "cmbDisplayName", "hscrlSession", "vscrlStudent"};
        for (QWidget* c : shown) {
            if (grid.contains(c->objectName().section('_', 0, 0))) {
                EXPECT_TRUE(overlay.contains(c->geometry())) << c->objectName().toStdString() << " shows beside the help";
            }
        }

        // A frame drawn 1.25 times larger (120 DPI) keeps every edge only on whole pixels.
        for (QFrame* f : window->findChildren<QFrame*>()) {
            if (f->frameShape() == QFrame::NoFrame || f->objectName().isEmpty()) continue;
            const QRect g = f->geometry();
            EXPECT_TRUE(g.x() % 4 == 0 && g.y() % 4 == 0 && g.width() % 4 == 0 && g.height() % 4 == 0)
                << f->objectName().toStdString() << " at " << g.x() << "," << g.y() << " " << g.width() << "x"
                << g.height();
        }
    }
}

}  // namespace
}  // namespace velmora::test
