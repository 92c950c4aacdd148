/*
 * Reads course files for the rest of the program. ReadCourseBytes reads only inside CoursePath and
 * within maxBytes through ReadFileChecked, then passes the status to ReportReadStatus, which warns
 * once per path about a file too large, using the shared TooLargeReported set.
 */
#include "core/Course.h"

#include "platform/Messages.h"
#include "platform/Progress.h"

namespace velmora {

std::filesystem::path Course::CourseFile(std::string_view relative) const {
    return ResolveNoCase(CoursePath, relative);
}

void ShowProgress(Course& course, const std::string& text) {
    if (course.Progress != nullptr) course.Progress->ShowProgressMessage(text);
}

std::optional<std::string> ReadCourseBytes(Course& course, const std::filesystem::path& path,
                                           unsigned long long maxBytes, ReadStatus* status) {
    FileContent content = ReadFileChecked(course.CoursePath, path, maxBytes);
    if (status != nullptr) *status = content.status;
    // Reporting comes before the failure return, so a too-large file is announced even though
    // nullopt follows.
    ReportReadStatus(course, path, maxBytes, content.status);
    if (!content.ok()) return std::nullopt;
    return std::move(content.bytes);
}

void ReportReadStatus(Course& course, const std::filesystem::path& path,
                      unsigned long long maxBytes, ReadStatus status) {
    // insert().second is true only for a path's first report; the path is recorded even without
    // Messages, so it is never shown later.
    if (status == ReadStatus::TooLarge && course.TooLargeReported.insert(path.string()).second &&
        course.Messages != nullptr) {
        course.Messages->Show(TooLargeMessage(path, maxBytes), "", MsgButtons::Ok,
                              MsgIcon::Exclamation);
    }
}

}  // namespace velmora
