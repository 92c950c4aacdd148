/*
 * Builds the display strings that the scoring dialog shows for one question of a session. The
 * session's date and time come from fixed character fields of its file name and are checked
 * against the calendar and the clock. Percentages, fractions and totals are formatted from numbers
 * the caller passes in. Question titles are normalized, and deleted ones are wrapped. The two
 * requirement notices share a single body.
 */
#include "scoring/QuestionView.h"

#include <optional>

#include "core/Gradebook.h"
#include "core/Numbers.h"
#include "core/Text.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";

// A field of one or two digits.
std::optional<int> SmallNumber(std::string_view text) {
    // Only one or two plain digits are accepted, so "1a" or "123" yields nothing and the caller
    // keeps the text as built.
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The value is expected to be 0..99: 7 gives "07".
std::string TwoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

// 2000 is a leap year and 2100 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already lie in 1..12; the callers check this first.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The opening ends mid-sentence and the fixed text finishes it.
std::string RequirementNotice(const char* opening, int16_t oldRequirement, int16_t newRequirement) {
    std::string text = opening;
    text += kCrLf;
    text += "Velmora will automatically adjust the session's participation points requirements "
            "(as determined in Settings/Preferences).";
    text += kCrLf;
    text += "The number of required responses needed to earn participation points will now shift "
            "from ";
    text += PlainNumber(oldRequirement);
    text += " to ";
    text += PlainNumber(newRequirement);
    text += ".";
    text += kCrLf;
    text += kCrLf;
    text += "You can override this change by manually entering the new requirement in the "
            "\"Minimum Number of Required Responses (to qualify for points)\" box on the "
            "\"Set Scores\" screen.";
    return text;
}

}  // namespace

std::string SessionDateText(std::string_view fileName) {
    const std::string built = GetSessionDate(fileName);
    // If the date built from the name is blank, it is returned unchanged.
    if (Trim(built).empty()) return built;
    // For L0809151030.csv these fields read month "09", day "15" and year "08".
    const std::optional<int> month = SmallNumber(MidText(fileName, 4, 2));
    const std::optional<int> day = SmallNumber(MidText(fileName, 6, 2));
    const std::optional<int> year = SmallNumber(MidText(fileName, 2, 2));
    if (!month || !day || !year || *month < 1 || *month > 12) return built;
    // A two-digit year is taken as 20xx, so Feb 29 is valid in "08" (2008) but not in "09".
    const int fullYear = 2000 + *year;
    if (*day < 1 || *day > DaysInMonth(*month, fullYear)) return built;
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string(kMonths[*month - 1]) + "/" + TwoDigits(*day) + "/" + std::to_string(fullYear);
}

std::string SessionTimeText(std::string_view fileName) {
    const std::string built =
        std::string(MidText(fileName, 8, 2)) + ":" + std::string(MidText(fileName, 10, 2));
    const std::optional<int> hour = SmallNumber(MidText(fileName, 8, 2));
    const std::optional<int> minute = SmallNumber(MidText(fileName, 10, 2));
    if (!hour || !minute || *hour > 23 || *minute > 59) return built;
    // Hour 0 becomes 12 AM, 12 becomes 12 PM, and 13 becomes 01 PM.
    const int clock = *hour % 12 == 0 ? 12 : *hour % 12;
    return TwoDigits(clock) + ":" + TwoDigits(*minute) + (*hour < 12 ? " AM" : " PM");
}

std::string FractionText(double value) {
    std::string text = PlainNumber(value);
    // A PlainNumber result of "0.5" becomes ".5"; 1.5 and -0.5 are left as they are.
    if (value > 0 && value < 1 && text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
    return text;
}

std::string VotePercentText(int16_t votes, int16_t total) {
    // A total of zero or less gives "0" and avoids dividing by zero.
    if (total < 1) return "0";
    // The product is widened to 32 bits because 400 votes × 100 exceeds int16. For example, 3 of 8
    // is 37.5, which rounds to 38, and 1 of 8 is 12.5, which rounds to 12.
    const int32_t product = static_cast<int32_t>(votes) * 100;
    return PlainNumber(RoundHalfEven(static_cast<double>(product) / total));
}

std::string TotalPerfPointsText(double maxPoints) {
    return maxPoints > 0 ? FormatFixed2(maxPoints) : "0.00";
}

std::string TotalPointsText(std::string_view perfPointsText, std::string_view awardedText) {
    // The shown texts are added rather than the raw values, so the total agrees with what the
    // labels read.
    return FormatFixed2(LeadingNumberValue(perfPointsText) + LeadingNumberValue(awardedText));
}

std::string UncappedBoxText(std::string_view boxText) {
    const std::optional<double> value = ToDouble(boxText);
    // A value of -1 is kept. Text that is not a number, or is below -1, empties the box.
    if (!value || *value < -1) return {};
    return std::string(boxText);
}

std::string ShownQuestionName(std::string_view name) {
    std::string shown = UpperCase(Trim(name));
    // Upper-casing first lets "|y" match. "DELETED :- 'ABC'" loses its marker and apostrophe and
    // reads back as "ABC".
    shown = RemoveAllNoCase(shown, "|Y");
    shown = RemoveAllNoCase(shown, "DELETED :- '");
    return RemoveChar(shown, '\'');
}

std::string DeletedQuestionTitle(std::string_view shownName) {
    return "Deleted :- '" + std::string(shownName) + "'";
}

std::string DeleteQuestionNotice(int16_t oldRequirement, int16_t newRequirement) {
    return RequirementNotice(
        "Because you are deleting this question and the number of overall questions in your "
        "session has changed, ",
        oldRequirement, newRequirement);
}

std::string RestoreQuestionNotice(int16_t oldRequirement, int16_t newRequirement) {
    return RequirementNotice(
        "Because you are un-deleting this question and the number of overall questions in your "
        "session will increase, ",
        oldRequirement, newRequirement);
}

}  // namespace velmora
