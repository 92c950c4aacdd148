#pragma once
// Scoring of the loaded session.

#include <cstddef>
#include <cstdint>
#include <vector>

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

// The scoring of a session's vote records, prepared once per session: making it prepares the
// session as scoring does (each graded question's maximum and the session's, the required
// answers, the questions that are not graded marked deleted, the anonymous marks of the graded
// ones cleared); Total then scores one record from its answer codes.
class RecordScorer {
public:
    RecordScorer(LoadedSession& session, int16_t participationRule);

    // A record's total: responseAt(q) is its answer code for question q (1..QuestionCount);
    // onPoints(q, points) is told the points of every graded question answered with anything
    // but "X", onAnonymous(q) every graded question answered "X", in question order.
    template <class ResponseAt, class OnPoints, class OnAnonymous>
    double Total(ResponseAt responseAt, OnPoints onPoints, OnAnonymous onAnonymous) const {
        double total = 0;
        int answered = 0;
        int correct = 0;
        for (int q = 1; q <= session_.QuestionCount; ++q) {
            if (!graded_[static_cast<std::size_t>(q)]) continue;
            const int16_t response = responseAt(q);
            if (response == kAnonymous) {
                ++answered;
                onAnonymous(q);
                continue;
            }
            const double p = response >= 0 && response <= 6
                                 ? session_.Questions[static_cast<std::size_t>(q)].Points[static_cast<std::size_t>(response)]
                                 : 0.0;
            onPoints(q, p);
            total += p;
            // The cap holds after every question, so later negative points lower a capped total.
            if (capped_ && total > session_.PerfMaxPoints) total = session_.PerfMaxPoints;
            if (p > 0) ++correct;
            if (response < kNoAnswer) ++answered;
        }
        if (answered >= session_.MinReply && correct >= session_.MinCorrect)
            total += session_.ParticipationPoints;
        return total;
    }
    // The same total, with nothing told.
    template <class ResponseAt>
    double Total(ResponseAt responseAt) const {
        return Total(responseAt, [](int, double) {}, [](int) {});
    }
    bool IsGraded(int q) const { return graded_[static_cast<std::size_t>(q)] != 0; }

private:
    const LoadedSession& session_;
    std::vector<char> graded_;  // 1..QuestionCount
    bool capped_ = false;
};

}  // namespace velmora
