#pragma once
// Pieces the page writers share: which questions a page shows and how, answer letters and
// cells, and the roundings the pages print.

#include <string>
#include <string_view>

#include "core/Course.h"

namespace velmora {

// A question the pages show: not deleted, and no "|Y" in its trimmed, upper-cased name.
bool IsShownQuestion(const QuestionRec& question);
// Its name as the pages show it: upper-cased, every "|Y" removed, as HTML text.
std::string DisplayName(const QuestionRec& question);

// The character at place code + 1 of " ABCDE ": a space for 0 and 6, A..E for 1..5, nothing
// for any other code.
std::string_view AnswerLetterAt(int code);
// A student's answer cell on the detail page, for an answer code and the question's correct
// answer: bold green when the letters agree, bold red for another answer A..E, black when no
// correct answer is designated, "Ap" for an anonymous vote, "Ab" otherwise.
std::string AnswerCell(int code, int correct);

// A gradebook row of a remote no student is registered to.
bool IsRemoteRow(std::string_view studentId);

// (a + b) rounded to hundredths or tenths, halves up, as the pages compute it:
// floor(a x 100 + b x 100 + 0.5) / 100.
double HundredthsHalfUp(double a, double b);
double TenthsHalfUp(double a, double b);

}  // namespace velmora
