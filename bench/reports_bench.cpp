// The report run on the largest course: every session's summary and detail page, the term pages
// and the student term page, timed against the floor of writing the same files (the same bytes,
// crash-safely: temporary file, fsync, rename, fsync of the folder) on as many threads as the
// run builds its pages on, measured in the same run: once writing every page anew, and
// replacing them (the median of three), as running the command again does.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchRegistry.h"
#include "bench/BenchTiming.h"
#include "bench/ParseFloor.h"
#include "core/Course.h"
#include "core/Files.h"
#include "core/Gradebook.h"
#include "core/Limits.h"
#include "reports/Reports.h"

namespace velmora::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kReplacingRounds = 3;

// Every page the run wrote, with its bytes, named so that no two collide in one folder.
std::vector<FloorFile> Pages(const fs::path& folder) {
    std::vector<FloorFile> pages;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".html") continue;
        std::optional<std::string> bytes = ReadFileBytes(folder, it->path(), kMaxSessionFileBytes * 4);
        if (!bytes) continue;
        pages.push_back({std::to_string(pages.size()) + ".html", std::move(*bytes)});
    }
    return pages;
}

// Removes the pages a run wrote, so that the next run writes every page anew.
void RemovePages(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> pages;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".html") pages.push_back(it->path());
    }
    for (const fs::path& page : pages) fs::remove(page, ec);
}

std::vector<BenchFigure> RunReports(BenchCommandContext& context) {
    Course& course = context.course;
    course.CourseFolderName = FolderName(context.folder);
    course.ReportStudentInfoMode = 0;
    EnsureFolder(course.CourseFile("Reports"));
    const int threads = SessionPageThreads(course);
    const fs::path floorFolder = context.folder / ".velmora-bench-floor";

    // A first run gives the pages' bytes for the floor; then the floor and the run each write
    // every page anew (after the pages of the one before are removed), then replace them (in
    // turns), each starting with nothing left to write back from before.
    WriteAllReports(course);
    const std::vector<FloorFile> pages = Pages(context.folder);
    double megabytes = 0;
    for (const FloorFile& page : pages) megabytes += static_cast<double>(page.Bytes.size()) / 1e6;
    RemovePages(context.folder);
    ::sync();
    double cpu = CpuSeconds();
    const double floorFresh = WriteFloorSeconds(pages, floorFolder, threads);
    const double floorCpu = CpuSeconds() - cpu;
    RemovePages(floorFolder);
    ::sync();
    cpu = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    WriteAllReports(course);
    const double fresh = SecondsSince(start);
    const double freshCpu = CpuSeconds() - cpu;

    std::vector<double> again, floorAgain;
    for (int round = 0; round < kReplacingRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            ::sync();
            if ((round + turn) % 2 == 0) {
                start = std::chrono::steady_clock::now();
                WriteAllReports(course);
                again.push_back(SecondsSince(start));
            } else {
                floorAgain.push_back(WriteFloorSeconds(pages, floorFolder, threads));
            }
        }
    }
    std::error_code ec;
    fs::remove_all(floorFolder, ec);

    const double replacing = Median(again);
    const double floorReplacing = Median(floorAgain);
    return {{"threads", static_cast<double>(threads)},
            {"pages", static_cast<double>(pages.size())},
            {"pages_MB", megabytes},
            {"reports_s", fresh},
            {"reports_cpu_s", freshCpu},
            {"floor_s", floorFresh},
            {"floor_cpu_s", floorCpu},
            {"ratio", floorFresh > 0 ? fresh / floorFresh : 0.0},
            {"again_s", replacing},
            {"floor_again_s", floorReplacing},
            {"again_ratio", floorReplacing > 0 ? replacing / floorReplacing : 0.0}};
}

VELMORA_BENCH_COMMAND("reports", RunReports);

}  // namespace
}  // namespace velmora::bench
