// The roster read of an Angel download as large as the program reads (just under the size cap of
// a download, CR LF line ends, some names quoted with a comma inside), beside a floor measured in
// the same run: a minimal splitter with the same quote rule, which reads the same file the same
// way and cuts every record into fields, keeping nothing.
//
// Each of the two runs in a child process of its own, so that neither inherits the other's
// freed memory. Peak memory is the rise of the child's resident set over what it held when the
// run began (Linux: VmHWM after resetting it through clear_refs), so the course loaded before
// the command does not count; CPU is the child's own CPU time. Each is the median of three runs.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchRegistry.h"
#include "bench/BenchTiming.h"
#include "cms/Angel.h"
#include "core/Course.h"
#include "core/Files.h"
#include "core/Limits.h"
#include "core/Roster.h"

namespace {

using velmora::Course;
using velmora::bench::ResetPeak;
using velmora::bench::StatusKb;
using velmora::bench::BenchCommandContext;
using velmora::bench::BenchFigure;
using velmora::bench::CpuSeconds;
using velmora::bench::Median;

constexpr int kRuns = 3;
constexpr int kScores = 20;

// A gradebook.csv of last name, first name, user ID and kScores scores per student, up to
// size bytes; every tenth last name quoted with a comma inside.
std::string AngelDownload(std::size_t size) {
    std::string text = "Last Name,First Name,User ID";
    for (int s = 1; s <= kScores; ++s) text += ",Quiz " + std::to_string(s);
    text += "\r\n";
    std::string line;
    for (int i = 1;; ++i) {
        const std::string n = std::to_string(i);
        line = (i % 10 == 0 ? "\"Smith" + n + ", Jr\"" : "Smith" + n) + ",Ann" + n + ",user" + n;
        for (int s = 1; s <= kScores; ++s) line += s % 3 == 0 ? ",12.5" : ",7";
        line += "\r\n";
        if (text.size() + line.size() > size) break;
        text += line;
    }
    return text;
}

// The floor: every record of text cut into fields by the same quote rule (a field that begins
// with a double quote runs to the quote that closes it, "" inside it is one quote; CR, LF and
// CR LF outside quotes end a record). Returns the number of fields, so nothing is left out.
std::size_t SplitFloor(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    std::size_t total = 0;
    const char* s = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        fields.clear();
        for (;;) {
            const std::size_t start = i;
            if (i < n && s[i] == '"') {
                for (++i; i < n; ++i) {
                    if (s[i] != '"') continue;
                    if (i + 1 < n && s[i + 1] == '"') {
                        ++i;
                        continue;
                    }
                    break;
                }
                if (i < n) ++i;
            }
            while (i < n && s[i] != separator && s[i] != '\r' && s[i] != '\n') ++i;
            fields.emplace_back(s + start, i - start);
            if (i < n && s[i] == separator) {
                ++i;
                continue;
            }
            break;
        }
        total += fields.size();
        if (i < n && s[i] == '\r') ++i;
        if (i < n && s[i] == '\n') ++i;
    }
    return total;
}

struct Measure {
    double Cpu = -1;
    double PeakMb = -1;
};

// Runs work in a child process: its CPU seconds and the rise of its resident memory.
template <class Work>
Measure InChild(Work&& work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(pipeFds[0]);
        ResetPeak();
        const long before = StatusKb("VmRSS:");
        const double cpu = CpuSeconds();
        work();
        Measure m;
        m.Cpu = CpuSeconds() - cpu;
        const long peak = StatusKb("VmHWM:");
        m.PeakMb = before >= 0 && peak >= 0 ? static_cast<double>(peak - before) / 1024.0 : -1;
        const ssize_t written = write(pipeFds[1], &m, sizeof m);
        _exit(written == static_cast<ssize_t>(sizeof m) ? 0 : 1);
    }
    close(pipeFds[1]);
    Measure m;
    if (read(pipeFds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) m = {};
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return m;
}

// The median CPU and peak over kRuns runs.
template <class Work>
Measure MedianOf(Work&& work) {
    std::vector<double> cpu;
    std::vector<double> peak;
    for (int run = 0; run < kRuns; ++run) {
        const Measure m = InChild(work);
        cpu.push_back(m.Cpu);
        peak.push_back(m.PeakMb);
    }
    return {Median(cpu), Median(peak)};
}

std::vector<BenchFigure> RunDownload(BenchCommandContext& context) {
    Course& course = context.course;
    const std::filesystem::path file = course.CourseFile("gradebook.csv");
    const std::string text = AngelDownload(velmora::kMaxRosterFileBytes - 1024);
    velmora::WriteFileSafely(course.CoursePath, file, text);
    const double fileMb = static_cast<double>(text.size()) / (1024.0 * 1024.0);

    volatile std::size_t fields = 0;
    const Measure floor = MedianOf([&] {
        const std::optional<std::string> bytes =
            velmora::ReadCourseBytes(course, file, velmora::kMaxRosterFileBytes);
        fields = bytes ? SplitFloor(*bytes, ',') : 0;
    });
    const Measure read = MedianOf([&] { velmora::LoadAngelRoster(course); });

    return {{"file_mb", fileMb},
            {"read_cpu_s", read.Cpu},
            {"floor_cpu_s", floor.Cpu},
            {"cpu_vs_floor", floor.Cpu > 0 ? read.Cpu / floor.Cpu : 0},
            {"read_peak_mb", read.PeakMb},
            {"floor_peak_mb", floor.PeakMb},
            {"peak_vs_file", fileMb > 0 ? read.PeakMb / fileMb : 0}};
}

}  // namespace

VELMORA_BENCH_COMMAND("download", RunDownload);
