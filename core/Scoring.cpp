/*
 * Scores a loaded session. A RecordScorer is built first: it fits the tables, marks ungraded
 * questions deleted, sums each graded question's top points into the session maximum and sets the
 * required answers. ComputeSessionScores then totals each vote record through it and derives
 * averages, anonymous marks and response totals. The course-level functions only read the
 * "ParticipationRequirement" rule and pass it down.
 */
#include "core/Scoring.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/Config.h"
#include "core/Numbers.h"
#include "core/SessionFile.h"
#include "core/Text.h"

namespace velmora {

namespace {

// Answers a record needs for participation under the rule, for n counted questions.
int16_t RequiredAnswers(int16_t rule, int16_t n) {
    // With no counted questions nothing is required, whatever the rule.
    if (n <= 0) return 0;
    switch (rule) {
        case 0:
            return static_cast<int16_t>(n - 1);
        case 2:
            return static_cast<int16_t>(n / 2);
        case 3:
            return n;
        case 4:
            return 1;
        default:
            // Rule 1 and every unlisted rule ask for three quarters, rounded down: 10 questions
            // need 30 / 4 = 7 answers.
            return static_cast<int16_t>((3 * static_cast<int>(n)) / 4);
    }
}

int16_t CountGradedQuestions(const LoadedSession& s) {
    // Capped by the table size, so a count taken before FitSessionTables never reads past the
    // questions that exist.
    const int last = std::min<int>(s.QuestionCount, static_cast<int>(s.Questions.size()) - 1);
    int16_t n = 0;
    for (int q = 1; q <= last; ++q) {
        const QuestionRec& question = s.Questions[static_cast<size_t>(q)];
        // Counts by the deleted flag and a nonblank name, not by IsGradedQuestion.
        if (!question.Deleted && !Trim(question.Name).empty()) ++n;
    }
    return n;
}

}  // namespace

bool IsGradedQuestion(const QuestionRec& question) {
    return !question.Deleted && !ContainsNoCase(Trim(question.Name), "|Y");
}

int16_t CountGradedQuestions(const Course& course) { return CountGradedQuestions(course.Session); }

int16_t ParticipationRule(const Course& course) {
    const std::string setting = GetConfigValue(course, "ParticipationRequirement", "1");
    // A value outside the 16-bit range is treated like any other unlisted value.
    return ToInt16(LeadingNumberValue(setting)).value_or(1);
}

void SetMinReply(Course& course) {
    course.Session.MinReply =
        RequiredAnswers(ParticipationRule(course), CountGradedQuestions(course));
}

// Only the no-question case stores its result; otherwise MinReply is left as it was.
int16_t CalcMinReply(Course& course) {
    const int16_t n = CountGradedQuestions(course);
    if (n <= 0) {
        course.Session.MinReply = 0;
        return 0;
    }
    return RequiredAnswers(ParticipationRule(course), n);
}

void ComputeSessionScores(Course& course) {
    ComputeSessionScores(course.Session, ParticipationRule(course));
}

RecordScorer::RecordScorer(LoadedSession& s, int16_t participationRule)
    : session_(s), graded_(static_cast<size_t>(std::max(s.QuestionCount, 0)) + 1, 0),
      capped_(s.PerfMaxPoints >= 0) {
    // The tables must hold QuestionCount + 1 questions and answers before any index below is used.
    FitSessionTables(s);
    const int qc = s.QuestionCount;
    QuestionRec& session = s.Questions[0];

    session.MaxPoints = 0;
    // Taken before the loop below marks ungraded questions deleted.
    s.MinReply = RequiredAnswers(participationRule, CountGradedQuestions(s));

    for (int q = 1; q <= qc; ++q) {
        QuestionRec& question = s.Questions[static_cast<size_t>(q)];
        if (!IsGradedQuestion(question)) {
            question.Deleted = true;
            continue;
        }
        graded_[static_cast<size_t>(q)] = 1;
        question.Average = 0;
        question.MaxPoints = 0;
        for (int k = 1; k <= 5; ++k)
            question.MaxPoints =
                std::max(question.MaxPoints, question.Points[static_cast<size_t>(k)]);
        question.ResponseCount[6] = 0;
        session.MaxPoints += question.MaxPoints;
        // A session whose questions are all worth nothing still has a maximum to divide by.
        if (session.MaxPoints == 0) session.MaxPoints = 1E-10;
    }
    // A negative PerfMaxPoints means no cap.
    if (capped_ && session.MaxPoints > s.PerfMaxPoints) session.MaxPoints = s.PerfMaxPoints;

    // Graded questions start non-anonymous; the record totals set the mark again.
    for (int q = 1; q <= qc; ++q) {
        if (graded_[static_cast<size_t>(q)]) s.Questions[static_cast<size_t>(q)].Anonymous = false;
    }
}

void ComputeSessionScores(LoadedSession& s, int16_t participationRule) {
    const RecordScorer scorer(s, participationRule);
    const int qc = s.QuestionCount;

    double sum = 0;
    for (int r = 1; r <= s.VoteRecCount; ++r) {
        auto& answers = s.VoteRecs[static_cast<size_t>(r)].Answers;
        const double total = scorer.Total(
            [&](int q) { return answers[static_cast<size_t>(q)].Response; },
            [&](int q, double p) {
                QuestionRec& question = s.Questions[static_cast<size_t>(q)];
                // Divided by all records, so one that answered "X" lowers the average: records
                // scoring 2, 2, 0 and "X" give 4 / 4 = 1.
                question.Average += p / s.VoteRecCount;
                answers[static_cast<size_t>(q)].Score = p;
                // Each record overwrites the mark, so the last record's answer decides whether a
                // graded question ends anonymous.
                question.Anonymous = false;
            },
            [&](int q) { s.Questions[static_cast<size_t>(q)].Anonymous = true; });
        answers[0].Score = total;
        sum += total;
    }
    // An empty session gets 0 rather than a division by zero.
    s.Questions[0].Average = s.VoteRecCount > 0 ? sum / s.VoteRecCount : 0;

    for (int q = 1; q <= qc; ++q) {
        QuestionRec& question = s.Questions[static_cast<size_t>(q)];
        // Anonymous questions keep the total count they were read with.
        if (question.Anonymous) continue;
        int total = 0;
        if (scorer.IsGraded(q)) {
            for (int k = 1; k <= 6; ++k) total += question.ResponseCount[static_cast<size_t>(k)];
        }
        // The sum of counts 1..6 for graded questions, 0 for the others, clamped to 16 bits.
        question.ResponseCount[0] = static_cast<int16_t>(std::clamp(total, INT16_MIN, INT16_MAX));
    }
}

}  // namespace velmora
