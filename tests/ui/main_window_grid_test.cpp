// The gradebook grid: content, display modes, paging and the export ticks.
#include <QComboBox>
#include <gtest/gtest.h>

#include "core/Gradebook.h"
#include "core/Roster.h"
#include "tests/ui/main_window_fixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Expected text of one grid row, in the form the labels show it; session1 and session2 are the
// first two session columns, and red picks the name label's text colour (red when true, blue
// otherwise).
struct RowView {
    const char* name;
    const char* session1;
    const char* session2;
    const char* total;
    const char* average;
    bool red;
};

// Checks the six visible rows against rows, in order. Cell labels are numbered column * 7 + row,
// and row 0 of each column is its header, so row 2 of the second column is lblSession_9.
void ExpectRows(const OpenWindow& w, const std::vector<RowView>& rows) {
    // Rows run from 1 to 6 to match the label suffixes, because suffix 0 of lblSession is the
    // first column's header.
    for (int r = 1; r <= 6; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        // A row with no entry must read as an empty string, which tells an undrawn row apart from
        // a drawn blank cell holding a single space.
        if (r > static_cast<int>(rows.size())) {
            // Rows past the gradebook stay blank.
            EXPECT_EQ(w.Text(Name("lblStudentName", r)), QString());
            EXPECT_EQ(w.Text(Name("lblTotal", r)), QString());
            EXPECT_EQ(w.Text(Name("lblAverage", r)), QString());
            EXPECT_EQ(w.Text(Name("lblSession", r)), QString());
            continue;
        }
        // r is one-based and the vector is zero-based.
        const RowView& row = rows[static_cast<std::size_t>(r - 1)];
        EXPECT_EQ(w.Text(Name("lblStudentName", r)), QString::fromUtf8(row.name));
        EXPECT_EQ(w.Text(Name("lblSession", r)), QString::fromUtf8(row.session1));
        EXPECT_EQ(w.Text(Name("lblSession", 7 + r)), QString::fromUtf8(row.session2));
        // The third and fourth columns hold no session in these courses, so their cells are set to
        // a single space rather than left empty.
        EXPECT_EQ(w.Text(Name("lblSession", 14 + r)), QStringLiteral(" "));
        EXPECT_EQ(w.Text(Name("lblSession", 21 + r)), QStringLiteral(" "));
        EXPECT_EQ(w.Text(Name("lblTotal", r)), QString::fromUtf8(row.total));
        EXPECT_EQ(w.Text(Name("lblAverage", r)), QString::fromUtf8(row.average));
        // The colour is read from the WindowText role of the label's palette.
        const QColor colour = w.Label(Name("lblStudentName", r))->palette().color(QPalette::WindowText);
        EXPECT_EQ(colour, row.red ? QColor(255, 0, 0) : QColor(0, 0, 255));
    }
}

// Runs in both layouts because each one builds its own labels and cuts its headers its own way.
TEST(MainWindowGrid, SmallCourseInBothModesAndLayouts) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        OpenWindow w;
        WriteSmallCourse(w.tc);
        w.Open(layout);

        // The normal layout cuts a header to its first 12 characters ("Midterm Revi"), and the
        // high-DPI one shows it whole.
        EXPECT_EQ(w.Text("lblSession_0"),
                  layout == MainLayout::Normal ? QStringLiteral("Midterm Revi") : QStringLiteral("Midterm Review1"));
        EXPECT_EQ(w.Text("lblSession_7"), QStringLiteral("01/10/2024"));
        // c is the session column, and its header is lblSession_(c * 7). With two sessions only
        // columns 0 and 1 are in use, and the unused headers, ticks and edit buttons are switched
        // off.
        for (int c = 0; c < 4; ++c) {
            const bool used = c < 2;
            EXPECT_EQ(w.Label(Name("lblSession", c * 7))->isEnabled(), used) << c;
            EXPECT_EQ(w.Find<QCheckBox>(Name("chkExport", c))->isEnabled(), used) << c;
            EXPECT_EQ(w.Find<QPushButton>(Name("cmdEdit", c))->isEnabled(), used) << c;
            if (!used) {
                EXPECT_EQ(w.Text(Name("lblSession", c * 7)), QStringLiteral(" "));
            }
        }
        // Two sessions fit in four columns and four rows fit in six, so the session bar is off and
        // the student bar hidden.
        EXPECT_FALSE(w.Sessions()->isEnabled());
        EXPECT_TRUE(w.Students()->isHidden());

        // Student-ID mode, as start-up leaves it; roster rows without votes and remotes of no
        // student are red. Averages round half to even: 0.25 / 2 = 0.125 gives 0.12.
        ExpectRows(w, {
                          {" S100", "4", "3", "7", "Average: 3.5", false},
                          {" S200", "0", "Ab", "0", "Average: 0", false},
                          {" S400", "Ab", "Ab", "0", "Average: 0", true},
                          {" #ABC3", "0.125", "0.125", "0.25", "Average: 0.12", true},
                      });

        // Last-name mode re-sorts; last names are cut to 14 characters, a row off the roster
        // shows its trimmed ID without the leading blank.
        w.Find<QComboBox>("cmbDisplayName")->setCurrentIndex(0);
        // Setting the combo index starts the redraw; index 0 is the last-name mode.
        ExpectRows(w, {
                          {" Abernathy-Wort", "4", "3", "7", "Average: 3.5", false},
                          {" Brown", "0", "Ab", "0", "Average: 0", false},
                          {" Zed", "Ab", "Ab", "0", "Average: 0", true},
                          {"#ABC3", "0.125", "0.125", "0.25", "Average: 0.12", true},
                      });
    }
}

// One session with an empty list of respondents.
TEST(MainWindowGrid, SessionsWithoutStudentsShowTheHeaderRow) {
    OpenWindow w;
    w.tc.WriteFile("SessionData/L2401081000.csv", OneQuestionSession("Quiz", {1, 0, 0, 0, 0}, {}));
    w.Open(MainLayout::Normal);

    // ASSERT, since every check below reads the one column this session fills.
    ASSERT_EQ(w.tc.course.SessionCount, 1);
    EXPECT_EQ(w.Text("lblSession_0"), QStringLiteral("Quiz"));
    // Row 1 is drawn with single-space cells and an average of 0 even with no student, while row 2
    // is not drawn and stays an empty string.
    EXPECT_EQ(w.Text("lblSession_1"), QStringLiteral(" "));
    EXPECT_EQ(w.Text("lblTotal_1"), QStringLiteral(" "));
    EXPECT_EQ(w.Text("lblStudentName_1"), QStringLiteral(" "));
    EXPECT_EQ(w.Text("lblAverage_1"), QStringLiteral("Average: 0"));
    EXPECT_EQ(w.Text("lblStudentName_2"), QString());
    // The edit button follows the session, not the students.
    EXPECT_TRUE(w.Find<QPushButton>("cmdEdit_0")->isEnabled());
}

// A redraw with no sessions draws nothing; the test then expects later redraws to work, or the
// reload below would leave the headers empty.
TEST(MainWindowGrid, RedrawOfAnEmptyGradebookReleasesTheGuard) {
    OpenWindow w;
    w.Open(MainLayout::Normal);
    w.window->UpdateTable();  // nothing to draw
    EXPECT_EQ(w.Text("lblSession_0"), QString());

    // Sessions appear later (a reload): the next redraw draws them, and a tick is taken.
    WriteSmallCourse(w.tc);
    // Loading the sessions is enough to redraw the open window; no call to UpdateTable is made
    // here.
    LoadSessionData(w.tc.course);
    EXPECT_EQ(w.Text("lblSession_7"), QStringLiteral("01/10/2024"));
    // Ticks map to the export flags as page + column + 1: on page 0 the second column (index 1)
    // sets flag 2.
    w.Find<QCheckBox>("chkExport_1")->click();
    EXPECT_EQ(w.tc.course.SessionExportFlags[2], 1);
}

TEST(MainWindowGrid, PagingAndTicks) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        OpenWindow w;
        // By the checks below, this course has seven sessions and eight students.
        WritePagingCourse(w.tc, 8);
        w.Open(layout);

        // Seven sessions open on the four latest.
        QScrollBar* sessions = w.Sessions();
        EXPECT_TRUE(sessions->isEnabled());
        // The session bar spans the sessions minus four visible columns, 7 − 4 = 3, and starts at
        // its end so the four latest show: S4 in column 0 up to S7 in column 3.
        EXPECT_EQ(sessions->maximum(), 3);
        EXPECT_EQ(sessions->value(), 3);
        EXPECT_EQ(w.window->PageNo(), 3);
        EXPECT_EQ(w.Text("lblSession_0"), QStringLiteral("S4"));
        EXPECT_EQ(w.Text("lblSession_21"), QStringLiteral("S7"));

        // Eight students: the student bar pages two rows further.
        QScrollBar* students = w.Students();
        // Eight students in six rows leave a range of 8 − 6 = 2.
        EXPECT_FALSE(students->isHidden());
        EXPECT_EQ(students->maximum(), 2);
        EXPECT_EQ(students->pageStep(), 5);
        students->setValue(2);
        // Value 2 shifts the rows by two: row 1 shows the third student and row 6 the eighth.
        EXPECT_EQ(w.Text("lblStudentName_1"), QStringLiteral(" P03"));
        EXPECT_EQ(w.Text("lblStudentName_6"), QStringLiteral(" P08"));

        // Page back one session and tick the second visible column: session 3.
        sessions->setValue(1);
        // Moving the bar sets the page at once, without another call.
        EXPECT_EQ(w.window->PageNo(), 1);
        EXPECT_EQ(w.Text("lblSession_0"), QStringLiteral("S2"));
        w.Find<QCheckBox>("chkExport_1")->click();
        // Page 1, column 1: flag 1 + 1 + 1 = 3, the third session.
        EXPECT_EQ(w.tc.course.SessionExportFlags[3], 1);
        // Every other flag, flag 0 included, stays clear.
        for (int k = 0; k <= 7; ++k) {
            if (k != 3) {
                EXPECT_EQ(w.tc.course.SessionExportFlags[k], 0) << k;
            }
        }

        // The tick stays with its session while paging.
        sessions->setValue(3);
        // On page 3 column 1 shows S5, which is not ticked; on page 2 column 0 shows S3, so the
        // box is set again from the flags on each page.
        EXPECT_FALSE(w.Find<QCheckBox>("chkExport_1")->isChecked());
        sessions->setValue(2);
        EXPECT_TRUE(w.Find<QCheckBox>("chkExport_0")->isChecked());
        // A second click clears the flag.
        w.Find<QCheckBox>("chkExport_0")->click();
        EXPECT_EQ(w.tc.course.SessionExportFlags[3], 0);
    }
}

TEST(MainWindowGrid, ReloadKeepsScrollBarsInRange) {
    OpenWindow w;
    WritePagingCourse(w.tc, 8);
    w.Open(MainLayout::Normal);
    // Both bars are moved away from their defaults, so the reload has to bring them back in range.
    w.Students()->setValue(2);
    w.Sessions()->setValue(0);

    // A reload with two sessions and three students (the roster emptied, as the course-system
    // writers do before they read it again): nothing may point past the gradebook.
    ClearRosterRecords(w.tc.course);
    // Every old session file goes, so only the two written below are loaded.
    for (const auto& entry : fs::directory_iterator(w.tc.dir.path() / "SessionData")) fs::remove(entry.path());
    w.tc.WriteFile("SessionData/L2401081000.csv",
                   OneQuestionSession("A", {1, 0, 0, 0, 0}, {{"R1", "P01", 'A'}, {"R2", "P02", 'A'}, {"R3", "P03", 'A'}}));
    w.tc.WriteFile("SessionData/L2401101000.csv", OneQuestionSession("B", {1, 0, 0, 0, 0}, {}));
    LoadSessionData(w.tc.course);

    // Three students fit in six rows: the bar hides and its value drops back from 2 to 0, so row 1
    // shows the first student again.
    EXPECT_TRUE(w.Students()->isHidden());
    EXPECT_EQ(w.Students()->value(), 0);
    EXPECT_EQ(w.Text("lblStudentName_1"), QStringLiteral(" P01"));
    // Two sessions fit in four columns, so the page and the bar's range fall to 0.
    EXPECT_EQ(w.window->PageNo(), 0);
    EXPECT_EQ(w.Sessions()->minimum(), 0);
    EXPECT_EQ(w.Sessions()->maximum(), 0);
    EXPECT_FALSE(w.Sessions()->isEnabled());

    // Enough students again: the bar comes back.
    WritePagingCourse(w.tc, 7);
    LoadSessionData(w.tc.course);
    EXPECT_FALSE(w.Students()->isHidden());
    // Seven students in six rows give the bar a range of 7 − 6 = 1, and at that value row 6 shows
    // the seventh.
    EXPECT_EQ(w.Students()->maximum(), 1);
    w.Students()->setValue(1);
    EXPECT_EQ(w.Text("lblStudentName_6"), QStringLiteral(" P07"));
}

}  // namespace
}  // namespace velmora::test
