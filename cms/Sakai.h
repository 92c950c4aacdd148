#pragma once
// Sakai: the gradebook export sakaigradebook.csv names the students by ID and "last, first";
// the upload repeats ID and name and titles the total "Cumulative".

#include <string>
#include <string_view>

#include "cms/CourseSystemFrame.h"

namespace velmora {

void LoadSakaiRoster(Course& course);
// A double quote, the first name, "," and the last name of the roster student (the caller
// closes the quote); the ID itself when the roster has no such student.
std::string GetSakaiStudentName(Course& course, std::string_view studentId);
// Writes UploadFile.csv.
void ExportSakai(Course& course, const UploadRequest& request);

}  // namespace velmora
