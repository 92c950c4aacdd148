#pragma once
// Angel: the gradebook gradebook.csv lists last name, first name and user ID in its first three
// columns; the upload writes every roster student, with zeros for one without a gradebook row.

#include "cms/CourseSystemFrame.h"

namespace velmora {

void LoadAngelRoster(Course& course);
// Writes UploadFile.csv.
void ExportAngel(Course& course, const UploadRequest& request);

}  // namespace velmora
