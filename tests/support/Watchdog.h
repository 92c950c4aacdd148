#pragma once
// A step that may hang (a read of a pipe left in place of a course file, say) runs under a
// watchdog: when it has not finished within a generous time, the test program ends with a
// message saying which step hung. A busy machine that is merely slow never fails the test, and a
// hang fails it long before the test runner's own limit would.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace velmora::test {

class Watchdog {
public:
    explicit Watchdog(std::string step, std::chrono::seconds limit = std::chrono::seconds(60));
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace velmora::test
