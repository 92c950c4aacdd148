#pragma once
// Scoring of the loaded session.

#include <cstdint>

#include "core/Course.h"

namespace velmora {

void ComputeSessionScores(Course& course);
// The same scoring of any loaded session, with the course setting "ParticipationRequirement"
// already read (ParticipationRule): it touches nothing but the session, so worker threads can
// score sessions of their own.
void ComputeSessionScores(LoadedSession& session, int16_t participationRule);
// The rule number of the setting "ParticipationRequirement" (the number at its start, half to
// even; 1 when missing or out of range).
int16_t ParticipationRule(const Course& course);
int16_t CountGradedQuestions(const Course& course);
void SetMinReply(Course& course);
int16_t CalcMinReply(Course& course);
// A graded question: its trimmed, upper-cased name holds no "|Y" and it is not deleted.
bool IsGradedQuestion(const QuestionRec& question);

}  // namespace velmora
