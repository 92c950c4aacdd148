#pragma once
// Opening a page in the browser and starting another program without waiting.

#include <filesystem>
#include <string>

namespace velmora {

// Whether a program was started, and if not, the system's reason (for example "Exec format
// error").
struct ProgramStart {
    bool Started = false;
    std::string Reason;
};

class Launcher {
public:
    virtual ~Launcher() = default;
    virtual void OpenInBrowser(const std::filesystem::path& page) = 0;
    // Starts program with one argument (never through a shell) in workingDirectory (the current
    // folder when empty), without waiting for it. When openedProgram is an open descriptor of
    // the program file, that very file is run and program only names it: a file checked
    // through the descriptor cannot be swapped for another before it starts.
    virtual ProgramStart StartProgram(const std::filesystem::path& program, const std::string& argument,
                                      const std::filesystem::path& workingDirectory = {},
                                      int openedProgram = -1) = 0;
};

}  // namespace velmora
