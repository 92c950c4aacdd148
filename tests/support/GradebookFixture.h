#pragma once
// A small gradebook set straight into the course tables, for the exports: two sessions (the
// first unnamed, held on 2 September 2008; the second named "Quiz 1") and three rows.
//   asmith     total 7,   3 and 4
//   "CJONES "  total 2.5, 0.5 and 2   (listed as cjones in the roster downloads)
//   #1A2B      total 1,   1 and 0     (a remote that belongs to no student)

#include <array>
#include <string>

#include "core/Course.h"

namespace velmora::test {

inline void SetStudentRow(Course& course, int k, const std::string& id, std::array<double, 3> scores) {
    StudentRec& row = course.Students[static_cast<std::size_t>(k)];
    row.StudentID = id;
    for (std::size_t s = 0; s < scores.size(); ++s) {
        row.Score[s] = scores[s];
        row.Present[s] = true;
    }
}

inline void SetSmallGradebook(Course& course) {
    course.SessionCount = 2;
    course.SessionFiles[1] = "L0809021000.csv";
    course.SessionNames[1] = "";
    course.SessionFiles[2] = "L0809041000.csv";
    course.SessionNames[2] = "Quiz 1";
    SetStudentRow(course, 1, "asmith", {7, 3, 4});
    SetStudentRow(course, 2, "CJONES ", {2.5, 0.5, 2});
    SetStudentRow(course, 3, "#1A2B", {1, 1, 0});
    course.StudentCount = 3;
}

}  // namespace velmora::test
