/*
 * Ends the whole test program when a step outlives its time limit. The constructor starts a thread
 * that waits on a condition variable for done_; the destructor sets done_ under the mutex, wakes
 * the thread and joins it.
 */
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace velmora::test {

Watchdog::Watchdog(std::string step, std::chrono::seconds limit)
    : thread_([this, step = std::move(step), limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          // The predicate form ignores spurious wakeups and returns true only when done_ was set
          // before the limit.
          if (finished_.wait_for(lock, limit, [this] { return done_; })) return;
          const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
          std::fprintf(stderr, "%s: %s did not finish within %lld s\n",
                       test != nullptr ? test->name() : "a test", step.c_str(),
                       static_cast<long long>(limit.count()));
          std::fflush(stderr);
          // _Exit ends the process without unwinding, because the stuck step cannot be stopped any
          // other way.
          std::_Exit(EXIT_FAILURE);
      }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    finished_.notify_all();
    thread_.join();
}

}  // namespace velmora::test
