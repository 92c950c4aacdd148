#pragma once
// Course files on disk: case-blind lookup, reading, and the one safe way to replace a file.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/TextBuffer.h"

namespace velmora {

namespace fs = std::filesystem;

// Finds a path below base whose components match the relative path without regard to case
// (ASCII letters). Components that exist keep their own spelling on disk; the first missing
// component and those after it keep the spelling given. relative uses "/" between names.
fs::path ResolveNoCase(const fs::path& base, std::string_view relative);

// True when a regular file exists at the path (as given, or found without regard to case).
bool FileExists(const fs::path& path);
// Resolves a full path without regard to case, component by component from its root.
fs::path ResolveExisting(const fs::path& path);

enum class ReadStatus {
    Ok,
    Missing,     // no entry of that name
    NotRegular,  // a folder, pipe, device or socket: never opened for reading
    TooLarge,    // larger than the reader's cap: not read
    Failed,      // could not be opened or read
    Outside,     // a link (of the file or a folder above it) to a place outside the folder
                 // the reader keeps to: not read, so it reads as a missing file
};

struct FileContent {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
    bool ok() const { return status == ReadStatus::Ok; }
};

// Reads of files of a folder that others may share take only what lies inside that folder
// (root, normally the course folder): a file that is, or lies below, a link to a place outside
// it is refused before a byte of it is read, as writes refuse it. The check is made on the file
// actually opened, so a link put in place meanwhile is caught too. Links that stay inside root
// are followed.

// Whole content of a regular file of at most maxBytes (found without regard to case). Anything
// but a regular file is refused before it could block the reader; a larger file is not read.
FileContent ReadFileChecked(const fs::path& root, const fs::path& path, unsigned long long maxBytes);
// The same checks and read into a buffer the caller keeps from one read to the next: its memory
// is reused and never cleared first, so reading many files costs no allocation. On Ok the
// content is the first `size` bytes of buffer (buffer itself may be longer).
ReadStatus ReadFileInto(const fs::path& root, const fs::path& path, unsigned long long maxBytes,
                        TextBuffer& buffer, std::size_t& size);
// The bytes alone; nullopt for every failure.
std::optional<std::string> ReadFileBytes(const fs::path& root, const fs::path& path,
                                         unsigned long long maxBytes);
// What a file's bytes were when they were read, to tell later whether the file still holds the
// same bytes: a 64-bit digest of every byte (not the time or size, which a copy or an edit of
// the same length would keep). It catches accidental change, not a forgery.
struct ContentFingerprint {
    std::uint64_t Digest = 0;
    bool operator==(const ContentFingerprint&) const = default;
};
ContentFingerprint FingerprintOf(std::string_view bytes);

// The one text that reports a file refused as too large.
std::string TooLargeMessage(const fs::path& path, unsigned long long maxBytes);

// Creates the folder and every missing level; true when the whole path exists afterwards.
// An existing folder of another case is reused for each level.
bool EnsureFolder(const fs::path& path);

// True when path, with every link followed, lies inside root (also with links followed). A path
// that does not exist yet counts by its nearest existing folder.
bool IsInsideFolder(const fs::path& root, const fs::path& path);

// An open file descriptor, closed when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset();

private:
    int fd_;
};

// The path by which the system names the file open at fd ("/proc/self/fd/N"), for a call that
// takes a path: it reaches the very file opened, whatever its name has since come to mean.
std::string DescriptorPath(int fd);

// Makes a system call again for as long as a signal interrupts it (it fails with EINTR), as
// the system asks of its callers; any other result is returned as it is. Never for close: on
// this system the descriptor is released even when close reports an interruption, and closing
// it again could close a descriptor another thread has opened since.
template <class Call>
auto RetryInterrupted(Call call) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

// How a write of a course file ended. A failure keeps the system's error number of the call
// that failed (0 when no call failed, as for the owner-write-bit rule), so the message can say
// why. Two statuses are equal when they are of the same kind, whatever their error numbers.
class WriteStatus {
public:
    enum Kind {
        Ok,
        ReadOnly,  // the target exists and this user may not write it: refused before any write
        Outside,   // the target, with links followed, lies outside the course folder: refused
        Failed,    // the temporary file could not be written or renamed; the old file is whole
    };
    constexpr WriteStatus(Kind kind = Ok, int error = 0) : kind_(kind), error_(error) {}
    constexpr Kind kind() const { return kind_; }
    constexpr int error() const { return error_; }
    friend constexpr bool operator==(WriteStatus a, WriteStatus b) { return a.kind_ == b.kind_; }

private:
    Kind kind_;
    int error_;
};
std::ostream& operator<<(std::ostream& out, WriteStatus status);

// The system calls the safe replace makes, each with the real call's result and errno. The
// real calls by default; a test derives from it to make one call fail. A call interrupted by a
// signal is made again, a write that took only part of its bytes is continued, and close is
// never repeated (see RetryInterrupted); a rename is not repeated either, as one interrupted
// after it took effect would then fail for a file that was replaced.
class SafeWriteCalls {
public:
    virtual ~SafeWriteCalls() = default;
    // faccessat(W_OK, AT_EACCESS): may this user write the existing file in place?
    virtual int AccessForWrite(int folder, const char* name);
    // A new file opened for writing, never one that exists, never through a link.
    virtual int CreateNew(int folder, const char* name);
    virtual long Write(int fd, const char* data, std::size_t size);
    virtual int SetMode(int fd, unsigned mode);
    virtual int Sync(int fd);
    virtual int Close(int fd);
    virtual int Rename(int folder, const char* from, const char* to);
};

// The safe replace of one course file whose bytes come in pieces, so that a large file (a
// report page) is written as it is made rather than held whole in memory. Open makes every
// check of WriteFileSafely and creates the temporary file beside the target; Append writes a
// piece to it; Commit gives it the old file's mode and group, syncs it and renames it over the
// target. The first failure is kept (nothing more is written) and Commit returns it. A writer
// that goes, or is opened again, without a successful Commit removes its temporary file, so the
// old file stays as it was. The calls given must outlive the writer.
class SafeFileWriter {
public:
    SafeFileWriter() : calls_(&own_) {}
    explicit SafeFileWriter(SafeWriteCalls& calls) : calls_(&calls) {}
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    ~SafeFileWriter() { Abandon(); }

    WriteStatus Open(const fs::path& root, const fs::path& target);
    bool Append(std::string_view bytes);
    WriteStatus Commit();
    // Ok while the file is being written; Failed before it is opened and after it is committed.
    WriteStatus Status() const { return status_; }

private:
    WriteStatus Begin(const fs::path& root, const fs::path& target);
    void Abandon();

    SafeWriteCalls own_;
    SafeWriteCalls* calls_;
    int folder_ = -1;  // the target's folder, as checked
    int file_ = -1;    // the temporary file
    std::string name_;
    std::string tempName_;
    bool exists_ = false;  // the target exists: its mode and group are kept
    unsigned mode_ = 0;
    unsigned group_ = 0;
    WriteStatus status_{WriteStatus::Failed};
};

// Replaces the content of a course file: writes a temporary file beside the target and renames
// it over the target. The target, links followed, must lie inside root (the course folder). A
// target that exists under another case keeps its own name; a link inside the course keeps
// working (the file it names is replaced). A target without its owner's write permission, or
// one this user could not write in place, counts as read-only (also for root). The new file
// keeps the old file's mode and, where the user may, its group. A failure at any point leaves
// the old file as it was and removes the temporary file.
WriteStatus WriteFileSafely(const fs::path& root, const fs::path& target, std::string_view content);
// The same through the given system calls.
WriteStatus WriteFileSafely(const fs::path& root, const fs::path& target, std::string_view content,
                            SafeWriteCalls& calls);

// A writer's own failure message followed by one line saying why the write failed: the link out
// of the course folder, the read-only file, or the system's own reason (permission denied,
// read-only file system, no space left on device, ...). Nothing is added when no reason is known.
std::string WriteFailureText(std::string message, WriteStatus status);
// That line alone ("" when no reason is known).
std::string WriteFailureReason(WriteStatus status);
// The system's description of an error number, in English whatever the user's language.
std::string SystemErrorText(int error);
// The same as it reads inside a sentence ("permission denied").
std::string SystemReasonText(int error);

// Moves source to destination (both inside root) so that a file matching the destination in any
// case is replaced: the rename puts the new file in place first, and a file of the same name in
// another case is removed only afterwards. Across file systems the file is copied beside the
// destination, synced and renamed into place before the source is removed. Returns false when
// the move did not happen; nothing is then lost.
bool ReplaceFile(const fs::path& root, const fs::path& source, const fs::path& destination);

// Renames a file within its own folder inside root, never over an existing file. Returns the
// error of the failure (empty when the rename happened).
std::error_code RenameInFolder(const fs::path& root, const fs::path& from, std::string_view newName);

// Removes the temporary files the safe replace leaves behind when the program is killed
// mid-write, in folder (not below it), when they are older than minAgeSeconds. Returns how many
// were removed.
int RemoveLeftoverTempFiles(const fs::path& root, const fs::path& folder, long minAgeSeconds);
// True for a name the safe replace gives its temporary files.
bool IsTempFileName(std::string_view name);

// Last component of a folder path (the course folder's name).
std::string FolderName(const fs::path& folder);

}  // namespace velmora
