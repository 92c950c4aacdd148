#pragma once
// Opening a page in the browser and starting another program without waiting.

#include <filesystem>
#include <string>

namespace velmora {

class Launcher {
public:
    virtual ~Launcher() = default;
    virtual void OpenInBrowser(const std::filesystem::path& page) = 0;
    virtual void StartProgram(const std::filesystem::path& program, const std::string& argument) = 0;
};

}  // namespace velmora
