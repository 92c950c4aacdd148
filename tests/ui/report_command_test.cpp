// "Run / Update HTML Reports": the preferences (the export-option dialog re-captioned), the
// identity they choose in both layouts, cancelling, every session's pages, the progress window
// and the report summary window that opens the three term pages.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "reports/ui/FrmReportSummay.h"
#include "reports/ui/ReportCommand.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/ExportFilterDialog.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Acts on the modal window of the given name once it is up (polling, so that it also finds a
// window that opens after another one has closed).
class OnModal {
public:
    // Polls every 5 ms for the active modal widget. A modal dialog runs its own event loop, so the
    // timer still fires while the click that opened the dialog is blocked inside it. The lambda
    // captures this, so an OnModal must stay where it was built while its timer runs.
    OnModal(const QString& name, std::function<void(QWidget*)> action) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this, name, action] {
            QWidget* modal = QApplication::activeModalWidget();
            // Ticks go by unused until the named window is the active modal, so the summary
            // watcher ignores the preferences dialog that comes up before it.
            if (modal == nullptr || modal->objectName() != name) return;
            // Stopping before the action matters because the action can close the dialog and start
            // another modal loop. A timer still running could fire again in there and run the
            // action twice.
            timer_->stop();
            ran = true;
            action(modal);
        });
        timer_->start(5);
    }
    // Set only once the named window has appeared. The tests check it to prove a dialog did or did
    // not open.
    bool ran = false;

private:
    // Owned here, so polling ends when the OnModal goes out of scope at the end of the test, even
    // if its window never appeared.
    std::unique_ptr<QTimer> timer_;
};

// Picks the radio button at index option, then presses the export button. ASSERT_NE returns from
// this void helper at once if the modal is not an ExportFilterDialog.
void Choose(QWidget* modal, int option) {
    auto* dialog = qobject_cast<ExportFilterDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->optExport(option)->click();
    dialog->CmdExport()->click();
}

// Presses Close so the summary's modal loop ends and the command's click can return.
void CloseSummary(QWidget* modal) {
    auto* summary = qobject_cast<FrmReportSummay*>(modal);
    ASSERT_NE(summary, nullptr);
    summary->CloseButton()->click();
}

// Counts .html files at any depth under folder. The folder must exist, because the throwing form
// of recursive_directory_iterator raises an error otherwise.
int HtmlPages(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".html") ++count;
    return count;
}

// Both watchers are made before the click, because the click does not return until every modal it
// opens has closed.
TEST(ReportCommand, RunsThePreferencesTheRunAndTheSummaryWindow) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    w.Open(MainLayout::Normal);
    // Clears what opening the window logged, so the front message checked below comes from this
    // command alone.
    w.tc.progress.messages.clear();

    OnModal preferences(QStringLiteral("frmGeneralExportFilter"), [](QWidget* modal) {
        auto* dialog = qobject_cast<ExportFilterDialog*>(modal);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("HTML Report Display Preferences"));
        EXPECT_EQ(dialog->lblHdr()->text(),
                  QStringLiteral("Please choose what student information you'd like to include in the HTML report(s):"));
        EXPECT_EQ(dialog->lblFtr()->text(),
                  QStringLiteral("The Student Voting Data report contains your individual students' polling statistics, "
                                 "by session and by question. Your customizations (chosen here) will affect how "
                                 "individual student data will be displayed.  "));
        EXPECT_EQ(dialog->CmdExport()->text(), QStringLiteral("Submit"));
        // Option 2 is the preselected choice before the watcher picks option 0.
        EXPECT_TRUE(dialog->optExport(2)->isChecked());
        Choose(modal, 0);
    });
    OnModal summary(QStringLiteral("FrmReportSummay"), [](QWidget* modal) {
        auto* window = qobject_cast<FrmReportSummay*>(modal);
        // Clicks links 1 to 3 in order. The launcher records pages in click order, which the
        // checks on pages[0..2] rely on.
        for (int link = 1; link <= 3; ++link) {
            QLabel* label = window->LinkLabel(link);
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(label, &press);
            QApplication::sendEvent(label, &release);
        }
        CloseSummary(modal);
    });
    // Returns only after preferences, the run and the summary window have all finished in nested
    // loops, so both ran flags are settled afterwards.
    w.Find<QPushButton>(QStringLiteral("CmdSessionSummaryReport"))->click();

    EXPECT_TRUE(preferences.ran);
    EXPECT_TRUE(summary.ran);
    EXPECT_EQ(w.tc.course.ReportStudentInfoMode, 0);
    const fs::path course = w.tc.dir.path();
    // Both sessions, although none is ticked for export.
    for (const char* page : {"Reports/SessionSummary_1.html", "Reports/SessionDetail_1.html",
                             "Reports/SessionSummary_2.html", "Reports/SessionDetail_2.html",
                             "Reports/StudentTermReport.html", "Term_Session Summary and Review.html",
                             "Student Voting Data.html"})
        EXPECT_TRUE(fs::exists(course / page)) << page;
    // With option 0, the detail page shows the student's full name as well as the ID.
    EXPECT_TRUE(w.tc.ReadFile("Reports/SessionDetail_1.html").find("<b>Abernathy-Worthington, Ann, S100</b>") !=
                std::string::npos);
    ASSERT_EQ(w.launcher.pages.size(), 3u);
    EXPECT_EQ(w.launcher.pages[0], course / "Term_Session Summary and Review.html");
    EXPECT_EQ(w.launcher.pages[1], course / "Student Voting Data.html");
    EXPECT_EQ(w.launcher.pages[2], course / "Reports" / "StudentTermReport.html");
    // The progress window is hidden again once the run ends.
    EXPECT_FALSE(w.tc.progress.visible);
    ASSERT_FALSE(w.tc.progress.messages.empty());
    EXPECT_EQ(w.tc.progress.messages.front(), "Checking Session Information - 1 Of 2");
    // A successful run shows no message box.
    EXPECT_TRUE(w.tc.messages.shown.empty());
}

TEST(ReportCommand, EachPreferenceGivesItsIdentityInBothLayouts) {
    // Option i of the dialog stores identity mode i.
    const int16_t expected[ExportFilterDialog::OptionCount] = {0, 1, 2, 3, 4};
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        for (int option = 0; option < ExportFilterDialog::OptionCount; ++option) {
            SCOPED_TRACE((layout == MainLayout::Normal ? "normal, option " : "120 DPI, option ") +
                         std::to_string(option));
            OpenWindow w;
            WriteSmallCourse(w.tc);
            w.Open(layout);
            // Seeded with -1, a value the command never writes on this path, so a mode left unset
            // would fail the check.
            w.tc.course.ReportStudentInfoMode = -1;
            OnModal preferences(QStringLiteral("frmGeneralExportFilter"), [option](QWidget* m) { Choose(m, option); });
            // Every run must reach the summary window and close it, or the click would never
            // return.
            OnModal summary(QStringLiteral("FrmReportSummay"), CloseSummary);
            w.Find<QPushButton>(QStringLiteral("CmdSessionSummaryReport"))->click();
            EXPECT_EQ(w.tc.course.ReportStudentInfoMode, expected[option]);
            EXPECT_TRUE(summary.ran);
        }
    }
    // Anything but the listed options shows the student ID.
    EXPECT_EQ(ReportCommand::ReportStudentInfoModeFor(-1), 2);
    // Any value outside 0 to 4 maps to mode 2, the student ID.
    EXPECT_EQ(ReportCommand::ReportStudentInfoModeFor(7), 2);
}

TEST(ReportCommand, TheClickAreaOfTheNormalLayoutRunsItToo) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    w.Open(MainLayout::Normal);
    // In the normal layout this label is a click area that starts the same command as the button.
    QLabel* area = w.Label(QStringLiteral("lblSessionSummaryReport"));
    ASSERT_NE(area, nullptr);
    OnModal preferences(QStringLiteral("frmGeneralExportFilter"), [](QWidget* m) { Choose(m, 4); });
    OnModal summary(QStringLiteral("FrmReportSummay"), CloseSummary);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), area->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), area->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area, &press);
    QApplication::sendEvent(area, &release);
    EXPECT_TRUE(summary.ran);
    EXPECT_EQ(w.tc.course.ReportStudentInfoMode, 4);
    // No registrations in this course: the remote-ID identity falls back to the student ID.
    EXPECT_TRUE(w.tc.ReadFile("Reports/SessionDetail_1.html").find("<b>S100</b>") != std::string::npos);
}

// Picks option 3 and then presses Stop instead of Submit.
TEST(ReportCommand, CancellingThePreferencesWritesNothing) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    w.Open(MainLayout::HighDpi);
    OnModal preferences(QStringLiteral("frmGeneralExportFilter"), [](QWidget* modal) {
        auto* dialog = qobject_cast<ExportFilterDialog*>(modal);
        dialog->optExport(3)->click();
        dialog->CmdStop()->click();
    });
    OnModal summary(QStringLiteral("FrmReportSummay"), CloseSummary);
    w.Find<QPushButton>(QStringLiteral("CmdSessionSummaryReport"))->click();

    // The dialog opened, but the summary never did, no page was written and nothing was launched.
    EXPECT_TRUE(preferences.ran);
    EXPECT_FALSE(summary.ran);
    EXPECT_EQ(HtmlPages(w.tc.dir.path()), 0);
    EXPECT_FALSE(w.tc.progress.visible);
    EXPECT_TRUE(w.launcher.pages.empty());
    // The choice is taken before the cancel is looked at.
    EXPECT_EQ(w.tc.course.ReportStudentInfoMode, 3);
}

TEST(ReportCommand, AReportsFolderThatCannotBeMadeStopsTheCommand) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    // A plain file named Reports takes the folder's place, so the folder cannot be created.
    w.tc.WriteFile("Reports", "a file where the folder belongs");
    w.Open(MainLayout::Normal);
    OnModal preferences(QStringLiteral("frmGeneralExportFilter"), [](QWidget* m) { Choose(m, 2); });
    w.Find<QPushButton>(QStringLiteral("CmdSessionSummaryReport"))->click();

    // The folder check comes before the preferences dialog, so the dialog never opens. Its watcher
    // just polls until the test ends.
    EXPECT_FALSE(preferences.ran);
    ASSERT_EQ(w.tc.messages.shown.size(), 1u);
    // The failure is reported in a single information box, and no pages are written.
    EXPECT_EQ(w.tc.messages.shown[0].text, "Unable to create 'Reports' Folder access denied");
    EXPECT_EQ(w.tc.messages.shown[0].title, "Folder Not Found");
    EXPECT_EQ(w.tc.messages.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(HtmlPages(w.tc.dir.path()), 0);
}

}  // namespace
}  // namespace velmora::test
