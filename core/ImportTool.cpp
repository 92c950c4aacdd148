#include "core/ImportTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/Course.h"
#include "core/Files.h"
#include "platform/Launcher.h"

namespace velmora {

namespace {

// The system's words for a failure, in plain words where they are terse; the system's own
// text follows in brackets, so the reason given is always the real one.
std::string PlainReason(std::string_view systemReason) {
    struct Plain {
        std::string_view system;
        std::string_view plain;
    };
    static constexpr Plain kPlain[] = {
        {"Exec format error", "it is not a program that can run on this computer"},
        {"Permission denied", "this user may not run it"},
        {"No such file or directory", "it, or the program needed to run it, was not found"},
        {"Text file busy", "another program is writing it"},
    };
    for (const Plain& p : kPlain) {
        if (systemReason == p.system) return std::string(p.plain) + " (" + std::string(systemReason) + ")";
    }
    if (systemReason.empty()) return "the system gave no reason";
    return "the system reports: " + std::string(systemReason);
}

struct OpenedTool {
    ImportToolCheck check = ImportToolCheck::Missing;
    int fd = -1;
    int error = 0;  // errno of an open that failed
};

// Opens the tool in the course folder without following a link, and checks what was opened.
OpenedTool OpenTool(const Course& course) {
    OpenedTool tool;
    const std::filesystem::path path = course.CourseFile(kImportToolName);
    char* realRoot = ::realpath(course.CoursePath.empty() ? "." : course.CoursePath.c_str(), nullptr);
    char* realFolder = ::realpath(path.has_parent_path() ? path.parent_path().c_str() : ".", nullptr);
    const bool inside = realRoot != nullptr && realFolder != nullptr && std::strcmp(realRoot, realFolder) == 0;
    std::free(realRoot);
    std::free(realFolder);
    if (!inside) {
        tool.check = ImportToolCheck::Outside;
        return tool;
    }
    // O_PATH: the file need not be readable to be checked, and it is never read.
    tool.fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (tool.fd < 0) {
        tool.error = errno;
        tool.check = errno == ENOENT ? ImportToolCheck::Missing : ImportToolCheck::Unopenable;
        return tool;
    }
    struct stat st {};
    if (::fstat(tool.fd, &st) != 0) {
        tool.error = errno;
        tool.check = ImportToolCheck::Unopenable;
    } else if (S_ISLNK(st.st_mode)) {
        tool.check = ImportToolCheck::Link;
    } else if (!S_ISREG(st.st_mode)) {
        tool.check = ImportToolCheck::NotRegular;
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        tool.check = ImportToolCheck::OthersMayWrite;
    } else if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        tool.check = ImportToolCheck::OtherOwner;
    } else if (st.st_nlink > 1) {
        tool.check = ImportToolCheck::HardLink;
    } else {
        tool.check = ImportToolCheck::Ok;
    }
    return tool;
}

}  // namespace

std::string ImportToolNotStartedText(ImportToolCheck check, std::string_view systemReason) {
    const std::string refused = std::string(kImportToolName) + " was not started: ";
    switch (check) {
    case ImportToolCheck::Ok:
        return std::string(kImportToolName) + " could not be started: " + PlainReason(systemReason) + ".";
    case ImportToolCheck::Missing:
        return refused + "it is no longer in the course folder.";
    case ImportToolCheck::Link:
        return refused + "it is a link, not a program file of its own.";
    case ImportToolCheck::HardLink:
        return refused + "it is a file with more than one name (a hard link).";
    case ImportToolCheck::NotRegular:
        return refused + "it is not a regular file.";
    case ImportToolCheck::OthersMayWrite:
        return refused + "it can be changed by other users.";
    case ImportToolCheck::OtherOwner:
        return refused + "it belongs to another user.";
    case ImportToolCheck::Outside:
        return refused + "it lies outside the course folder.";
    case ImportToolCheck::Unopenable:
        // The reason is about opening the file, not running it: the system's words as they are.
        return refused + "it could not be opened to be checked (" +
               std::string(systemReason.empty() ? "no reason given" : systemReason) + ").";
    }
    return refused + "it could not be checked.";
}

std::string StartImportTool(const Course& course, Launcher& launcher, std::string_view argument) {
    const OpenedTool tool = OpenTool(course);
    if (tool.check != ImportToolCheck::Ok) {
        if (tool.fd >= 0) ::close(tool.fd);
        return ImportToolNotStartedText(tool.check, tool.error != 0 ? SystemErrorText(tool.error) : "");
    }
    const ProgramStart start = launcher.StartProgram(course.CourseFile(kImportToolName), std::string(argument),
                                                     course.CoursePath, tool.fd);
    ::close(tool.fd);
    return start.Started ? std::string() : ImportToolNotStartedText(ImportToolCheck::Ok, start.Reason);
}

}  // namespace velmora
