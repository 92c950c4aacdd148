// The report run on the largest course: every session's summary and detail page, the term
// pages and the student term page, timed against a load of the same course in the same run.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "bench/BenchRegistry.h"
#include "core/Course.h"
#include "core/Files.h"
#include "core/Gradebook.h"
#include "reports/Reports.h"

namespace velmora::bench {
namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::uintmax_t FolderBytes(const std::filesystem::path& folder) {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".html") total += it->file_size(ec);
    }
    return total;
}

std::vector<BenchFigure> RunReports(BenchCommandContext& context) {
    Course& course = context.course;
    auto start = std::chrono::steady_clock::now();
    LoadSessionData(course);
    const double load = SecondsSince(start);

    course.CourseFolderName = FolderName(context.folder);
    course.ReportStudentInfoMode = 0;
    EnsureFolder(course.CourseFile("Reports"));
    start = std::chrono::steady_clock::now();
    WriteAllReports(course);
    const double reports = SecondsSince(start);

    const double megabytes = static_cast<double>(FolderBytes(context.folder)) / 1e6;
    // Against the run's own load of the course and against the load repeated here (on a copy of
    // the course just written, so its files may not all be cached yet).
    return {{"run_load_s", context.runLoadSeconds},
            {"load_here_s", load},
            {"reports_s", reports},
            {"ratio", context.runLoadSeconds > 0 ? reports / context.runLoadSeconds : 0.0},
            {"pages_MB", megabytes}};
}

VELMORA_BENCH_COMMAND("reports", RunReports);

}  // namespace
}  // namespace velmora::bench
