// The student term page: the printable gradebook of the term, one row per gradebook row with
// the student's identity and total, the total as a percentage of the term's points, and the
// points of every session ("Ab" where the student has no votes).

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Gradebook.h"
#include "core/Numbers.h"
#include "reports/ReportPages.h"
#include "reports/Reports.h"

namespace velmora {

// Writes the student term page: one row per gradebook row up to kMaxStudents, each with the
// student's identity, term total, that total as a percentage of the term's points, and every
// session's points or "Ab". WriteStudentTermReport refuses, and tells the user, while any
// session's file no longer reads as its session; otherwise it shows progress on the course at
// once. WriteStudentTermPage takes the session figures from figuresOf and reports through steps,
// so it can run on another thread while steps records for the main thread. The term's points come
// from the sessions' figures; the totals and presence come from the gradebook.
void WriteStudentTermReport(ReportRun& run) {
    if (!TermPageCanBeWritten(run, "Reports/" + std::string(kStudentTermFile))) return;
    ReportSteps steps(run.course());
    WriteStudentTermPage(run, run.FiguresSource(), steps);
}

void WriteStudentTermPage(const ReportRun& run, const FiguresOf& figuresOf, ReportSteps& steps) {
    const Course& course = run.course();
    const int sessions = std::min(course.SessionCount, kMaxSessions);
    const std::string sessionsOf = " Of " + std::to_string(sessions) + ")";
    if (!EverySessionRead(figuresOf, sessions)) return;  // the old page stays

    // Every session counts for the term's points, a session marked deleted included.
    double termPoints = 0;
    for (int s = 1; s <= sessions; ++s) {
        steps.Progress("Student Term Report Report 0 Of 3 (Reading Session(s)" + std::to_string(s) + sessionsOf);
        steps.Bar(0, 3);
        const SessionFigures& figures = figuresOf(s);
        termPoints += figures.ParticipationPoints + figures.MaxPoints;
    }

    // The class average over the students with a positive total.
    const int students = std::min(course.StudentCount, kMaxStudents);
    // The sum covers every row but is divided only by the rows with a positive total: totals of
    // 10, 0 and 20 give 30 / 2 = 15.00.
    double totalSum = 0;
    int positiveCount = 0;
    for (int k = 1; k <= students; ++k) {
        const double total = course.Students[static_cast<std::size_t>(k)].Score[0];
        totalSum += total;
        if (total > 0) ++positiveCount;
    }
    const std::string studentAverage = positiveCount > 0 ? FormatFixed2(totalSum / positiveCount) : "0.00";
    // Percentages show only when the term's points round, half to even, to at least 1: 0.5 gives
    // 0, so every row shows 0%.
    const bool termPercentOK = course.SessionCount > 0 && RoundHalfEven(termPoints) >= 1;

    steps.Progress("Student Term Report Report 1 Of 3");
    steps.Bar(1, 3);
    // steps serves as the page's message boxes, so a write failure is shown or recorded in order
    // with the progress steps.
    ReportPage page(course, &steps);
    page.OpenReportFile(run.ReportsFile(kStudentTermFile));
    page.WriteReportHeader("Student Term");

    // The spans count the identity column, the average column and one column per session.
    const std::string columns = PaddedNumber(course.SessionCount + 2);
    page.Line({kTableTag});
    page.Line({"<tr>"});
    page.Line({"<td colspan=", columns, " align=left>", kFace, ">"});
    page.Line({"Total Number of Sessions: <B>", PaddedNumber(course.SessionCount), " </B> <br>"});
    page.Line({"Total Number of Students in Class: <B>", PaddedNumber(course.StudentCount), "</B> <br> "});
    page.Line({"Total Number of Available Points for Term: <B>", PaddedNumber(std::floor(termPoints)),
               "</B> <br> "});
    page.Line({"Student Average: <B>", studentAverage, " </B> <br>"});
    page.Line({"</td></font></tr>"});
    page.Line({"<td bgcolor=", kLegendYellow, " colspan=", columns, " align=left>"});
    page.Line({kFace, "><B>Ab = Absent (no votes collected) </B> </font><br>"});
    page.Line({kFace, "><B>Student Average = Calculation based only on students who voted in this "
                      "session.</B> </font><br>"});
    page.Line({"</td>"});
    page.Line({"<tr bgcolor=", kLegendYellow, ">"});
    page.Line({"<th align=left bgcolor=", kLegendYellow, " >", kFace, ">Student Info/<br>Total</font></th>"});
    page.Line({"<th align=center>", kFace, ">Average:</font></th>"});
    for (int s = 1; s <= sessions; ++s) {
        steps.Progress("Student Term Report Report 1 Of 3 (Writing Session(s) " + std::to_string(s) + sessionsOf);
        steps.Bar(1, 3);
        // Each session heading links to that session's detail page, spelled as on disk.
        const std::string detail = run.ReportsPageName("SessionDetail_" + PlainNumber(s) + ".html");
        page.Line({"<th align=center>", "<A HREF=\"../", run.ReportsLink(), "/", detail, "\" > ",
                   kFace, "color=", kBlue, ">", HtmlText(GetSessionLabel(course, s)),
                   " </A> </th>"});
    }
    page.Line({"</tr>"});
    steps.Progress("Student Term Report Report 0 Of 3");
    steps.Bar(0, 3);

    const int mode = course.ReportStudentInfoMode;
    ReportRun::RowText fresh;
    const std::string studentsOf = " Of " + std::to_string(course.StudentCount) + ")";
    for (int k = 1; k <= students; ++k) {
        steps.Progress("Student Term Report Report 2 Of 3 (Writing Student(s) Info" + std::to_string(k) +
                     studentsOf);
        steps.Bar(1, 2);
        // When the file did not open, the loop still runs and shows progress for every student but
        // writes no rows.
        if (!page.ReportFileOpen()) continue;
        const StudentRec& student = course.Students[static_cast<std::size_t>(k)];
        const std::string total = FormatFixed2(student.Score[0]);
        page.Line({"<tr bgcolor=", k % 2 == 1 ? kRowWhite : kRowGrey, ">"});
        if (IsRemoteRow(student.StudentID)) {
            page.Line({"<td align=left>", kFace, "color=", kWrongRed, ">", HtmlText(student.StudentID),
                       " </font> <br>", kFace, ">Total: ", total, "</font></td>"});
        } else {
            const std::string info = mode != 2 ? run.Row(k, fresh).Identity : HtmlText(student.StudentID);
            page.Line({"<td align=left>", kFace, "color=", kBlue, "> <B>", info, " </B> </font> <br>",
                       kFace, ">Total: ", total, "</font></td>"});
        }
        if (termPercentOK) {
            // For example, a total of 45 out of 60 term points shows as 75.00%.
            page.Line({"<td align=center>", kFace, ">", FormatFixed2(student.Score[0] * 100 / termPoints),
                       "% </font></td>"});
        } else {
            page.Line({"<td align=center>", kFace, ">0% </font></td>"});
        }
        for (int s = 1; s <= sessions; ++s) {
            const auto column = static_cast<std::size_t>(s);
            if (student.Present[column])
                page.Line({"<td align=center>", kFace, ">", PaddedNumber(student.Score[column]), "</font></td>"});
            else
                page.Line({"<td align=center>", kFace, ">Ab</font></td>"});
        }
        page.Line({"</tr>"});
    }

    steps.Progress("Finalizing Report");
    steps.Bar(3, 3);
    page.Line({"</table>"});
    page.WriteReportFooter();
    page.CloseReportFile();
}

}  // namespace velmora
