// The main window's grid redraw, which runs on every scroll: paging through every session of
// the loaded course in both layouts, once with the course's own session names and once with
// 30-character names whose headers have to be wrapped and made smaller to show whole. Each
// redraw is timed until the window is painted: the scroll bar moved, then the event loop run
// until the layout and the paint of what changed are done and have reached the window system,
// as after a click on the scroll bar.
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScrollBar>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/SubsystemCommands.h"
#include "bench/BenchRegistry.h"
#include "core/Course.h"
#include "gradebook/ui/MainWindow.h"

namespace velmora::bench {
namespace {

// Counts the paint events of every widget, so the figure shows that painting was timed.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
    long paints = 0;
};

struct RedrawFigures {
    double Milliseconds = 0;
    double PaintsPerRedraw = 0;
};

// Milliseconds per painted redraw over one pass through every page of sessions, each page
// reached through the session scroll bar as a click on it does.
RedrawFigures TimeRedraws(MainWindow& window, const Course& course, PaintCounter& counter) {
    const int pages = std::max(1, course.SessionCount - 3);
    auto* bar = window.findChild<QScrollBar*>(QStringLiteral("hscrlSession"));
    const long paintsBefore = counter.paints;
    const auto start = std::chrono::steady_clock::now();
    for (int page = 0; page < pages; ++page) {
        if (bar != nullptr && bar->isEnabled()) {
            bar->setValue(page);
        } else {
            window.SetPageNo(page);
            window.UpdateTable();
        }
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        QGuiApplication::sync();  // what was painted has reached the window system
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return {spent.count() / pages, static_cast<double>(counter.paints - paintsBefore) / pages};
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
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    Course& course = context.course;
    AppServices services;
    std::vector<BenchFigure> figures;
    for (const bool longNames : {false, true}) {
        if (longNames) {
            for (int k = 1; k <= course.SessionCount; ++k)
                course.SessionNames[static_cast<std::size_t>(k)] = "Chapter " + std::to_string(k % 100) + " Review and Practice";
        }
        for (const MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
            MainWindow window(course, services, SubsystemCommands(), layout);
            window.show();
            window.UpdateTable();  // the first redraw builds the fonts' caches
            QApplication::processEvents();
            const std::string key = std::string(layout == MainLayout::Normal ? "normal" : "hidpi") +
                                    (longNames ? "_long" : "");
            const RedrawFigures redraw = TimeRedraws(window, course, counter);
            figures.push_back({key + "_ms", redraw.Milliseconds});
            figures.push_back({key + "_paints", redraw.PaintsPerRedraw});
        }
    }
    qApp->removeEventFilter(&counter);
    return figures;
}

}  // namespace

VELMORA_BENCH_COMMAND("grid redraw", RunGridRedraw);

}  // namespace velmora::bench
