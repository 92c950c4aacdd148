/*
 * Builds the path of a question's screenshot or chart image in the course's Images folder from the
 * session file name, and reads that file with a size cap.
 */
#include "scoring/QuestionImages.h"

#include "core/Files.h"
#include "core/Limits.h"
#include "core/Numbers.h"

namespace velmora {

std::filesystem::path QuestionImageFile(const Course& course, std::string_view sessionFile,
                                        int question, QuestionImage kind) {
    // The last four characters of the name are dropped. For example, "Sess3.xyz" with question 2
    // as a screenshot gives "Images/Sess3_Q2.jpg". A name of four characters or fewer yields an
    // empty path, and ReadQuestionImage returns nullopt for an empty path.
    if (sessionFile.size() <= 4) return {};
    std::string name = "Images/";
    name += sessionFile.substr(0, sessionFile.size() - 4);
    name += kind == QuestionImage::Screenshot ? "_Q" : "_C";
    name += PlainNumber(question);
    name += ".jpg";
    return course.CourseFile(name);
}

std::optional<std::string> ReadQuestionImage(const Course& course, const std::filesystem::path& path) {
    if (path.empty()) return std::nullopt;
    return ReadFileBytes(course.CoursePath, path, kMaxImageFileBytes);
}

}  // namespace velmora
