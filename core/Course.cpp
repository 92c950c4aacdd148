#include "core/Course.h"

#include "core/Files.h"

namespace velmora {

std::filesystem::path Course::CourseFile(std::string_view relative) const {
    return ResolveNoCase(CoursePath, relative);
}

}  // namespace velmora
