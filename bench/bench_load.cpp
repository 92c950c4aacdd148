// Loading benchmark: builds large synthetic courses and times loading every session into the
// gradebook and rewriting every session file. Each course runs in a child process of its own, so
// the peak memory figure belongs to that course alone.
//
//   velmora_bench [--threads N] [--command NAME]
//                                               the synthetic courses, then the further commands
//                                               (with --command only that one, on the largest
//                                               course only)
//   velmora_bench --course DIR [--threads N] [--rounds R]
//                                               loads and rewrites DIR (R times, medians; the
//                                               first load apart as load_first_s) and prints one
//                                               line of key=value figures, with the load and
//                                               rewrite floors (bench/ParseFloor.h) measured in
//                                               the same run and the ratios to them
// --threads N forces the worker pool of loading and rewriting to N threads (1: sequential).
//
// Exits non-zero only when something fails (a course cannot be written, a child crashes); slow
// figures or unexpected totals are printed, never fatal.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchRegistry.h"
#include "bench/BenchTiming.h"
#include "bench/ParseFloor.h"
#include "cms/CourseSystemTable.h"
#include "core/Config.h"
#include "core/Course.h"
#include "core/Gradebook.h"
#include "core/GradebookView.h"
#include "core/OrderedPool.h"
#include "core/PoolSize.h"
#include "core/Registrations.h"
#include "platform/Cursor.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "tools/CourseGenerator.h"

namespace velmora::bench {

std::vector<BenchCommandEntry>& BenchCommands() {
    static std::vector<BenchCommandEntry> commands;
    return commands;
}

}  // namespace velmora::bench

namespace {

namespace fs = std::filesystem;
using velmora::Course;
using velmora::bench::ResetPeak;
using velmora::bench::StatusKb;
using velmora::bench::CpuSeconds;
using velmora::bench::Median;
using velmora::bench::SecondsSince;

class QuietMessages : public velmora::MessageBoxes {
public:
    velmora::MsgResult Show(const std::string& text, const std::string& title,
                            velmora::MsgButtons, velmora::MsgIcon) override {
        ++shown;
        if (first.empty()) first = title + ": " + text.substr(0, 120);
        return velmora::MsgResult::Ok;
    }
    int shown = 0;
    std::string first;
};

class QuietProgress : public velmora::ProgressWindow {
public:
    void ShowProgressMessage(const std::string&) override {}
    void Show() override {}
    void DrawProgressBar(int32_t, int32_t) override {}
    void Unload() override {}
};

class QuietCursor : public velmora::CursorControl {
public:
    velmora::CursorShape Current() const override { return shape; }
    void Set(velmora::CursorShape s) override { shape = s; }
    velmora::CursorShape shape = velmora::CursorShape::Default;
};

class QuietView : public velmora::GradebookView {
public:
    void ClearTable() override {}
    void UpdateTable() override {}
    int DisplayMode() const override { return 1; }
    int PageNo() const override { return page; }
    void SetPageNo(int p) override { page = p; }
    void SetMaxPages(int) override {}
    void SetStudentScrollRange(int, int, int) override {}
    void HideStudentScroll() override {}
    int page = 0;
};

struct BenchCase {
    const char* Label;
    int Students;
    int Sessions;
    int Questions;
};

// What a child reports back through its pipe.
struct BenchResult {
    double GenerateSeconds = 0;
    double LoadSeconds = 0;
    double UpdateSeconds = 0;
    double SessionMegabytes = 0;
    long PeakAfterLoadKb = 0;
    long PeakAfterUpdateKb = 0;
    int SessionCount = 0;
    int StudentCount = 0;
    int TotalMismatches = 0;
    int MismatchesAfterUpdate = 0;
    int Messages = 0;
    char FirstMessage[160] = {};
    int Failed = 0;
    char Error[160] = {};
};

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak of the resident memory since the last ResetPeak, so that the floors measured between
// the loader's rounds do not count; the process's lifetime peak where that cannot be read.
long PeakSinceResetKb() {
    const long kb = StatusKb("VmHWM:");
    return kb >= 0 ? kb : PeakKb();
}

void CopyText(char* target, size_t size, const std::string& text) {
    std::snprintf(target, size, "%s", text.c_str());
}

int CountMismatches(const Course& course, const velmora::tools::GeneratedCourse& expected) {
    int mismatches = 0;
    size_t found = 0;
    for (int i = 1; i <= course.StudentCount && i < static_cast<int>(course.Students.size()); ++i) {
        const velmora::StudentRec& row = course.Students[static_cast<size_t>(i)];
        auto it = expected.ExpectedTotals.find(row.StudentID);
        if (it == expected.ExpectedTotals.end()) {
            ++mismatches;
            continue;
        }
        ++found;
        const double diff = row.Score[0] - it->second;
        if (diff > 1e-9 || diff < -1e-9) ++mismatches;
    }
    mismatches += static_cast<int>(expected.ExpectedTotals.size() - found);
    return mismatches;
}

// Runs a further command in a child process of its own, on a copy of the course folder and of the
// loaded course, so no command sees what an earlier one changed. A command that has not ended
// after kCommandTimeout is stopped and reported.
void RunCommandOnCopy(const velmora::bench::BenchCommandEntry& command, const char* label,
                      Course& course, const fs::path& folder, double loadSeconds) {
    constexpr auto kCommandTimeout = std::chrono::minutes(5);
    const fs::path copy = folder.string() + "-" + command.Name;
    std::error_code ec;
    fs::remove_all(copy, ec);
    fs::copy(folder, copy, fs::copy_options::recursive, ec);
    if (ec) {
        std::printf("%-14s %s: the course could not be copied (%s)\n", label, command.Name,
                    ec.message().c_str());
        return;
    }
    // The copy reaches the disk before the command starts, so that its writing back does not
    // slow down what the command times.
    ::sync();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        course.CoursePath = copy;
        course.ProgramFolder = copy;
        velmora::bench::BenchCommandContext context{course, copy, loadSeconds};
        const std::vector<velmora::bench::BenchFigure> figures = command.Run(context);
        std::printf("%-14s %s:", label, command.Name);
        for (const velmora::bench::BenchFigure& figure : figures)
            std::printf(" %s=%.4g", figure.Key.c_str(), figure.Value);
        std::printf("\n");
        std::fflush(stdout);
        _exit(0);
    }
    if (pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + kCommandTimeout;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                std::printf("%-14s %s: stopped after %lld s without a result\n", label, command.Name,
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                                       kCommandTimeout)
                                                       .count()));
                break;
            }
            usleep(20000);
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
            std::printf("%-14s %s: the command failed (%s)\n", label, command.Name,
                        strsignal(WTERMSIG(status)));
    }
    fs::remove_all(copy, ec);
}

BenchResult RunCase(const BenchCase& bench, const fs::path& folder, int threads,
                    const std::string& only) {
    BenchResult result;
    velmora::tools::CourseGeneratorOptions options;
    options.Folder = folder;
    options.Students = bench.Students;
    options.Sessions = bench.Sessions;
    options.Questions = bench.Questions;
    options.Seed = 2024;
    options.RegisteredFraction = 1.0;
    options.WriteRoster = true;
    options.AttendanceRate = 1.0;

    auto start = std::chrono::steady_clock::now();
    const velmora::tools::GeneratedCourse generated = velmora::tools::GenerateCourse(options);
    result.GenerateSeconds = SecondsSince(start);
    result.SessionMegabytes = static_cast<double>(generated.SessionBytes) / 1e6;

    QuietMessages messages;
    QuietProgress progress;
    QuietCursor cursor;
    QuietView view;
    auto course = std::make_unique<Course>();
    course->ProgramFolder = folder;
    course->CoursePath = folder;
    course->Messages = &messages;
    course->Progress = &progress;
    course->Cursor = &cursor;
    course->View = &view;
    course->SessionThreads = threads;

    // The part of start-up that loading relies on: settings, registrations, roster.
    velmora::ReadConfigFile(*course);
    velmora::LoadRemoteIDFile(*course, course->CourseFile("SessionData/RemoteID.csv"));
    velmora::SelectCourseSystem(*course, velmora::GetConfigValue(*course, "CMS", "General"));

    start = std::chrono::steady_clock::now();
    velmora::LoadSessionData(*course);
    result.LoadSeconds = SecondsSince(start);
    result.PeakAfterLoadKb = PeakKb();
    result.SessionCount = course->SessionCount;
    result.StudentCount = course->StudentCount;
    result.TotalMismatches = CountMismatches(*course, generated);

    start = std::chrono::steady_clock::now();
    velmora::UpdateLectures(*course, velmora::LectureUpdate::RewriteOnly().WithoutReload());
    result.UpdateSeconds = SecondsSince(start);
    result.PeakAfterUpdateKb = PeakKb();

    // The rewritten files must score as before (untimed).
    velmora::LoadSessionData(*course);
    result.MismatchesAfterUpdate = CountMismatches(*course, generated);

    // The further commands, on the largest course only; each prints its own line.
    if (bench.Students == 4000) {
        for (const velmora::bench::BenchCommandEntry& command : velmora::bench::BenchCommands()) {
            if (!only.empty() && only != command.Name) continue;
            RunCommandOnCopy(command, bench.Label, *course, folder, result.LoadSeconds);
        }
    }

    result.Messages = messages.shown;
    CopyText(result.FirstMessage, sizeof result.FirstMessage, messages.first);
    return result;
}

// Runs one case in a child process; false when the child failed.
bool RunInChild(const BenchCase& bench, int threads, const std::string& only, BenchResult& result) {
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        return false;
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        BenchResult child;
        const fs::path folder = fs::temp_directory_path() /
                                ("velmora-bench-" + std::to_string(getpid()) + "-" + bench.Label);
        try {
            fs::remove_all(folder);
            child = RunCase(bench, folder, threads, only);
        } catch (const std::exception& e) {
            child.Failed = 1;
            CopyText(child.Error, sizeof child.Error, e.what());
        }
        std::error_code ec;
        fs::remove_all(folder, ec);
        const ssize_t written = write(fds[1], &child, sizeof child);
        close(fds[1]);
        _exit(written == static_cast<ssize_t>(sizeof child) ? 0 : 1);
    }
    close(fds[1]);
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&result);
    while (got < sizeof result) {
        const ssize_t n = read(fds[0], bytes + got, sizeof result - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != sizeof result || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("%-14s the benchmark process failed (%s)\n", bench.Label,
                    WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "no result");
        return false;
    }
    if (result.Failed) {
        std::printf("%-14s error: %s\n", bench.Label, result.Error);
        return false;
    }
    return true;
}

struct BenchOptions {
    fs::path Course;  // empty: the synthetic courses
    int Threads = 0;  // 0: one per core
    int Rounds = 1;
    std::string Command;  // only this further command, on the largest course only
};

bool ParsePositive(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value > 0;
}

bool ParseOptions(int argc, char** argv, BenchOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return false;
        const std::string_view value = argv[++i];
        if (arg == "--course") {
            options.Course = fs::path(value);
        } else if (arg == "--threads") {
            if (!ParsePositive(value, options.Threads)) return false;
        } else if (arg == "--rounds") {
            if (!ParsePositive(value, options.Rounds)) return false;
        } else if (arg == "--command") {
            options.Command = std::string(value);
        } else {
            return false;
        }
    }
    return true;
}

// --course: the given course loaded and rewritten, and the floors of a minimal parser.
int RunGivenCourse(const BenchOptions& options) {
    if (!fs::is_directory(options.Course)) {
        std::fprintf(stderr, "velmora_bench: no course folder %s\n", options.Course.c_str());
        return 1;
    }
    QuietMessages messages;
    QuietProgress progress;
    QuietCursor cursor;
    QuietView view;
    auto course = std::make_unique<Course>();
    course->ProgramFolder = options.Course;
    course->CoursePath = options.Course;
    course->Messages = &messages;
    course->Progress = &progress;
    course->Cursor = &cursor;
    course->View = &view;
    course->SessionThreads = options.Threads;
    velmora::ReadConfigFile(*course);
    velmora::LoadRemoteIDFile(*course, course->CourseFile("SessionData/RemoteID.csv"));
    velmora::SelectCourseSystem(*course, velmora::GetConfigValue(*course, "CMS", "General"));

    const int threads = velmora::SessionPoolThreads(*course, velmora::PoolWork::Compute);
    const int writers = velmora::SessionPoolThreads(*course, velmora::PoolWork::Write);
    const int floorThreads = threads > 1 ? threads : velmora::DefaultPoolThreads();
    const int floorWriters = writers > 1 ? writers : velmora::DefaultPoolThreads();
    std::vector<fs::path> files;
    double megabytes = 0;
    const fs::path sessionData = course->CourseFile("SessionData");
    for (const std::string& name : velmora::ListSessionFiles(*course).Names) {
        files.push_back(sessionData / name);
        std::error_code ec;
        megabytes += static_cast<double>(fs::file_size(files.back(), ec)) / 1e6;
    }
    const fs::path floorFolder = options.Course / ".velmora-bench-floor";
    // The floor replaces files, as the rewrite does: they are there before the first round.
    velmora::bench::RewriteFloorSeconds(files, floorFolder, floorWriters);

    // The floors run in this process, between the loader's own rounds: a child process would
    // leave every page of this one to be copied on its next write, slowing the loader down. The
    // peak is taken over the loader's rounds alone.
    const auto cpuOf = [](const std::function<void()>& run) {
        const double cpu = CpuSeconds();
        run();
        return CpuSeconds() - cpu;
    };
    std::vector<double> load, loadCpu, rewrite, rewriteCpu, parse1, parse1Cpu, parseN, parseNCpu, rewriteN;
    long peakKb = 0;         // of the loader's rounds
    long peakLoadKb = 0;     // of their loads alone
    long peakRewriteKb = 0;  // of their rewrites alone
    for (int round = 0; round < options.Rounds; ++round) {
        parse1.push_back(velmora::bench::ParseFloorSeconds(files, 1));
        parse1Cpu.push_back(cpuOf([&] { velmora::bench::ParseFloorSeconds(files, 1); }));
        double cpu = CpuSeconds();
        parseN.push_back(velmora::bench::ParseFloorSeconds(files, floorThreads));
        parseNCpu.push_back(CpuSeconds() - cpu);

        ResetPeak();
        cpu = CpuSeconds();
        auto start = std::chrono::steady_clock::now();
        velmora::LoadSessionData(*course);
        load.push_back(SecondsSince(start));
        loadCpu.push_back(CpuSeconds() - cpu);
        peakLoadKb = std::max(peakLoadKb, PeakSinceResetKb());

        peakKb = std::max(peakKb, PeakSinceResetKb());
        ResetPeak();
        cpu = CpuSeconds();
        start = std::chrono::steady_clock::now();
        velmora::UpdateLectures(*course, velmora::LectureUpdate::RewriteOnly().WithoutReload());
        rewrite.push_back(SecondsSince(start));
        rewriteCpu.push_back(CpuSeconds() - cpu);
        const long rewriteKb = PeakSinceResetKb();
        peakRewriteKb = std::max(peakRewriteKb, rewriteKb);
        peakKb = std::max(peakKb, rewriteKb);

        rewriteN.push_back(velmora::bench::RewriteFloorSeconds(files, floorFolder, floorWriters));
    }
    std::error_code ec;
    fs::remove_all(floorFolder, ec);

    const double loadS = Median(load);
    const double rewriteS = Median(rewrite);
    const double floorLoad = Median(parseN);
    const double floorRewrite = Median(rewriteN);
    std::printf("sessions=%d students=%d mb=%.1f threads=%d writers=%d rounds=%d load_s=%.3f "
                "rewrite_s=%.3f peak_mb=%.1f peak_load_mb=%.1f peak_rewrite_mb=%.1f load_first_s=%.3f "
                "load_cpu_s=%.3f "
                "rewrite_cpu_s=%.3f floor_threads=%d floor_writers=%d floor_load_1_s=%.3f "
                "floor_load_1_cpu_s=%.3f floor_load_n_s=%.3f floor_load_n_cpu_s=%.3f floor_rewrite_n_s=%.3f "
                "load_to_floor=%.2f rewrite_to_floor=%.2f messages=%d\n",
                course->SessionCount, course->StudentCount, megabytes, threads, writers,
                options.Rounds, loadS, rewriteS, static_cast<double>(peakKb) / 1024.0,
                static_cast<double>(peakLoadKb) / 1024.0, static_cast<double>(peakRewriteKb) / 1024.0,
                load[0], Median(loadCpu),
                Median(rewriteCpu), floorThreads, floorWriters, Median(parse1), Median(parse1Cpu),
                floorLoad, Median(parseNCpu), floorRewrite, floorLoad > 0 ? loadS / floorLoad : 0.0,
                floorRewrite > 0 ? rewriteS / floorRewrite : 0.0, messages.shown);
    if (messages.shown > 0) std::printf("first message: %s\n", messages.first.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    velmora::LimitRetainedMemory();  // as the program does
    BenchOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: velmora_bench [--course DIR] [--threads N] [--rounds R] "
                     "[--command NAME]\n");
        return 2;
    }
    if (!options.Course.empty()) return RunGivenCourse(options);

    std::vector<BenchCase> cases = {
        {"1000x60x30", 1000, 60, 30},
        {"2000x99x20", 2000, 99, 20},
        {"4000x99x20", 4000, 99, 20},
    };
    if (!options.Command.empty()) cases.erase(cases.begin(), cases.end() - 1);
    std::printf("worker threads: %d\n",
                options.Threads > 0 ? options.Threads : velmora::DefaultPoolThreads());
    std::printf("%-14s %8s %8s %9s %8s %9s %9s %9s  %s\n", "course", "MB", "gen s", "load s",
                "load MB/s", "update s", "upd MB/s", "peak MB", "loaded");
    bool ok = true;
    double load2000 = 0;
    double load4000 = 0;
    double update2000 = 0;
    double update4000 = 0;
    for (const BenchCase& bench : cases) {
        BenchResult r;
        if (!RunInChild(bench, options.Threads, options.Command, r)) {
            ok = false;
            continue;
        }
        auto rate = [&](double seconds) { return seconds > 0 ? r.SessionMegabytes / seconds : 0.0; };
        std::printf("%-14s %8.1f %8.2f %9.3f %9.1f %9.3f %9.1f %9.1f  %d sessions, %d rows, %s\n",
                    bench.Label, r.SessionMegabytes, r.GenerateSeconds, r.LoadSeconds,
                    rate(r.LoadSeconds), r.UpdateSeconds, rate(r.UpdateSeconds),
                    static_cast<double>(r.PeakAfterUpdateKb) / 1024.0, r.SessionCount,
                    r.StudentCount,
                    r.TotalMismatches == 0 ? "totals as expected"
                                           : (std::to_string(r.TotalMismatches) +
                                              " rows with unexpected totals")
                                                 .c_str());
        std::printf("%-14s peak after load %.1f MB; after the rewrite %s\n", "",
                    static_cast<double>(r.PeakAfterLoadKb) / 1024.0,
                    r.MismatchesAfterUpdate == 0
                        ? "totals unchanged"
                        : (std::to_string(r.MismatchesAfterUpdate) + " rows with other totals")
                              .c_str());
        if (r.Messages > 0)
            std::printf("%-14s %d message box(es); first: %s\n", "", r.Messages, r.FirstMessage);
        if (bench.Students == 2000) {
            load2000 = r.LoadSeconds;
            update2000 = r.UpdateSeconds;
        }
        if (bench.Students == 4000) {
            load4000 = r.LoadSeconds;
            update4000 = r.UpdateSeconds;
        }
    }
    if (load2000 > 0 && load4000 > 0)
        std::printf("4000/2000 time ratio: load %.2f, update %.2f (2.0 = linear)\n",
                    load4000 / load2000, update2000 > 0 ? update4000 / update2000 : 0.0);
    return ok ? 0 : 1;
}
