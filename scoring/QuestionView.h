#pragma once
// The texts the scoring dialog shows for one question of the session it re-scores: the session's
// date and time from its file name, the counts, percentages, averages and totals, and the
// question's title, state and points.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// The two layouts of the scoring dialog differ in geometry and in when a session without a
// counted question loses its participation points (before or after the scoring).
enum class ScoringLayout { Normal, HighDpi };

// "Sep/15/2008" from L0809151030.csv: the month, day and year characters of the file name read as
// month/day/year, with English month names whatever the locale. A date that does not exist stays
// as built from the name ("13/40/2008").
std::string SessionDateText(std::string_view fileName);
// "10:30 AM" from L0809151030.csv, "02:05 PM" from ...1405; an impossible time stays as built.
std::string SessionTimeText(std::string_view fileName);

// A value between 0 and 1 without the "0" before the point (".5"); any other value as PlainNumber.
std::string FractionText(double value);
// Votes for one answer as a whole percentage of all answers (halves to even); "0" without answers.
std::string VotePercentText(int16_t votes, int16_t total);
// The session maximum: "0.00" or two decimals (halves away from zero), in both layouts, so the
// totals of a session with fractional points read the same whichever layout shows them.
std::string TotalPerfPointsText(double maxPoints);
// The total available: the numbers at the start of the two shown texts, added, with two decimals.
std::string TotalPointsText(std::string_view perfPointsText, std::string_view awardedText);
// What the cap box keeps when the session has no cap: its text when that is a number of at least
// -1, else nothing.
std::string UncappedBoxText(std::string_view boxText);

// The question name as the title box shows it: upper case, without "|Y", "DELETED :- '" and
// apostrophes; a deleted question's title is "Deleted :- '" + that + "'".
std::string ShownQuestionName(std::string_view name);
std::string DeletedQuestionTitle(std::string_view shownName);

// The notices of deleting and restoring a question (old and new participation requirement).
std::string DeleteQuestionNotice(int16_t oldRequirement, int16_t newRequirement);
std::string RestoreQuestionNotice(int16_t oldRequirement, int16_t newRequirement);

// The values of every label and box of one question as the dialog shows them.
struct QuestionView {
    std::string SessionDate;      // lblSession
    std::string SessionTime;      // lblTime
    std::string Students;         // lblStudents
    std::string Average;          // lblAverage
    std::string PointsAwarded;    // txtPointsAwarded
    std::string MinResponses;     // txtMinResponses
    std::string CurrentQuestionNo;  // lblCurQuestionNo
    std::string TotalQuestions;   // lblTotQuestions
    std::string DeletedCount;     // lblDeleteNo
    std::string NonDeletedCount;  // lblNonDeleted
    std::string TotalPerfPoints;  // lblTotalPerfPoints
    std::string TotalPoints;      // lblTotalPoints

    bool Capped = false;          // chkTruncPerf
    std::string CapText;          // txtPerfMaxPoints when capped

    // The question part; false when the session holds no question to show.
    bool HasQuestion = false;
    bool Deleted = false;
    bool Anonymous = false;
    std::string Title;            // txtQuestionName
    int CorrectIndex = 0;         // cmbCorrect list index; -1 for a code outside the list
    std::array<std::string, 5> Points;    // txtPoints
    std::array<std::string, 5> Votes;     // lblNum
    std::array<std::string, 5> Percents;  // lblPer
};

}  // namespace velmora
