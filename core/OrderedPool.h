#pragma once
// Work on many course files at once, results taken in order: items 0..count-1 are worked on by a
// pool of threads, and every result is handed back on the calling thread strictly in item order,
// so whatever the caller does with the results (merging into the course tables, messages,
// progress) happens on its own thread exactly as a loop over the items would do it.

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {

// How many worker threads a pool over many course files uses when the caller asks for none in
// particular: one per core, at least one, and no more than kMaxPoolThreads (past that the disk
// and the merging thread set the pace, and every worker holds a file in memory).
inline constexpr int kMaxPoolThreads = 16;
inline int DefaultPoolThreads() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
    // The cores this process may run on (a container or a taskset can give it fewer).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
#endif
    return std::clamp(cores, 1, kMaxPoolThreads);
}

// Runs work(index, state) for every index 0..count-1 on up to `threads` worker threads and calls
// take(index, result) on the calling thread for each, in index order. Each worker has a State of
// its own (default-constructed) for the buffers it keeps from one item to the next. At most
// `window` items are started ahead of the one the caller waits for, so at most that many results
// are held at once. With one thread (or a single item) no thread is started: each item is worked
// on and taken in turn on the calling thread; so it is when no worker thread can be started (a
// pool that starts some of its threads runs with those). An exception from work or take stops
// the pool; it is rethrown on the calling thread once every worker has stopped.
template <class State, class Result, class Work, class Take>
void RunInOrder(int count, int threads, int window, Work work, Take take) {
    if (count <= 0) return;
    const auto runInline = [&] {
        State state;
        for (int i = 0; i < count; ++i) {
            Result result = work(i, state);
            take(i, result);
        }
    };
    threads = std::clamp(threads, 1, count);
    if (threads == 1) {
        runInline();
        return;
    }
    window = std::max(window, threads);

    std::mutex mutex;
    std::condition_variable startable;  // a worker may start the next item, or must stop
    std::condition_variable finished;   // a result is ready, or the pool failed
    std::vector<std::optional<Result>> slots(static_cast<std::size_t>(window));  // item % window
    int next = 0;    // the next item to start
    int taken = 0;   // items handed to take so far
    bool stop = false;
    std::exception_ptr failure;

    const auto fail = [&](std::exception_ptr error) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!failure) failure = error;
            stop = true;
        }
        startable.notify_all();
        finished.notify_all();
    };

    const auto worker = [&] {
        try {
            State state;
            while (true) {
                int index = 0;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    startable.wait(lock, [&] {
                        return stop || next >= count || next < taken + window;
                    });
                    if (stop || next >= count) return;
                    index = next++;
                }
                Result result = work(index, state);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    slots[static_cast<std::size_t>(index % window)].emplace(std::move(result));
                }
                finished.notify_all();
            }
        } catch (...) {
            fail(std::current_exception());
        }
    };

    {
        std::vector<std::jthread> pool;
        try {
            pool.reserve(static_cast<std::size_t>(threads));
            for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
        } catch (const std::exception&) {
            // No more threads to be had: the pool runs with those it has.
        }
        if (pool.empty()) {
            runInline();
            return;
        }
        try {
            for (int i = 0; i < count; ++i) {
                std::optional<Result> result;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    std::optional<Result>& slot = slots[static_cast<std::size_t>(i % window)];
                    finished.wait(lock, [&] { return stop || slot.has_value(); });
                    if (!slot) break;  // the pool failed
                    result = std::move(slot);
                    slot.reset();
                    taken = i + 1;
                }
                startable.notify_all();
                take(i, *result);
            }
        } catch (...) {
            fail(std::current_exception());
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        startable.notify_all();
    }  // the workers are joined here
    if (failure) std::rethrow_exception(failure);
}

}  // namespace velmora
