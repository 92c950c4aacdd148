#pragma once
// Conditions of the system that tests make for real: an immutable file, a file system of its
// own (small, or read-only), a child process running as an unprivileged user.

#include <filesystem>
#include <functional>
#include <string>

namespace velmora::test {

bool IsRoot();

// Marks a file immutable for the object's lifetime, so that even root can neither change nor
// rename it. set() is false where the file system or the user cannot do that.
class ImmutableFile {
public:
    explicit ImmutableFile(const std::filesystem::path& path);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    bool set() const { return set_; }

private:
    int fd_;
    bool set_ = false;
};

// A tmpfs mounted on a folder (made when missing) for the object's lifetime (options as mount(8) takes
// them, such as "size=64k"). mounted() is false where no file system can be mounted here.
class MountedTmpfs {
public:
    MountedTmpfs(const std::filesystem::path& folder, const std::string& options);
    ~MountedTmpfs();
    MountedTmpfs(const MountedTmpfs&) = delete;
    MountedTmpfs& operator=(const MountedTmpfs&) = delete;
    bool mounted() const { return mounted_; }
    // Mounts it again read-only, keeping its files; false when that failed.
    bool MakeReadOnly();

private:
    std::filesystem::path folder_;
    std::string options_;
    bool mounted_ = false;
};

// Runs body as the unprivileged user "nobody" in a child process; the exit code is its result,
// kCannotDropPrivileges when the child could not become that user, 99 when no child ran to its
// end (it could not be made, or was killed).
inline constexpr int kCannotDropPrivileges = 90;
int AsNobody(const std::function<int()>& body);

}  // namespace velmora::test
