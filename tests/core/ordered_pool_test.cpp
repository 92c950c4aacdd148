// The worker pool of loading, rewriting and the report pages: results come back on the calling
// thread in item order, no more items run ahead than the window allows, each worker keeps its
// own state, and a failure anywhere stops the pool and reaches the caller.

#include "core/OrderedPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/Watchdog.h"

namespace velmora {
namespace {

struct Counter {
    int items = 0;  // items this worker did
};

// A fault in the pool's window shows as a pool that never finishes: every test runs under a
// watchdog that ends the test program with a message after a minute, long before the test
// runner's own limit would.
class OrderedPool : public ::testing::Test {
private:
    test::Watchdog watchdog_{"the pool"};
};

TEST_F(OrderedPool, TakesEveryResultInOrderOnTheCallingThread) {
    for (int threads : {1, 2, 3, 8}) {
        for (int count : {0, 1, 2, 7, 50}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(count) + " items");
            const std::thread::id caller = std::this_thread::get_id();
            std::vector<int> taken;
            std::atomic<int> workedElsewhere{0};
            RunInOrder<Counter, int>(
                count, threads, 2 * threads,
                [&](int i, Counter& state) {
                    ++state.items;
                    if (std::this_thread::get_id() != caller) ++workedElsewhere;
                    // Later items finish first, so the order is the pool's doing.
                    std::this_thread::sleep_for(std::chrono::microseconds((count - i) * 20));
                    return i * i;
                },
                [&](int i, int& result) {
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    EXPECT_EQ(result, i * i);
                    taken.push_back(i);
                });
            ASSERT_EQ(static_cast<int>(taken.size()), count);
            for (int i = 0; i < count; ++i) EXPECT_EQ(taken[static_cast<std::size_t>(i)], i);
            // One thread, or one item, never leaves the calling thread.
            if (threads == 1 || count <= 1) {
                EXPECT_EQ(workedElsewhere.load(), 0);
            }
        }
    }
}

TEST_F(OrderedPool, RunsNoFurtherAheadThanTheWindow) {
    const int window = 4;
    std::atomic<int> started{0};
    std::atomic<int> taken{0};
    std::atomic<int> worstLead{0};
    RunInOrder<Counter, int>(
        60, 2, window,
        [&](int i, Counter&) {
            // Item i may start only once item i - window has been taken.
            const int lead = i - taken.load();
            int worst = worstLead.load();
            while (lead > worst && !worstLead.compare_exchange_weak(worst, lead)) {
            }
            ++started;
            return i;
        },
        [&](int, int&) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // a slow merge
            ++taken;
        });
    EXPECT_EQ(started.load(), 60);
    // Our count of taken items may lag the pool's by the one being taken.
    EXPECT_LE(worstLead.load(), window);
}

// Each item tells how many items its worker has done, by the worker's own state: the items of
// one worker must count 1, 2, 3, ... A state made anew for each item counts 1 every time (and
// 40 items on at most 4 workers give some worker ten); a state shared by the workers skips.
TEST_F(OrderedPool, EachWorkerKeepsItsState) {
    for (int threads : {1, 4}) {
        SCOPED_TRACE("threads: " + std::to_string(threads));
        std::mutex mutex;
        std::map<std::thread::id, std::vector<int>> countsByWorker;
        RunInOrder<Counter, int>(
            40, threads, 2 * threads,
            [&](int, Counter& state) {
                const int itemsSoFar = ++state.items;
                const std::lock_guard<std::mutex> lock(mutex);
                countsByWorker[std::this_thread::get_id()].push_back(itemsSoFar);
                return itemsSoFar;
            },
            [](int, int&) {});
        std::size_t items = 0;
        for (const auto& [worker, counts] : countsByWorker) {
            for (std::size_t n = 0; n < counts.size(); ++n)
                EXPECT_EQ(counts[n], static_cast<int>(n + 1));
            items += counts.size();
        }
        EXPECT_EQ(items, 40u);
    }
}

TEST_F(OrderedPool, AFailureStopsThePoolAndReachesTheCaller) {
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        std::atomic<int> worked{0};
        const auto failingWork = [&] {
            RunInOrder<Counter, int>(
                1000, threads, 2 * threads,
                [&](int i, Counter&) {
                    ++worked;
                    if (i == 5) throw std::runtime_error("work");
                    return i;
                },
                [](int, int&) {});
        };
        EXPECT_THROW(failingWork(), std::runtime_error);
        EXPECT_LT(worked.load(), 1000);

        std::vector<int> taken;
        const auto failingTake = [&] {
            RunInOrder<Counter, int>(
                1000, threads, 2 * threads, [](int i, Counter&) { return i; },
                [&](int i, int&) {
                    if (i == 3) throw std::logic_error("take");
                    taken.push_back(i);
                });
        };
        EXPECT_THROW(failingTake(), std::logic_error);
        EXPECT_EQ(taken, (std::vector<int>{0, 1, 2}));
    }
}

// Results that own memory: each must be handed over whole, exactly once, in order, whatever the
// window (down to one item per thread) and however the items finish.
TEST_F(OrderedPool, ResultsThatOwnMemoryArriveWholeOnceAndInOrder) {
    using Result = std::unique_ptr<std::vector<int>>;
    for (int threads : {2, 3, 8}) {
        for (int window : {threads, threads + 1, 2 * threads}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, window " + std::to_string(window));
            const int count = 120;
            std::vector<int> taken;
            RunInOrder<Counter, Result>(
                count, threads, window,
                [](int i, Counter&) {
                    // Every third item is slow, so later ones finish first.
                    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
                    return std::make_unique<std::vector<int>>(static_cast<std::size_t>(i % 17 + 1), i);
                },
                [&](int i, Result& result) {
                    ASSERT_TRUE(result) << "item " << i;
                    EXPECT_EQ(result->size(), static_cast<std::size_t>(i % 17 + 1));
                    EXPECT_EQ(result->front(), i);
                    EXPECT_EQ(result->back(), i);
                    result.reset();
                    taken.push_back(i);
                });
            ASSERT_EQ(static_cast<int>(taken.size()), count);
            for (int i = 0; i < count; ++i) EXPECT_EQ(taken[static_cast<std::size_t>(i)], i);
        }
    }
}

}  // namespace
}  // namespace velmora
