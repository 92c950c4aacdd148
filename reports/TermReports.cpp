// The two term pages at the top of the course folder, one row per session: the term summary
// page (rows link to the session summary pages) and the student voting data page (rows link to
// the session detail pages, its heading to the student term page).

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/Gradebook.h"
#include "core/Numbers.h"
#include "reports/ReportPages.h"
#include "reports/Reports.h"

namespace velmora {

namespace {

constexpr std::string_view kQuote = "\"";

// The texts in which the two pages differ.
struct TermPageKind {
    // When true, the page adds the Ab legend and the student term link, floors the term points,
    // and keeps rows for deleted sessions.
    bool votingData;
    const char* stepPrefix;   // "... Steps " before the step number
    const char* finalStep;    // the text of the last step
    std::string_view file;
    const char* title;
};

constexpr TermPageKind kTermSummary{false, "Exporting Term Summary Steps ",
                                    "Exporting Term Summary Steps 3 Of 3", kTermSummaryFile,
                                    "Term/Session Summary and Review"};
constexpr TermPageKind kStudentVoting{true, "Exporting Student Voting Report Steps ",
                                      "Finalizing Student Voting Report 3 Of 3", kStudentVotingFile,
                                      "Student Voting Data"};

// The session's average as a percentage of its points; the "% " follows in the cell.
std::string AverageCellText(double average, double sessionPoints) {
    // The session points are rounded half-even only to choose a case. Above 1, the floored
    // percentage is computed against the unrounded points: 7.5 of 12 gives floor(62.5), so the
    // cell shows "62%". When the rounded value is exactly 1, the average itself is scaled, so 0.7
    // gives "70%". Anything else, such as the 0 points of a deleted session, gives "0%".
    const double rounded = RoundHalfEven(sessionPoints);
    if (rounded > 1) return PlainNumber(std::floor(average * 100 / sessionPoints)) + "%";
    if (rounded == 1) return PlainNumber(std::floor(average * 100)) + "%";
    return "0%";
}

void WriteTermPage(const ReportRun& run, const FiguresOf& figuresOf, const TermPageKind& kind,
                   ReportSteps& steps) {
    const Course& course = run.course();
    // The cap keeps every session number s within sessionPoints, which has kMaxSessions + 1 slots
    // indexed from 1, with slot 0 unused.
    const int sessions = std::min(course.SessionCount, kMaxSessions);
    const std::string prefix = kind.stepPrefix;
    // This closes the parenthesis in the progress texts. With 12 sessions, the third reads
    // "(Reading Sessions :- 3 Of 12)".
    const std::string of = " Of " + std::to_string(sessions) + ")";
    // The check runs before any progress is shown or any file is opened.
    if (!EverySessionRead(figuresOf, sessions)) return;  // the old page stays

    steps.Progress(prefix + "0 Of 3");
    steps.Bar(0, 3);

    // First pass: the points of the term, without the sessions marked deleted.
    double termPoints = 0;
    // The array is indexed by session number. Deleted sessions keep 0, which later makes their
    // average cell read "0%".
    std::array<double, kMaxSessions + 1> sessionPoints{};
    for (int s = 1; s <= sessions; ++s) {
        steps.Progress(prefix + "0 Of 3 (Reading Sessions :- " + std::to_string(s) + of);
        steps.Bar(0, 3);
        const SessionFigures& figures = figuresOf(s);
        if (figures.Deleted) continue;
        // A session's points are its participation points plus its maximum points, and termPoints
        // sums them over every non-deleted session.
        sessionPoints[static_cast<std::size_t>(s)] = figures.ParticipationPoints + figures.MaxPoints;
        termPoints += sessionPoints[static_cast<std::size_t>(s)];
    }

    steps.Progress(prefix + "1 Of 3");
    steps.Bar(1, 3);
    ReportPage page(course, &steps);
    page.OpenReportFile(course.CourseFile(kind.file));
    page.WriteReportHeader(kind.title);

    // Top-level pages reach the Reports folder through the course folder's own name.
    const std::string reports =
        "../" + LinkText(course.CourseFolderName, true) + "/" + run.ReportsLink() + "/";
    page.Line({kTableTag});
    page.Line({"<tr>"});
    page.Line({"<td colspan=6 align=left>"});
    page.Line({kHFace, ">Total Number of Sessions: <B>", PaddedNumber(course.SessionCount),
               " </B> </font> <br>"});
    page.Line({kHFace, ">Total Number of Students in Class: <B>", PaddedNumber(course.StudentCount),
               "</B> </font> <br> "});
    // The term summary shows two decimals while the voting page floors: 42.5 points gives "42.50"
    // on one and "42" on the other.
    if (!kind.votingData) {
        page.Line({kHFace, ">Total Number of Available Points for Term: <B>", FormatFixed2(termPoints),
                   "</B> </font> <br> "});
    } else {
        page.Line({kHFace, ">Total Number of Available Points for Term: <B>",
                   PaddedNumber(std::floor(termPoints)), "</B> </font> <br> "});
        page.Line({kFace, "><A href=", kQuote, reports, run.ReportsPageName(kStudentTermFile),
                   kQuote, ">View Cumulative Student Scores</A></font>"});
    }
    page.Line({"</td>"});
    page.Line({"</tr>"});
    page.Line({"<td bgcolor=", kLegendYellow, " colspan=", PaddedNumber(6), " align=left>"});
    if (kind.votingData) page.Line({kFace, "><B>Ab = Absent (no votes collected) </B> </font><br>"});
    page.Line({kFace, "><B>Session Average = Calculation based only on students who voted in this "
                      "session.</B> </font><br>"});
    page.Line({"</td>"});
    page.Line({"<tr>"});
    page.Line({"<th align=left bgcolor=", kLegendYellow, " >", kFace, ">Title/<br>Session Date</font></th>"});
    page.Line({"<th align=left bgcolor=", kLegendYellow, " >", kFace, ">Report Links</th></font>"});
    page.Line({"<th align=center bgcolor=", kLegendYellow, " >", kFace,
               ">Number of Students<br> in Session</font></th>"});
    page.Line({"<th align=center bgcolor=", kLegendYellow, ">", kFace,
               ">Total Number of<br> Questions Asked</font></th>"});
    page.Line({"<th align=center bgcolor=", kLegendYellow, ">", kFace, ">Total Points<br> Available</font></th>"});
    page.Line({"<th align=center bgcolor=", kLegendYellow, ">", kFace, ">Session Average<font></th>"});
    page.Line({"</tr>"});

    // Second pass: one row per session (the term summary leaves out the deleted ones).
    for (int s = 1; s <= sessions; ++s) {
        steps.Progress(prefix + "2 Of 3 (Writing Sessions :- " + std::to_string(s) + of);
        steps.Bar(2, 3);
        const SessionFigures& figures = figuresOf(s);
        // Only the term summary skips deleted sessions. The voting page still lists them, with 0
        // points behind their average.
        if (!kind.votingData && figures.Deleted) continue;
        const std::string n = PlainNumber(s);
        // SessionFiles is indexed by the 1-based session number, in the same way as sessionPoints.
        const std::string date = HtmlText(GetSessionDate(course.SessionFiles[static_cast<std::size_t>(s)]));
        const std::string students = PlainNumber(figures.VoteRecCount);
        // The row colour follows the session number, not the count of rows written: odd sessions
        // are white and even ones grey.
        page.Line({"<tr bgcolor=", s % 2 == 1 ? kRowWhite : kRowGrey, ">"});
        page.Line({"<th align=left> ", kFace, ">Session ", n, " <br> ", date, "</font></td>"});
        // Summary rows link to SessionSummary_<n>.html and voting rows to SessionDetail_<n>.html.
        // Both links go through run.ReportsPageName under the Reports folder.
        if (!kind.votingData) {
            const std::string summary = run.ReportsPageName("SessionSummary_" + n + ".html");
            page.Line({"<td align=center><A HREF=", kQuote, reports, summary, kQuote, "> ", kFace,
                       "> Session Summary <br> and Question Data </font></A>"});
            page.Line({"<td align=right>", kFace, ">", students, "</font></td>"});
        } else {
            const std::string detail = run.ReportsPageName("SessionDetail_" + n + ".html");
            page.Line({"<td align=center><A HREF=", kQuote, reports, detail, kQuote, ">", kFace,
                       "> Student Responses </A></font> </td> ", "<td align=right>", kFace, ">",
                       students, "</font></td>"});
        }
        page.Line({"<td align=right>", kFace, ">", PlainNumber(figures.QuestionCount), "</font></td>"});
        page.Line({"<td align=right>", kFace, ">",
                   PlainNumber(TenthsHalfUp(figures.MaxPoints, figures.ParticipationPoints)),
                   "</font></td>"});
        page.Line({"<td align=right>", kFace, ">",
                   AverageCellText(figures.Average, sessionPoints[static_cast<std::size_t>(s)]),
                   " </font></td>"});
        page.Line({"</tr>"});
    }

    // The last step's text differs between the two kinds. The bar reaches 3 of 3 before the footer
    // is written and the file closed.
    steps.Progress(kind.finalStep);
    steps.Bar(3, 3);
    page.WriteReportFooter();
    page.CloseReportFile();
}

}  // namespace

// Both entry points only bind a page kind. They take the figures source and the steps from the
// caller, so the check for unread sessions is the caller's job.
void WriteTermSummaryPage(const ReportRun& run, const FiguresOf& figuresOf, ReportSteps& steps) {
    WriteTermPage(run, figuresOf, kTermSummary, steps);
}

void WriteStudentVotingDataPage(const ReportRun& run, const FiguresOf& figuresOf, ReportSteps& steps) {
    WriteTermPage(run, figuresOf, kStudentVoting, steps);
}

// After the term summary, the voting data report follows. It runs its own check and its own
// progress steps, so it is skipped on its own if sessions are unread.
void WriteTermSummaryReport(ReportRun& run) {
    if (!TermPageCanBeWritten(run, kTermSummaryFile)) return;
    ReportSteps steps(run.course());
    WriteTermSummaryPage(run, run.FiguresSource(), steps);
    WriteStudentVotingDataReport(run);
}

void WriteStudentVotingDataReport(ReportRun& run) {
    if (!TermPageCanBeWritten(run, kStudentVotingFile)) return;
    ReportSteps steps(run.course());
    WriteStudentVotingDataPage(run, run.FiguresSource(), steps);
}

// This returns true only when no session is unread. Otherwise it reports the unread sessions with
// the page name, and the page is left untouched.
bool TermPageCanBeWritten(ReportRun& run, std::string_view page) {
    const std::vector<int> unread = run.UnreadSessions();
    if (unread.empty()) return true;
    run.TellPagesLeft(unread, "The page " + std::string(page) +
                                  " was left as it was, as it needs the figures of every session.");
    return false;
}

}  // namespace velmora
