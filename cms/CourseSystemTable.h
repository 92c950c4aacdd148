#pragma once
// The table of course-management systems: the course system chosen by the "CMS" setting, its
// caption, its export key and its roster reader.

#include <string>
#include <string_view>
#include <vector>

#include "core/Course.h"

namespace velmora {

// Reads a course system's roster into the roster table.
using RosterReader = void (*)(Course&);

struct CourseSystemRow {
    const char* Code;     // key: trimmed, upper-cased setting
    const char* Caption;  // shown in lblCMS
    const char* Tag;      // export key
    RosterReader Reader;
};

// The selection table, last row = the fallback for any other code.
const std::vector<CourseSystemRow>& CourseSystemTable();
const CourseSystemRow& FindCourseSystem(std::string_view code);

// Sets course.CmsCaption and course.CmsTag, runs the roster reader, then StripRosterQuotes.
void SelectCourseSystem(Course& course, std::string_view code);

}  // namespace velmora
