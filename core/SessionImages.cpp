/*
 * Moves the JPEG files in a course's SessionData folder into its Images folder. The names of the
 * regular files there are gathered and sorted first, and only then is Images made sure of and each
 * matching file moved into it, with the course folder as the move's root.
 */
#include "core/SessionImages.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "core/Files.h"
#include "core/Text.h"

namespace velmora {

namespace {

bool IsJpegName(const std::string& name) {
    const auto dot = name.rfind('.');
    // A name with no dot is compared whole, so a file named just "jpg" matches too; trimming lets
    // "a. JPG " match.
    const std::string last = dot == std::string::npos ? name : name.substr(dot + 1);
    return UpperCase(Trim(last)) == "JPG";
}

}  // namespace

void MoveSessionImages(const Course& course) {
    const fs::path sessionData = course.CourseFile("SessionData");
    std::error_code ec;
    if (!fs::is_directory(sessionData, ec)) return;

    std::vector<std::string> names;
    for (fs::directory_iterator it(sessionData, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());

    EnsureFolder(course.CourseFile("Images"));
    const fs::path images = course.CourseFile("Images");
    for (const std::string& name : names) {
        if (IsJpegName(name)) ReplaceFile(course.CoursePath, sessionData / name, images / name);
    }
}

}  // namespace velmora
