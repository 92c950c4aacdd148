#pragma once
// The maker's import tool Rostrafin.exe, which the course folder may hold: whether it may be
// started, and starting it on an upload or for a registration download.
//
// A course folder is often shared, so anyone who may write in it could leave a program of that
// name there. The tool is started only when it is a regular file of its own (not a link) at the
// top of the course folder, owned by this user or by root, and writable by nobody else (no group
// or other write bit, which also covers write access granted by an access list). The checks are
// made on the opened file, and that same file is what is started, so it cannot be swapped for
// another between the check and the start.
//
// When the tool is a script, the program its "#!" line names runs with this user's rights just
// as the tool does, so it passes the same checks, and so does the program that runs it in turn
// when it is a script too. It must be named by its full path; a link on the way to it (such as
// /bin/sh) is followed only where nobody but this user or root could have put it, in a folder
// only they may change. Each interpreter is opened and checked like the tool, and the checked
// file is what runs. A tool run through env has env checked, and the program env is given by
// its path (also within a "-S" string, before or after env's own options) is checked like an
// interpreter and handed to env as its checked file; a name env looks up on the search path is
// the user's own choice, as with any command the tool runs. A "#!" line that ends in a carriage
// return (a file saved with Windows line ends) names a program that does not exist, so it is
// refused with that reason rather than as a missing program.

#include <string>
#include <string_view>

namespace velmora {

struct Course;
class Launcher;

inline constexpr const char* kImportToolName = "Rostrafin.exe";

// Why the tool may not be started, or Ok.
enum class ImportToolCheck {
    Ok,
    Missing,              // no entry of that name
    Link,                 // a symbolic link, even to a file inside the course
    HardLink,             // a file with more than one name
    NotRegular,           // a folder, pipe, device or socket
    OthersMayWrite,       // the group or others may change it
    OtherOwner,           // it belongs to another user (not root)
    Outside,              // its folder lies outside the course folder
    Unopenable,           // it could not be opened to be checked
    NotFullPath,          // an interpreter named without its full path
    TooManyInterpreters,  // scripts run by scripts deeper than the system goes
    WindowsLineEnd,       // its "#!" line ends in a carriage return
    UnclearCommand,       // env is given its program in a form that cannot be told for certain
};

// Starts the course's import tool with its one argument ("upload" or "download"), in the course
// folder, without waiting for it. Returns "" when it started; otherwise the one line that tells
// the user it was not started and why, in plain words.
std::string StartImportTool(const Course& course, Launcher& launcher, std::string_view argument);

// The line for a tool that was refused (check is not Ok), or that the system could not start
// (systemReason, the system's own words). When interpreter is given, the refusal is about that
// program, which runs the tool, as its "#!" line names it.
std::string ImportToolNotStartedText(ImportToolCheck check, std::string_view systemReason = {},
                                     std::string_view interpreter = {});

}  // namespace velmora
