#include "bench/ParseFloor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace velmora::bench {

namespace {

namespace fs = std::filesystem;

// The whole file into buffer (kept between files); false when it cannot be read.
bool ReadWhole(const fs::path& path, std::string& buffer, std::size_t& size) {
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

std::string_view TrimSpaces(std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    return field;
}

// Calls onField(field, isLast) for each field of each line, onLine() after each line: lines
// found with memchr, fields by one pass over the line's bytes.
template <class OnField, class OnLine>
void ParseText(std::string_view text, OnField onField, OnLine onLine) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* cr =
            static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        const char* const lineEnd = cr ? cr : end;
        const char* field = p;
        for (const char* c = p; c < lineEnd; ++c) {
            if (*c != ',') continue;
            onField(std::string_view(field, static_cast<std::size_t>(c - field)), false);
            field = c + 1;
        }
        onField(std::string_view(field, static_cast<std::size_t>(lineEnd - field)), true);
        onLine();
        p = lineEnd;
        if (p < end && *p == '\r') ++p;
        if (p < end && *p == '\n') ++p;
    }
}

// Runs job(file) for every file on `threads` threads, each taking the next file in turn.
template <class Job>
double TimeOnThreads(const std::vector<fs::path>& files, int threads, Job job) {
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        std::string buffer;
        std::string out;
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
    return TimeOnThreads(files, threads, [](const fs::path& path, std::string& buffer, std::string&) {
        std::size_t size = 0;
        if (!ReadWhole(path, buffer, size)) return;
        double sum = 0;
        ParseText(
            std::string_view(buffer.data(), size),
            [&](std::string_view field, bool) {
                const std::string_view t = TrimSpaces(field);
                double v = 0;
                if (!t.empty() && std::from_chars(t.data(), t.data() + t.size(), v).ec == std::errc())
                    sum += v;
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
        TimeOnThreads(files, threads, [&](const fs::path& path, std::string& buffer, std::string& out) {
            std::size_t size = 0;
            if (!ReadWhole(path, buffer, size)) return;
            out.clear();
            ParseText(
                std::string_view(buffer.data(), size),
                [&](std::string_view field, bool last) {
                    const std::string_view t = TrimSpaces(field);
                    double v = 0;
                    const auto read = std::from_chars(t.data(), t.data() + t.size(), v);
                    if (!t.empty() && read.ec == std::errc() && read.ptr == t.data() + t.size()) {
                        char number[32];
                        out += ' ';
                        out.append(number, std::to_chars(number, number + sizeof number, v).ptr);
                        out += ' ';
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
