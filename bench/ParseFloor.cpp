#include "bench/ParseFloor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "bench/BenchTiming.h"
#include "core/Limits.h"
#include "core/Numbers.h"
#include "core/SessionFile.h"
#include "core/Text.h"
#include "core/TextBuffer.h"

namespace velmora::bench {

namespace {

namespace fs = std::filesystem;

// The whole file into buffer (kept between files); false when it cannot be read.
bool ReadWhole(const fs::path& path, TextBuffer& buffer, std::size_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    const std::size_t want = static_cast<std::size_t>(st.st_size) + 1;
    if (buffer.size() < want) buffer.resize(want);
    size = 0;
    while (true) {
        const ssize_t n = ::read(fd, buffer.data() + size, buffer.size() - size);
        if (n <= 0) break;
        size += static_cast<std::size_t>(n);
        if (size == buffer.size()) buffer.resize(buffer.size() * 2);
    }
    ::close(fd);
    return true;
}

// Runs job(index, buffer) for every index 0..count-1 on `threads` threads, each taking the next
// index in turn, each with a buffer of its own.
template <class Job>
double TimeOnThreads(std::size_t count, int threads, Job job) {
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        TextBuffer buffer;
        for (std::size_t i = next++; i < count; i = next++) job(i, buffer);
    };
    if (threads <= 1) {
        worker();
    } else {
        std::vector<std::jthread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    }
    return SecondsSince(start);
}

// The crash-safe write: temporary file, fsync, rename over the target, fsync of the folder.
void WriteSafely(int dirfd, const std::string& name, std::string_view bytes) {
    const std::string temp = "." + name + ".tmp";
    const int fd = ::openat(dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + temp);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    ::renameat(dirfd, temp.c_str(), dirfd, name.c_str());
    ::fsync(dirfd);
}

int OpenFolder(const fs::path& folder) {
    fs::create_directories(folder);
    const int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) throw std::runtime_error("cannot open " + folder.string());
    return dirfd;
}

// Keeps the compiler from dropping the conversions.
std::atomic<double> sink{0};

}  // namespace

double ParseFloorSeconds(const std::vector<fs::path>& files, int threads) {
    return TimeOnThreads(files.size(), threads, [&](std::size_t i, TextBuffer& buffer) {
        std::size_t size = 0;
        if (!ReadWhole(files[i], buffer, size)) return;
        std::vector<std::string_view> f;
        std::string scratch;
        double sum = 0;
        const auto number = [&](std::string_view field) {
            double v = 0;
            if (ReadFieldNumber(field, v)) sum += v;
        };
        LineReader lines(std::string_view(buffer.data(), size));
        int lineNo = 0;
        for (std::string_view line; lines.Next(line);) {
            const int last = SplitCSVFields(line, f, kSessionFieldBound, scratch);
            ++lineNo;
            if (lineNo == 1) {
                // The four settings, each after its "=".
                for (int k = 1; k <= 4 && k <= last; ++k) {
                    const std::size_t eq = f[k].find('=');
                    number(eq == std::string_view::npos ? f[k] : f[k].substr(eq + 1));
                }
            } else if (lineNo >= 5 && lineNo <= 10) {
                // The correct answers, and the count and points of each answer letter.
                for (int c = 3; c <= last; c += 6) {
                    number(f[c]);
                    if (lineNo > 5 && c + 1 <= last) number(f[c + 1]);
                }
            } else if (lineNo > 10 && last >= 4) {
                // A vote line: each group's answer letter (the gradebook takes nothing else of
                // a line but its remote and student, left as split).
                for (int c = 3; c <= last; c += 6) sum += GetAnswerCode(f[c]);
            }
        }
        sink = sink + sum;
    });
}

double RewriteFloorSeconds(const std::vector<fs::path>& files, const fs::path& outFolder,
                           int threads) {
    const int dirfd = OpenFolder(outFolder);
    const double seconds = TimeOnThreads(files.size(), threads, [&](std::size_t i, TextBuffer& buffer) {
        std::size_t size = 0;
        if (!ReadWhole(files[i], buffer, size)) return;
        WriteSafely(dirfd, files[i].filename().string(), std::string_view(buffer.data(), size));
    });
    ::close(dirfd);
    return seconds;
}

double WriteFloorSeconds(const std::vector<FloorFile>& files, const fs::path& outFolder,
                         int threads) {
    const int dirfd = OpenFolder(outFolder);
    const double seconds = TimeOnThreads(files.size(), threads, [&](std::size_t i, TextBuffer&) {
        WriteSafely(dirfd, files[i].Name, files[i].Bytes);
    });
    ::close(dirfd);
    return seconds;
}

}  // namespace velmora::bench
