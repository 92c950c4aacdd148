#pragma once
// WebCT Campus Edition: the class file class.txt is read straight into the roster; the upload
// lists last name, first name and user ID with the scores.

#include "cms/CourseSystemFrame.h"

namespace velmora {

// Clears the roster and fills it from class.txt; fewer than two students are reported as a
// file that may be corrupt (a single student stays).
void LoadWebCtCERoster(Course& course);
// Writes UploadFile.csv.
void ExportWebCtCE(Course& course, const UploadRequest& request);

}  // namespace velmora
