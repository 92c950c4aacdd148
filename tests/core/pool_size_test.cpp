// How many workers the pools over the course's files run: one per core the process may use
// (more where files are written), as many as the machine's memory budget holds, at least one.

#include "core/PoolSize.h"

#include <gtest/gtest.h>
#include <sched.h>

#include "core/Gradebook.h"
#include "core/OrderedPool.h"
#include "reports/Reports.h"
#include "tests/support/Fakes.h"

namespace velmora {
namespace {

constexpr unsigned long long kMB = 1024ULL * 1024;
constexpr unsigned long long kGB = 1024 * kMB;

TEST(PoolSize, OnePerCoreMoreWhereFilesAreWrittenWithinTheMemoryBudget) {
    struct Case {
        const char* what;
        PoolWork work;
        int cores;
        unsigned long long perWorker;
        unsigned long long budget;
        int threads;
    };
    // A session of 166 questions and 4000 vote lines is about 24.5 MB; its worker holds about
    // twice that.
    const unsigned long long large = 2 * 24 * kMB + kMB;
    const Case cases[] = {
        {"2.4 GB course, 24 GB machine: every core", PoolWork::Compute, 8, large, WorkerMemoryBudget(23 * kGB), 8},
        {"the same course writing", PoolWork::Write, 8, large, WorkerMemoryBudget(23 * kGB), 8},
        {"2 cores writing: writers for the disk", PoolWork::Write, 2, 7 * kMB, WorkerMemoryBudget(23 * kGB), kMinWriterThreads},
        {"2 cores reading: one per core", PoolWork::Compute, 2, 7 * kMB, WorkerMemoryBudget(23 * kGB), 2},
        {"a small machine holds three", PoolWork::Compute, 8, large, 3 * large, 3},
        {"a small machine writing holds three", PoolWork::Write, 2, large, 3 * large, 3},
        {"a file larger than the budget: one", PoolWork::Write, 8, 4 * kGB, kMinWorkerMemoryBytes, 1},
        {"never more than the pool's limit", PoolWork::Compute, 64, kMB, 64 * kGB, kMaxPoolThreads},
        {"no core reported: one", PoolWork::Compute, 0, kMB, kGB, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(PoolThreadsFor(c.work, c.cores, c.perWorker, c.budget), c.threads) << c.what;
}

TEST(PoolSize, TheBudgetIsAQuarterOfTheAvailableMemoryBoundedByTheControlGroup) {
    const std::string meminfo = "MemTotal:       24682156 kB\nMemFree:        22130356 kB\n"
                                "MemAvailable:   23478396 kB\nBuffers:           16588 kB\n";
    EXPECT_EQ(AvailableMemoryFrom(meminfo, "", ""), 23478396ULL * 1024);
    EXPECT_EQ(AvailableMemoryFrom(meminfo, "max\n", "123456\n"), 23478396ULL * 1024);
    EXPECT_EQ(AvailableMemoryFrom(meminfo, "1073741824\n", "73741824\n"), 1000000000ULL);
    EXPECT_EQ(AvailableMemoryFrom("", "1073741824\n", "73741824\n"), 1000000000ULL);
    EXPECT_EQ(AvailableMemoryFrom(meminfo, "1000\n", "5000\n"), 0ULL);  // over its limit
    EXPECT_EQ(AvailableMemoryFrom("nothing to read", "", ""), 0ULL);

    EXPECT_EQ(WorkerMemoryBudget(24 * kGB), 6 * kGB);
    EXPECT_EQ(WorkerMemoryBudget(0), kMinWorkerMemoryBytes);  // unknown: the least budget
    EXPECT_EQ(WorkerMemoryBudget(100 * kMB), kMinWorkerMemoryBytes);
    // This machine's own figure is read (where /proc is there).
    EXPECT_GT(AvailableMemoryBytes(), 0ULL);
}

// The pools follow the cores the process may run on (taskset, a container's CPU set).
TEST(PoolSize, PoolsFollowTheCoresTheProcessMayUse) {
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);

    test::TestCourse t;
    const int cores = DefaultPoolThreads();
    const int loading = SessionPoolThreads(t.course, PoolWork::Compute);
    const int rewriting = SessionPoolThreads(t.course, PoolWork::Write);
    const int pages = SessionPageThreads(t.course);
    sched_setaffinity(0, sizeof saved, &saved);

    EXPECT_EQ(cores, 1);
    EXPECT_EQ(loading, 1);
    EXPECT_EQ(rewriting, kMinWriterThreads);
    EXPECT_EQ(pages, 1);

    // A course's own setting wins.
    t.course.SessionThreads = 3;
    EXPECT_EQ(SessionPoolThreads(t.course, PoolWork::Compute), 3);
    EXPECT_EQ(SessionPoolThreads(t.course, PoolWork::Write), 3);
    EXPECT_EQ(SessionPageThreads(t.course), 3);
}

}  // namespace
}  // namespace velmora
