#pragma once
// Moodle: the participants' download MoodleRoster.txt (TAB-separated, the e-mail address as the
// student ID) is read straight into the roster; the upload MoodleUpload.xls is TAB-separated
// text.

#include "cms/CourseSystemFrame.h"

namespace velmora {

inline constexpr const char* kMoodleRosterFile = "MoodleRoster.txt";
inline constexpr const char* kMoodleUploadFile = "MoodleUpload.xls";

// Clears the roster and fills it from MoodleRoster.txt; a file of fewer than two students
// counts as not found.
void LoadMoodleRoster(Course& course);
// Writes MoodleUpload.xls.
void ExportMoodle(Course& course, const UploadRequest& request);

}  // namespace velmora
