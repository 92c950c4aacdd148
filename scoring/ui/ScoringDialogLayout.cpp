/*
 * Holds two fixed tables of control rectangles, one for each ScoringLayout, and the caption texts
 * of the lblLabels array, and answers lookups into them. The dialog asks ScoringPlace for the
 * rectangle of each control it builds, so moving a control means editing its entry in both tables.
 * ScoringDialogSize gives the matching fixed window size. Rectangles of OptNo and OptYes are
 * relative to Frame2, and all others to the window.
 */
#include "scoring/ui/ScoringDialogLayout.h"

#include <array>

namespace velmora {

namespace {

// One table entry: a control's name, its control-array index (-1 for a single control) and its
// rectangle in pixels.
struct Place {
    std::string_view name;
    int index;
    QRect rect;
};

// Indexed by the lblLabels index. An initialiser list longer than kScoringCaptionCount does not
// compile. Entries 17 to 21 are the answer letters over the points columns, and 10 and 13 are the
// section titles.
constexpr std::array<const char*, kScoringCaptionCount> kCaptions{
    "Course Title :",
    "Session Date :",
    "Session Time:",
    "Number of Students :",
    "Class Average :",
    "Total Question(s) :",
    "Question(s) Deleted :",
    "Undeleted Question(s) :",
    "Total Performance points for this Session :",
    "Total Points Available :",
    "Participation and Attendance Points (Per Session)",
    "Minimum number of required responses (to qualify for points) :",
    "Points Awarded :",
    "Performance Points (Per Question)",
    "Question No :",
    "Question Title :",
    "Correct Answer :",
    "A",
    "B",
    "C",
    "D",
    "E",
    "Points :",
    "Vote Count :",
    "% of Votes  :",
    "points.",
};

// The session's figures sit on the left, the shown question on the right, the buttons along the
// bottom. The screenshot area covers the participation points box (which hides while the
// screenshot shows) and the free space below it.
const Place kNormal[] = {
    {"lblLabels", 0, {12, 12, 100, 20}},   {"lblClass", -1, {116, 12, 304, 20}},
    {"lblLabels", 1, {12, 40, 296, 20}},   {"lblSession", -1, {312, 40, 108, 20}},
    {"lblLabels", 2, {12, 63, 296, 20}},   {"lblTime", -1, {312, 63, 108, 20}},
    {"lblLabels", 3, {12, 86, 296, 20}},   {"lblStudents", -1, {312, 86, 108, 20}},
    {"lblLabels", 4, {12, 109, 296, 20}},  {"lblAverage", -1, {312, 109, 108, 20}},
    {"lblLabels", 5, {12, 132, 296, 20}},  {"lblTotQuestions", -1, {312, 132, 108, 20}},
    {"lblLabels", 6, {12, 155, 296, 20}},  {"lblDeleteNo", -1, {312, 155, 108, 20}},
    {"lblLabels", 7, {12, 178, 296, 20}},  {"lblNonDeleted", -1, {312, 178, 108, 20}},
    {"lblLabels", 8, {12, 201, 296, 20}},  {"lblTotalPerfPoints", -1, {312, 201, 108, 20}},
    {"lblLabels", 9, {12, 224, 296, 20}},  {"lblTotalPoints", -1, {312, 224, 108, 20}},
    {"lblLabels", 10, {12, 256, 408, 20}},
    {"lblLabels", 11, {12, 282, 296, 36}}, {"txtMinResponses", -1, {312, 288, 64, 24}},
    {"lblLabels", 12, {12, 330, 296, 20}}, {"txtPointsAwarded", -1, {312, 328, 64, 24}},
    {"Image1", -1, {12, 324, 408, 196}},

    {"lblLabels", 13, {436, 12, 352, 20}},
    {"lblLabels", 14, {436, 40, 100, 20}}, {"lblCurQuestionNo", -1, {540, 40, 60, 20}},
    {"lblPrevious", -1, {640, 40, 70, 20}}, {"lblNext", -1, {718, 40, 70, 20}},
    {"lblLabels", 15, {436, 68, 352, 20}}, {"txtQuestionName", -1, {436, 90, 352, 24}},
    {"lblLabels", 16, {436, 126, 112, 20}}, {"cmbCorrect", -1, {552, 124, 84, 24}},
    {"lblLabels", 17, {540, 160, 46, 20}}, {"lblLabels", 18, {590, 160, 46, 20}},
    {"lblLabels", 19, {640, 160, 46, 20}}, {"lblLabels", 20, {690, 160, 46, 20}},
    {"lblLabels", 21, {740, 160, 46, 20}},
    {"lblLabels", 22, {436, 184, 100, 20}},
    {"txtPoints", 0, {540, 182, 46, 24}},  {"txtPoints", 1, {590, 182, 46, 24}},
    {"txtPoints", 2, {640, 182, 46, 24}},  {"txtPoints", 3, {690, 182, 46, 24}},
    {"txtPoints", 4, {740, 182, 46, 24}},
    {"lblLabels", 23, {436, 214, 100, 20}},
    {"lblNum", 0, {540, 214, 46, 20}},     {"lblNum", 1, {590, 214, 46, 20}},
    {"lblNum", 2, {640, 214, 46, 20}},     {"lblNum", 3, {690, 214, 46, 20}},
    {"lblNum", 4, {740, 214, 46, 20}},
    {"lblLabels", 24, {436, 238, 100, 20}},
    {"lblPer", 0, {540, 238, 46, 20}},     {"lblPer", 1, {590, 238, 46, 20}},
    {"lblPer", 2, {640, 238, 46, 20}},     {"lblPer", 3, {690, 238, 46, 20}},
    {"lblPer", 4, {740, 238, 46, 20}},
    {"chkTruncPerf", -1, {436, 270, 120, 24}}, {"txtPerfMaxPoints", -1, {560, 270, 64, 24}},
    {"lblLabels", 25, {630, 272, 60, 20}},
    {"Frame2", -1, {436, 306, 352, 56}},   {"OptNo", -1, {16, 24, 70, 24}},
    {"OptYes", -1, {100, 24, 70, 24}},
    {"lblQuestionDelete", -1, {436, 372, 352, 24}},

    {"cmdViewScreenShot", -1, {12, 534, 200, 32}}, {"cmdHistogram", -1, {218, 534, 200, 32}},
    {"cmdHelp", -1, {560, 534, 36, 32}},   {"cmdSet", -1, {602, 534, 104, 32}},
    {"cmdCancel", -1, {712, 534, 76, 32}},
    {"PicHelp", -1, {8, 8, 784, 518}},
    {"Line1", -1, {426, 12, 4, 508}},      {"Line2", -1, {12, 524, 776, 4}},
};

// The compact layout for a 1024 x 768 screen at 120 DPI, which the toolkit draws 1.25 times
// larger: every control sits on multiples of 4 so that frame edges fall on whole pixels.
const Place kHighDpi[] = {
    {"lblLabels", 0, {8, 8, 100, 20}},     {"lblClass", -1, {112, 8, 288, 20}},
    {"lblLabels", 1, {8, 32, 292, 20}},    {"lblSession", -1, {304, 32, 96, 20}},
    {"lblLabels", 2, {8, 52, 292, 20}},    {"lblTime", -1, {304, 52, 96, 20}},
    {"lblLabels", 3, {8, 72, 292, 20}},    {"lblStudents", -1, {304, 72, 96, 20}},
    {"lblLabels", 4, {8, 92, 292, 20}},    {"lblAverage", -1, {304, 92, 96, 20}},
    {"lblLabels", 5, {8, 112, 292, 20}},   {"lblTotQuestions", -1, {304, 112, 96, 20}},
    {"lblLabels", 6, {8, 132, 292, 20}},   {"lblDeleteNo", -1, {304, 132, 96, 20}},
    {"lblLabels", 7, {8, 152, 292, 20}},   {"lblNonDeleted", -1, {304, 152, 96, 20}},
    {"lblLabels", 8, {8, 172, 292, 20}},   {"lblTotalPerfPoints", -1, {304, 172, 96, 20}},
    {"lblLabels", 9, {8, 192, 292, 20}},   {"lblTotalPoints", -1, {304, 192, 96, 20}},
    {"lblLabels", 10, {8, 220, 392, 20}},
    {"lblLabels", 11, {8, 244, 292, 36}},  {"txtMinResponses", -1, {304, 248, 64, 24}},
    {"lblLabels", 12, {8, 288, 292, 20}},  {"txtPointsAwarded", -1, {304, 284, 64, 24}},
    {"Image1", -1, {8, 284, 392, 196}},

    {"lblLabels", 13, {416, 8, 336, 20}},
    {"lblLabels", 14, {416, 32, 100, 20}}, {"lblCurQuestionNo", -1, {520, 32, 56, 20}},
    {"lblPrevious", -1, {604, 32, 68, 20}}, {"lblNext", -1, {684, 32, 68, 20}},
    {"lblLabels", 15, {416, 56, 336, 20}}, {"txtQuestionName", -1, {416, 76, 336, 24}},
    {"lblLabels", 16, {416, 108, 108, 20}}, {"cmbCorrect", -1, {528, 104, 84, 24}},
    {"lblLabels", 17, {512, 136, 44, 20}}, {"lblLabels", 18, {560, 136, 44, 20}},
    {"lblLabels", 19, {608, 136, 44, 20}}, {"lblLabels", 20, {656, 136, 44, 20}},
    {"lblLabels", 21, {704, 136, 44, 20}},
    {"lblLabels", 22, {416, 156, 92, 20}},
    {"txtPoints", 0, {512, 156, 44, 24}},  {"txtPoints", 1, {560, 156, 44, 24}},
    {"txtPoints", 2, {608, 156, 44, 24}},  {"txtPoints", 3, {656, 156, 44, 24}},
    {"txtPoints", 4, {704, 156, 44, 24}},
    {"lblLabels", 23, {416, 184, 92, 20}},
    {"lblNum", 0, {512, 184, 44, 20}},     {"lblNum", 1, {560, 184, 44, 20}},
    {"lblNum", 2, {608, 184, 44, 20}},     {"lblNum", 3, {656, 184, 44, 20}},
    {"lblNum", 4, {704, 184, 44, 20}},
    {"lblLabels", 24, {416, 204, 92, 20}},
    {"lblPer", 0, {512, 204, 44, 20}},     {"lblPer", 1, {560, 204, 44, 20}},
    {"lblPer", 2, {608, 204, 44, 20}},     {"lblPer", 3, {656, 204, 44, 20}},
    {"lblPer", 4, {704, 204, 44, 20}},
    {"chkTruncPerf", -1, {416, 232, 120, 24}}, {"txtPerfMaxPoints", -1, {540, 232, 64, 24}},
    {"lblLabels", 25, {608, 236, 60, 20}},
    {"Frame2", -1, {416, 264, 336, 56}},   {"OptNo", -1, {16, 24, 68, 24}},
    {"OptYes", -1, {96, 24, 68, 24}},
    {"lblQuestionDelete", -1, {416, 328, 336, 24}},

    {"cmdViewScreenShot", -1, {8, 488, 196, 32}}, {"cmdHistogram", -1, {208, 488, 196, 32}},
    {"cmdHelp", -1, {520, 488, 36, 32}},   {"cmdSet", -1, {560, 488, 104, 32}},
    {"cmdCancel", -1, {668, 488, 84, 32}},
    {"PicHelp", -1, {8, 4, 744, 476}},
    {"Line1", -1, {404, 8, 4, 472}},       {"Line2", -1, {8, 480, 744, 4}},
};

}  // namespace

// The dialog fixes its size to this, so every rectangle must fit inside it: in the normal layout
// the buttons end at y 534 + 32 = 566, within 578, and in the compact one at 488 + 32 = 520,
// within 528.
QSize ScoringDialogSize(ScoringLayout layout) {
    return layout == ScoringLayout::HighDpi ? QSize(760, 528) : QSize(800, 578);
}

// The first entry that matches both name and index wins, so a later duplicate in a table is never
// used. For example, (Normal, "txtPoints", 2) gives {640, 182, 46, 24}, while (Normal,
// "txtPoints") looks for index -1, which no txtPoints entry has.
QRect ScoringPlace(ScoringLayout layout, std::string_view name, int index) {
    // A generic lambda, so that one loop serves both arrays although their types differ.
    const auto find = [&](const auto& places) {
        for (const Place& p : places)
            if (p.name == name && p.index == index) return p.rect;
        // A null rectangle of zero width and height at the origin: a widget given it takes up no
        // visible area.
        return QRect();
    };
    // Any layout value other than HighDpi uses the normal table.
    return layout == ScoringLayout::HighDpi ? find(kHighDpi) : find(kNormal);
}

// Indices outside 0 to 25, negatives included, return "" rather than reading past the array. For
// example, 25 gives "points." and 26 gives "".
const char* ScoringCaption(int index) {
    return index >= 0 && index < kScoringCaptionCount ? kCaptions[static_cast<std::size_t>(index)] : "";
}

// Index 10 is the participation heading and 13 the performance heading in kCaptions, so
// renumbering the captions means changing these too.
bool IsScoringSectionTitle(int index) { return index == 10 || index == 13; }

}  // namespace velmora
