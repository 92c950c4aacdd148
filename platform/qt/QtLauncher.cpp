#include "platform/qt/QtLauncher.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "core/Files.h"
#include "platform/qt/QtText.h"

extern char** environ;

namespace velmora {

namespace {

// Everything the started process is made of, made before it is: once a program with threads has
// forked, the copy may make only system calls until it runs the program.
struct Start {
    int program = -1;                // the opened file that runs, or -1 to run it by its path
    std::string path;                // the program's path when it is not opened
    std::vector<std::string> words;  // its arguments, its own name first
    std::string folder;              // "" for the current folder
    std::vector<int> held;           // opened files it reaches by their paths (scripts, env's program)
    int descriptorLimit = 0;         // one past the highest descriptor number this program may hold
};

// In the started process, before the program runs: every descriptor of ours but the standard
// three is marked to close as it starts, including any a library or another thread opened
// without that mark. Kernels before 5.11 cannot mark them at one stroke; there each descriptor
// /proc lists is marked, or without /proc every number up to the limit.
void CloseOursOnStart(int descriptorLimit) {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    const int listing = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing >= 0) {
        alignas(struct dirent64) char entries[4096];
        ssize_t got = 0;
        while ((got = ::getdents64(listing, entries, sizeof entries)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
                at += entry->d_reclen;
                int fd = 0;
                const char* digit = entry->d_name;
                for (; *digit >= '0' && *digit <= '9'; ++digit) fd = fd * 10 + (*digit - '0');
                if (*digit == '\0' && digit != entry->d_name && fd > 2 && fd != listing)
                    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
        }
        ::close(listing);
        if (got == 0) return;
    }
    for (int fd = 3; fd < descriptorLimit; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// In the started process: runs the program, or writes the system's error number to report.
[[noreturn]] void RunStarted(const Start& start, char* const* words, int report) {
    int error = 0;
    if (!start.folder.empty() && ::chdir(start.folder.c_str()) != 0) error = errno;
    // A script is read by its interpreter under the path of its descriptor (and env runs its
    // checked program by such a path), so those stay open in the program; every other
    // descriptor of ours closes as the program starts.
    if (error == 0) CloseOursOnStart(start.descriptorLimit);
    for (int fd : start.held) {
        if (error == 0 && ::fcntl(fd, F_SETFD, 0) != 0) error = errno;
    }
    if (error == 0) {
        // The program starts with no signal blocked and a closed pipe ending it, as usual.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &byDefault, nullptr);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (start.program < 0) {
            ::execve(start.path.c_str(), words, environ);
        } else {
            // The opened program runs without a descriptor of itself. A file that the system
            // hands by its path to another program to run (ENOENT: the path would be gone)
            // runs with its descriptor open, as that program needs it.
            ::execveat(start.program, "", words, environ, AT_EMPTY_PATH);
            if (errno == ENOENT && ::fcntl(start.program, F_SETFD, 0) == 0)
                ::execveat(start.program, "", words, environ, AT_EMPTY_PATH);
        }
        error = errno;
    }
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

// Starts the program without waiting for it: it runs on in a session of its own, a child of the
// system rather than of this program. Returns the system's English reason when it did not start.
ProgramStart Run(const Start& start) {
    std::vector<char*> words;
    for (const std::string& word : start.words) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    // The started process writes why it could not run the program; the pipe closes unwritten
    // when the program runs.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return ProgramStart{false, SystemErrorText(errno)};
    const pid_t between = ::fork();
    if (between == 0) {
        ::close(report[0]);
        // The tool runs on in a session of its own, not ended with this program's terminal;
        // where it cannot have one it is not started, with the system's reason.
        if (::setsid() < 0) {
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(0);
        }
        // _Fork, not fork: fork runs the handlers libraries registered for it, which may wait
        // for a lock that another thread of ours held at the fork above and never releases here.
        const pid_t started = ::_Fork();
        if (started == 0) RunStarted(start, words.data(), report[1]);
        if (started < 0) {
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    int error = between < 0 ? errno : 0;
    ::close(report[1]);
    if (between > 0) {
        RetryInterrupted([&] { return ::waitpid(between, nullptr, 0); });
        const ssize_t got =
            RetryInterrupted([&] { return ::read(report[0], &error, sizeof error); });
        if (got < 0) error = errno;
        if (got == 0) error = 0;
    }
    ::close(report[0]);
    return error == 0 ? ProgramStart{true, {}} : ProgramStart{false, SystemErrorText(error)};
}

}  // namespace

void QtLauncher::OpenInBrowser(const std::filesystem::path& page) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(page.c_str())));
}

ProgramStart QtLauncher::StartProgram(const std::filesystem::path& program,
                                      const std::string& argument,
                                      const std::filesystem::path& workingDirectory,
                                      int openedProgram,
                                      const std::vector<OpenedInterpreter>& interpreters) {
    Start start;
    const long limit = ::sysconf(_SC_OPEN_MAX);
    start.descriptorLimit = limit > 0 && limit <= INT_MAX ? static_cast<int>(limit) : 1 << 20;
    start.program = openedProgram;
    start.path = program.string();
    start.folder = workingDirectory.string();
    // The argument is the course's text; the program takes it in the system's encoding.
    start.words = {program.string(), QFile::encodeName(FromCp1252(argument)).toStdString()};
    // A script is handed to its interpreter here as the system would do it when running the
    // script (the interpreter, the line's argument, the script, then the script's arguments),
    // but with the interpreter's checked descriptor in place of its name. Only the last
    // interpreter is run, so the system checks only that one for the right to run it; every
    // script before it must be runnable by this user too.
    for (const OpenedInterpreter& interpreter : interpreters) {
        if (start.program >= 0) {
            const std::string script = DescriptorPath(start.program);
            if (::faccessat(AT_FDCWD, script.c_str(), X_OK, AT_EACCESS) != 0)
                return ProgramStart{false, SystemErrorText(errno)};
            start.held.push_back(start.program);
            start.words[0] = script;
        }
        if (!interpreter.Argument.empty())
            start.words.insert(start.words.begin(), interpreter.Argument);
        start.words.insert(start.words.begin(), interpreter.Name);
        start.program = interpreter.Descriptor;
        start.held.insert(start.held.end(), interpreter.Held.begin(), interpreter.Held.end());
    }
    return Run(start);
}

}  // namespace velmora
