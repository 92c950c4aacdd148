#pragma once
// WebCT Campus Edition: the class file class.txt is read straight into the roster; the upload
// lists last name, first name and user ID with the scores.

#include "cms/CourseSystemFrame.h"

namespace velmora {

// Clears the roster and fills it from class.txt; with fewer than two students it reads the
// file again line by line.
void LoadWebCtCERoster(Course& course);
// The line-by-line reader.
void LoadWebCtCE6Roster(Course& course);
// Writes UploadFile.csv.
void ExportWebCtCE(Course& course, const UploadRequest& request);

}  // namespace velmora
