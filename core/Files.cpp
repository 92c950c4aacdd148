#include "core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ostream>
#include <utility>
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

bool WriteAll(SafeWriteCalls& calls, int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const long n = RetryInterrupted([&] { return calls.Write(fd, p, left); });
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;  // nothing written and no error given: the device took nothing
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

constexpr std::size_t kTempSuffixDigits = 12;

// Creates a new, empty file in the folder with a name no other file has, named after target.
int CreateTempIn(SafeWriteCalls& calls, int dirfd, const std::string& target, std::string& tempName) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned long long r =
            (static_cast<unsigned long long>(rd()) << 32) ^ rd() ^ static_cast<unsigned>(::getpid());
        char suffix[20];
        std::snprintf(suffix, sizeof suffix, "%012llx", r & 0xFFFFFFFFFFFFULL);
        tempName = "." + target + ".tmp-" + suffix;
        const int fd = RetryInterrupted([&] { return calls.CreateNew(dirfd, tempName.c_str()); });
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Closes a file whose content was synced: true unless the close reports a failure. An
// interruption is not one: the descriptor is released all the same and the bytes are already on
// the disk, so the file is whole.
bool CloseSynced(SafeWriteCalls& calls, int fd) { return calls.Close(fd) == 0 || errno == EINTR; }

bool CopyAll(SafeWriteCalls& calls, int in, int out) {
    char buf[65536];
    while (true) {
        const ssize_t n = RetryInterrupted([&] { return ::read(in, buf, sizeof buf); });
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAll(calls, out, std::string_view(buf, static_cast<std::size_t>(n)))) return false;
    }
}

std::optional<fs::path> RealPath(const fs::path& path) {
    char* real = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    fs::path out(real);
    std::free(real);
    return out;
}

// The real path of path, or of its nearest existing folder with the missing rest appended.
std::optional<fs::path> NearestRealPath(const fs::path& path) {
    if (auto real = RealPath(path)) return real;
    const fs::path parent = path.parent_path();
    if (parent.empty() || parent == path) return std::nullopt;
    auto base = NearestRealPath(parent);
    if (!base) return std::nullopt;
    return *base / path.filename();
}

// True when real (a path without links, "." or "..") is root or lies below it.
bool IsWithin(const fs::path& root, const fs::path& real) {
    auto r = root.begin();
    auto p = real.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator of root
        if (p == real.end() || *r != *p) return false;
    }
    return true;
}

// A folder opened for work inside the course, with the real path it was checked by.
struct Placement {
    FileDescriptor folder;
    fs::path path;      // its real path
    std::string name;   // the entry to work on in it
    bool outside = false;
};

// Opens folder (links followed) and checks that it lies inside realRoot; the check is made on
// the folder actually opened, so a folder swapped for a link meanwhile is caught.
std::optional<Placement> PlaceFolderInside(const fs::path& realRoot, const fs::path& folder) {
    Placement place;
    const std::optional<fs::path> real = RealPath(folder.empty() ? fs::path(".") : folder);
    if (!real) return std::nullopt;
    if (!IsWithin(realRoot, *real)) {
        place.outside = true;
        return place;
    }
    place.folder = FileDescriptor(RetryInterrupted(
        [&] { return ::open(real->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (place.folder.get() < 0) return std::nullopt;
    const std::optional<fs::path> opened = RealPath(DescriptorPath(place.folder.get()));
    if (opened && *opened != *real) {
        if (!IsWithin(realRoot, *opened)) {
            place.outside = true;
            place.folder.reset();
            return place;
        }
    }
    place.path = opened.value_or(*real);
    return place;
}

// The folder and name a write of target lands on: a link at the end is followed to the file it
// names (a dangling link counts as failed).
std::optional<Placement> PlaceInside(const fs::path& realRoot, const fs::path& target) {
    fs::path folder = target.parent_path();
    std::string name = target.filename().string();
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        const std::optional<fs::path> real = RealPath(target);
        if (!real) return std::nullopt;
        folder = real->parent_path();
        name = real->filename().string();
    }
    std::optional<Placement> place = PlaceFolderInside(realRoot, folder);
    if (place) place->name = std::move(name);
    return place;
}

// Names in folder that match name without regard to case, in name order.
std::vector<std::string> EntriesNamedLike(const fs::path& folder, const std::string& name) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (SameNameNoCase(entry, name)) out.push_back(std::move(entry));
    }
    std::sort(out.begin(), out.end());
    return out;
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

namespace {

// True when the file open at fd lies inside realRoot, judged by the path the system gives for
// the open file (so by what was opened, not by a name that may since point elsewhere).
bool OpenedInside(int fd, const fs::path& realRoot, const fs::path& resolved) {
    std::optional<fs::path> opened = RealPath(DescriptorPath(fd));
    // Without /proc, the path as it resolves now.
    if (!opened) opened = RealPath(resolved);
    return opened && IsWithin(realRoot, *opened);
}

template <class Buffer>
ReadStatus ReadInto(const fs::path& root, const fs::path& path, unsigned long long maxBytes,
                    Buffer& buffer, std::size_t& size) {
    size = 0;
    if (path.empty()) return ReadStatus::Missing;
    const std::optional<fs::path> realRoot = RealPath(root);
    if (!realRoot) return ReadStatus::Failed;
    const fs::path resolved = ResolveExisting(path);
    // Non-blocking, so a pipe put in a file's place cannot hold the reader; only a regular
    // file is read.
    const int fd = RetryInterrupted(
        [&] { return ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    FileDescriptor file(fd);
    if (!OpenedInside(fd, *realRoot, resolved)) return ReadStatus::Outside;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ReadStatus::Failed;
    if (!S_ISREG(st.st_mode)) return ReadStatus::NotRegular;
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
        return ReadStatus::TooLarge;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // One byte of room past the size the file had, so the read that finds its end needs no
    // larger buffer.
    const std::size_t expected = static_cast<std::size_t>(st.st_size) + 1;
    if (buffer.size() < expected) {
        if (buffer.capacity() < expected) {
            // Exactly what is needed, with a little room for a slightly larger next file when
            // the buffer is being reused (a string's own growth would double it).
            Buffer fresh;
            fresh.reserve(buffer.empty() ? expected : expected + expected / 16);
            buffer.swap(fresh);
        }
        buffer.resize(expected);
    }
    std::size_t used = 0;
    while (true) {
        // The file may grow while it is read: never past the cap.
        if (used == buffer.size()) {
            if (used > maxBytes) return ReadStatus::TooLarge;
            buffer.resize(std::min<std::size_t>(std::max<std::size_t>(used * 2, 65536),
                                                static_cast<std::size_t>(maxBytes) + 1));
        }
        const ssize_t n = RetryInterrupted(
            [&] { return ::read(fd, buffer.data() + used, buffer.size() - used); });
        if (n < 0) return ReadStatus::Failed;
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > maxBytes) return ReadStatus::TooLarge;
    size = used;
    return ReadStatus::Ok;
}

}  // namespace

ReadStatus ReadFileInto(const fs::path& root, const fs::path& path, unsigned long long maxBytes,
                        TextBuffer& buffer, std::size_t& size) {
    return ReadInto(root, path, maxBytes, buffer, size);
}

FileContent ReadFileChecked(const fs::path& root, const fs::path& path, unsigned long long maxBytes) {
    FileContent result;
    std::size_t size = 0;
    result.status = ReadInto(root, path, maxBytes, result.bytes, size);
    if (result.ok())
        result.bytes.resize(size);
    else
        result.bytes.clear();
    return result;
}

std::optional<std::string> ReadFileBytes(const fs::path& root, const fs::path& path,
                                         unsigned long long maxBytes) {
    FileContent content = ReadFileChecked(root, path, maxBytes);
    if (!content.ok()) return std::nullopt;
    return std::move(content.bytes);
}

std::string TooLargeMessage(const fs::path& path, unsigned long long maxBytes) {
    return "The file " + path.string() + " is larger than " + std::to_string(maxBytes / (1024 * 1024)) +
           " MB, too large to be a course file. Velmora did not read it and will not change it.";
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

bool IsInsideFolder(const fs::path& root, const fs::path& path) {
    const std::optional<fs::path> realRoot = RealPath(root);
    if (!realRoot) return false;
    const std::optional<fs::path> real = NearestRealPath(ResolveExisting(path));
    return real && IsWithin(*realRoot, *real);
}

int SafeWriteCalls::AccessForWrite(int folder, const char* name) {
    return ::faccessat(folder, name, W_OK, AT_EACCESS);
}

int SafeWriteCalls::CreateNew(int folder, const char* name) {
    return ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

long SafeWriteCalls::Write(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }

int SafeWriteCalls::SetMode(int fd, unsigned mode) { return ::fchmod(fd, static_cast<mode_t>(mode)); }

int SafeWriteCalls::Sync(int fd) { return ::fsync(fd); }

int SafeWriteCalls::Close(int fd) { return ::close(fd); }

int SafeWriteCalls::Rename(int folder, const char* from, const char* to) {
    return ::renameat(folder, from, folder, to);
}

WriteStatus WriteFileSafely(const fs::path& root, const fs::path& target, std::string_view content) {
    SafeWriteCalls calls;
    return WriteFileSafely(root, target, content, calls);
}

WriteStatus WriteFileSafely(const fs::path& root, const fs::path& target, std::string_view content,
                            SafeWriteCalls& calls) {
    SafeFileWriter writer(calls);
    writer.Open(root, target);
    writer.Append(content);
    return writer.Commit();
}

WriteStatus SafeFileWriter::Open(const fs::path& root, const fs::path& target) {
    Abandon();
    status_ = Begin(root, target);
    if (status_.kind() != WriteStatus::Ok) Abandon();
    return status_;
}

WriteStatus SafeFileWriter::Begin(const fs::path& root, const fs::path& target) {
    if (target.empty() || !target.has_filename()) return WriteStatus::Failed;
    errno = 0;
    const std::optional<fs::path> realRoot = RealPath(root);
    if (!realRoot) return {WriteStatus::Failed, errno};

    errno = 0;
    std::optional<Placement> place = PlaceInside(*realRoot, ResolveExisting(target));
    if (!place) return {WriteStatus::Failed, errno};
    if (place->outside) return WriteStatus::Outside;
    folder_ = place->folder.release();
    name_ = std::move(place->name);

    struct stat st {};
    exists_ = ::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists_) {
        // A link put here since the check above: never follow it.
        if (S_ISLNK(st.st_mode)) return WriteStatus::Outside;
        if (S_ISDIR(st.st_mode)) return {WriteStatus::Failed, EISDIR};
        if (!S_ISREG(st.st_mode)) return WriteStatus::Failed;
        // Without the owner's write bit the file counts as read-only, whoever runs us; and a
        // file this user could not write in place is not replaced behind its back either.
        if ((st.st_mode & S_IWUSR) == 0) return WriteStatus::ReadOnly;
        if (RetryInterrupted([&] { return calls_->AccessForWrite(folder_, name_.c_str()); }) != 0)
            return {WriteStatus::ReadOnly, errno};
        mode_ = st.st_mode & 07777;
        group_ = st.st_gid;
    }

    file_ = CreateTempIn(*calls_, folder_, name_, tempName_);
    if (file_ < 0) {
        tempName_.clear();
        return {WriteStatus::Failed, errno};
    }
    return WriteStatus::Ok;
}

bool SafeFileWriter::Append(std::string_view bytes) {
    if (status_.kind() != WriteStatus::Ok) return false;
    if (WriteAll(*calls_, file_, bytes)) return true;
    status_ = {WriteStatus::Failed, errno != 0 ? errno : EIO};
    Abandon();
    return false;
}

WriteStatus SafeFileWriter::Commit() {
    if (status_.kind() != WriteStatus::Ok) {
        Abandon();
        return status_;
    }
    // The first call that fails gives the reason; the clean-up after it must not change it.
    int error = 0;
    const auto failed = [&error] {
        error = errno != 0 ? errno : EIO;
        return false;
    };
    bool ok = true;
    if (exists_) {
        // Keep the group (a shared course stays writable for its group) where we may, then
        // the mode (a change of owner or group can clear its set-id bits).
        if (group_ != ::getegid()) (void)::fchown(file_, static_cast<uid_t>(-1), static_cast<gid_t>(group_));
        ok = RetryInterrupted([&] { return calls_->SetMode(file_, mode_); }) == 0 || failed();
    }
    if (ok) ok = RetryInterrupted([&] { return calls_->Sync(file_); }) == 0 || failed();
    if (!CloseSynced(*calls_, file_) && ok) ok = failed();
    file_ = -1;
    if (ok) ok = calls_->Rename(folder_, tempName_.c_str(), name_.c_str()) == 0 || failed();
    if (ok) {
        tempName_.clear();  // it is the file now
        RetryInterrupted([&] { return ::fsync(folder_); });
    }
    const WriteStatus result = ok ? WriteStatus(WriteStatus::Ok) : WriteStatus(WriteStatus::Failed, error);
    Abandon();
    status_ = WriteStatus::Failed;  // committed: nothing more goes to the file
    return result;
}

void SafeFileWriter::Abandon() {
    if (file_ >= 0) calls_->Close(file_);
    file_ = -1;
    if (folder_ >= 0) {
        if (!tempName_.empty()) ::unlinkat(folder_, tempName_.c_str(), 0);
        ::close(folder_);
    }
    folder_ = -1;
    tempName_.clear();
    name_.clear();
    exists_ = false;
}

std::ostream& operator<<(std::ostream& out, WriteStatus status) {
    static constexpr const char* kNames[] = {"Ok", "ReadOnly", "Outside", "Failed"};
    out << kNames[status.kind()];
    if (status.error() != 0) out << " (" << SystemErrorText(status.error()) << ")";
    return out;
}

void FileDescriptor::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string SystemErrorText(int error) {
    // The C locale's texts: the message boxes show single-byte text, and the rest of the
    // program speaks English.
    static const locale_t kCLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (kCLocale == static_cast<locale_t>(nullptr)) return "error " + std::to_string(error);
    return ::strerror_l(error, kCLocale);
}

std::string WriteFailureReason(WriteStatus status) {
    if (status.kind() == WriteStatus::Ok) return {};
    if (status.kind() == WriteStatus::Outside)
        return "The file is a link to a place outside the course folder; Velmora writes only "
               "inside the course folder.";
    if (status.kind() == WriteStatus::ReadOnly && status.error() == 0)
        return "Reason: the file is read-only.";
    if (status.error() == 0) return {};
    return "Reason: " + SystemReasonText(status.error()) + ".";
}

std::string SystemReasonText(int error) {
    // "Permission denied" reads "permission denied"; a word in capitals keeps them.
    std::string text = SystemErrorText(error);
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (text.size() > 1 && upper(text[0]) && !upper(text[1])) text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string WriteFailureText(std::string message, WriteStatus status) {
    const std::string reason = WriteFailureReason(status);
    if (!reason.empty()) message += "\r\n" + reason;
    return message;
}

bool ReplaceFile(const fs::path& root, const fs::path& source, const fs::path& destination) {
    if (!destination.has_filename() || !source.has_filename()) return false;
    const std::optional<fs::path> realRoot = RealPath(root);
    if (!realRoot) return false;
    const fs::path src = ResolveExisting(source);
    // The source entry itself moves (a link moves as a link), so only its folder must be ours.
    std::optional<Placement> from = PlaceFolderInside(*realRoot, src.parent_path());
    if (!from || from->outside) return false;
    const std::string srcName = src.filename().string();
    struct stat srcStat {};
    if (::fstatat(from->folder.get(), srcName.c_str(), &srcStat, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(srcStat.st_mode))
        return false;

    std::optional<Placement> to = PlaceFolderInside(*realRoot, ResolveExisting(destination.parent_path()));
    if (!to || to->outside) return false;
    const std::string name = destination.filename().string();
    const int toFd = to->folder.get();

    // A file of the same name in another case is removed only once the new one is in place.
    std::optional<std::string> caseVariant;
    for (const std::string& entry : EntriesNamedLike(to->path, name)) {
        if (entry != name) {
            caseVariant = entry;
            break;
        }
    }
    if (caseVariant) {
        struct stat variant {};
        if (::fstatat(toFd, caseVariant->c_str(), &variant, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISDIR(variant.st_mode))
            caseVariant.reset();
        else if (variant.st_dev == srcStat.st_dev && variant.st_ino == srcStat.st_ino)
            caseVariant.reset();  // the source itself, seen through another folder
    }
    struct stat existing {};
    if (::fstatat(toFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
        return false;

    if (::renameat(from->folder.get(), srcName.c_str(), toFd, name.c_str()) != 0) {
        if (errno != EXDEV) return false;
        // Another file system: copy beside the destination, sync, rename into place, and only
        // then remove the source.
        const int in = RetryInterrupted([&] {
            return ::openat(from->folder.get(), srcName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        });
        if (in < 0) return false;
        FileDescriptor input(in);
        SafeWriteCalls calls;
        std::string tempName;
        const int out = CreateTempIn(calls, toFd, name, tempName);
        if (out < 0) return false;
        bool ok = CopyAll(calls, in, out);
        if (ok)
            ok = RetryInterrupted([&] { return calls.SetMode(out, srcStat.st_mode & 07777); }) == 0;
        if (ok) ok = RetryInterrupted([&] { return calls.Sync(out); }) == 0;
        if (!CloseSynced(calls, out)) ok = false;
        if (ok) ok = ::renameat(toFd, tempName.c_str(), toFd, name.c_str()) == 0;
        if (!ok) {
            ::unlinkat(toFd, tempName.c_str(), 0);
            return false;
        }
        RetryInterrupted([&] { return ::fsync(toFd); });
        ::unlinkat(from->folder.get(), srcName.c_str(), 0);
    }
    RetryInterrupted([&] { return ::fsync(toFd); });
    if (caseVariant) ::unlinkat(toFd, caseVariant->c_str(), 0);
    return true;
}

std::error_code RenameInFolder(const fs::path& root, const fs::path& from, std::string_view newName) {
    const std::optional<fs::path> realRoot = RealPath(root);
    if (!realRoot) return std::make_error_code(std::errc::no_such_file_or_directory);
    const fs::path src = ResolveExisting(from);
    std::optional<Placement> folder = PlaceFolderInside(*realRoot, src.parent_path());
    if (!folder) return std::make_error_code(std::errc::no_such_file_or_directory);
    if (folder->outside) return std::make_error_code(std::errc::permission_denied);
    const std::string to(newName);
    struct stat st {};
    if (::fstatat(folder->folder.get(), to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return std::make_error_code(std::errc::file_exists);
    if (::renameat(folder->folder.get(), src.filename().c_str(), folder->folder.get(), to.c_str()) != 0)
        return std::error_code(errno, std::generic_category());
    return {};
}

bool IsTempFileName(std::string_view name) {
    constexpr std::string_view kMark = ".tmp-";
    if (name.size() < 1 + 1 + kMark.size() + kTempSuffixDigits || name.front() != '.') return false;
    const std::string_view suffix = name.substr(name.size() - kTempSuffixDigits);
    if (name.substr(name.size() - kTempSuffixDigits - kMark.size(), kMark.size()) != kMark) return false;
    for (char c : suffix) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

int RemoveLeftoverTempFiles(const fs::path& root, const fs::path& folder, long minAgeSeconds) {
    const std::optional<fs::path> realRoot = RealPath(root);
    if (!realRoot) return 0;
    std::optional<Placement> place = PlaceFolderInside(*realRoot, ResolveExisting(folder));
    if (!place || place->outside) return 0;
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(place->path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsTempFileName(name)) continue;
        struct stat st {};
        if (::fstatat(place->folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        // A young one may belong to a write still under way (another instance on a shared drive).
        if (now - st.st_mtime < minAgeSeconds) continue;
        if (::unlinkat(place->folder.get(), name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

std::string FolderName(const fs::path& folder) {
    fs::path p = folder;
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p.filename().string();
}

namespace {

// The digest reads the bytes eight at a time in four independent lanes, so that it runs at
// about the speed memory delivers them; a session is digested from the bytes its read already
// holds.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

std::uint64_t Word64(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

std::uint64_t MixWord(std::uint64_t lane, std::uint64_t word) {
    lane += word * kPrime2;
    return std::rotl(lane, 31) * kPrime1;
}

std::uint64_t FoldLane(std::uint64_t digest, std::uint64_t lane) {
    digest ^= MixWord(0, lane);
    return digest * kPrime1 + kPrime4;
}

}  // namespace

ContentFingerprint FingerprintOf(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    std::uint64_t digest = kPrime5;
    if (bytes.size() >= 32) {
        std::uint64_t a = kPrime1 + kPrime2;
        std::uint64_t b = kPrime2;
        std::uint64_t c = 0;
        std::uint64_t d = 0 - kPrime1;
        for (; end - p >= 32; p += 32) {
            a = MixWord(a, Word64(p));
            b = MixWord(b, Word64(p + 8));
            c = MixWord(c, Word64(p + 16));
            d = MixWord(d, Word64(p + 24));
        }
        digest = std::rotl(a, 1) + std::rotl(b, 7) + std::rotl(c, 12) + std::rotl(d, 18);
        for (const std::uint64_t lane : {a, b, c, d}) digest = FoldLane(digest, lane);
    }
    digest += static_cast<std::uint64_t>(bytes.size());
    for (; end - p >= 8; p += 8) {
        digest ^= MixWord(0, Word64(p));
        digest = std::rotl(digest, 27) * kPrime1 + kPrime4;
    }
    for (; p < end; ++p) {
        digest ^= static_cast<std::uint64_t>(static_cast<unsigned char>(*p)) * kPrime5;
        digest = std::rotl(digest, 11) * kPrime1;
    }
    digest ^= digest >> 33;
    digest *= kPrime2;
    digest ^= digest >> 29;
    digest *= kPrime3;
    digest ^= digest >> 32;
    return {digest};
}

}  // namespace velmora
