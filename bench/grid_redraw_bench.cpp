// The main window's grid redraw, which runs on every scroll: paging through every session of
// the loaded course in both layouts, once with the course's own session names and once with
// 30-character names whose headers have to be wrapped and made smaller to show whole.
#include <QApplication>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRegistry.h"
#include "core/Course.h"
#include "gradebook/ui/MainWindow.h"

namespace velmora::bench {
namespace {

// Milliseconds per redraw over one pass through every page of sessions.
double MillisecondsPerRedraw(MainWindow& window, const Course& course) {
    const int pages = std::max(1, course.SessionCount - 3);
    const auto start = std::chrono::steady_clock::now();
    for (int page = 0; page < pages; ++page) {
        window.SetPageNo(page);
        window.UpdateTable();
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / pages;
}

std::vector<BenchFigure> RunGridRedraw(BenchCommandContext& context) {
    std::unique_ptr<QApplication> app;
    if (QApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "velmora_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    }
    Course& course = context.course;
    AppServices services;
    std::vector<BenchFigure> figures;
    for (const bool longNames : {false, true}) {
        if (longNames) {
            for (int k = 1; k <= course.SessionCount; ++k)
                course.SessionNames[static_cast<std::size_t>(k)] = "Chapter " + std::to_string(k % 100) + " Review and Practice";
        }
        for (const MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
            MainWindow window(course, services, layout);
            window.UpdateTable();  // the first redraw builds the fonts' caches
            const std::string key = std::string(layout == MainLayout::Normal ? "normal" : "hidpi") +
                                    (longNames ? "_long" : "") + "_ms";
            figures.push_back({key, MillisecondsPerRedraw(window, course)});
        }
    }
    return figures;
}

}  // namespace

VELMORA_BENCH_COMMAND("grid redraw", RunGridRedraw);

}  // namespace velmora::bench
