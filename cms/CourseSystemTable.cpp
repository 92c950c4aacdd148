/*
 * Maps the "CMS" setting to a course system's caption, export tag and roster reader.
 * SelectCourseSystem looks up the row, stores its caption and tag on the course, runs its reader,
 * then strips quotes from the roster that was loaded. Several codes share one reader, and some
 * share a caption or tag. The last row, with an empty code, catches every code not listed.
 */
#include "cms/CourseSystemTable.h"

#include "cms/Angel.h"
#include "cms/Blackboard.h"
#include "cms/D2L.h"
#include "cms/Moodle.h"
#include "cms/Sakai.h"
#include "cms/WebCt.h"
#include "cms/WebCtCE.h"
#include "core/Roster.h"
#include "core/Text.h"

namespace velmora {

namespace {

void ReadGeneralRoster(Course& course) {
    LoadGeneralRoster(course, course.CourseFile("Roster.Txt"));
}

}  // namespace

const std::vector<CourseSystemRow>& CourseSystemTable() {
    // Built once on the first call; the returned reference and the rows in it stay valid for the
    // program's life.
    static const std::vector<CourseSystemRow> table{
        {"GENERAL", "General", "GENERAL", &ReadGeneralRoster},
        {"WEB CT V", "Vista {Ver 3, 4, 8}", "WEB CT V", &LoadWebCtRoster},
        {"WEB CT", "Web Ct Campus Edition", "WEB CT", &LoadWebCtRoster},
        {"D2L", "Desire2Learn", "D2L", &LoadD2LRoster},
        {"ANGEL", "Angel {Ver 6, 7.1, 7.2, 7.3}", "ANGEL", &LoadAngelRoster},
        {"BB", "Blackboard {Ver 6, 6.3, 7, 7.3}", "BB", &LoadBlackboardRoster},
        {"BB73", "Blackboard {Ver 6, 6.3, 7, 7.3}", "BB73", &LoadBlackboardRoster},
        {"BB80", "Blackboard {Ver 8}", "BB80", &LoadBlackboardRoster},
        {"BLACKBOARD", "Blackboard {Ver 6, 6.3, 7, 8}", "BB", &LoadBlackboardRoster},
        {"MOODLE", "Moodle {Ver 1.6, 1.8, 1.9}", "MOODLE", &LoadMoodleRoster},
        {"SAKAI", "Sakai {Ver 2.4, 2.5}", "SAKAI", &LoadSakaiRoster},
        {"WEB CT CE 4.1", "Campus Edition {Ver 4, 6, 6.1, 6.1.2}", "WebCT CE 4.1", &LoadWebCtCERoster},
        {"WEB CT CE 6.1", "Campus Edition {Ver 4, 6, 6.1, 6.1.2}", "WebCT CE 4.1", &LoadWebCtCERoster},
        // Any other code, the empty one included.
        {"", "General", "GENERAL", &ReadGeneralRoster},
    };
    return table;
}

const CourseSystemRow& FindCourseSystem(std::string_view code) {
    const std::string key = UpperCase(Trim(code));
    const auto& table = CourseSystemTable();
    // Stops before the last row, so the fallback is reached only through table.back(). For
    // example, " bb80 " becomes "BB80" and finds the row tagged "BB80"; "XYZ" or an empty code
    // gets the General fallback.
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        if (key == table[i].Code) return table[i];
    }
    return table.back();
}

void SelectCourseSystem(Course& course, std::string_view code) {
    const CourseSystemRow& row = FindCourseSystem(code);
    course.CmsCaption = row.Caption;
    course.CmsTag = row.Tag;
    if (row.Reader != nullptr) row.Reader(course);
    // Runs after every reader, whichever one loaded the roster.
    StripRosterQuotes(course);
}

}  // namespace velmora
