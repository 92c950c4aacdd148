/*
 * Serves a small read-only file system from a thread of the test through the FUSE device. The
 * constructor opens the device and a stop pipe, starts Serve, then mounts with the device's
 * descriptor in the options. Serve waits on both descriptors, reads each kernel request and passes
 * it to Answer, which picks an answer by opcode and sends it with Reply. The root is node kRoot
 * and file i is node kRoot + 1 + i. Per-file counters make the first opens and reads fail with
 * EINTR. The destructor detaches the mount, writes to the pipe to end Serve, joins it and closes
 * the descriptors.
 */
#include "tests/support/InterruptingFileSystem.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmora::test {

namespace {

constexpr std::uint64_t kRoot = FUSE_ROOT_ID;  // the files are the nodes after it

}  // namespace

// Any failed step leaves mounted_ false; the destructor then closes only the descriptors that were
// opened.
InterruptingFileSystem::InterruptingFileSystem(const std::filesystem::path& folder,
                                               std::vector<File> files, int interruptions)
    : folder_(folder),
      files_(std::move(files)),
      opensLeft_(files_.size(), interruptions),
      readsLeft_(files_.size(), interruptions) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    device_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    // Returning here starts no server thread, so the destructor has nothing to join.
    if (device_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) return;
    const std::string options = "fd=" + std::to_string(device_) +
                                ",rootmode=40755,user_id=" + std::to_string(::geteuid()) +
                                ",group_id=" + std::to_string(::getegid());
    // The kernel asks the server for its terms at the mount, so the server runs first.
    server_ = std::thread([this] { Serve(); });
    // The options hand the kernel the device descriptor, make the root a 0755 directory and give
    // the mount to the effective user and group.
    mounted_ = ::mount("velmora-test", folder_.c_str(), "fuse", MS_NOSUID | MS_NODEV,
                       options.c_str()) == 0;
}

InterruptingFileSystem::~InterruptingFileSystem() {
    // A detached unmount removes the mount at once even if files on it are still open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (server_.joinable()) {
        // The byte makes the pipe readable, which wakes poll in Serve so it returns and the join
        // can finish.
        const char stop = 1;
        (void)!::write(stop_[1], &stop, 1);
        server_.join();
    }
    for (int fd : {device_, stop_[0], stop_[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

void InterruptingFileSystem::Serve() {
    // Room for the largest request the kernel may send (its minimum) and a write.
    std::vector<char> request(FUSE_MIN_READ_BUFFER + 128 * 1024);
    for (;;) {
        pollfd waits[2] = {{device_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // Poll blocks with no time limit; an interrupted poll is retried, and any other error ends
        // the server.
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The pipe is checked before the device, so a stop ends the loop even while requests are
        // pending.
        if (waits[1].revents != 0) return;
        const ssize_t size = ::read(device_, request.data(), request.size());
        if (size < 0) {
            // A request taken back by the kernel, or nothing to take yet: wait again.
            if (errno == EINTR || errno == ENOENT || errno == EAGAIN) continue;
            return;  // unmounted
        }
        // A read shorter than a request header carries no unique id to reply to, so it is ignored.
        if (static_cast<std::size_t>(size) >= sizeof(fuse_in_header))
            Answer(request.data(), static_cast<std::size_t>(size));
    }
}

void InterruptingFileSystem::Reply(unsigned long long unique, int error, const void* data,
                                   std::size_t size) {
    // The length counts the header plus the payload, and the error goes back negated, so EINTR is
    // sent as -EINTR. A reply with no payload writes the header alone.
    fuse_out_header header{};
    header.len = static_cast<std::uint32_t>(sizeof header + size);
    header.error = -error;
    header.unique = unique;
    iovec parts[2] = {{&header, sizeof header}, {const_cast<void*>(data), size}};
    (void)!::writev(device_, parts, size > 0 ? 2 : 1);
}

void InterruptingFileSystem::Answer(const char* request, std::size_t size) {
    fuse_in_header in{};
    std::memcpy(&in, request, sizeof in);
    const char* argument = request + sizeof in;
    const std::size_t argumentSize = size - sizeof in;
    // The root reports as a 0755 directory with two links. A file reports its own mode and size,
    // with blocks counted in 512-byte units rounded up: 1000 bytes gives (1000 + 511) / 512 = 2.
    const auto attributes = [&](std::uint64_t node) {
        fuse_attr attr{};
        attr.ino = node;
        attr.uid = ::geteuid();
        attr.gid = ::getegid();
        attr.blksize = 4096;
        attr.nlink = 1;
        if (node == kRoot) {
            attr.mode = S_IFDIR | 0755;
            attr.nlink = 2;
        } else {
            const File& file = files_[node - kRoot - 1];
            attr.mode = S_IFREG | file.mode;
            attr.size = file.bytes.size();
            attr.blocks = (attr.size + 511) / 512;
        }
        return attr;
    };
    // Bounds-checks the node before it is used as an index; index 0 is only read when isFile
    // holds.
    const bool isFile = in.nodeid > kRoot && in.nodeid - kRoot - 1 < files_.size();
    const std::size_t index = isFile ? in.nodeid - kRoot - 1 : 0;
    switch (in.opcode) {
    case FUSE_INIT: {
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = FUSE_KERNEL_MINOR_VERSION;
        out.max_readahead = 0;
        out.max_background = 4;
        out.congestion_threshold = 3;
        out.max_write = 4096;
        out.time_gran = 1;
        Reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_LOOKUP: {
        // The name arrives NUL-terminated; strnlen keeps the copy within the received bytes.
        const std::string name(argument, strnlen(argument, argumentSize));
        for (std::size_t i = 0; i < files_.size(); ++i) {
            // Only lookups in the root match. With files a and b, looking up b in the root yields
            // node kRoot + 2.
            if (in.nodeid != kRoot || files_[i].name != name) continue;
            fuse_entry_out out{};
            out.nodeid = kRoot + 1 + i;
            out.generation = 1;
            out.attr = attributes(out.nodeid);
            Reply(in.unique, 0, &out, sizeof out);
            return;
        }
        Reply(in.unique, ENOENT);
        return;
    }
    case FUSE_GETATTR: {
        if (in.nodeid != kRoot && !isFile) return Reply(in.unique, ENOENT);
        fuse_attr_out out{};
        out.attr = attributes(in.nodeid);
        Reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_OPEN: {
        if (!isFile) return Reply(in.unique, EISDIR);
        // With interruptions set to 2, the first two opens of a file get EINTR and the third
        // succeeds.
        if (opensLeft_[index] > 0) {
            --opensLeft_[index];
            ++interruptedOpens_;
            return Reply(in.unique, EINTR);
        }
        // Every read goes to this server, so each read of the reader can be interrupted.
        fuse_open_out out{};
        out.open_flags = FOPEN_DIRECT_IO;
        Reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_READ: {
        // A read on the root, or on a node that is not a file, or one with too short an argument,
        // gets EIO.
        if (!isFile || argumentSize < sizeof(fuse_read_in)) return Reply(in.unique, EIO);
        if (readsLeft_[index] > 0) {
            --readsLeft_[index];
            ++interruptedReads_;
            return Reply(in.unique, EINTR);
        }
        fuse_read_in read{};
        std::memcpy(&read, argument, sizeof read);
        const std::string& bytes = files_[index].bytes;
        // Offset and size are clamped to the file. For a 10-byte file, offset 8 and size 4096 give
        // from 8 and count 2; an offset past the end gives an empty reply.
        const std::size_t from = std::min<std::size_t>(read.offset, bytes.size());
        const std::size_t count = std::min<std::size_t>(read.size, bytes.size() - from);
        Reply(in.unique, 0, bytes.data() + from, count);
        return;
    }
    // Nothing is held per open file, so flush and release simply succeed.
    case FUSE_FLUSH:
    case FUSE_RELEASE:
        Reply(in.unique, 0);
        return;
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
        return;  // never answered
    default:
        // Operations not handled here, writes among them, get ENOSYS.
        Reply(in.unique, ENOSYS);
        return;
    }
}

}  // namespace velmora::test
