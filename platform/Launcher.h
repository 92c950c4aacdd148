#pragma once
// Opening a page in the browser and starting another program without waiting.

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {

// Whether a program was started, and if not, the system's reason in its English words (for
// example "Exec format error"), whatever the user's language.
struct ProgramStart {
    bool Started = false;
    std::string Reason;
};

// The program that runs a script, as the script's "#!" line names it: an open descriptor of
// the checked interpreter file, the one argument the line may give before the script's name
// ("" when it gives none), and the interpreter's name as the line gives it (what the system
// gives the interpreter as its own name). Held lists the checked files that argument names by
// their descriptors' paths ("/proc/self/fd/N", as when env is to run a checked program): they
// stay open in the started program, which reaches them through those paths.
struct OpenedInterpreter {
    int Descriptor = -1;
    std::string Argument;
    std::string Name;
    std::vector<int> Held;
};

class Launcher {
public:
    virtual ~Launcher() = default;
    virtual void OpenInBrowser(const std::filesystem::path& page) = 0;
    // Starts program with one argument (never through a shell) in workingDirectory (the current
    // folder when empty), without waiting for it. When openedProgram is an open descriptor of
    // the program file, that very file is run and program only names it: a file checked
    // through the descriptor cannot be swapped for another before it starts; the started
    // program is not left holding that descriptor unless it needs it.
    //
    // When that file is a script, interpreters holds the program its "#!" line names, then the
    // program that runs that one when it is a script too, and so on. The last of them is run
    // through its descriptor, given each script before it as the system would, so no
    // interpreter is looked up by its name again once it was checked. A script in the chain
    // that this user may not run is not started, with the system's reason.
    virtual ProgramStart StartProgram(const std::filesystem::path& program,
                                      const std::string& argument,
                                      const std::filesystem::path& workingDirectory = {},
                                      int openedProgram = -1,
                                      const std::vector<OpenedInterpreter>& interpreters = {}) = 0;
};

}  // namespace velmora
