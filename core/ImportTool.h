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

#include <string>
#include <string_view>

namespace velmora {

struct Course;
class Launcher;

inline constexpr const char* kImportToolName = "Rostrafin.exe";

// Why the tool may not be started, or Ok.
enum class ImportToolCheck {
    Ok,
    Missing,          // no entry of that name
    Link,             // a symbolic link, even to a file inside the course
    HardLink,         // a file with more than one name
    NotRegular,       // a folder, pipe, device or socket
    OthersMayWrite,   // the group or others may change it
    OtherOwner,       // it belongs to another user (not root)
    Outside,          // its folder lies outside the course folder
    Unopenable,       // it could not be opened to be checked
};

// Starts the course's import tool with its one argument ("upload" or "download"), in the course
// folder, without waiting for it. Returns "" when it started; otherwise the one line that tells
// the user it was not started and why, in plain words.
std::string StartImportTool(const Course& course, Launcher& launcher, std::string_view argument);

// The line for a tool that was refused (check is not Ok), or that the system could not start
// (systemReason, the system's own words).
std::string ImportToolNotStartedText(ImportToolCheck check, std::string_view systemReason = {});

}  // namespace velmora
