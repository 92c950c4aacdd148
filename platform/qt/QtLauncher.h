#pragma once
// Pages open in the desktop's browser; programs start detached with their argument passed as
// one list element (never through a shell).

#include "platform/Launcher.h"

namespace velmora {

class QtLauncher : public Launcher {
public:
    void OpenInBrowser(const std::filesystem::path& page) override;
    ProgramStart StartProgram(const std::filesystem::path& program, const std::string& argument,
                              const std::filesystem::path& workingDirectory = {},
                              int openedProgram = -1,
                              const std::vector<OpenedInterpreter>& interpreters = {}) override;
};

}  // namespace velmora
