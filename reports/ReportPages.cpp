/*
 * Helpers shared by the page writers: which questions are shown and their names, answer letters,
 * coloured answer cells, remote rows, and half-up rounding of sums.
 */
#include "reports/ReportPages.h"

#include <cmath>

#include "core/Scoring.h"
#include "core/Text.h"
#include "reports/ReportFrame.h"

namespace velmora {

bool IsShownQuestion(const QuestionRec& question) { return IsGradedQuestion(question); }

std::string DisplayName(const QuestionRec& question) {
    return HtmlText(RemoveAllNoCase(UpperCase(question.Name), "|Y"));
}

std::string_view AnswerLetterAt(int code) {
    static constexpr std::string_view kLetters = " ABCDE ";
    if (code < 0 || code >= static_cast<int>(kLetters.size())) return {};
    return kLetters.substr(static_cast<std::size_t>(code), 1);
}

std::string AnswerCell(int code, int correct) {
    const std::string_view letter = AnswerLetterAt(code);
    // Trimming makes codes 0 and 6 both compare as empty, so they agree with each other.
    const bool agrees = UpperCase(Trim(letter)) == UpperCase(Trim(AnswerLetterAt(correct)));
    const bool isLetter = code >= kAnswerA && code <= kAnswerE;
    std::string cell = "<td align=center>";
    cell += kFace;
    cell += "color=";
    // With correct answer B (2), code 2 gives a bold green B and code 3 a bold red C. A code
    // outside A..E that does not agree falls through to black.
    if (correct > 0 && (agrees || isLetter)) {
        cell += agrees ? kCorrectGreen : kWrongRed;
        cell += "><b>";
        cell += letter;
        cell += "</b></font></td>";
        return cell;
    }
    cell += kBlack;
    cell += ">";
    if (correct <= 0 && isLetter) cell += letter;
    else if (code == kAnonymous) cell += "Ap";
    else cell += "Ab";
    cell += "</font></td>";
    return cell;
}

bool IsRemoteRow(std::string_view studentId) { return !studentId.empty() && studentId.front() == '#'; }

// Both terms are scaled before adding, then floor(x + 0.5) rounds halves up: 2.5 and 0.125 give
// 250 + 12.5 + 0.5 = 263, which is 2.63.
double HundredthsHalfUp(double a, double b) { return std::floor(a * 100 + b * 100 + 0.5) / 100; }

double TenthsHalfUp(double a, double b) { return std::floor(a * 10 + b * 10 + 0.5) / 10; }

}  // namespace velmora
