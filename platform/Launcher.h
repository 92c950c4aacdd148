#pragma once
// Opening a page in the browser and starting another program without waiting.

#include <filesystem>
#include <string>

namespace velmora {

class Launcher {
public:
    virtual ~Launcher() = default;
    virtual void OpenInBrowser(const std::filesystem::path& page) = 0;
    // Starts program with one argument (never through a shell) in workingDirectory (the current
    // folder when empty), without waiting; whether it started is not reported.
    virtual void StartProgram(const std::filesystem::path& program, const std::string& argument,
                              const std::filesystem::path& workingDirectory = {}) = 0;
};

}  // namespace velmora
