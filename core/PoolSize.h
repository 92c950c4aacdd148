#pragma once
// How many worker threads a pool over the course's files runs: one per core the process may use
// (more when the workers write files, since a worker waiting for its file to reach the disk
// leaves its core idle), as far as the memory the workers hold together stays within a share of
// the memory the machine has available.

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/TextBuffer.h"

namespace velmora {

// Writers that keep the disk busy while others wait for their files to reach it: a pool that
// writes files runs at least this many workers, also on fewer cores.
inline constexpr int kMinWriterThreads = 8;

// The memory all workers of a pool may hold together: a quarter of the available memory, and
// never less than this (also when the available memory cannot be read).
inline constexpr unsigned long long kMinWorkerMemoryBytes = 128ULL * 1024 * 1024;

// The memory available for new work: MemAvailable of /proc/meminfo, lowered to what the
// process's control group still allows; 0 when it cannot be read.
unsigned long long AvailableMemoryBytes();
// The same from the texts of /proc/meminfo and of the control group's limit and use
// (memory.max and memory.current, or memory.limit_in_bytes and memory.usage_in_bytes; empty
// texts where there are none, "max" or a huge number where there is no limit).
unsigned long long AvailableMemoryFrom(std::string_view meminfo, std::string_view groupMax,
                                       std::string_view groupCurrent);

unsigned long long WorkerMemoryBudget(unsigned long long availableBytes);

enum class PoolWork {
    Compute,  // reading and scoring: one worker per core
    Write,    // also writing files: at least kMinWriterThreads
};

// The pool's size for cores usable cores and workers that hold perWorkerBytes each: one per
// core (at least kMinWriterThreads when writing, at most kMaxPoolThreads), as many as the
// budget holds, at least one.
int PoolThreadsFor(PoolWork work, int cores, unsigned long long perWorkerBytes,
                   unsigned long long budgetBytes);

// Hands the memory the workers of a pool freed back to the system once the pool is done: each
// worker thread allocates from an arena of its own, which otherwise keeps the freed tables
// of its sessions resident long after the thread has ended.
void ReleaseWorkerMemory();
// Sets the allocator, once at program start, to give blocks of a megabyte or more back to the
// system as soon as they are freed, and the free end of every thread's arena once it passes a
// megabyte. The allocator otherwise raises both limits as it sees large blocks freed (a
// session's tables, a file), so that after a few loads and rewrites each worker's arena keeps
// megabytes that ReleaseWorkerMemory cannot reach.
void LimitRetainedMemory();

// The size of the largest of files, leaving out those larger than maxBytes (never read) and
// those that cannot be looked at.
std::size_t LargestFileBytes(const std::vector<std::filesystem::path>& files,
                             unsigned long long maxBytes);

// Items started ahead of the one the caller takes, per worker: enough to keep every worker busy
// while the caller catches up, few enough that the results held stay small.
inline constexpr int kItemsAheadPerThread = 2;
// What a worker holds besides what grows with the file it works on.
inline constexpr unsigned long long kWorkerBaseBytes = 1024 * 1024;

// A pool over course files that each worker reads whole into a buffer of its own: the size of
// the largest file and the pool's size.
struct FilePoolPlan {
    std::size_t LargestFile = 0;
    int Threads = 1;

    // The items the pool may start ahead of the one the caller takes.
    int Window() const { return Threads * kItemsAheadPerThread; }
    // Sizes a worker's buffer once for the largest file (and the read that finds its end), so
    // that it is never grown, and copied, later.
    void PrepareBuffer(TextBuffer& buffer) const;
};

// The plan of a pool over files (those larger than maxFileBytes are never read): threadsSetting
// threads when it is set (above 0), else one per usable core (at least kMinWriterThreads when
// writing) as far as the memory budget of the machine holds workers that each keep
// bytesPerFileByte for each byte of the largest file, besides kWorkerBaseBytes.
FilePoolPlan PlanFilePool(const std::vector<std::filesystem::path>& files,
                          unsigned long long maxFileBytes, PoolWork work,
                          unsigned long long bytesPerFileByte, int threadsSetting);

}  // namespace velmora
