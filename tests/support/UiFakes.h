#pragma once
// Test doubles for the platform layers the main window reaches (screen, single instance, quit,
// launcher). Qt-free, so the core tests can link them too.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/AppServices.h"
#include "platform/Launcher.h"
#include "platform/Quit.h"
#include "platform/Screen.h"
#include "platform/SingleInstance.h"

namespace velmora::test {

class FakeScreen : public ScreenInfo {
public:
    ScreenMetrics Metrics() const override { return metrics; }
    ScreenMetrics metrics{1280, 1024, 96};
};

class FakeSingleInstance : public SingleInstance {
public:
    InstanceLock TryAcquire() override {
        ++attempts;
        return result;
    }
    std::string UnavailableReason() const override { return "the lock folder is read-only"; }
    InstanceLock result = InstanceLock::Acquired;
    int attempts = 0;
};

// Records the request to end the program; the test goes on running.
class FakeQuit : public AppQuit {
public:
    void Quit() override { ++quits; }
    int quits = 0;
};

// Records every program asked for; answers with result (started, unless a test says otherwise).
class FakeLauncher : public Launcher {
public:
  // An interpreter handed over: which file its descriptor holds, and the argument its line gave.
  struct Interpreter {
      dev_t device = 0;
      ino_t inode = 0;
      std::string argument;
      // Whether it is the file that path names now.
      bool Is(const std::filesystem::path& path) const {
          struct stat st {};
          return ::stat(path.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode;
      }
  };

    void OpenInBrowser(const std::filesystem::path& page) override { pages.push_back(page); }
    ProgramStart StartProgram(const std::filesystem::path& program, const std::string& argument,
                              const std::filesystem::path& workingDirectory = {},
                              int openedProgram = -1,
                              const std::vector<OpenedInterpreter>& handedOver = {}) override {
        programs.emplace_back(program, argument);
        folders.push_back(workingDirectory);
        // Whether the descriptor handed over is the file the path names.
        struct stat opened {}, named {};
        ranOpenedFile.push_back(openedProgram >= 0 && ::fstat(openedProgram, &opened) == 0 &&
                                ::lstat(program.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
                                opened.st_ino == named.st_ino);
        std::vector<Interpreter>& chain = interpreters.emplace_back();
        for (const OpenedInterpreter& given : handedOver) {
            struct stat st {};
            if (::fstat(given.Descriptor, &st) != 0) st = {};
            chain.push_back(Interpreter{st.st_dev, st.st_ino, given.Argument});
        }
        return result;
    }
    std::vector<std::filesystem::path> pages;
    std::vector<std::pair<std::filesystem::path, std::string>> programs;
    std::vector<std::filesystem::path> folders;  // working directory of each program started
    std::vector<bool> ranOpenedFile;
    std::vector<std::vector<Interpreter>> interpreters;  // of each program started, in turn
    ProgramStart result{true, {}};
};

}  // namespace velmora::test
