#include "core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>
#include <vector>

namespace velmora {

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

bool EntryExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The entry of folder named like name without regard to case: the exact spelling when it
// exists, else the first match in name order; nullopt when there is none.
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& name) {
    const fs::path exact = folder / name;
    if (EntryExists(exact)) return exact;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) return std::nullopt;
    std::optional<std::string> best;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string entry = it->path().filename().string();
        if (SameNameNoCase(entry, name) && (!best || entry < *best)) best = entry;
    }
    if (!best) return std::nullopt;
    return folder / *best;
}

// Walks the components below base; existing ones take their spelling on disk.
fs::path ResolveComponents(fs::path current, const std::vector<std::string>& components) {
    bool missing = false;
    for (const std::string& name : components) {
        if (name.empty()) continue;
        if (missing || name == "." || name == "..") {
            current /= name;
            continue;
        }
        if (auto found = FindEntry(current, name)) {
            current = std::move(*found);
        } else {
            missing = true;
            current /= name;
        }
    }
    return current;
}

std::vector<std::string> ComponentsOf(const fs::path& relative) {
    std::vector<std::string> out;
    for (const auto& part : relative) out.push_back(part.string());
    return out;
}

bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates a new, empty file beside target with a name no other file has.
int CreateTempBeside(const fs::path& target, fs::path& tempPath) {
    std::random_device rd;
    const fs::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned long long r =
            (static_cast<unsigned long long>(rd()) << 32) ^ rd() ^ static_cast<unsigned>(::getpid());
        char suffix[20];
        std::snprintf(suffix, sizeof suffix, "%012llx", r & 0xFFFFFFFFFFFFULL);
        tempPath = folder / ("." + target.filename().string() + ".tmp-" + suffix);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

fs::path ResolveNoCase(const fs::path& base, std::string_view relative) {
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (end > start) components.emplace_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return ResolveComponents(base, components);
}

bool FileExists(const fs::path& path) {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return true;
    return fs::is_regular_file(ResolveExisting(path), ec);
}

fs::path ResolveExisting(const fs::path& path) {
    if (path.empty() || EntryExists(path)) return path;
    return ResolveComponents(path.root_path(), ComponentsOf(path.relative_path()));
}

std::optional<std::string> ReadFileBytes(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

bool EnsureFolder(const fs::path& path) {
    if (path.empty()) return false;
    fs::path current = path.root_path();
    std::error_code ec;
    for (const auto& part : path.relative_path()) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            current /= name;
            continue;
        }
        if (auto found = FindEntry(current, name)) {
            current = std::move(*found);
            if (!fs::is_directory(current, ec)) return false;
            continue;
        }
        current /= name;
        fs::create_directory(current, ec);
        if (!fs::is_directory(current, ec)) return false;
    }
    return fs::is_directory(current.empty() ? fs::path(".") : current, ec);
}

WriteStatus WriteFileSafely(const fs::path& target, std::string_view content) {
    if (target.empty() || !target.has_filename()) return WriteStatus::Failed;
    fs::path resolved = ResolveExisting(target);
    std::error_code ec;
    if (fs::is_symlink(resolved, ec)) {
        // Replace the file the link points to, not the link itself.
        resolved = fs::canonical(resolved, ec);
        if (ec) return WriteStatus::Failed;
    }

    struct stat st {};
    const bool exists = ::stat(resolved.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) return WriteStatus::Failed;
        // Without the owner's write bit the file counts as read-only, whoever runs us.
        if ((st.st_mode & S_IWUSR) == 0) return WriteStatus::ReadOnly;
    }

    fs::path tempPath;
    const int fd = CreateTempBeside(resolved, tempPath);
    if (fd < 0) return WriteStatus::Failed;

    bool ok = WriteAll(fd, content);
    if (ok && exists) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(tempPath.c_str(), resolved.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return WriteStatus::Failed;
    }
    SyncFolder(resolved.parent_path());
    return WriteStatus::Ok;
}

bool ReplaceFile(const fs::path& source, const fs::path& destination) {
    if (!destination.has_filename()) return false;
    const fs::path src = ResolveExisting(source);
    std::error_code ec;
    if (!fs::is_regular_file(src, ec)) return false;
    const fs::path folder = ResolveExisting(destination.parent_path());
    const std::string name = destination.filename().string();
    const fs::path finalPath = folder / name;
    if (auto existing = FindEntry(folder, name)) {
        if (fs::is_directory(*existing, ec)) return false;
        // A file of the same name in another case goes first; one of exactly this name is
        // replaced by the rename itself.
        if (existing->filename() != finalPath.filename() && !fs::equivalent(*existing, src, ec)) {
            fs::remove(*existing, ec);
            if (ec) return false;
        }
    }
    return ::rename(src.c_str(), finalPath.c_str()) == 0;
}

std::string FolderName(const fs::path& folder) {
    fs::path p = folder;
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p.filename().string();
}

}  // namespace velmora
