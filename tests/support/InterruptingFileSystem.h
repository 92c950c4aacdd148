#pragma once
// A file system of the test's own, served by a thread of the test through the kernel's FUSE
// device, whose opens and reads a signal interrupts, as it happens on network drives: the call
// fails with EINTR having done nothing, and succeeds when it is made again.

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

class InterruptingFileSystem {
public:
    struct File {
        std::string name;
        std::string bytes;
        mode_t mode = 0644;
    };
    // Mounts the files (owned by this user, one name each) on folder, made when missing. The
    // first `interruptions` opens of a file, and as many reads, are interrupted.
    InterruptingFileSystem(const std::filesystem::path& folder, std::vector<File> files,
                           int interruptions);
    ~InterruptingFileSystem();
    InterruptingFileSystem(const InterruptingFileSystem&) = delete;
    InterruptingFileSystem& operator=(const InterruptingFileSystem&) = delete;

    // False where no such file system can be mounted here (no FUSE device, not root).
    bool mounted() const { return mounted_; }
    // The opens and reads interrupted so far.
    int interruptedOpens() const { return interruptedOpens_; }
    int interruptedReads() const { return interruptedReads_; }

private:
    void Serve();
    void Answer(const char* request, std::size_t size);
    void Reply(unsigned long long unique, int error, const void* data = nullptr,
               std::size_t size = 0);

    std::filesystem::path folder_;
    std::vector<File> files_;
    int device_ = -1;
    int stop_[2] = {-1, -1};
    bool mounted_ = false;
    std::thread server_;
    std::vector<int> opensLeft_;  // interruptions still to give, by file
    std::vector<int> readsLeft_;
    std::atomic<int> interruptedOpens_{0};
    std::atomic<int> interruptedReads_{0};
};

}  // namespace velmora::test
