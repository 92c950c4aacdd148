#pragma once
// Scoring of the loaded session.

#include <cstdint>

#include "core/Course.h"

namespace velmora {

void ComputeSessionScores(Course& course);
int16_t CountGradedQuestions(const Course& course);
void SetMinReply(Course& course);
int16_t CalcMinReply(Course& course);
// A graded question: its trimmed, upper-cased name holds no "|Y" and it is not deleted.
bool IsGradedQuestion(const QuestionRec& question);

}  // namespace velmora
