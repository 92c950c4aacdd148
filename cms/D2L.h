#pragma once
// Desire2Learn: the grades export gradesexport.csv names the students; the upload lists each
// username with one "Points Grade" column per exported session and an end-of-line column.

#include "cms/CourseSystemFrame.h"

namespace velmora {

void LoadD2LRoster(Course& course);
// Writes UploadFile.csv.
void ExportD2L(Course& course, const UploadRequest& request);

}  // namespace velmora
