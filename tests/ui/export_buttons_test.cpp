// "Export All" and "Export Selected" of the main window in both layouts: the buttons, the click
// areas of the normal layout, the export-option dialog of the general export, the tick check
// and the import tool.
#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "tests/ui/main_window_fixture.h"
#include "ui/ExportFilterDialog.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Sends a left-button press and then a release at (4,4) inside the widget, with the global
// position mapped from that point, so the label click areas see a whole click.
void ClickArea(QWidget* area) {
    const QPointF at(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, area->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(area, &press);
    QApplication::sendEvent(area, &release);
}

// Answers the export-option dialog once it is up: the option to pick, or none for Cancel.
void AnswerExportDialog(std::optional<int> option, bool* shown) {
    // The zero-delay timer runs inside the modal loop of the dialog that the following click
    // opens, and shown proves the dialog did appear. With no option it clicks Cancel; otherwise it
    // clicks the radio button at that index and then Export.
    QTimer::singleShot(0, [option, shown] {
        auto* dialog = qobject_cast<ExportFilterDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        *shown = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select export option"));
        if (!option) {
            dialog->CmdStop()->click();
            return;
        }
        dialog->optExport(*option)->click();
        dialog->CmdExport()->click();
    });
}

// The expected Export All file for the Blackboard 8 writer. Each line ends with a space before
// CRLF, and Total is the sum of the two session columns: 4 + 3 = 7 for Ann.
const char* const kBlackboard8All =
    "\"Last Name\",\"First Name\",\"Username\",\"Total\",\"Midterm Review1\",\"01/10/2024\" \r\n"
    "\"Abernathy-Worthington\",\"Ann\",\"S100\",\"7\",\"4\",\"3\" \r\n"
    "\"Brown\",\"Bob\",\"S200\",\"0\",\"0\",\"0\" \r\n"
    "\"Zed\",\"Zoe\",\"S400\",\"0\",\"0\",\"0\" \r\n";
// With only the second session ticked, Export Selected leaves out Total and the first session,
// keeping the 01/10/2024 column.
const char* const kBlackboard8Selected =
    "\"Last Name\",\"First Name\",\"Username\",\"01/10/2024\" \r\n"
    "\"Abernathy-Worthington\",\"Ann\",\"S100\",\"3\" \r\n"
    "\"Brown\",\"Bob\",\"S200\",\"0\" \r\n"
    "\"Zed\",\"Zoe\",\"S400\",\"0\" \r\n";

// The small course on Blackboard 8, with its download and the import tool.
void WriteBlackboard8Course(TestCourse& tc) {
    // A CMS row of BB80 in Config.csv picks that system's writer. gb_export.csv holds the names
    // and usernames that appear in the upload rows, and the tool file is made executable with mode
    // 0755.
    WriteSmallCourse(tc);
    tc.WriteFile("SessionData/Config.csv", "CMS,BB80\r\n");
    tc.WriteFile("gb_export.csv",
                 "Last Name,First Name,Username\r\nAbernathy-Worthington,Ann,S100\r\nBrown,Bob,S200\r\nZed,Zoe,S400\r\n");
    tc.WriteFile("Rostrafin.exe", "tool");
    std::filesystem::permissions(tc.dir.path() / "Rostrafin.exe", std::filesystem::perms(0755));
}

TEST(ExportButtons, BothCommandsInBothLayoutsRunTheSystemsWriter) {
    // Each layout tries its push buttons; the normal layout also tries the label click areas.
    // Every way gets a freshly opened window, so the messages and launches start empty.
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        const bool normal = layout == MainLayout::Normal;
        // The buttons in both layouts; the click areas in the normal layout only.
        std::vector<std::pair<const char*, const char*>> ways = {{"CmdExportAll", "CmdExportSelected"}};
        if (normal) ways.emplace_back("lblExportAll", "lblExportSelected");
        for (const auto& [allName, selectedName] : ways) {
            SCOPED_TRACE(std::string(normal ? "normal " : "120 DPI ") + allName);
            OpenWindow w;
            WriteBlackboard8Course(w.tc);
            MainWindow& window = w.Open(layout);
            ASSERT_TRUE(w.tc.messages.shown.empty());
            const auto press = [&](const char* name) {
                // Names starting with 'l' are label click areas and get a synthetic mouse click;
                // the others are push buttons.
                if (name[0] == 'l') ClickArea(w.Label(QString::fromLatin1(name)));
                else w.Find<QPushButton>(QString::fromLatin1(name))->click();
            };

            // Export All sets FullUpload, writes UploadFile.csv, shows exactly one message and
            // launches Rostrafin.exe with "upload" in the course folder.
            press(allName);
            EXPECT_TRUE(window.FullUpload);
            EXPECT_EQ(w.tc.ReadFile("UploadFile.csv"), kBlackboard8All);
            ASSERT_EQ(w.tc.messages.shown.size(), 1u);
            EXPECT_EQ(w.tc.messages.shown[0].text, "Wrote upload file: UploadFile.csv");
            ASSERT_EQ(w.launcher.programs.size(), 1u);
            EXPECT_EQ(w.launcher.programs[0].first, w.tc.dir.path() / "Rostrafin.exe");
            EXPECT_EQ(w.launcher.programs[0].second, "upload");
            EXPECT_EQ(w.launcher.folders[0], w.tc.dir.path());

            // The checkbox at index 1 ticks a session for Export Selected, and that export
            // launches the tool again, giving two launches.
            w.Find<QCheckBox>(Name("chkExport", 1))->click();  // the second session
            press(selectedName);
            EXPECT_FALSE(window.FullUpload);
            EXPECT_EQ(w.tc.ReadFile("UploadFile.csv"), kBlackboard8Selected);
            EXPECT_EQ(w.launcher.programs.size(), 2u);
        }
        // A fresh window checks visibility only: the click areas show in the normal layout and are
        // hidden at 120 DPI.
        OpenWindow w;
        WriteBlackboard8Course(w.tc);
        w.Open(layout);
        EXPECT_EQ(!w.Label("lblExportAll")->isHidden(), normal);
        EXPECT_EQ(!w.Label("lblExportSelected")->isHidden(), normal);
    }
}

// For the small course without the Blackboard 8 config, Export All first asks for the columns.
// Cancelling leaves the earlier file untouched and shows no message.
TEST(ExportButtons, TheGeneralExportAsksForTheColumns) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        OpenWindow w;
        WriteSmallCourse(w.tc);
        w.tc.WriteFile("UploadFile.csv", "earlier export");
        w.Open(layout);
        auto* exportAll = w.Find<QPushButton>(QStringLiteral("CmdExportAll"));

        bool shown = false;
        AnswerExportDialog(std::nullopt, &shown);
        exportAll->click();
        EXPECT_TRUE(shown);
        EXPECT_EQ(w.tc.ReadFile("UploadFile.csv"), "earlier export");
        EXPECT_TRUE(w.tc.messages.shown.empty());

        shown = false;
        // Option 0 gives last name, first name and student ID columns. The saved-file message
        // carries the full path, no tool is launched, and the last row, for "#ABC3", has no line
        // end after it.
        AnswerExportDialog(0, &shown);
        exportAll->click();
        EXPECT_TRUE(shown);
        EXPECT_EQ(w.tc.ReadFile("UploadFile.csv"),
                  "Last Name,First Name,Student ID, Total , Midterm Review1,01/10/2024 \r\n"
                  "\"Abernathy-Worthington\",\"Ann\",\"S100\", 7 , 4 , 3 \r\n"
                  "\"Brown\",\"Bob\",\"S200\", 0 , 0 , 0 \r\n"
                  "\"Zed\",\"Zoe\",\"S400\", 0 , 0 , 0 \r\n"
                  "\"#ABC3\",\"\",\"#ABC3\", 0.25 , 0.125 , 0.125 ");
        ASSERT_EQ(w.tc.messages.shown.size(), 1u);
        EXPECT_EQ(w.tc.messages.shown[0].text,
                  "Saved scores to file: " + (w.tc.dir.path() / "UploadFile.csv").string());
        EXPECT_TRUE(w.launcher.programs.empty());
    }
}

// With no tick, Export Selected refuses with a message and writes no file.
TEST(ExportButtons, ExportSelectedNeedsATickEvenOutOfView) {
    OpenWindow w;
    WritePagingCourse(w.tc, 3);
    w.Open(MainLayout::Normal);
    auto* exportSelected = w.Find<QPushButton>(QStringLiteral("CmdExportSelected"));

    exportSelected->click();
    ASSERT_EQ(w.tc.messages.shown.size(), 1u);
    EXPECT_EQ(w.tc.messages.shown[0].text, "Please first select a session to export using checkbox in top row.");
    EXPECT_FALSE(fs::exists(w.tc.dir.path() / "UploadFile.csv"));

    // The course opens on the last four sessions: page back, tick the first, page forward.
    w.Sessions()->setValue(0);
    // The tick is made on page 0 in column 0, which is session 1. It holds after paging to 3,
    // where that session is off screen, and option 2 (student ID only) exports just the S1 column.
    w.Find<QCheckBox>(Name("chkExport", 0))->click();
    w.Sessions()->setValue(3);
    ASSERT_EQ(w.window->PageNo(), 3);
    bool shown = false;
    AnswerExportDialog(2, &shown);
    exportSelected->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(w.tc.ReadFile("UploadFile.csv"),
              "Student ID, S1 \r\n\"P01\", 1 \r\n\"P02\", 1 \r\n\"P03\", 1 ");
}

}  // namespace
}  // namespace velmora::test
