#pragma once
// The screenshot and the result chart the polling program made for each question:
// Images/<session file name without its last 4 characters>_Q<n>.jpg and _C<n>.jpg.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Course.h"

namespace velmora {

enum class QuestionImage { Screenshot, Chart };

// The image file of question n of a session, found without regard to case; an empty path when
// the session file name has 4 characters or fewer.
std::filesystem::path QuestionImageFile(const Course& course, std::string_view sessionFile,
                                        int question, QuestionImage kind);

// The bytes of an image file of the course: a regular file of at most kMaxImageFileBytes inside
// the course folder, else nothing.
std::optional<std::string> ReadQuestionImage(const Course& course, const std::filesystem::path& path);

}  // namespace velmora
