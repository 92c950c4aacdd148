#include "core/ImportTool.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "core/Course.h"
#include "core/Files.h"
#include "platform/Launcher.h"

namespace velmora {

namespace {

// What the system reads of a file to see whether it is a script, and so how long a "#!" line
// may be.
constexpr std::size_t kScriptHeadBytes = 256;
// Interpreters that are scripts themselves, one running the next, as deep as the system goes.
constexpr std::size_t kMaxInterpreters = 4;
// Links followed while one interpreter's name is looked up, as the system allows.
constexpr int kMaxLinks = 40;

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

// A program file opened to be checked, without the right to read or run it (O_PATH).
struct OpenedFile {
    ImportToolCheck check = ImportToolCheck::Missing;
    FileDescriptor fd;  // open while check is Ok
    int error = 0;      // errno of a step that failed
};

OpenedFile Refused(ImportToolCheck check, int error) {
    OpenedFile refused;
    refused.check = check;
    refused.error = error;
    return refused;
}

bool OnlyOursOrRoots(const struct stat& st) {
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (st.st_uid == ::geteuid() || st.st_uid == 0);
}

// The checks a program file passes before it is started, the tool's and its interpreters'.
ImportToolCheck CheckProgramFile(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return ImportToolCheck::Link;
    if (!S_ISREG(st.st_mode)) return ImportToolCheck::NotRegular;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return ImportToolCheck::OthersMayWrite;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return ImportToolCheck::OtherOwner;
    if (st.st_nlink > 1) return ImportToolCheck::HardLink;
    return ImportToolCheck::Ok;
}

// Opens the tool in the course folder without following a link, and checks what was opened.
OpenedFile OpenTool(const Course& course) {
    OpenedFile tool;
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
    // O_PATH: the file need not be readable to be checked; its first line is read apart.
    tool.fd = FileDescriptor(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (tool.fd.get() < 0) {
        tool.error = errno;
        tool.check = errno == ENOENT ? ImportToolCheck::Missing : ImportToolCheck::Unopenable;
        return tool;
    }
    struct stat st {};
    if (::fstat(tool.fd.get(), &st) != 0) {
        tool.error = errno;
        tool.check = ImportToolCheck::Unopenable;
    } else {
        tool.check = CheckProgramFile(st);
    }
    return tool;
}

// The names of a path in turn, put before those still to be looked up; a path that ends with
// "/" ends with ".", which must then be a folder.
void PrependNames(std::deque<std::string>& names, const std::string& path) {
    std::deque<std::string> added;
    for (const std::filesystem::path& name : std::filesystem::path(path).relative_path()) {
        added.push_back(name.empty() ? "." : name.string());
    }
    names.insert(names.begin(), added.begin(), added.end());
}

// Opens an interpreter by its full path one name at a time, following links as the system
// would. A link, symbolic or hard, is taken only in a folder that nobody but this user or root
// may change, where nobody else can have put it: the system's /bin/sh passes, a link a co-user
// left in a shared folder does not.
OpenedFile OpenInterpreter(const std::string& path) {
    if (path.empty() || path.front() != '/') return Refused(ImportToolCheck::NotFullPath, 0);
    FileDescriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return Refused(ImportToolCheck::Unopenable, errno);
    std::deque<std::string> names;
    PrependNames(names, path);
    int links = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        FileDescriptor entry(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (entry.get() < 0) {
            const int error = errno;
            return Refused(error == ENOENT ? ImportToolCheck::Missing : ImportToolCheck::Unopenable,
                           error);
        }
        struct stat st {};
        struct stat folderStat {};
        if (::fstat(entry.get(), &st) != 0 || ::fstat(folder.get(), &folderStat) != 0)
            return Refused(ImportToolCheck::Unopenable, errno);
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(entry.get(), "", target, sizeof target);
            const int error = length < 0 ? errno : ENAMETOOLONG;
            if (!OnlyOursOrRoots(folderStat)) return Refused(ImportToolCheck::Link, 0);
            if (++links > kMaxLinks) return Refused(ImportToolCheck::Unopenable, ELOOP);
            if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
                return Refused(ImportToolCheck::Unopenable, length == 0 ? ENOENT : error);
            }
            if (target[0] == '/') {
                folder = FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (folder.get() < 0) return Refused(ImportToolCheck::Unopenable, errno);
            }
            PrependNames(names, std::string(target, static_cast<std::size_t>(length)));
            continue;
        }
        if (!names.empty()) {
            if (!S_ISDIR(st.st_mode)) return Refused(ImportToolCheck::Missing, ENOTDIR);
            folder = std::move(entry);
            continue;
        }
        ImportToolCheck check = CheckProgramFile(st);
        if (check == ImportToolCheck::HardLink && OnlyOursOrRoots(folderStat))
            check = ImportToolCheck::Ok;
        if (check != ImportToolCheck::Ok) return Refused(check, 0);
        OpenedFile interpreter;
        interpreter.check = ImportToolCheck::Ok;
        interpreter.fd = std::move(entry);
        return interpreter;
    }
    return Refused(ImportToolCheck::NotRegular, 0);  // the path named only "/"
}

// The first line of a program file as the system reads it before running the file.
struct ScriptLine {
    bool script = false;      // the file begins with "#!"
    bool runnable = false;    // and the line names an interpreter the system would run
    std::string interpreter;  // as the line names it
    std::string argument;     // the one argument the line gives, "" when none
    int error = 0;            // why the file could not be read
};

bool SpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// Reads the head of an opened file and takes its "#!" line apart by the system's rules: the line
// ends at its line feed or, without one, within the head only where the interpreter's name
// visibly ends; spaces and tabs around it are dropped; the interpreter's name ends at the first
// space, tab or NUL, and whatever follows on the line, NULs aside, is its one argument.
ScriptLine ReadScriptLine(int fd) {
    ScriptLine line;
    const std::string named = DescriptorPath(fd);
    FileDescriptor readable(RetryInterrupted(
        [&] { return ::open(named.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
    if (readable.get() < 0) {
        line.error = errno;
        return line;
    }
    char head[kScriptHeadBytes] = {};
    std::size_t got = 0;
    while (got < sizeof head) {
        const ssize_t n =
            RetryInterrupted([&] { return ::read(readable.get(), head + got, sizeof head - got); });
        if (n < 0) line.error = errno;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    readable.reset();
    if (line.error != 0 || got < 2 || head[0] != '#' || head[1] != '!') return line;
    line.script = true;

    const char* const last = head + sizeof head - 1;
    const auto nonSpace = [](const char* from, const char* to) -> const char* {
        for (; from <= to; ++from) {
            if (!SpaceOrTab(*from)) return from;
        }
        return nullptr;
    };
    const auto terminator = [](const char* from, const char* to) -> const char* {
        for (; from <= to; ++from) {
            if (SpaceOrTab(*from) || *from == '\0') return from;
        }
        return nullptr;
    };
    const char* end = nullptr;
    for (const char* c = head; c <= last && *c != '\0'; ++c) {
        if (*c == '\n') {
            end = c;
            break;
        }
    }
    if (end == nullptr) {
        // No line end in the head: an interpreter's name that runs to its end may be cut short.
        const char* first = nonSpace(head + 2, last);
        if (first == nullptr || terminator(first, last) == nullptr) return line;
        end = last;
    }
    while (SpaceOrTab(end[-1])) --end;
    // The system ends the line at a NUL as well: one where the name should start names nothing.
    const char* name = nonSpace(head + 2, end);
    if (name == nullptr || name == end || *name == '\0') return line;
    const char* separator = terminator(name, end);
    const char* argument =
        separator != nullptr && *separator != '\0' ? nonSpace(separator, end) : nullptr;
    const char* nameEnd =
        argument != nullptr || (separator != nullptr && *separator == '\0') ? separator : end;
    line.interpreter.assign(name, nameEnd);
    if (argument != nullptr) {
        const char* argumentEnd = argument;
        while (argumentEnd < end && *argumentEnd != '\0') ++argumentEnd;
        line.argument.assign(argument, argumentEnd);
    }
    line.runnable = true;
    return line;
}

}  // namespace

std::string ImportToolNotStartedText(ImportToolCheck check, std::string_view systemReason,
                                     std::string_view interpreter) {
    const std::string refused = std::string(kImportToolName) + " was not started: ";
    const bool ofInterpreter = !interpreter.empty();
    const std::string subject =
        ofInterpreter ? "the program that runs it, " + std::string(interpreter) + "," : "it";
    switch (check) {
    case ImportToolCheck::Ok:
        return std::string(kImportToolName) + " could not be started: " + PlainReason(systemReason) + ".";
    case ImportToolCheck::Missing:
        return refused + (ofInterpreter ? subject + " was not found."
                                        : "it is no longer in the course folder.");
    case ImportToolCheck::Link:
        return refused +
               (ofInterpreter
                    ? subject + " is reached through a link that other users could have put there."
                    : "it is a link, not a program file of its own.");
    case ImportToolCheck::HardLink:
        return refused + subject + " is a file with more than one name (a hard link)" +
               (ofInterpreter ? " in a folder other users can change." : ".");
    case ImportToolCheck::NotRegular:
        return refused + subject + " is not a regular file.";
    case ImportToolCheck::OthersMayWrite:
        return refused + subject + " can be changed by other users.";
    case ImportToolCheck::OtherOwner:
        return refused + subject + " belongs to another user.";
    case ImportToolCheck::Outside:
        return refused + "it lies outside the course folder.";
    case ImportToolCheck::Unopenable:
        // The reason is about opening the file, not running it: the system's words as they are.
        return refused + subject + " could not be opened to be checked (" +
               std::string(systemReason.empty() ? "no reason given" : systemReason) + ").";
    case ImportToolCheck::NotFullPath:
        return refused + subject + " is not named by its full path.";
    case ImportToolCheck::TooManyInterpreters:
        return refused + subject + " is run by more programs in turn than the system allows.";
    }
    return refused + "it could not be checked.";
}

std::string StartImportTool(const Course& course, Launcher& launcher, std::string_view argument) {
    const OpenedFile tool = OpenTool(course);
    if (tool.check != ImportToolCheck::Ok) {
        return ImportToolNotStartedText(tool.check, tool.error != 0 ? SystemErrorText(tool.error) : "");
    }
    // The tool, and each interpreter that is a script in turn, is read for its "#!" line here,
    // and the interpreter it names is checked, so the system never looks one up by name. A file
    // that cannot be read cannot be known not to be a script, so it is not started.
    std::vector<OpenedInterpreter> interpreters;
    std::vector<FileDescriptor> opened;  // the interpreters' files, open until the start is over
    int current = tool.fd.get();
    std::string currentName;  // "" for the tool itself
    for (;;) {
        const ScriptLine line = ReadScriptLine(current);
        if (line.error != 0) {
            return ImportToolNotStartedText(ImportToolCheck::Unopenable,
                                            SystemErrorText(line.error), currentName);
        }
        if (!line.script) break;
        // A "#!" line the system would not run either: its own answer, with nothing run.
        if (!line.runnable)
            return ImportToolNotStartedText(ImportToolCheck::Ok, "Exec format error");
        if (interpreters.size() == kMaxInterpreters) {
            return ImportToolNotStartedText(ImportToolCheck::TooManyInterpreters, {},
                                            line.interpreter);
        }
        OpenedFile interpreter = OpenInterpreter(line.interpreter);
        if (interpreter.check != ImportToolCheck::Ok) {
            return ImportToolNotStartedText(
                interpreter.check, interpreter.error != 0 ? SystemErrorText(interpreter.error) : "",
                line.interpreter);
        }
        current = interpreter.fd.get();
        currentName = line.interpreter;
        interpreters.push_back(OpenedInterpreter{current, line.argument, line.interpreter});
        opened.push_back(std::move(interpreter.fd));
    }
    const ProgramStart start =
        launcher.StartProgram(course.CourseFile(kImportToolName), std::string(argument),
                              course.CoursePath, tool.fd.get(), interpreters);
    return start.Started ? std::string() : ImportToolNotStartedText(ImportToolCheck::Ok, start.Reason);
}

}  // namespace velmora
