#include "bench/ParseFloor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Limits.h"
#include "core/Numbers.h"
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

// Calls onField(field, isLast) for each field of each line, onLine() after each line.
template <class OnField, class OnLine>
void ParseText(std::string_view text, OnField onField, OnLine onLine) {
    std::vector<std::string_view> fields;
    std::string scratch;
    LineReader lines(text);
    for (std::string_view line; lines.Next(line);) {
        const int last = SplitCSVFields(line, fields, kSessionFieldBound, scratch);
        for (int i = 0; i <= last; ++i) onField(fields[static_cast<std::size_t>(i)], i == last);
        onLine();
    }
}

// Runs job(file) for every file on `threads` threads, each taking the next file in turn.
template <class Job>
double TimeOnThreads(const std::vector<fs::path>& files, int threads, Job job) {
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        TextBuffer buffer;
        TextBuffer out;
        for (std::size_t i = next++; i < files.size(); i = next++) job(files[i], buffer, out);
    };
    if (threads <= 1) {
        worker();
    } else {
        std::vector<std::jthread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the compiler from dropping the conversions.
std::atomic<double> sink{0};

}  // namespace

double ParseFloorSeconds(const std::vector<fs::path>& files, int threads) {
    return TimeOnThreads(files, threads, [](const fs::path& path, TextBuffer& buffer, TextBuffer&) {
        std::size_t size = 0;
        if (!ReadWhole(path, buffer, size)) return;
        double sum = 0;
        ParseText(
            std::string_view(buffer.data(), size),
            [&](std::string_view field, bool) {
                double v = 0;
                if (ReadFieldNumber(field, v)) sum += v;
            },
            [] {});
        sink = sink + sum;
    });
}

double RewriteFloorSeconds(const std::vector<fs::path>& files, const fs::path& outFolder,
                           int threads) {
    fs::create_directories(outFolder);
    const int dirfd = ::open(outFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) throw std::runtime_error("cannot open " + outFolder.string());
    const double seconds =
        TimeOnThreads(files, threads, [&](const fs::path& path, TextBuffer& buffer, TextBuffer& out) {
            std::size_t size = 0;
            if (!ReadWhole(path, buffer, size)) return;
            out.clear();
            ParseText(
                std::string_view(buffer.data(), size),
                [&](std::string_view field, bool last) {
                    double v = 0;
                    if (ReadFieldNumber(field, v)) {
                        char number[kMaxNumberText];
                        out.append(number, WriteNumberText(number, v, true));
                    } else {
                        out += field;
                    }
                    if (!last) out += ',';
                },
                [&] { out += "\r\n"; });
            const std::string name = path.filename().string();
            const std::string temp = "." + name + ".tmp";
            const int fd = ::openat(dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0) return;
            const char* p = out.data();
            std::size_t left = out.size();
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
        });
    ::close(dirfd);
    return seconds;
}

}  // namespace velmora::bench
