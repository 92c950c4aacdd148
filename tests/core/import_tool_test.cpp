// The import tool Rostrafin.exe in a course folder others may write to: started only when it is
// a file of its own that only this user (or root) can change; otherwise, or when the system
// cannot start it, the box after the upload says why in one line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>

#include "cms/CourseSystemFrame.h"
#include "core/ImportTool.h"
#include "platform/Launcher.h"
#include "tests/support/Fakes.h"
#include "tests/support/InterruptingFileSystem.h"
#include "tests/support/SystemConditions.h"
#include "tests/support/UiFakes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::FakeLauncher;
using test::TempDir;
using test::TestCourse;
using test::WriteBytes;

constexpr const char* kTool = "#!/bin/sh\necho \"$1\" > started.txt\n";

// The text with each @ standing for the course folder.
std::string InCourse(const TestCourse& t, std::string text) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, t.dir.path().string());
    return text;
}

// Writes the tool with exactly this mode.
void PlantTool(TestCourse& t, const std::string& name, mode_t mode) {
    t.WriteFile(name, kTool);
    ASSERT_EQ(::chmod((t.dir.path() / name).c_str(), mode), 0);
}

TEST(ImportTool, StartedOnlyWhenNobodyElseCanChangeIt) {
    TempDir outside;
    WriteBytes(outside.path() / "tool", kTool);
    struct Case {
        const char* how;
        std::function<void(TestCourse&)> plant;
        const char* line;  // "" when the tool is started
    };
    const Case cases[] = {
        {"mode 0755, ours", [](TestCourse& t) { PlantTool(t, "Rostrafin.exe", 0755); }, ""},
        {"owner-only, another case of the name", [](TestCourse& t) { PlantTool(t, "ROSTRAFIN.EXE", 0700); }, ""},
        {"mode 0777", [](TestCourse& t) { PlantTool(t, "Rostrafin.exe", 0777); },
         "Rostrafin.exe was not started: it can be changed by other users."},
        {"group may write", [](TestCourse& t) { PlantTool(t, "Rostrafin.exe", 0775); },
         "Rostrafin.exe was not started: it can be changed by other users."},
        {"link out of the course",
         [&](TestCourse& t) { fs::create_symlink(outside.path() / "tool", t.dir.path() / "Rostrafin.exe"); },
         "Rostrafin.exe was not started: it is a link, not a program file of its own."},
        {"link to a tool inside the course",
         [](TestCourse& t) {
             PlantTool(t, "bin/tool", 0755);
             fs::create_symlink("bin/tool", t.dir.path() / "Rostrafin.exe");
         },
         "Rostrafin.exe was not started: it is a link, not a program file of its own."},
        {"second name of a file",
         [](TestCourse& t) {
             PlantTool(t, "bin/tool", 0755);
             fs::create_hard_link(t.dir.path() / "bin" / "tool", t.dir.path() / "Rostrafin.exe");
         },
         "Rostrafin.exe was not started: it is a file with more than one name (a hard link)."},
        {"a folder", [](TestCourse& t) { fs::create_directory(t.dir.path() / "Rostrafin.exe"); },
         "Rostrafin.exe was not started: it is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TestCourse t;
        c.plant(t);
        FakeLauncher launcher;
        const std::string line = StartImportTool(t.course, launcher, "upload");
        EXPECT_EQ(line, c.line);
        if (std::string(c.line).empty()) {
            ASSERT_EQ(launcher.programs.size(), 1u);
            EXPECT_EQ(launcher.programs[0].first, t.course.CourseFile(kImportToolName));
            EXPECT_EQ(launcher.programs[0].second, "upload");
            EXPECT_EQ(launcher.folders[0], t.dir.path());
            EXPECT_TRUE(launcher.ranOpenedFile[0]);  // the file checked is the file started
        } else {
            EXPECT_TRUE(launcher.programs.empty());
        }
    }
}

TEST(ImportTool, OwnedByAnotherUserIsNotStarted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the tool another owner";
    TestCourse t;
    PlantTool(t, "Rostrafin.exe", 0755);
    ASSERT_EQ(::chown((t.dir.path() / "Rostrafin.exe").c_str(), 65534, 65534), 0);
    FakeLauncher launcher;
    EXPECT_EQ(StartImportTool(t.course, launcher, "download"),
              "Rostrafin.exe was not started: it belongs to another user.");
    EXPECT_TRUE(launcher.programs.empty());

    // Root's own tool may run.
    ASSERT_EQ(::chown((t.dir.path() / "Rostrafin.exe").c_str(), 0, 0), 0);
    EXPECT_EQ(StartImportTool(t.course, launcher, "download"), "");
    EXPECT_EQ(launcher.programs.size(), 1u);
}

// A tool that is a script: the program its "#!" line names runs as this user too, so it passes
// the tool's checks, and the file checked is the one handed over to run it. Links are followed
// only where nobody else may have put them.
TEST(ImportTool, TheProgramThatRunsAScriptToolIsCheckedLikeTheTool) {
    using Chain = std::vector<std::pair<std::string, std::string>>;  // interpreter, its argument
    struct Case {
        const char* how;
        std::function<std::string(TestCourse&)> plant;  // makes the files; gives the "#!" line
        std::string line;  // "" when the tool is started; @ stands for the course folder
        Chain chain;       // when started: the interpreters handed over, in turn (@ as above)
    };
    const auto helper = [](TestCourse& t, const std::string& name, mode_t mode,
                           const std::string& text = "a program\n") {
        t.WriteFile(name, text);
        EXPECT_EQ(::chmod((t.dir.path() / name).c_str(), mode), 0);
        return (t.dir.path() / name).string();
    };
    const auto shared = [](TestCourse& t) {
        fs::create_directories(t.dir.path() / "shared");
        EXPECT_EQ(::chmod((t.dir.path() / "shared").c_str(), 0777), 0);
        return t.dir.path() / "shared";
    };
    const auto refused = [](const std::string& why) {
        return "Rostrafin.exe was not started: the program that runs it, " + why;
    };
    const Case cases[] = {
        {"helper only we may change",
         [&](TestCourse& t) { return helper(t, "bin/helper", 0755); },
         "",
         {{"@/bin/helper", ""}}},
        {"helper the group may change",
         [&](TestCourse& t) { return helper(t, "bin/helper", 0775); },
         refused("@/bin/helper, can be changed by other users."),
         {}},
        {"helper anyone may change",
         [&](TestCourse& t) { return helper(t, "bin/helper", 0757); },
         refused("@/bin/helper, can be changed by other users."),
         {}},
        {"its one argument, spaces around it dropped",
         [&](TestCourse& t) { return " \t" + helper(t, "bin/helper", 0700) + "  -x  y \t"; },
         "",
         {{"@/bin/helper", "-x  y"}}},
        {"the system's shell through its links",
         [](TestCourse&) { return std::string("/bin/sh"); },
         "",
         {{fs::canonical("/bin/sh").string(), ""}}},
        {"env, which then looks the name up",
         [](TestCourse&) { return std::string("/usr/bin/env sh"); },
         "",
         {{"/usr/bin/env", "sh"}}},
        {"a link in a folder only we may change",
         [&](TestCourse& t) {
             helper(t, "bin/real", 0755);
             fs::create_symlink("real", t.dir.path() / "bin" / "helper");
             return (t.dir.path() / "bin" / "helper").string();
         },
         "",
         {{"@/bin/real", ""}}},
        {"a link in a folder others may change",
         [&](TestCourse& t) {
             fs::create_symlink(helper(t, "bin/real", 0755), shared(t) / "helper");
             return (shared(t) / "helper").string();
         },
         refused(
             "@/shared/helper, is reached through a link that other users could have put there."),
         {}},
        {"a folder on the way that is a link others could have left",
         [&](TestCourse& t) {
             helper(t, "bin/helper", 0755);
             fs::create_directory_symlink(t.dir.path() / "bin", shared(t) / "tools");
             return (shared(t) / "tools" / "helper").string();
         },
         refused("@/shared/tools/helper, is reached through a link that other users could have put "
                 "there."),
         {}},
        {"a second name in a folder only we may change",
         [&](TestCourse& t) {
             fs::create_hard_link(helper(t, "bin/real", 0755), t.dir.path() / "bin" / "helper");
             return (t.dir.path() / "bin" / "helper").string();
         },
         "",
         {{"@/bin/real", ""}}},
        {"a second name in a folder others may change",
         [&](TestCourse& t) {
             fs::create_hard_link(helper(t, "bin/real", 0755), shared(t) / "helper");
             return (shared(t) / "helper").string();
         },
         refused("@/shared/helper, is a file with more than one name (a hard link) in a folder "
                 "other users "
                 "can change."),
         {}},
        {"a name without its folder, as the course folder would resolve it",
         [&](TestCourse& t) {
             helper(t, "bin/helper", 0755);
             return std::string("bin/helper");
         },
         refused("bin/helper, is not named by its full path."),
         {}},
        {"no such program",
         [](TestCourse& t) { return (t.dir.path() / "bin" / "gone").string(); },
         refused("@/bin/gone, was not found."),
         {}},
        {"a folder",
         [&](TestCourse& t) {
             fs::create_directories(t.dir.path() / "bin");
             return (t.dir.path() / "bin").string();
         },
         refused("@/bin, is not a regular file."),
         {}},
        {"a script whose own interpreter the group may change",
         [&](TestCourse& t) {
             return helper(t, "bin/helper", 0755, "#!" + helper(t, "bin/inner", 0775) + " -s\n");
         },
         refused("@/bin/inner, can be changed by other users."),
         {}},
        {"a script whose own interpreter is sound",
         [&](TestCourse& t) {
             return helper(t, "bin/helper", 0755, "#!" + helper(t, "bin/inner", 0755) + " -s\n");
         },
         "",
         {{"@/bin/helper", ""}, {"@/bin/inner", "-s"}}},
        {"scripts running scripts deeper than the system goes",
         [&](TestCourse& t) {
             std::string next = "/bin/sh";
             for (int i = 0; i < 4; ++i)
                 next = helper(t, "bin/s" + std::to_string(i), 0755, "#!" + next + "\n");
             return next;
         },
         refused("/bin/sh, is run by more programs in turn than the system allows."),
         {}},
        {"a \"#!\" line saved with Windows line ends",
         [](TestCourse&) { return std::string("/bin/sh -e\r"); },
         "Rostrafin.exe was not started: it has a Windows line end and must be saved with Unix "
         "line ends.",
         {}},
        {"a helper saved with Windows line ends",
         [&](TestCourse& t) { return helper(t, "bin/helper", 0755, "#!/bin/sh\r\n"); },
         refused("@/bin/helper, has a Windows line end and must be saved with Unix line ends."),
         {}},
        {"a \"#!\" line that names nothing",
         [](TestCourse&) { return std::string(" \t "); },
         "Rostrafin.exe could not be started: it is not a program that can run on this computer "
         "(Exec "
         "format error).",
         {}},
        {"a \"#!\" line whose name a NUL ends before it begins",
         [](TestCourse&) { return std::string(" \0/bin/sh", 9); },
         "Rostrafin.exe could not be started: it is not a program that can run on this computer "
         "(Exec format error).",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TestCourse t;
        const auto inCourse = [&](const std::string& text) { return InCourse(t, text); };
        const std::string interpreter = c.plant(t);
        PlantTool(t, "Rostrafin.exe", 0755);
        t.WriteFile("Rostrafin.exe", "#!" + interpreter + "\necho \"$1\" > started.txt\n");
        FakeLauncher launcher;
        EXPECT_EQ(StartImportTool(t.course, launcher, "upload"), inCourse(c.line));
        if (c.line.empty()) {
            ASSERT_EQ(launcher.programs.size(), 1u);
            EXPECT_TRUE(launcher.ranOpenedFile[0]);
            ASSERT_EQ(launcher.interpreters[0].size(), c.chain.size());
            for (std::size_t i = 0; i < c.chain.size(); ++i) {
                EXPECT_TRUE(launcher.interpreters[0][i].Is(inCourse(c.chain[i].first)))
                    << c.chain[i].first;
                EXPECT_EQ(launcher.interpreters[0][i].argument, c.chain[i].second);
            }
        } else {
            EXPECT_TRUE(launcher.programs.empty());
        }
    }
}

// Records what each interpreter handed over is given: its argument with every descriptor path
// in it ("/proc/self/fd/N") put back as the path of the file that descriptor holds, and whether
// the launcher is told to keep each of those descriptors open for it.
class ResolvingLauncher : public Launcher {
public:
    void OpenInBrowser(const fs::path&) override {}
    ProgramStart StartProgram(const fs::path&, const std::string&, const fs::path&, int,
                              const std::vector<OpenedInterpreter>& chain) override {
        ++starts;
        arguments.clear();
        for (const OpenedInterpreter& interpreter : chain) {
            std::string argument = interpreter.Argument;
            const std::string prefix = "/proc/self/fd/";
            for (std::size_t at; (at = argument.find(prefix)) != std::string::npos;) {
                std::size_t end = at + prefix.size();
                while (end < argument.size() && std::isdigit(static_cast<unsigned char>(argument[end])))
                    ++end;
                const int fd = std::stoi(argument.substr(at + prefix.size(), end - at - prefix.size()));
                if (std::find(interpreter.Held.begin(), interpreter.Held.end(), fd) == interpreter.Held.end())
                    allHeld = false;
                std::error_code ec;
                argument.replace(at, end - at, fs::read_symlink(prefix + std::to_string(fd), ec).string());
            }
            arguments.push_back(argument);
        }
        return {true, {}};
    }
    int starts = 0;
    std::vector<std::string> arguments;  // of the last start, one per interpreter
    bool allHeld = true;
};

// A tool run through env: the program env is given by its path, however the line gives it, is
// checked like an interpreter and handed to env as the checked file; a name env looks up on the
// search path is left to env.
TEST(ImportTool, TheProgramEnvIsGivenByItsPathIsCheckedLikeAnInterpreter) {
    struct Case {
        const char* line;    // after "#!"; @ stands for the course folder
        mode_t helperMode;   // of @/bin/helper, a program
        std::string result;  // "" when the tool is started
        std::string given;   // when started: env's argument, the checked files by their paths
    };
    const std::string changeable =
        "Rostrafin.exe was not started: the program that runs it, @/bin/helper, can be changed by "
        "other users.";
    const std::string unclear =
        "Rostrafin.exe was not started: the program that runs it, /usr/bin/env, is given the "
        "program it runs in a form that cannot be checked.";
    const Case cases[] = {
        {"/usr/bin/env @/bin/helper", 0775, changeable, ""},
        {"/usr/bin/env @/bin/helper", 0755, "", "@/bin/helper"},
        {"/usr/bin/env -S @/bin/helper -x", 0775, changeable, ""},
        {"/usr/bin/env -S @/bin/helper -x \"a b\" ${HOME}", 0755, "",
         "-S @/bin/helper -x \"a b\" ${HOME}"},
        {"/usr/bin/env -S -i A=1 @/bin/helper", 0775, changeable, ""},
        {"/usr/bin/env -vS -u HOME -C / @/bin/helper -x", 0775, changeable, ""},
        {"/usr/bin/env -iS@/bin/helper", 0775, changeable, ""},
        {"/usr/bin/env --split-str=@/bin/helper", 0775, changeable, ""},
        {"/usr/bin/env -S -- @/bin/helper", 0755, "", "-S -- @/bin/helper"},
        {"/usr/bin/env bin/helper", 0755,
         "Rostrafin.exe was not started: the program that runs it, bin/helper, is not named by its "
         "full path.",
         ""},
        // Looked up on the search path, as the user set it.
        {"/usr/bin/env -S -i helper -x", 0775, "", "-S -i helper -x"},
        {"/usr/bin/env helper", 0775, "", "helper"},
        // No program on the line: env runs the tool itself, or nothing.
        {"/usr/bin/env -S -i A=@/bin/helper", 0775, "", "-S -i A=@/bin/helper"},
        // What env would make of these is not read here.
        {"/usr/bin/env -S \"@/bin/helper\"", 0755, unclear, ""},
        {"/usr/bin/env -S -P @/bin/helper", 0755, unclear, ""},
        {"/usr/bin/env -i @/bin/helper", 0755, unclear, ""},
        {"/usr/bin/env -S -S @/bin/helper", 0755, unclear, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestCourse t;
        const auto inCourse = [&](const std::string& text) { return InCourse(t, text); };
        t.WriteFile("bin/helper", "a program\n");
        ASSERT_EQ(::chmod((t.dir.path() / "bin" / "helper").c_str(), c.helperMode), 0);
        PlantTool(t, "Rostrafin.exe", 0755);
        t.WriteFile("Rostrafin.exe", "#!" + inCourse(c.line) + "\necho \"$1\" > started.txt\n");
        ResolvingLauncher launcher;
        EXPECT_EQ(StartImportTool(t.course, launcher, "upload"), inCourse(c.result));
        EXPECT_EQ(launcher.starts, c.result.empty() ? 1 : 0);
        if (c.result.empty()) {
            ASSERT_EQ(launcher.arguments.size(), 1u);
            EXPECT_EQ(launcher.arguments[0], inCourse(c.given));
            EXPECT_TRUE(launcher.allHeld);
        }
    }
}

// The program env is given that is a script itself is handed to env with the interpreters that
// run it, each checked and by its checked file, as the system would run the script.
TEST(ImportTool, AScriptEnvIsGivenRunsThroughItsCheckedInterpreters) {
    TestCourse t;
    const auto plant = [&](const std::string& name, const std::string& text, mode_t mode) {
        t.WriteFile(name, text);
        EXPECT_EQ(::chmod((t.dir.path() / name).c_str(), mode), 0);
        return (t.dir.path() / name).string();
    };
    const std::string inner = plant("bin/inner", "a program\n", 0775);
    const std::string helper = plant("bin/helper", "#!" + inner + " it's \\x\n", 0755);
    PlantTool(t, "Rostrafin.exe", 0755);
    ResolvingLauncher launcher;
    for (const std::string& line : {"/usr/bin/env " + helper, "/usr/bin/env -S " + helper + " -x"}) {
        SCOPED_TRACE(line);
        t.WriteFile("Rostrafin.exe", "#!" + line + "\n");
        ASSERT_EQ(::chmod(inner.c_str(), 0775), 0);
        EXPECT_EQ(StartImportTool(t.course, launcher, "upload"),
                  "Rostrafin.exe was not started: the program that runs it, " + inner +
                      ", can be changed by other users.");
        ASSERT_EQ(::chmod(inner.c_str(), 0755), 0);
        EXPECT_EQ(StartImportTool(t.course, launcher, "upload"), "");
        ASSERT_EQ(launcher.arguments.size(), 1u);
        // In a "-S" string, the line's argument quoted so that env gives it as it is.
        EXPECT_EQ(launcher.arguments[0], "-S " + inner + " 'it\\'s \\\\x' " + helper +
                                             (line.find("-x") != std::string::npos ? " -x" : ""));
        EXPECT_TRUE(launcher.allHeld);
    }
}

// A long "#!" line is taken as far as the system reads it: an interpreter's name cut short is
// refused, an argument cut short is kept as far as it was read.
TEST(ImportTool, ALongScriptLineIsReadAsFarAsTheSystemReadsIt) {
    TestCourse t;
    t.WriteFile("bin/helper", "a program\n");
    ASSERT_EQ(::chmod((t.dir.path() / "bin" / "helper").c_str(), 0755), 0);
    const std::string helper = (t.dir.path() / "bin" / "helper").string();
    const std::string longName = "/" + std::string(300, 'x');

    PlantTool(t, "Rostrafin.exe", 0755);
    t.WriteFile("Rostrafin.exe", "#!" + longName + "\n");
    FakeLauncher launcher;
    EXPECT_EQ(
        StartImportTool(t.course, launcher, "upload"),
        "Rostrafin.exe could not be started: it is not a program that can run on this computer "
        "(Exec format error).");
    EXPECT_TRUE(launcher.programs.empty());

    t.WriteFile("Rostrafin.exe", "#!" + helper + " " + std::string(300, 'a') + "\n");
    EXPECT_EQ(StartImportTool(t.course, launcher, "upload"), "");
    ASSERT_EQ(launcher.interpreters.size(), 1u);
    ASSERT_EQ(launcher.interpreters[0].size(), 1u);
    EXPECT_EQ(launcher.interpreters[0][0].argument, std::string(255 - 3 - helper.size(), 'a'));
}

// Another user's interpreter is refused; so is a tool that may be run but not read, whose "#!"
// line cannot be checked although the system would still run the interpreter it names.
TEST(ImportTool, AnInterpreterOfAnotherUserOrAToolThatCannotBeReadIsNotStarted) {
    if (!test::IsRoot()) GTEST_SKIP() << "needs root to give files another owner";
    TestCourse t;
    t.WriteFile("bin/helper", "#!/bin/sh\n");
    const fs::path helper = t.dir.path() / "bin" / "helper";
    ASSERT_EQ(::chmod(helper.c_str(), 0755), 0);
    ASSERT_EQ(::chown(helper.c_str(), 65534, 65534), 0);
    PlantTool(t, "Rostrafin.exe", 0755);
    t.WriteFile("Rostrafin.exe", "#!" + helper.string() + "\n");
    FakeLauncher launcher;
    EXPECT_EQ(StartImportTool(t.course, launcher, "upload"),
              "Rostrafin.exe was not started: the program that runs it, " + helper.string() +
                  ", belongs to another user.");
    EXPECT_TRUE(launcher.programs.empty());

    // The instructor (here nobody) may run the tool but not read it.
    ASSERT_EQ(::chown(t.dir.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((t.dir.path() / "Rostrafin.exe").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((t.dir.path() / "Rostrafin.exe").c_str(), 0111), 0);
    ASSERT_EQ(::chmod(helper.c_str(), 0777), 0);
    const int result = test::AsNobody([&] {
        FakeLauncher asNobody;
        const std::string line = StartImportTool(t.course, asNobody, "upload");
        const bool refused = line ==
                             "Rostrafin.exe was not started: it could not be opened to be checked "
                             "(Permission denied).";
        return refused && asNobody.programs.empty() ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

// A course folder on a network drive, where a signal may interrupt the opening or a read of the
// tool's first line before it did anything: the call is made again and the tool is started.
TEST(ImportTool, AFirstLineWhoseReadIsInterruptedIsReadAgain) {
    if (!test::IsRoot()) GTEST_SKIP() << "needs root to mount a file system";
    TestCourse t;
    test::InterruptingFileSystem drive(t.dir.path(), {{"Rostrafin.exe", kTool, 0755}}, 2);
    if (!drive.mounted()) GTEST_SKIP() << "no FUSE file system can be mounted here";

    FakeLauncher launcher;
    EXPECT_EQ(StartImportTool(t.course, launcher, "upload"), "");
    ASSERT_EQ(launcher.interpreters.size(), 1u);
    ASSERT_EQ(launcher.interpreters[0].size(), 1u);  // its "#!" line was read
    EXPECT_TRUE(launcher.interpreters[0][0].Is("/bin/sh"));
    EXPECT_EQ(drive.interruptedOpens(), 2);
    EXPECT_EQ(drive.interruptedReads(), 2);
}

// The box after an upload keeps its text and adds the one line; a tool the system could not
// start is told by the system's reason, in plain words.
TEST(ImportTool, TheUploadBoxSaysWhyTheToolDidNotStart) {
    struct Case {
        mode_t mode;
        ProgramStart start;  // what the system answers
        std::string box;
    };
    const Case cases[] = {
        {0755, {true, {}}, "Wrote upload file: UploadFile.csv"},
        {0757, {true, {}},
         "Wrote upload file: UploadFile.csv\r\nRostrafin.exe was not started: it can be changed by other users."},
        {0755, {false, "Exec format error"},
         "Wrote upload file: UploadFile.csv\r\nRostrafin.exe could not be started: it is not a program that can "
         "run on this computer (Exec format error)."},
        {0644, {false, "Permission denied"},
         "Wrote upload file: UploadFile.csv\r\nRostrafin.exe could not be started: this user may not run it "
         "(Permission denied)."},
        {0755, {false, "Resource temporarily unavailable"},
         "Wrote upload file: UploadFile.csv\r\nRostrafin.exe could not be started: the system reports: Resource "
         "temporarily unavailable."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        TestCourse t;
        PlantTool(t, "Rostrafin.exe", c.mode);
        FakeLauncher launcher;
        launcher.result = c.start;
        EXPECT_TRUE(FinishUpload(t.course, UploadRequest{true, &launcher}, kUploadFileName, "data\r\n",
                                 "Wrote upload file: "));
        ASSERT_EQ(t.messages.shown.size(), 1u);
        EXPECT_EQ(t.messages.shown[0].text, c.box);
        EXPECT_EQ(t.messages.shown[0].title, "");
        EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::None);
    }
}

}  // namespace
}  // namespace velmora
