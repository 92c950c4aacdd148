// The two pages of a session: the summary page (heading, one row per shown question, one block
// per shown question with its answer figures and images) and the detail page (one row per
// student who voted, with every answer coloured by correctness).

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Gradebook.h"
#include "core/Numbers.h"
#include "core/Scoring.h"
#include "core/Text.h"
#include "reports/ReportPages.h"
#include "reports/Reports.h"

namespace velmora {

namespace {

// Writes the two HTML pages of a session into the Reports folder, with kQuote wrapping anchor
// names and link targets in double quotes. The Report forms first load and score session s through
// the run. When its file no longer reads as the session the gradebook holds, they tell the user
// and leave the old page; otherwise they hand the course's loaded session and message boxes to the
// Page forms. The Page forms build the page through ReportPage from the LoadedSession they are
// given, so they can work on a copy of a session. Each question row of the summary page and each
// question column of the detail page links to the anchor "#Q<n>", which WriteQuestionBlock writes
// after the summary table.
constexpr std::string_view kQuote = "\"";

// The block of question q on the summary page (the anchor the question rows link to).
void WriteQuestionBlock(const ReportRun& run, const LoadedSession& session, ReportPage& page, int q,
                        std::string_view imageBase) {
    // Writes nothing when the page file did not open, when q is not one of the session's questions
    // (Questions[0] holds the session-wide figures, so q starts at 1), or when the question is not
    // shown, so callers may pass every q.
    if (!page.ReportFileOpen()) return;
    if (q < 1 || q > session.QuestionCount) return;
    const QuestionRec& question = session.Questions[static_cast<std::size_t>(q)];
    if (!IsShownQuestion(question)) return;

    const std::string n = PlainNumber(q);
    // The two pictures are named from the session file's name without its last four characters: a
    // base B gives B_Q<n>.jpg and B_C<n>.jpg, linked as spelled in the Images folder.
    const std::string img1 = run.ImageLink(std::string(imageBase) + "_Q" + n + ".jpg");
    const std::string img2 = run.ImageLink(std::string(imageBase) + "_C" + n + ".jpg");
    const std::string name = DisplayName(question);
    const std::string start = HtmlText(question.StartTime);
    const auto& counts = question.ResponseCount;
    // ResponseCount[6] is what the block shows as missing, and the responses are ResponseCount[0]
    // less it: with 30 and 5 that gives 25 responses, and a choice picked 10 times then shows 40%.
    const int answered = counts[0] - counts[6];

    // This anchor is the target of the question's row on the summary table and of its column
    // heading on the detail page.
    page.Line({"<A name=", kQuote, "Q", n, kQuote, ">", kFace, ">"});
    page.Line({"<h3>", name, " </font><br> </h3>"});
    page.Line({kTableTag});
    page.Line({"<tr>"});
    page.Line({"<td colspan=1 align=left>", kFace, ">"});
    page.Line({"Time Started: <B>", start, " </B></font> <br>"});
    page.Line({kFace, ">Number of Responses: <B>", PaddedNumber(answered), "</B></font><br> "});
    page.Line({kFace, ">Number Missing: <B>", PaddedNumber(counts[6]), "</B> </font> <br> "});
    page.Line({"<td colspan=5 align=left>"});
    page.Line({kFace, " color= ", kBlue, "> Correct Answer: <B>", kFace, " Color = ", kBlack, ">",
               AnswerLetterAt(question.CorrectAnswer), " </B> <br>"});
    page.Line({kFace, ">Maximum Score: <B>", PaddedNumber(question.MaxPoints), " </B></font> <br>"});
    page.Line({kFace, ">Class Average: <B>", FormatFixed2(question.Average), " </B> </font><br>"});
    page.Line({"</td>"});
    page.Line({"</tr> <tr bgcolor=", kLegendYellow, ">"});
    page.Line({"<th align=left>", kFace, "> Choice </font></th>"});
    for (std::string_view letter : {"A", "B", "C", "D", "E"})
        page.Line({"<th align=center>", kFace, "> ", letter, "</font></th>"});
    page.Line({"</tr>"});
    page.Line({"<tr> <td align=left> ", kFace, ">Number </font></td>"});
    for (int k = 1; k <= 5; ++k)
        page.Line({"<td align=right> ", kFace, ">", PaddedNumber(counts[static_cast<std::size_t>(k)]),
                   "</font></td>"});
    page.Line({" </tr> <tr> <td align=left>", kFace, "> Percentage </font></td>"});
    for (int k = 1; k <= 5; ++k) {
        // With no responses every percentage shows "--" rather than dividing by zero. Percentages
        // round half to even, so 1 pick of 8 (12.5) shows as 12.
        if (answered > 0) {
            const double percent =
                RoundHalfEven(counts[static_cast<std::size_t>(k)] * 100.0 / answered);
            page.Line({"<td align=right> ", PaddedNumber(percent), "% </td>"});
        } else {
            page.Line({"<td align=right> -- </td>"});
        }
    }
    page.Line({"<tr> <td align=left>", kFace, "> Performance Points </font></td>"});
    for (int k = 1; k <= 5; ++k)
        page.Line({"<td align=right>", kFace, "> ",
                   PaddedNumber(question.Points[static_cast<std::size_t>(k)]), "</font></td>"});
    page.Line({"</tr> <tr>"});
    page.Line({"<td colspan=3> ", kFace, "><img SRC=", img1, " align=center> </font></td>"});
    page.Line({"<td colspan=3>", kFace, "><img SRC=", img2, " align=center></font></td>"});
    page.Line({"</table>"});
}

// Loads and scores session s; false, with the user told, when its file no longer reads as the
// session the gradebook holds, so that its old page stays.
bool LoadSessionForPage(ReportRun& run, int s, std::string_view page) {
    // The load comes first, so Figures(s) returns the figures this load noted instead of reading
    // the file again.
    run.LoadSession(s);
    // The range test comes first so that Figures is asked only for a number the run's figures
    // table holds; an out-of-range s is let through, and the page writers then write nothing for
    // it.
    if (s < 1 || s > kMaxSessions || run.Figures(s).Read()) return true;
    run.TellPagesLeft({s}, "The page Reports/" + std::string(page) + PlainNumber(s) +
                               ".html was left as it was.");
    return false;
}

}  // namespace

void WriteSessionSummaryReport(ReportRun& run, int s) {
    // The Page form writes from the course's loaded-session table and reports to the course's own
    // message boxes.
    if (!LoadSessionForPage(run, s, "SessionSummary_")) return;
    WriteSessionSummaryPage(run, run.course().Session, s, run.course().Messages);
}

void WriteSessionDetailReport(ReportRun& run, int s) {
    if (!LoadSessionForPage(run, s, "SessionDetail_")) return;
    WriteSessionDetailPage(run, run.course().Session, s, run.course().Messages);
}

void WriteSessionSummaryPage(const ReportRun& run, const LoadedSession& session, int s,
                             MessageBoxes* messages, std::string* pageBuffer) {
    // Without a question table no file is opened, so any old page stays as it was.
    if (s < 1 || s > kMaxSessions || session.Questions.empty()) return;
    const Course& course = run.course();
    // Questions[0] carries the session-wide figures: its Average is the session average and its
    // MaxPoints the performance points available.
    const QuestionRec& total = session.Questions[0];
    const std::string& file = course.SessionFiles[static_cast<std::size_t>(s)];
    const std::string date = HtmlText(GetSessionDate(file));
    // A file name shorter than four characters gives an empty base rather than the whole name.
    const std::string imageBase = file.substr(0, file.size() >= 4 ? file.size() - 4 : 0);

    // The page is built in pageBuffer when one is given, and its failures go to messages.
    ReportPage page(course, messages, pageBuffer);
    page.OpenReportFile(run.ReportsFile("SessionSummary_" + PlainNumber(s) + ".html"));
    page.WriteReportHeaderWithTermLink("Session " + HtmlText(GetSessionLabel(course, s)) + " Summary");

    if (page.ReportFileOpen()) {
        const double participation = session.ParticipationPoints;
        page.Line({kTableTag});
        page.Line({"<tr>"});
        page.Line({"<td colspan=3 align=left>"});
        page.Line({"Date:  <B> ", kFace, "color =", kBlue, ">", date, " </B> </font> <br> "});
        page.Line({kFace, "> Number of Students: <B>", PaddedNumber(session.VoteRecCount),
                   "</B> </font> <br> "});
        page.Line({kFace, ">Number of Questions Asked: <B>", PaddedNumber(session.QuestionCount),
                   " </B></font><br>"});
        page.Line({kFace, ">Session Average: <B>", FormatFixed2(total.Average), " </B> </font><br>"});
        page.Line({"</td>"});
        page.Line({"<td colspan=3 align=left>"});
        page.Line({kFace, ">Participation Points Available: <B>", PaddedNumber(participation),
                   " </B></font> <br>"});
        // The performance points are cut to a whole number (12.75 shows as 12), while the total
        // line adds the uncut value to the participation points through HundredthsHalfUp.
        page.Line({kFace, ">Performance Points Available: <B>", PaddedNumber(std::floor(total.MaxPoints)),
                   " </B></font><br>"});
        page.Line({kFace, ">Total Points Available: <B>",
                   PaddedNumber(HundredthsHalfUp(total.MaxPoints, participation)), " </B></font><br>"});
        page.Line({"</td>"});
        page.Line({"</tr> "});
        page.Line({"<td bgcolor=", kLegendYellow, " colspan=", PaddedNumber(6), " align=left>"});
        page.Line({kFace, "><B>Session Average = Average calculation based only on students who voted "
                          "in this session.</B> </font><br>"});
        page.Line({kFace, "><B>Average Score per Question = Average calculation based only on students "
                          "who responded to this question.</B> </font><br>"});
        page.Line({"</td>"});
        page.Line({"<tr>"});
        page.Line({"<th align=left bgcolor=", kLegendYellow, " >", kFace, "> Question </font> </th>"});
        page.Line({"<th align=center bgcolor=", kLegendYellow, ">", kFace, ">Time Started</font></th>"});
        page.Line({"<th align=center bgcolor=", kLegendYellow, ">", kFace, ">Time Stopped</font></th>"});
        page.Line({"<th align=center bgcolor=", kLegendYellow, ">", kFace,
                   "> Number of <br> Responses</font></th>"});
        page.Line({"<th align=center bgcolor=", kLegendYellow, ">", kFace,
                   "> Maximum <br> Score</font></th>"});
        page.Line({"<th align=center bgcolor=", kLegendYellow, ">", kFace,
                   "> Average <br> Score</font></th>"});
        page.Line({"</tr>"});

        for (int q = 1; q <= session.QuestionCount; ++q) {
            const QuestionRec& question = session.Questions[static_cast<std::size_t>(q)];
            if (!IsShownQuestion(question)) continue;
            int responses = 0;
            double top = 0;
            double weighted = 0;
            // The row counts only choices A to E (codes 1..5). Its maximum score is the highest
            // points any choice earns, never below 0 because top starts there.
            for (int k = 1; k <= 5; ++k) {
                const auto count = question.ResponseCount[static_cast<std::size_t>(k)];
                const double points = question.Points[static_cast<std::size_t>(k)];
                responses += count;
                if (points > top) top = points;
                weighted += count * points;
            }
            // The row's average is cut to two decimals, the block's is rounded.
            const double average = weighted > 0 ? std::floor(question.Average * 100) / 100 : 0.0;
            // The stripes follow the question number, not the rows written, so a hidden question
            // between two shown ones leaves both of them white or both grey.
            page.Line({"<tr bgcolor=", q % 2 == 1 ? kRowWhite : kRowGrey, ">"});
            page.Line({"<td align=left> <A HREF=", kQuote, "#Q", PlainNumber(q), kQuote, ">", kFace, ">",
                       DisplayName(question), "</A> </font> </td>"});
            page.Line({"<td align=center>", kFace, ">", HtmlText(question.StartTime), "  </font></td>"});
            page.Line({"<td align=center>", kFace, ">", HtmlText(question.StopTime), "  </font></td>"});
            page.Line({"<td align=right>", kFace, "> ", PaddedNumber(responses), "  </font></td>"});
            page.Line({"<td align=right>", kFace, "> ", PaddedNumber(top), "  </font></td>"});
            page.Line({"<td align=right>", kFace, "> ", PaddedNumber(average), "  </font></td>"});
        }
        page.Line({"</table>"});
        // The blocks follow the table in question order; WriteQuestionBlock itself skips the
        // hidden questions.
        for (int q = 1; q <= session.QuestionCount; ++q) WriteQuestionBlock(run, session, page, q, imageBase);
    }
    page.WriteReportFooter();
    page.CloseReportFile();
}

void WriteSessionDetailPage(const ReportRun& run, const LoadedSession& session, int s,
                            MessageBoxes* messages, std::string* pageBuffer) {
    if (s < 1 || s > kMaxSessions || session.Questions.empty()) return;
    const Course& course = run.course();
    const QuestionRec& total = session.Questions[0];
    const int questionCount = session.QuestionCount;
    const double participation = session.ParticipationPoints;
    // available is the session's total points. When it is zero it is set to 0.0001, so the
    // per-student percentage stays finite and a zero score shows 0%.
    double available = participation + total.MaxPoints;
    if (available == 0) available = 0.0001;  // the percentages divide by it
    // The first heading cell spans half of questionCount + 2, rounded half to even and capped at
    // 3: 3 questions give 2.5, hence 2, and 10 questions give 3. The second heading cell spans the
    // rest.
    const int firstWidth = std::min(3, static_cast<int>(RoundHalfEven((questionCount + 2) / 2.0)));
    const std::string sessionText = PlainNumber(s);

    ReportPage page(course, messages, pageBuffer);
    page.OpenReportFile(run.ReportsFile("SessionDetail_" + sessionText + ".html"));
    page.WriteReportHeaderWithTermLink("Student Session ");

    if (page.ReportFileOpen()) {
        const std::string date =
            HtmlText(GetSessionDate(course.SessionFiles[static_cast<std::size_t>(s)]));
        // This tests the unadjusted sum, so a session worth no points shows 0.00 whatever its
        // total row holds.
        const std::string average =
            participation + total.MaxPoints > 0 ? FormatFixed2(total.Average) : "0.00";
        page.Line({kTableTag});
        page.Line({"<tr>"});
        page.Line({"<td colspan=", PaddedNumber(firstWidth), " align=left>"});
        page.Line({kFace, ">Date </font><B> ", kFace, " color =", kBlue, ">", date, " </B> <br> </font>"});
        page.Line({" ", kFace, "> Number of Students: <B>", PaddedNumber(session.VoteRecCount),
                   "</B></font><br> "});
        page.Line({kFace, "> Number of Questions Asked: <B>", PaddedNumber(questionCount),
                   " </B> </font><br>"});
        page.Line({kFace, ">Session Average: <B>", average, " </B> </font><br>"});
        page.Line({"</td>"});
        page.Line({"<td colspan=", PaddedNumber(questionCount + 2 - firstWidth), " align=left>"});
        page.Line({kFace, ">Participation Points Available: <B>", PaddedNumber(participation),
                   " </B> </font><br>"});
        page.Line({kFace, ">Performance Points Available: <B>",
                   PaddedNumber(HundredthsHalfUp(total.MaxPoints, 0)), " </B> </font><br>"});
        page.Line({kFace, ">Total Points Available: <B>",
                   PaddedNumber(HundredthsHalfUp(total.MaxPoints, participation)), " </B> </font><br>"});
        page.Line({"</td>"});
        page.Line({"</tr>"});
        page.Line({"<td bgcolor=", kLegendYellow, " colspan=", PaddedNumber(questionCount + 2 + firstWidth),
                   " align=left>"});
        page.Line({kFace, "><B>Ab = Absent (no votes collected) </B> </font><br>"});
        page.Line({kFace, "><B>Ap = Anonymous Polling </B> </font><br>"});
        page.Line({kFace, "><B>Session Average = Calculation based only on students who voted in this "
                          "session.</B> </font><br>"});
        page.Line({"<br>", kFace, "><B>Student vote selection (color coding applies only if you have "
                                  "specified a correct answer)</B> </font><br>"});
        page.Line({kFace, "><B>Bold Green = Correct answer</B> </font><br>"});
        page.Line({kFace, "><B>Bold Red = Incorrect answer</B> </font><br>"});
        page.Line({kFace, "><B>Black = Correct answer not designated</B> </font><br>"});
        page.Line({"</td>"});
        page.Line({"<tr>"});
        page.Line({"<tr bgcolor=", kLegendYellow, ">"});
        page.Line({"<th align=left bgcolor=", kLegendYellow, " >", kFace, ">Student Info/Total </font></th>"});
        page.Line({"<th align=center>", kFace, ">Average</font></th>"});

        // The shown questions, each with its answer cells made once: a cell depends only on the
        // answer code and the question's correct answer.
        struct ShownColumn {
            int q;
            std::array<std::string, 9> cells;  // codes 0..7, then any other code
        };
        std::vector<ShownColumn> columns;
        // The summary page's name is looked up once, spelled as on disk, and reused for every
        // column heading link.
        const std::string summary = run.ReportsPageName("SessionSummary_" + sessionText + ".html");
        for (int q = 1; q <= questionCount; ++q) {
            const QuestionRec& question = session.Questions[static_cast<std::size_t>(q)];
            if (!IsShownQuestion(question)) continue;
            // The link goes up out of the Reports folder and back into it by its on-disk name,
            // then to the question's anchor on the summary page.
            page.Line({"<th align=center>", kFace, "><A HREF=", kQuote, "../", run.ReportsLink(),
                       "/", summary, "#Q", PlainNumber(q), kQuote, "></font> ", kFace,
                       " color=", kBlue, ">", DisplayName(question), "</A></font></th>"});
            ShownColumn column{q, {}};
            // Index 8 stands for every code outside 0..7, for which AnswerCell gets -1, so a
            // response of 12 takes the same cell as any other unknown code.
            for (int code = 0; code <= 8; ++code)
                column.cells[static_cast<std::size_t>(code)] =
                    AnswerCell(code == 8 ? -1 : code, question.CorrectAnswer);
            columns.push_back(std::move(column));
        }
        page.Line({"</tr>"});

        // The first vote line of each student.
        std::unordered_map<std::string, int> lines;
        lines.reserve(static_cast<std::size_t>(session.VoteRecCount) * 2);
        for (int j = 1; j <= session.VoteRecCount; ++j)
            lines.emplace(UpperCase(Trim(session.VoteRecs[static_cast<std::size_t>(j)].StudentID)), j);

        const int mode = course.ReportStudentInfoMode;
        ReportRun::RowText fresh;
        bool grey = false;
        const int students = std::min(course.StudentCount, kMaxStudents);
        for (int i = 1; i <= students; ++i) {
            const StudentRec& student = course.Students[static_cast<std::size_t>(i)];
            // A row is written only when the student is marked present for session s and the
            // session has a vote line under the row's key.
            if (!student.Present[static_cast<std::size_t>(s)]) continue;
            // row may refer to fresh, which the next call can overwrite, so it is used only within
            // this pass of the loop.
            const ReportRun::RowText& row = run.Row(i, fresh);
            const auto line = lines.find(row.Key);
            if (line == lines.end()) continue;
            const VoteRec& vote = session.VoteRecs[static_cast<std::size_t>(line->second)];
            const double score = student.Score[static_cast<std::size_t>(s)];
            const std::string totalText = FormatFixed2(score);

            page.Line({"<tr bgcolor=", grey ? kRowGrey : kRowWhite, ">"});
            // The stripes alternate over the rows actually written, so skipped students do not
            // break the pattern.
            grey = !grey;
            // A remote row shows its raw ID in red. Otherwise mode 2 shows the ID, and any other
            // mode shows the run's identity text for the row.
            if (IsRemoteRow(student.StudentID)) {
                page.Line({"<td align=left>", kFace, "color=", kWrongRed, ">", HtmlText(student.StudentID),
                           "</font> <br>", "Total: ", totalText});
            } else if (mode != 2) {
                page.Line({"<td align=left>", kFace, " color=", kBlue, "><b>",
                           row.Identity, "</b></font> <br>",
                           "Total: ", totalText, "</td>"});
            } else {
                page.Line({"<td align=left>", kFace, " color=", kBlue, ">", HtmlText(student.StudentID),
                           "</font> <br>", "Total: ", totalText});
            }
            // The percentage is the session score over the points available, cut down: a score of
            // 7.5 out of 9 is 83.33, shown as 83.
            if (available > 0 && course.SessionCount > 0) {
                page.Line({"<td align=center>", kFace, ">", PaddedNumber(std::floor(score * 100 / available)),
                           "% </font></td>"});
            } else {
                page.Line({"<td align=center>", kFace, ">0% </font></td>"});
            }
            for (const ShownColumn& column : columns) {
                const int code = vote.Answers[static_cast<std::size_t>(column.q)].Response;
                const std::size_t cell = code >= 0 && code <= 7 ? static_cast<std::size_t>(code) : 8;
                page.Line({column.cells[cell]});
            }
            page.Line({"</tr>"});
        }
        page.Line({"</table>"});
    }
    page.WriteReportFooter();
    page.CloseReportFile();
}

}  // namespace velmora
