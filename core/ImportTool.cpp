#include "core/ImportTool.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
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
    bool windowsLineEnd = false;  // the line ends in a carriage return before its line feed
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
    bool lineFeed = false;
    for (const char* c = head; c <= last && *c != '\0'; ++c) {
        if (*c == '\n') {
            end = c;
            lineFeed = true;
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
    // Saved with Windows line ends, the line's last character is a carriage return, which the
    // system takes as part of the name or argument it gives.
    line.windowsLineEnd = lineFeed && end[-1] == '\r';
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

// ---- env named on a "#!" line ----
//
// env runs the program its arguments name after its own options and any NAME=VALUE settings.
// Named by its path, that program runs with this user's rights like an interpreter, so it is
// checked like one; named without a folder, env looks it up on the search path, which is the
// user's own choice. On a "#!" line env gets the rest of the line as one argument, which it
// splits into words itself only after "-S". What follows is how GNU env reads its options, as
// far as a line in a tool can use them; anything else is not guessed at.

// A word env reads from the line: where it lies in the line's argument, whether it came out of
// a "-S" string, and whether it is plain enough to be read for certain (a quote, backslash,
// "$" or "#" in a "-S" string changes words in ways not followed here).
struct EnvWord {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool split = false;
    bool plain = true;
};

struct EnvCommand {
    enum class Kind {
        None,        // the line names no program: env runs the tool itself, or nothing
        SearchPath,  // a name env looks up on the search path
        Path,        // a program named by its path
        Unclear,     // env's words cannot be read for certain
    };
    Kind kind = Kind::None;
    EnvWord word;         // the program's word, for SearchPath and Path
    std::string program;  // its text
};

// The "-S" string [begin, end) of argument split at spaces and tabs, as env splits a string
// without quotes or escapes.
std::deque<EnvWord> SplitEnvString(const std::string& argument, std::size_t begin, std::size_t end) {
    std::deque<EnvWord> words;
    std::size_t at = begin;
    while (at < end) {
        while (at < end && SpaceOrTab(argument[at])) ++at;
        if (at == end) break;
        EnvWord word{at, at, true, true};
        while (word.end < end && !SpaceOrTab(argument[word.end])) {
            if (std::strchr("\\'\"$#\r\n\v\f", argument[word.end]) != nullptr) word.plain = false;
            ++word.end;
        }
        words.push_back(word);
        at = word.end;
    }
    return words;
}

// env's long options: whether each takes a value ("-S" is split-string).
struct EnvLongOption {
    std::string_view name;
    enum { Flag, Value, OptionalValue } takes;
};
constexpr EnvLongOption kEnvLongOptions[] = {
    {"argv0", EnvLongOption::Value},          {"ignore-environment", EnvLongOption::Flag},
    {"null", EnvLongOption::Flag},            {"unset", EnvLongOption::Value},
    {"chdir", EnvLongOption::Value},          {"default-signal", EnvLongOption::OptionalValue},
    {"ignore-signal", EnvLongOption::OptionalValue}, {"block-signal", EnvLongOption::OptionalValue},
    {"list-signal-handling", EnvLongOption::Flag}, {"debug", EnvLongOption::Flag},
    {"split-string", EnvLongOption::Value},   {"help", EnvLongOption::Flag},
    {"version", EnvLongOption::Flag},
};

// The long option a name stands for, whole or as an unambiguous abbreviation.
const EnvLongOption* FindEnvLongOption(std::string_view name) {
    const EnvLongOption* found = nullptr;
    for (const EnvLongOption& option : kEnvLongOptions) {
        if (option.name == name) return &option;
        if (option.name.substr(0, name.size()) == name) {
            if (found != nullptr) return nullptr;
            found = &option;
        }
    }
    return found;
}

// Reads env's one argument from a "#!" line as env reads its options, settings and program.
EnvCommand ReadEnvCommand(const std::string& argument) {
    using Kind = EnvCommand::Kind;
    std::deque<EnvWord> words;
    if (!argument.empty()) words.push_back(EnvWord{0, argument.size(), false, true});
    const auto text = [&](const EnvWord& w) { return argument.substr(w.begin, w.end - w.begin); };
    const auto unclear = [] { return EnvCommand{Kind::Unclear, {}, {}}; };
    // An option's value: the rest of its word, or the next word. None left means the value is
    // the tool's own name, which the system puts after the line, so the line names no program.
    const auto splitValue = [&](const EnvWord& from, std::size_t begin) -> bool {
        // A "-S" string within another would need its quoting kept through two splits.
        if (from.split) return false;
        std::deque<EnvWord> split = SplitEnvString(argument, begin, from.end);
        words.insert(words.begin(), split.begin(), split.end());
        return true;
    };

    while (!words.empty()) {
        const EnvWord word = words.front();
        if (!word.plain) return unclear();
        const std::string option = text(word);
        if (option.size() < 2 || option[0] != '-') break;  // "-" or the first word that is no option
        words.pop_front();
        if (option == "--") break;
        std::optional<EnvWord> value;  // the value's word, when the option takes one
        bool split = false;
        if (option.compare(0, 2, "--") == 0) {
            const std::size_t equals = option.find('=');
            const EnvLongOption* found =
                FindEnvLongOption(std::string_view(option).substr(2, equals == std::string::npos ? std::string::npos : equals - 2));
            if (found == nullptr) return unclear();
            split = found->name == "split-string";
            if (equals != std::string::npos) {
                if (found->takes == EnvLongOption::Flag) return unclear();
                value = EnvWord{word.begin + equals + 1, word.end, word.split, true};
            } else if (found->takes == EnvLongOption::Value) {
                if (words.empty()) return EnvCommand{};
                value = words.front();
                words.pop_front();
            }
        } else {
            for (std::size_t at = 1; at < option.size() && !value; ++at) {
                const char letter = option[at];
                if (letter == 'i' || letter == 'v' || letter == '0') continue;
                if (std::strchr("aCuS", letter) == nullptr) return unclear();
                split = letter == 'S';
                if (at + 1 < option.size()) {
                    value = EnvWord{word.begin + at + 1, word.end, word.split, true};
                } else {
                    if (words.empty()) return EnvCommand{};
                    value = words.front();
                    words.pop_front();
                }
            }
        }
        if (value && !value->plain) return unclear();
        if (split && !splitValue(*value, value->begin)) return unclear();
    }
    if (!words.empty() && text(words.front()) == "-") words.pop_front();  // as -i
    while (!words.empty() && words.front().plain && text(words.front()).find('=') != std::string::npos)
        words.pop_front();  // NAME=VALUE settings
    if (words.empty()) return EnvCommand{};
    if (!words.front().plain) return unclear();
    EnvCommand command;
    command.word = words.front();
    command.program = text(command.word);
    command.kind = command.program.find('/') == std::string::npos ? Kind::SearchPath : Kind::Path;
    return command;
}

// A word as it reads in a "-S" string: as it is when plain, else in single quotes, within which
// env takes only \\ and \' as escapes.
std::string EnvQuoted(const std::string& word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::strchr("/._+:,@%=-", c) != nullptr;
    });
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\\' || c == '\'') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// The files opened and checked for one start, open until it is over.
struct CheckedFiles {
    std::vector<FileDescriptor> opened;
    std::vector<int> held;  // those the started program reaches by their descriptors' paths
    std::size_t envPrograms = 0;
};

std::string NotStarted(const OpenedFile& file, std::string_view name) {
    return ImportToolNotStartedText(file.check, file.error != 0 ? SystemErrorText(file.error) : "",
                                    name);
}

bool IsEnv(const std::string& name, int fd) {
    std::error_code ec;
    return std::filesystem::path(name).filename() == "env" ||
           std::filesystem::read_symlink(DescriptorPath(fd), ec).filename() == "env";
}

std::string CheckScripts(int fd, const std::string& name, CheckedFiles& files,
                         std::vector<OpenedInterpreter>& chain);

// Checks the program env's argument names by its path, with the programs that run it when it
// is a script, and gives the argument that has env run those checked files instead (rewritten:
// the argument as it is when the program is not named by its path). "" when it may start,
// otherwise the line that says why not.
std::string CheckEnvProgram(const std::string& envName, const std::string& argument,
                            CheckedFiles& files, std::string& rewritten) {
    rewritten = argument;
    const EnvCommand command = ReadEnvCommand(argument);
    if (command.kind == EnvCommand::Kind::Unclear)
        return ImportToolNotStartedText(ImportToolCheck::UnclearCommand, {}, envName);
    if (command.kind != EnvCommand::Kind::Path) return {};
    if (++files.envPrograms > kMaxInterpreters)
        return ImportToolNotStartedText(ImportToolCheck::TooManyInterpreters, {}, command.program);
    OpenedFile program = OpenInterpreter(command.program);
    if (program.check != ImportToolCheck::Ok) return NotStarted(program, command.program);
    const int fd = program.fd.get();
    files.opened.push_back(std::move(program.fd));
    std::vector<OpenedInterpreter> chain;
    const std::string refused = CheckScripts(fd, command.program, files, chain);
    if (!refused.empty()) return refused;
    // As the system runs a script: its interpreter, the line's argument, then the script; every
    // file by its checked descriptor, so env looks none of them up by name.
    std::vector<std::string> words{DescriptorPath(fd)};
    files.held.push_back(fd);
    for (const OpenedInterpreter& interpreter : chain) {
        if (!interpreter.Argument.empty()) words.insert(words.begin(), interpreter.Argument);
        words.insert(words.begin(), DescriptorPath(interpreter.Descriptor));
        files.held.push_back(interpreter.Descriptor);
    }
    std::string run;
    for (const std::string& word : words) {
        if (!run.empty()) run += ' ';
        run += EnvQuoted(word);
    }
    if (command.word.split) {
        rewritten = argument.substr(0, command.word.begin) + run + argument.substr(command.word.end);
    } else {
        rewritten = words.size() == 1 ? words[0] : "-S " + run;
    }
    return {};
}

// Reads the opened file's "#!" line, and that of each interpreter in turn that is a script too,
// checking each interpreter (and the program env is given) as the system would come to run
// them; chain gets the interpreters, first the one the file names. "" when they may start,
// otherwise the line that says why not. name is "" for the tool itself.
std::string CheckScripts(int fd, const std::string& name, CheckedFiles& files,
                         std::vector<OpenedInterpreter>& chain) {
    int current = fd;
    std::string currentName = name;
    for (;;) {
        const ScriptLine line = ReadScriptLine(current);
        if (line.error != 0) {
            return ImportToolNotStartedText(ImportToolCheck::Unopenable,
                                            SystemErrorText(line.error), currentName);
        }
        if (!line.script) return {};
        if (line.windowsLineEnd)
            return ImportToolNotStartedText(ImportToolCheck::WindowsLineEnd, {}, currentName);
        // A "#!" line the system would not run either: its own answer, with nothing run.
        if (!line.runnable)
            return ImportToolNotStartedText(ImportToolCheck::Ok, "Exec format error");
        if (chain.size() == kMaxInterpreters) {
            return ImportToolNotStartedText(ImportToolCheck::TooManyInterpreters, {},
                                            line.interpreter);
        }
        OpenedFile interpreter = OpenInterpreter(line.interpreter);
        if (interpreter.check != ImportToolCheck::Ok) return NotStarted(interpreter, line.interpreter);
        OpenedInterpreter next{interpreter.fd.get(), line.argument, line.interpreter, {}};
        files.opened.push_back(std::move(interpreter.fd));
        if (IsEnv(line.interpreter, next.Descriptor)) {
            const std::size_t heldBefore = files.held.size();
            const std::string refused =
                CheckEnvProgram(line.interpreter, line.argument, files, next.Argument);
            if (!refused.empty()) return refused;
            next.Held.assign(files.held.begin() + static_cast<std::ptrdiff_t>(heldBefore),
                             files.held.end());
        }
        current = next.Descriptor;
        currentName = line.interpreter;
        chain.push_back(std::move(next));
    }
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
    case ImportToolCheck::WindowsLineEnd:
        return refused + subject + " has a Windows line end and must be saved with Unix line ends.";
    case ImportToolCheck::UnclearCommand:
        return refused + subject + " is given the program it runs in a form that cannot be checked.";
    }
    return refused + "it could not be checked.";
}

std::string StartImportTool(const Course& course, Launcher& launcher, std::string_view argument) {
    const OpenedFile tool = OpenTool(course);
    if (tool.check != ImportToolCheck::Ok) return NotStarted(tool, {});
    // The tool, and each interpreter that is a script in turn, is read for its "#!" line here,
    // and the interpreter it names is checked, so the system never looks one up by name. A file
    // that cannot be read cannot be known not to be a script, so it is not started.
    CheckedFiles files;  // open until the start is over
    std::vector<OpenedInterpreter> interpreters;
    const std::string refused = CheckScripts(tool.fd.get(), {}, files, interpreters);
    if (!refused.empty()) return refused;
    const ProgramStart start =
        launcher.StartProgram(course.CourseFile(kImportToolName), std::string(argument),
                              course.CoursePath, tool.fd.get(), interpreters);
    return start.Started ? std::string() : ImportToolNotStartedText(ImportToolCheck::Ok, start.Reason);
}

}  // namespace velmora
