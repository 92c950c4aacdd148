/*
 * Makes real system conditions for tests. ImmutableFile sets the immutable flag on a file and
 * clears it again on destruction. MountedTmpfs mounts a tmpfs, can remount it read-only and
 * detaches it on destruction. AsNobody runs a function in a forked child that has given up its
 * privileges.
 */
#include "tests/support/SystemConditions.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

bool IsRoot() { return ::geteuid() == 0; }

// A read-only descriptor is enough for the flag ioctls; on any failure set_ stays false and
// nothing is changed.
ImmutableFile::ImmutableFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY)) {
    if (fd_ < 0) return;
    int flags = 0;
    if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return;
    // Only the immutable bit is added; the file's other flags are kept.
    flags |= FS_IMMUTABLE_FL;
    set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
}

ImmutableFile::~ImmutableFile() {
    // The flag is cleared only when this object set it, starting from the file's current flags.
    if (set_) {
        int flags = 0;
        ::ioctl(fd_, FS_IOC_GETFLAGS, &flags);
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
}

MountedTmpfs::MountedTmpfs(const std::filesystem::path& folder, const std::string& options)
    : folder_(folder), options_(options) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    mounted_ = ::mount("velmora-test", folder_.c_str(), "tmpfs", 0, options_.c_str()) == 0;
}

MountedTmpfs::~MountedTmpfs() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool MountedTmpfs::MakeReadOnly() {
    return mounted_ &&
           ::mount("velmora-test", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
}

int AsNobody(const std::function<int()>& body) {
    // A child that could not be made, waited for or did not exit counts as a failure: never as
    // the 0 of a body that passed (waitpid(-1) would wait for any child at all).
    constexpr int kNoResult = 99;
    const pid_t child = ::fork();
    if (child < 0) return kNoResult;
    if (child == 0) {
        // Groups and group id are dropped before the user id, since after setuid the process could
        // no longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            _exit(kCannotDropPrivileges);
        _exit(body());
    }
    int status = 0;
    // Waits for this child only, so the status cannot belong to another child of the test.
    if (::waitpid(child, &status, 0) != child) return kNoResult;
    return WIFEXITED(status) ? WEXITSTATUS(status) : kNoResult;
}

}  // namespace velmora::test
