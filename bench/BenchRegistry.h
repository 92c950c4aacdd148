#pragma once
// Further commands timed on the largest course of a benchmark run. Each command lives in a file
// of its own under bench/ and registers itself with a static VELMORA_BENCH_COMMAND; the runner
// calls every registered command after the course is loaded and prints what it returns as
// "name: key=value ..." lines.

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
struct Course;
}

namespace velmora::bench {

struct BenchFigure {
    std::string Key;
    double Value = 0;
};

// The loaded course (the gradebook filled by a load) and its folder; a command may change the
// course's files, the runner throws the course away afterwards.
struct BenchCommandContext {
    Course& course;
    std::filesystem::path folder;
    double runLoadSeconds = 0;  // the load of this course timed by the run itself
};

using BenchCommand = std::vector<BenchFigure> (*)(BenchCommandContext& context);

struct BenchCommandEntry {
    const char* Name;
    BenchCommand Run;
};

// Every registered command, in registration order.
std::vector<BenchCommandEntry>& BenchCommands();

struct BenchCommandRegistrar {
    BenchCommandRegistrar(const char* name, BenchCommand run) { BenchCommands().push_back({name, run}); }
};

}  // namespace velmora::bench

#define VELMORA_BENCH_CONCAT2(a, b) a##b
#define VELMORA_BENCH_CONCAT(a, b) VELMORA_BENCH_CONCAT2(a, b)
// Registers a command: VELMORA_BENCH_COMMAND("exports", RunExports);
#define VELMORA_BENCH_COMMAND(name, fn)                                                  \
    static const ::velmora::bench::BenchCommandRegistrar VELMORA_BENCH_CONCAT(          \
        velmoraBenchCommand, __LINE__)(name, fn)
