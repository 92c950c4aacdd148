#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLockFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <functional>
#include <iterator>

#include "core/ImportTool.h"
#include "platform/qt/QtCursorControl.h"
#include "platform/qt/QtHttpClient.h"
#include "platform/qt/QtLauncher.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtScreenInfo.h"
#include "platform/qt/QtSingleInstance.h"
#include "platform/qt/QtText.h"
#include "tests/support/Fakes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

QString QPath(const fs::path& path) { return QFile::decodeName(path.c_str()); }

// ---- single instance ----

TEST(QtSingleInstance, SecondLockIsRefusedUntilTheFirstGoes) {
    TempDir dir;
    const QString lock = QPath(dir.path() / "velmora.lock");
    auto first = std::make_unique<QtSingleInstance>(lock);
    ASSERT_EQ(first->TryAcquire(), InstanceLock::Acquired);
    EXPECT_EQ(first->TryAcquire(), InstanceLock::Acquired);  // asking again keeps the lock

    QtSingleInstance second(lock);
    EXPECT_EQ(second.TryAcquire(), InstanceLock::HeldByAnother);

    first.reset();
    EXPECT_EQ(second.TryAcquire(), InstanceLock::Acquired);
}

TEST(QtSingleInstance, LockInAPrivateRuntimeFolderAndAnUnmakeableLockIsNotAnotherInstance) {
    // The default lock lives in the user's own runtime folder, which nobody else may write, so
    // no other user can plant it first.
    const QString folder = QtSingleInstance::PrivateRuntimeFolder();
    ASSERT_FALSE(folder.isEmpty());
    QtSingleInstance own;
    EXPECT_TRUE(own.LockFilePath().startsWith(folder + "/"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 022, 0u);

    // A folder in which no lock can be made (here a file stands where the folder should be;
    // also true of a read-only or full folder) is told as what it is.
    TempDir dir;
    test::WriteBytes(dir.path() / "not-a-folder", "x");
    QtSingleInstance blocked(QPath(dir.path() / "not-a-folder" / "velmora.lock"));
    EXPECT_EQ(blocked.TryAcquire(), InstanceLock::Unavailable);
    EXPECT_NE(blocked.UnavailableReason().find("cannot be created"), std::string::npos);
}

TEST(QtSingleInstance, LockLeftByAProcessThatIsGoneDoesNotBlock) {
    TempDir dir;
    const QString lock = QPath(dir.path() / "velmora.lock");

    // A real lock file, then its owner replaced by a process that has ended.
    QByteArray content;
    {
        QLockFile real(lock);
        ASSERT_TRUE(real.tryLock(0));
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        content = file.readAll();
        real.unlock();
    }
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    content = QByteArray::number(child) + content.mid(content.indexOf('\n'));
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QtSingleInstance instance(lock);
    EXPECT_EQ(instance.TryAcquire(), InstanceLock::Acquired);
}

TEST(QtSingleInstance, LockFileIsNamedAfterTheProgramPath) {
    const QString a = QtSingleInstance::LockFilePathFor("/opt/velmora/velmora", "/tmp");
    EXPECT_EQ(a, QtSingleInstance::LockFilePathFor("/opt/velmora/../velmora/velmora", "/tmp"));
    EXPECT_NE(a, QtSingleInstance::LockFilePathFor("/home/ann/velmora/velmora", "/tmp"));
    EXPECT_TRUE(a.startsWith("/tmp/"));
}

// ---- text bridge ----

TEST(QtScreenInfo, NativePixelsUndoQtsScaling) {
    // Qt reports round(native / ratio); the screen rule needs the native count back.
    struct Case {
        int logical;
        double ratio;
        int native;
    };
    const Case cases[] = {
        {1024, 1.0, 1024}, {768, 1.0, 768},
        {819, 1.25, 1024}, {614, 1.25, 768},   // 120 dpi
        {683, 1.5, 1024},  {512, 1.5, 768},    // 144 dpi: 1024.5 is a tie, the even count wins
        {585, 1.75, 1024}, {439, 1.75, 768},   // 168 dpi
        {640, 2.0, 1280},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NativePixels(c.logical, c.ratio), c.native) << c.logical << " x " << c.ratio;
    }
}

TEST(QtText, ConvertsWindows1252BothWays) {
    struct Case {
        std::string bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {"caf\xE9", "caf\u00E9"},
        {"\x93quoted\x94 \x80 5", "\u201Cquoted\u201D \u20AC 5"},
        {"plain, \"csv\"", "plain, \"csv\""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(FromCp1252(c.bytes), QString::fromUtf8(c.utf8));
        EXPECT_EQ(ToCp1252(QString::fromUtf8(c.utf8)), c.bytes);
    }
    EXPECT_EQ(ToCp1252(QString::fromUtf8("\u65E5x")), "?x");
}

// ---- launcher ----

TEST(QtLauncher, ArgumentReachesTheProgramAsOneWord) {
    TempDir dir;
    const fs::path target = dir.path() / "a b; touch injected $(id)";
    QtLauncher launcher;
    launcher.StartProgram("/usr/bin/touch", target.string());

    for (int i = 0; i < 100 && !fs::exists(target); ++i) QThread::msleep(50);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(fs::exists(dir.path() / "injected"));
    EXPECT_FALSE(fs::exists("injected"));
}

// Swaps one file for another between the check and the start, as a co-user might, then starts
// for real; counts the starts asked for.
class SwappingLauncher : public Launcher {
public:
    SwappingLauncher(fs::path swapIn, fs::path replaced)
        : swapIn_(std::move(swapIn)), replaced_(std::move(replaced)) {}
    void OpenInBrowser(const fs::path&) override {}
    ProgramStart StartProgram(const fs::path& program, const std::string& argument,
                              const fs::path& folder, int opened,
                              const std::vector<OpenedInterpreter>& interpreters) override {
        ++starts;
        if (!swapIn_.empty()) fs::rename(swapIn_, replaced_);
        return real_.StartProgram(program, argument, folder, opened, interpreters);
    }
    int starts = 0;

private:
    fs::path swapIn_;
    fs::path replaced_;
    QtLauncher real_;
};

void PlantProgram(const fs::path& path, const std::string& text, mode_t mode = 0755) {
    test::WriteBytes(path, text);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// What the started program wrote to the file, once it has written a whole line.
std::string WrittenLine(const fs::path& file) {
    const auto written = [&] {
        std::error_code ec;
        return fs::exists(file, ec) ? test::ReadBytes(file) : std::string();
    };
    for (int i = 0; i < 400 && written().find('\n') == std::string::npos; ++i) QThread::msleep(25);
    return written();
}

// The import tool started for real: the file that was checked is the file that runs, with its
// one argument, in the course folder; a file the system cannot run is told with its reason.
TEST(QtLauncher, ImportToolRunsAsCheckedOrSaysWhyNot) {
    test::TestCourse t;
    const fs::path tool = t.dir.path() / "Rostrafin.exe";
    PlantProgram(tool, "#!/bin/sh\necho \"tool $1\" > \"$(pwd)/started.txt\"\n");
    PlantProgram(t.dir.path() / "swapped",
                 "#!/bin/sh\necho \"swapped $1\" > \"$(pwd)/started.txt\"\n");

    SwappingLauncher launcher(t.dir.path() / "swapped", tool);
    EXPECT_EQ(StartImportTool(t.course, launcher, "upload"), "");
    EXPECT_EQ(WrittenLine(t.dir.path() / "started.txt"), "tool upload\n");

    // A program for another system (here a Windows program's first bytes).
    PlantProgram(tool, std::string("MZ\x90\0\3\0\0\0", 8));
    QtLauncher real;
    EXPECT_EQ(StartImportTool(t.course, real, "upload"),
              "Rostrafin.exe could not be started: it is not a program that can run on this computer "
              "(Exec format error).");
}

// A tool that is a script runs through the interpreter that was checked, even when that is
// swapped between the check and the start; an interpreter others may change never runs.
TEST(QtLauncher, AScriptToolRunsThroughItsCheckedInterpreterOrNotAtAll) {
    test::TestCourse t;
    const fs::path tool = t.dir.path() / "Rostrafin.exe";
    const fs::path helper = t.dir.path() / "bin" / "helper";
    const fs::path started = t.dir.path() / "started.txt";
    // The helper is itself a script: it is handed the tool's descriptor and the tool's argument.
    const std::string helperText =
        "#!/bin/sh\necho \"helper $2: $(sed -n 2p \"$1\")\" > \"$(pwd)/started.txt\"\n";
    PlantProgram(tool, "#!" + helper.string() + "\nthe tool\n");

    PlantProgram(helper, helperText, 0775);
    SwappingLauncher counting({}, {});
    EXPECT_EQ(StartImportTool(t.course, counting, "upload"),
              "Rostrafin.exe was not started: the program that runs it, " + helper.string() +
                  ", can be changed by other users.");
    EXPECT_EQ(counting.starts, 0);  // no process was started, so the helper cannot have run
    EXPECT_FALSE(fs::exists(started));

    ASSERT_EQ(::chmod(helper.c_str(), 0755), 0);
    fs::remove(started);
    PlantProgram(t.dir.path() / "bin" / "swapped",
                 "#!/bin/sh\necho swapped > \"$(pwd)/started.txt\"\n");
    SwappingLauncher swapping(t.dir.path() / "bin" / "swapped", helper);
    EXPECT_EQ(StartImportTool(t.course, swapping, "upload"), "");
    EXPECT_EQ(WrittenLine(started), "helper upload: the tool\n");

    // env is run from its descriptor and finds the named program on the search path itself.
    fs::remove(started);
    PlantProgram(tool, "#!/usr/bin/env sh\necho \"tool $1\" > \"$(pwd)/started.txt\"\n");
    QtLauncher real;
    EXPECT_EQ(StartImportTool(t.course, real, "download"), "");
    EXPECT_EQ(WrittenLine(started), "tool download\n");

    // A script the user may not run is not run through its interpreter either.
    ::chmod(tool.c_str(), 0644);
    EXPECT_EQ(StartImportTool(t.course, real, "upload"),
              "Rostrafin.exe could not be started: this user may not run it (Permission denied).");
}

// The program env is given by its path on the tool's "#!" line runs as it was checked, also
// when it is swapped between the check and the start, and gets its arguments as env gives them.
TEST(QtLauncher, TheProgramEnvIsGivenRunsAsChecked) {
    test::TestCourse t;
    const fs::path tool = t.dir.path() / "Rostrafin.exe";
    const fs::path helper = t.dir.path() / "bin" / "helper";
    const fs::path started = t.dir.path() / "started.txt";
    // A script: it is handed its argument from the line, the tool and the tool's argument.
    PlantProgram(helper, "#!/bin/sh\necho \"helper $1 $3: $(sed -n 2p \"$2\")\" > \"$(pwd)/started.txt\"\n");
    PlantProgram(t.dir.path() / "bin" / "swapped", "#!/bin/sh\necho swapped > \"$(pwd)/started.txt\"\n");
    PlantProgram(tool, "#!/usr/bin/env -S -i " + helper.string() + " -x\nthe tool\n");
    SwappingLauncher swapping(t.dir.path() / "bin" / "swapped", helper);
    EXPECT_EQ(StartImportTool(t.course, swapping, "upload"), "");
    EXPECT_EQ(WrittenLine(started), "helper -x upload: the tool\n");

    // Named alone after env, the helper gets the tool and its argument.
    fs::remove(started);
    PlantProgram(helper, "#!/bin/sh\necho \"helper $2: $(sed -n 2p \"$1\")\" > \"$(pwd)/started.txt\"\n");
    PlantProgram(tool, "#!/usr/bin/env " + helper.string() + "\nthe tool\n");
    QtLauncher real;
    EXPECT_EQ(StartImportTool(t.course, real, "download"), "");
    EXPECT_EQ(WrittenLine(started), "helper download: the tool\n");

    // The same helper others may change never runs.
    fs::remove(started);
    PlantProgram(helper, "#!/bin/sh\necho changed > \"$(pwd)/started.txt\"\n", 0775);
    SwappingLauncher counting({}, {});
    EXPECT_EQ(StartImportTool(t.course, counting, "upload"),
              "Rostrafin.exe was not started: the program that runs it, " + helper.string() +
                  ", can be changed by other users.");
    EXPECT_EQ(counting.starts, 0);
}

// Where the fork handler below tells that it ran in a process other than the test's own.
std::atomic<int> forkHandlerReport{-1};
std::atomic<pid_t> testProcess{0};

void TellForkOutsideTheTest() {
    const int report = forkHandlerReport.load();
    if (report >= 0 && ::getpid() != testProcess.load()) (void)!::write(report, "f", 1);
}

// Once this program has forked, the copy that goes on to start the program may make only system
// calls: no fork handler a library registered (one may wait for a lock another thread held at
// the fork, and hang the start) runs there.
TEST(QtLauncher, NoForkHandlerRunsOnTheWayToTheProgram) {
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC | O_NONBLOCK), 0);
    testProcess = ::getpid();
    forkHandlerReport = report[1];
    ASSERT_EQ(::pthread_atfork(&TellForkOutsideTheTest, nullptr, nullptr), 0);
    TempDir dir;
    QtLauncher launcher;
    // It returns once the process between has ended: whatever it wrote is in the pipe.
    EXPECT_TRUE(launcher.StartProgram("/bin/true", "upload", dir.path()).Started);
    forkHandlerReport = -1;
    char told = 0;
    EXPECT_EQ(::read(report[0], &told, 1), -1) << "a fork handler ran outside the test";
    ::close(report[0]);
    ::close(report[1]);
}

// The descriptors a process holds: where each leads, in order.
std::vector<std::string> Descriptors(const std::string& listing) {
    std::vector<std::string> targets;
    std::size_t from = 0;
    for (std::size_t end; (end = listing.find('\n', from)) != std::string::npos; from = end + 1)
        targets.push_back(listing.substr(from, end - from));
    std::sort(targets.begin(), targets.end());
    return targets;
}

std::size_t OwnDescriptorCount() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// Started, the tool holds no descriptor of this program that it does not need: a program file
// holds none, a script only the one its interpreter reads it by. This program keeps none either.
TEST(QtLauncher, AStartedToolHoldsOnlyTheDescriptorsItNeeds) {
    // Lists the shell's descriptors, then puts the list in place whole.
    const std::string listing =
        "for f in /proc/$$/fd/*; do readlink \"$f\"; done > fds.tmp; mv fds.tmp fds.txt\n";
    QtLauncher launcher;
    // The list of a program started plainly, by its path, and of the same started as the tool.
    const auto started = [&](test::TestCourse& t, const std::function<void()>& start) {
        const fs::path list = t.dir.path() / "fds.txt";
        fs::remove(list);
        const std::size_t own = OwnDescriptorCount();
        start();
        EXPECT_EQ(OwnDescriptorCount(), own);
        return Descriptors(WrittenLine(list));
    };

    // A program file: a copy of the system's shell, which runs the file its argument names.
    test::TestCourse binary;
    const fs::path shell = binary.dir.path() / "Rostrafin.exe";
    fs::copy_file(fs::canonical("/bin/sh"), shell);
    PlantProgram(binary.dir.path() / "upload", listing);
    const auto plainShell = started(binary, [&] {
        EXPECT_TRUE(launcher.StartProgram(shell, "upload", binary.dir.path()).Started);
    });
    const auto toolShell =
        started(binary, [&] { EXPECT_EQ(StartImportTool(binary.course, launcher, "upload"), ""); });
    EXPECT_FALSE(plainShell.empty());
    EXPECT_EQ(toolShell, plainShell);

    // A script: its interpreter holds the descriptor it reads the script by, and no other.
    test::TestCourse script;
    const fs::path tool = script.dir.path() / "Rostrafin.exe";
    PlantProgram(tool, "#!/bin/sh\n" + listing);
    const auto plainScript = started(script, [&] {
        EXPECT_TRUE(launcher.StartProgram("/bin/sh", tool.string(), script.dir.path()).Started);
    });
    auto toolScript =
        started(script, [&] { EXPECT_EQ(StartImportTool(script.course, launcher, "upload"), ""); });
    auto withScript = plainScript;
    withScript.insert(std::upper_bound(withScript.begin(), withScript.end(), tool.string()),
                      tool.string());
    EXPECT_EQ(toolScript, withScript);

    // A file the system runs through another program that opens it by its path (here a script
    // handed over without its interpreter) keeps the descriptor that path needs.
    const int opened = ::open(tool.c_str(), O_PATH | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    const auto handedOver = started(script, [&] {
        EXPECT_TRUE(launcher.StartProgram(tool, "upload", script.dir.path(), opened).Started);
    });
    ::close(opened);
    EXPECT_EQ(handedOver, withScript);
}

// A descriptor this program holds without the close-on-start mark (one a library opened so)
// does not reach the started tool; the script it reads by its descriptor still does.
TEST(QtLauncher, ADescriptorLeftOpenWithoutTheMarkDoesNotReachTheTool) {
    test::TestCourse t;
    const fs::path marker = t.dir.path() / "held-by-the-gradebook";
    test::WriteBytes(marker, "x");
    const int inherited = ::open(marker.c_str(), O_RDONLY);  // no O_CLOEXEC
    ASSERT_GE(inherited, 0);
    const fs::path tool = t.dir.path() / "Rostrafin.exe";
    PlantProgram(tool, "#!/bin/sh\nfor f in /proc/$$/fd/*; do readlink \"$f\"; done > fds.tmp; "
                       "mv fds.tmp fds.txt\n");
    QtLauncher launcher;
    EXPECT_EQ(StartImportTool(t.course, launcher, "upload"), "");
    const std::vector<std::string> held = Descriptors(WrittenLine(t.dir.path() / "fds.txt"));
    ::close(inherited);
    EXPECT_FALSE(held.empty());
    EXPECT_EQ(std::count(held.begin(), held.end(), marker.string()), 0);
    EXPECT_NE(std::find(held.begin(), held.end(), tool.string()), held.end());
}

// Every start leaves nothing of itself in this program: the process between is waited for, so
// no ended child of this program remains once the tool has started and ended.
TEST(QtLauncher, AStartedToolLeavesNoEndedChildBehind) {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    errno = 0;
    ASSERT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "the test began with a child running";
    test::TestCourse t;
    PlantProgram(t.dir.path() / "Rostrafin.exe", "#!/bin/sh\necho \"$1\" > ended.tmp; mv ended.tmp ended.txt\n");
    QtLauncher launcher;
    for (int i = 0; i < 3; ++i) {
        fs::remove(t.dir.path() / "ended.txt");
        EXPECT_EQ(StartImportTool(t.course, launcher, "upload"), "");
        EXPECT_EQ(WrittenLine(t.dir.path() / "ended.txt"), "upload\n");
    }
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child of this program was left";
    EXPECT_EQ(errno, ECHILD);
}

// The reason a program did not start is the system's English words also where the user's language
// is another (the toolkit sets the user's locale at start), so the box puts it in plain words.
TEST(QtLauncher, SaysWhyInEnglishWhateverTheUsersLanguage) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale here";
    TempDir dir;
    const fs::path windowsProgram = dir.path() / "tool.exe";
    PlantProgram(windowsProgram, std::string("MZ\x90\0\3\0\0\0", 8));
    const int closed = ::dup(0);
    ::close(closed);
    QtLauncher launcher;
    const ProgramStart notRunnable = launcher.StartProgram(windowsProgram, "upload");
    const ProgramStart notOpen = launcher.StartProgram(windowsProgram, "upload", {}, closed);
    // The import tool's line, whose plain words are found by the system's English words.
    struct Tool {
        std::string text;
        mode_t mode;
        std::string line;
        std::string shown = {};
    };
    Tool tools[] = {
        {std::string("MZ\x90\0\3\0\0\0", 8), 0755,
         "Rostrafin.exe could not be started: it is not a program that can run on this computer "
         "(Exec format error)."},
        {"\177ELF", 0644,
         "Rostrafin.exe could not be started: this user may not run it (Permission denied)."},
        {"#!/bin/sh\n", 0644,
         "Rostrafin.exe could not be started: this user may not run it (Permission denied)."},
    };
    for (Tool& tool : tools) {
        test::TestCourse t;
        PlantProgram(t.dir.path() / "Rostrafin.exe", tool.text, tool.mode);
        tool.shown = StartImportTool(t.course, launcher, "upload");
    }
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_FALSE(notRunnable.Started);
    EXPECT_EQ(notRunnable.Reason, "Exec format error");
    EXPECT_FALSE(notOpen.Started);
    EXPECT_EQ(notOpen.Reason, "Bad file descriptor");
    for (const Tool& tool : tools) EXPECT_EQ(tool.shown, tool.line);
}

// ---- message boxes ----

struct BoxCase {
    std::string title;
    MsgButtons buttons;
    MsgIcon icon;
    QMessageBox::StandardButton press;  // NoButton: closed with Esc
    QString shownTitle;
    QMessageBox::Icon shownIcon;
    MsgResult result;
};

TEST(QtMessageBoxes, ShowsPlainTextAndMapsButtons) {
    const BoxCase cases[] = {
        {"", MsgButtons::Ok, MsgIcon::Information, QMessageBox::Ok, "Velmora",
         QMessageBox::Information, MsgResult::Ok},
        {"Warning!", MsgButtons::OkCancel, MsgIcon::Stop, QMessageBox::Cancel, "Warning!",
         QMessageBox::Critical, MsgResult::Cancel},
        {"Save?", MsgButtons::YesNo, MsgIcon::Question, QMessageBox::Yes, "Save?",
         QMessageBox::Question, MsgResult::Yes},
        {"Save?", MsgButtons::YesNoCancel, MsgIcon::Exclamation, QMessageBox::NoButton, "Save?",
         QMessageBox::Warning, MsgResult::Cancel},
        {"Disk", MsgButtons::RetryCancel, MsgIcon::None, QMessageBox::Retry, "Disk",
         QMessageBox::NoIcon, MsgResult::Retry},
        {"\x93Set\x94", MsgButtons::Ok, MsgIcon::None, QMessageBox::NoButton,
         QString::fromUtf8("\u201CSet\u201D"), QMessageBox::NoIcon, MsgResult::Ok},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.shownTitle.toStdString());
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            timer->stop();
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            icon = box->icon();
            if (c.press == QMessageBox::NoButton) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &escape);
            } else {
                box->button(c.press)->click();
            }
        });
        timer->start(10);
        QtMessageBoxes boxes;
        const MsgResult result =
            boxes.Show("Student <b>caf\xE9</b>", c.title, c.buttons, c.icon);
        delete timer;

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(title, c.shownTitle);
        EXPECT_EQ(text, QString::fromUtf8("Student <b>caf\u00E9</b>"));
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(icon, c.shownIcon);
    }
}

// A box whose parent window goes away while it waits goes with it and counts as closed without
// a button: what Esc would have chosen.
TEST(QtMessageBoxes, ABoxThatGoesWithItsParentCountsAsClosedWithoutAButton) {
    struct GoneCase {
        bool table;
        MsgButtons buttons;
        MsgResult result;
    };
    const GoneCase cases[] = {
        {false, MsgButtons::YesNo, MsgResult::No},
        {true, MsgButtons::YesNoCancel, MsgResult::Cancel},
    };
    for (const GoneCase& c : cases) {
        SCOPED_TRACE(c.table ? "with a table" : "plain");
        QPointer<QWidget> parent = new QWidget;
        parent->show();
        parent->activateWindow();
        QApplication::setActiveWindow(parent);
        ASSERT_EQ(QApplication::activeWindow(), parent.data());
        QPointer<QWidget> box;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            timer->stop();
            box = modal;
            EXPECT_EQ(modal->parentWidget(), parent.data());
            delete parent.data();
        });
        timer->start(10);
        QtMessageBoxes boxes;
        const MsgResult result =
            c.table ? boxes.ShowWithTable("Text\r\n", "1  2\r\n", "", c.buttons, MsgIcon::None)
                    : boxes.Show("Text", "", c.buttons, MsgIcon::None);
        delete timer;

        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(parent.isNull());
        EXPECT_TRUE(box.isNull());
    }
}

// ---- cursor ----

TEST(QtCursorControl, LastShapeStaysUntilAnotherIsSet) {
    QtCursorControl cursor;
    cursor.Set(CursorShape::Busy);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    cursor.Set(CursorShape::Busy);
    cursor.Set(CursorShape::Hand);
    EXPECT_EQ(cursor.Current(), CursorShape::Hand);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);

    cursor.Set(CursorShape::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(cursor.Current(), CursorShape::Default);
}

// ---- http ----

TEST(QtHttpClient, ReturnsTheBodyBytesOrNothingWithoutAnAnswer) {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) qunsetenv(name);

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            QByteArray reply("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\n");
            reply.append("#1,\0A\xE9\n", 7);
            socket->write(reply);
            socket->disconnectFromHost();
        });
    });
    QtHttpClient http;
    const auto body = http.Get("http://127.0.0.1:" + std::to_string(server.serverPort()) + "/reg");
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, std::string("#1,\0A\xE9\n", 7));

    const quint16 port = server.serverPort();
    server.close();
    EXPECT_FALSE(http.Get("http://127.0.0.1:" + std::to_string(port) + "/reg").has_value());
}

}  // namespace
}  // namespace velmora
