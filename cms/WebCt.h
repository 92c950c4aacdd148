#pragma once
// WebCT and WebCT Vista: the class file class.txt is both the roster and the frame of the
// upload, whose lines keep the class file's columns and order with the scores appended.

#include <string>
#include <string_view>
#include <vector>

#include "cms/CourseSystemFrame.h"

namespace velmora {

// Adds the class file's students to the roster in last-name order (the roster is not cleared).
void LoadWebCtRoster(Course& course);

// The class file's lines cut to the columns up to the last of the three it needs.
struct WebCtClassFile {
    std::vector<std::string> Lines;  // Lines[0] is the header
    int Count = -1;                  // index of the last line; -1 when the file has none
    int UserIDCol = 0;
};
// Reads class.txt for the upload, its column positions found again from its header.
WebCtClassFile ReadWebCtClassFile(Course& course);
// The user-ID field of a cut line; the empty text (after a box naming the line) when the line
// has no such field.
std::string GetWebCtUserId(Course& course, std::string_view line, int userIdCol);

// Writes UploadFile.csv from the class file's lines.
void ExportWebCt(Course& course, const UploadRequest& request);

}  // namespace velmora
