/*
 * Sizes worker pools from the cores and the memory the process may use, and tunes the glibc
 * allocator around them. PlanFilePool measures the largest readable file and turns it into a
 * per-worker cost. Unless a thread count is set, it divides a memory budget by that cost. The
 * budget is a quarter of what AvailableMemoryBytes reads from /proc/meminfo and the control group
 * files. A file that cannot be read gives empty text, which counts as no value.
 */
#include "core/PoolSize.h"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "core/OrderedPool.h"

namespace velmora {

namespace {

// Returns empty text when the file cannot be opened, which LeadingNumber then reads as no number.
std::string FileText(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first whole number of text (after spaces); false when it holds none.
bool LeadingNumber(std::string_view text, unsigned long long& value) {
    // Only spaces and tabs are skipped, so text such as "max" gives false and a group without a
    // limit bounds nothing.
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    return error == std::errc() && end != first;
}

// The memory limit and use of this process's control group, as texts: cgroup v1 (the line
// "<n>:memory:<path>") or v2 (the line "0::<path>").
void ControlGroupMemory(std::string& limit, std::string& used) {
    const std::string groups = FileText("/proc/self/cgroup");
    std::istringstream lines(groups);
    for (std::string line; std::getline(lines, line);) {
        // A v1 memory line ends the search at once; a v2 line sets both texts but the loop goes
        // on, so a v1 line after it still wins.
        const std::size_t memory = line.find(":memory:");
        if (memory != std::string::npos) {
            // The 8 skips ":memory:", keeping the group's path with its leading slash.
            const std::string folder = "/sys/fs/cgroup/memory" + line.substr(memory + 8);
            limit = FileText(folder + "/memory.limit_in_bytes");
            used = FileText(folder + "/memory.usage_in_bytes");
            return;
        }
        if (line.rfind("0::", 0) == 0) {
            const std::string folder = "/sys/fs/cgroup" + line.substr(3);
            limit = FileText(folder + "/memory.max");
            used = FileText(folder + "/memory.current");
        }
    }
}

}  // namespace

unsigned long long AvailableMemoryFrom(std::string_view meminfo, std::string_view groupMax,
                                       std::string_view groupCurrent) {
    unsigned long long available = 0;
    constexpr std::string_view kKey = "MemAvailable:";
    const std::size_t at = meminfo.find(kKey);
    unsigned long long kb = 0;
    // MemAvailable is given in kB: 8000000 kB gives 8192000000 bytes; without the key, available
    // stays 0.
    if (at != std::string_view::npos && LeadingNumber(meminfo.substr(at + kKey.size()), kb))
        available = kb * 1024;
    // A control group's limit ("max" when there is none) bounds what this process can take.
    unsigned long long limit = 0;
    unsigned long long used = 0;
    // With a limit of 2147483648 and 1073741824 used, the room is 1073741824 and caps the result;
    // without MemAvailable the room alone is taken, and use at or above the limit gives 0.
    if (LeadingNumber(groupMax, limit)) {
        LeadingNumber(groupCurrent, used);
        const unsigned long long room = limit > used ? limit - used : 0;
        available = available == 0 ? room : std::min(available, room);
    }
    return available;
}

unsigned long long AvailableMemoryBytes() {
    std::string groupMax;
    std::string groupCurrent;
    ControlGroupMemory(groupMax, groupCurrent);
    return AvailableMemoryFrom(FileText("/proc/meminfo"), groupMax, groupCurrent);
}

unsigned long long WorkerMemoryBudget(unsigned long long availableBytes) {
    // Unreadable memory (0) gives 128 MiB; 2 GiB available gives 512 MiB.
    return std::max(availableBytes / 4, kMinWorkerMemoryBytes);
}

int PoolThreadsFor(PoolWork work, int cores, unsigned long long perWorkerBytes,
                   unsigned long long budgetBytes) {
    int wanted = std::max(cores, 1);
    if (work == PoolWork::Write) wanted = std::max(wanted, kMinWriterThreads);
    wanted = std::min(wanted, kMaxPoolThreads);
    // Writing on 4 cores wants 8 threads; 40 MiB per worker in a 256 MiB budget gives 6, so 6
    // threads. A per-worker size of 0 counts as 1, which keeps the division defined.
    const unsigned long long byMemory = budgetBytes / std::max<unsigned long long>(perWorkerBytes, 1);
    return static_cast<int>(std::clamp<unsigned long long>(byMemory, 1, static_cast<unsigned long long>(wanted)));
}

// Outside glibc this function and LimitRetainedMemory do nothing.
void ReleaseWorkerMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void LimitRetainedMemory() {
#ifdef __GLIBC__
    constexpr int kRetainedBytes = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kRetainedBytes);
    mallopt(M_TRIM_THRESHOLD, kRetainedBytes);
#endif
}

std::size_t LargestFileBytes(const std::vector<std::filesystem::path>& files,
                             unsigned long long maxBytes) {
    std::size_t largest = 0;
    for (const std::filesystem::path& file : files) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        // Files with an error or above maxBytes count as nothing; an empty list gives 0.
        if (!ec && size <= maxBytes) largest = std::max(largest, static_cast<std::size_t>(size));
    }
    return largest;
}

void FilePoolPlan::PrepareBuffer(TextBuffer& buffer) const {
    const std::size_t room = LargestFile + 1;
    // A buffer that already holds text, or is already large enough, is left alone.
    if (buffer.empty() && buffer.capacity() < room) buffer.reserve(room);
}

FilePoolPlan PlanFilePool(const std::vector<std::filesystem::path>& files,
                          unsigned long long maxFileBytes, PoolWork work,
                          unsigned long long bytesPerFileByte, int threadsSetting) {
    FilePoolPlan plan;
    plan.LargestFile = LargestFileBytes(files, maxFileBytes);
    if (threadsSetting > 0) {
        // A set thread count is used as given, with no memory or kMaxPoolThreads cap.
        plan.Threads = threadsSetting;
    } else {
        // A 10 MiB largest file at 3 bytes per file byte gives 30 MiB, plus the 1 MiB base, per
        // worker.
        const unsigned long long perWorker = plan.LargestFile * bytesPerFileByte + kWorkerBaseBytes;
        plan.Threads = PoolThreadsFor(work, DefaultPoolThreads(), perWorker,
                                      WorkerMemoryBudget(AvailableMemoryBytes()));
    }
    return plan;
}

}  // namespace velmora
