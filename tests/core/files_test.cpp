/*
 * Tests the course file helpers: case-insensitive path lookup, folder creation that reuses folders
 * of any case, byte-exact reads, and the safe write that builds a temporary file beside the target
 * and renames it over the target. Fakes derived from SafeWriteCalls replace single system calls to
 * inject an errno failure, EINTR interruptions or short writes. After each write the tests check
 * the target's bytes and mode and that no temporary file is left in the folder. The SafeFileWriter
 * tests follow its Open, Append, Commit order, and the last tests cover failure message text,
 * English error text, ReplaceFile, FolderName and the cursor restore of CMouseCursor.
 */
#include "core/Files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <set>
#include <string>

#include "core/Course.h"
#include "core/MouseCursor.h"
#include "tests/support/Fakes.h"
#include "tests/support/InterruptingFileSystem.h"
#include "tests/support/SystemConditions.h"

using namespace velmora;
using velmora::test::ReadBytes;
using velmora::test::TempDir;
using velmora::test::WriteBytes;

namespace {

// Lists the bare names directly inside folder as a set, so a test can compare a folder's whole
// content, including any leftover temporary file, whatever the listing order; directory_iterator
// throws if the folder is missing.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// fs::status follows symlinks, so this gives the mode of the file a link points to.
fs::perms Perms(const fs::path& p) { return fs::status(p).permissions(); }

// Makes writes beyond a few bytes fail with EFBIG instead of killing the process.
class FileSizeLimit {
public:
    // The limits are saved first so the destructor can put them back, and SIGXFSZ is ignored
    // before the limit is lowered so no write can raise the signal in between; only rlim_cur
    // changes, and the hard limit stays as read.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the old handler, the reverse of the constructor, so no write
    // exceeds a lowered limit while the default handler is in force again.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    // Filled by getrlimit in the constructor and handed back whole in the destructor.
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace

// Each component of the given name is matched against the folder listing without regard to case.
TEST(ResolveNoCase, FindsExistingSpellingAndKeepsGivenOneForMissingParts) {
    TempDir dir;
    const fs::path base = dir.path();
    fs::create_directories(base / "sessiondata");
    WriteBytes(base / "Config.CSV", "x");
    WriteBytes(base / "sessiondata" / "L2401011200.csv", "x");

    EXPECT_EQ(ResolveNoCase(base, "Config.csv"), base / "Config.CSV");
    EXPECT_EQ(ResolveNoCase(base, "config.csv"), base / "Config.CSV");
    EXPECT_EQ(ResolveNoCase(base, "SessionData"), base / "sessiondata");
    EXPECT_EQ(ResolveNoCase(base, "SessionData/l2401011200.CSV"),
              base / "sessiondata" / "L2401011200.csv");
    // Once a component is not found ("Missing"), it and every component after it keep the given
    // spelling.
    EXPECT_EQ(ResolveNoCase(base, "SessionData/Missing/x.csv"),
              base / "sessiondata" / "Missing" / "x.csv");
    // A top-level name with no match comes back as given, so callers can create a file under it.
    EXPECT_EQ(ResolveNoCase(base, "RemoteID.csv"), base / "RemoteID.csv");

    // An exact spelling wins over another case of the same name.
    WriteBytes(base / "config.csv", "y");
    EXPECT_EQ(ResolveNoCase(base, "config.csv"), base / "config.csv");
    // The lookup chooses between two entries that differ only in case by exact spelling, in both
    // directions.
    EXPECT_EQ(ResolveNoCase(base, "Config.CSV"), base / "Config.CSV");
}

// CourseFile resolves a relative name below CoursePath with the same case-insensitive matching.
TEST(ResolveNoCase, CourseFileAndWholePaths) {
    TempDir dir;
    const fs::path base = dir.path();
    fs::create_directories(base / "CLASSES" / "Bio101" / "Images");
    WriteBytes(base / "CLASSES" / "Bio101" / "RemoteID.CSV", "");

    Course course;
    course.CoursePath = base / "CLASSES" / "Bio101";
    EXPECT_EQ(course.CourseFile("remoteid.csv"), base / "CLASSES" / "Bio101" / "RemoteID.CSV");
    // "images" finds the existing Images folder, while the missing a.jpg keeps the given spelling.
    EXPECT_EQ(course.CourseFile("images/a.jpg"), base / "CLASSES" / "Bio101" / "Images" / "a.jpg");

    // ResolveExisting matches every component of a whole path below the exactly spelt base.
    EXPECT_EQ(ResolveExisting(base / "Classes" / "bio101" / "remoteid.csv"),
              base / "CLASSES" / "Bio101" / "RemoteID.CSV");
    // An empty file counts; a folder and a missing file do not.
    EXPECT_TRUE(FileExists(base / "classes" / "BIO101" / "RemoteID.csv"));
    EXPECT_FALSE(FileExists(base / "Classes" / "Bio101" / "Images"));
    EXPECT_FALSE(FileExists(base / "Classes" / "Bio101" / "Config.csv"));
    // An empty path is not a file.
    EXPECT_FALSE(FileExists(fs::path()));
}

// EnsureFolder must create only the missing levels and must never add a second folder that differs
// in case.
TEST(EnsureFolder, ReusesFoldersOfAnotherCaseAtEveryLevel) {
    TempDir dir;
    const fs::path base = dir.path();
    fs::create_directories(base / "classes" / "Bio101");

    EXPECT_TRUE(EnsureFolder(base / "Classes" / "BIO101" / "Images" / "Q"));
    // "Classes" was matched to "classes", so no second top-level folder appeared.
    EXPECT_EQ(Names(base), std::set<std::string>{"classes"});
    EXPECT_EQ(Names(base / "classes"), std::set<std::string>{"Bio101"});
    EXPECT_TRUE(fs::is_directory(base / "classes" / "Bio101" / "Images" / "Q"));
    // A second call over folders that all exist returns true and adds nothing.
    EXPECT_TRUE(EnsureFolder(base / "classes" / "bio101" / "images"));
    EXPECT_EQ(Names(base / "classes" / "Bio101"), std::set<std::string>{"Images"});

    // A file standing where a folder should be.
    WriteBytes(base / "Reports", "not a folder");
    // "reports" matches the file Reports, so false comes back rather than a folder named reports
    // beside it.
    EXPECT_FALSE(EnsureFolder(base / "reports" / "x"));
}

TEST(ReadFileBytes, KeepsEveryByte) {
    TempDir dir;
    // The explicit length of 10 keeps the embedded NUL and the byte after it; CR, LF and CRLF line
    // ends must all come back unchanged.
    const std::string bytes("a\r\nb\nc\rd\0\xE9", 10);
    WriteBytes(dir.path() / "f.csv", bytes);
    EXPECT_EQ(ReadFileBytes(dir.path(), dir.path() / "f.csv", 1024), bytes);
    EXPECT_EQ(ReadFileBytes(dir.path(), dir.path() / "missing.csv", 1024), std::nullopt);
    // A folder given as the file yields nullopt, as a missing file does.
    EXPECT_EQ(ReadFileBytes(dir.path(), dir.path(), 1024), std::nullopt);
}

// On a network drive a signal may interrupt the opening or a read of a course file before it
// did anything: the call is made again and the file is read whole.
TEST(ReadFileChecked, AnOpenOrAReadInterruptedByASignalIsMadeAgain) {
    // Mounting the fake drive needs root and FUSE, so either lack skips the test instead of
    // failing it.
    if (!test::IsRoot()) GTEST_SKIP() << "needs root to mount a file system";
    TempDir dir;
    const fs::path course = dir.path() / "course";
    const std::string session = "Session,Week 3\r\nQ1,A,B\r\n";
    test::InterruptingFileSystem drive(course, {{"L2401011200.csv", session}}, 2);
    if (!drive.mounted()) GTEST_SKIP() << "no FUSE file system can be mounted here";

    // 1 << 20 is 1048576, far above the size of the session text.
    const FileContent content = ReadFileChecked(course, course / "L2401011200.csv", 1 << 20);
    EXPECT_EQ(content.status, ReadStatus::Ok);
    EXPECT_EQ(content.bytes, session);
    // The drive counts interruptions, and two of each prove the open and the read were each
    // retried past both.
    EXPECT_EQ(drive.interruptedOpens(), 2);
    EXPECT_EQ(drive.interruptedReads(), 2);
}

TEST(WriteFileSafely, CreatesOrReplacesAndKeepsNameAndMode) {
    TempDir dir;
    const fs::path base = dir.path();

    EXPECT_EQ(WriteFileSafely(base, base / "New.csv", "one\r\ntwo"), WriteStatus::Ok);
    EXPECT_EQ(ReadBytes(base / "New.csv"), "one\r\ntwo");

    WriteBytes(base / "Config.CSV", "old content that is longer");
    fs::permissions(base / "Config.CSV", fs::perms(0640));
    // The lowercase name writes into the existing Config.CSV, keeping both its spelling and its
    // 0640 mode, although the bytes went through a new file.
    EXPECT_EQ(WriteFileSafely(base, base / "config.csv", "new"), WriteStatus::Ok);
    EXPECT_EQ(ReadBytes(base / "Config.CSV"), "new");
    EXPECT_EQ(Perms(base / "Config.CSV"), fs::perms(0640));

    // Folders of another case are found as well; an empty content empties the file.
    fs::create_directories(base / "sessiondata");
    WriteBytes(base / "sessiondata" / "L1.csv", "x");
    EXPECT_EQ(WriteFileSafely(base, base / "SessionData" / "L1.csv", ""), WriteStatus::Ok);
    EXPECT_EQ(ReadBytes(base / "sessiondata" / "L1.csv"), "");

    // Only the three expected entries remain: no temporary file and no second spelling of any
    // name.
    EXPECT_EQ(Names(base), (std::set<std::string>{"Config.CSV", "New.csv", "sessiondata"}));
    EXPECT_EQ(Names(base / "sessiondata"), std::set<std::string>{"L1.csv"});
}

TEST(WriteFileSafely, FailureMidwayLeavesOldFileWhole) {
    TempDir dir;
    const fs::path target = dir.path() / "RemoteID.csv";
    WriteBytes(target, "#1,A\r\n#2,B");
    // 64 KiB of content against a 4096-byte limit makes a write to the temporary file fail with
    // EFBIG.
    const std::string big(64 * 1024, 'x');
    WriteStatus status;
    {
        // The limit lives only inside this block, so the checks below read files with the normal
        // limit back.
        FileSizeLimit limit(4096);
        status = WriteFileSafely(dir.path(), target, big);
    }
    EXPECT_EQ(status, WriteStatus::Failed);
    EXPECT_EQ(WriteFailureReason(status), "Reason: file too large.");
    EXPECT_EQ(ReadBytes(target), "#1,A\r\n#2,B");
    // The temporary file that hit the limit has been removed.
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"RemoteID.csv"});
}

TEST(WriteFileSafely, ReadOnlyTargetIsRefusedUntouched) {
    TempDir dir;
    const fs::path target = dir.path() / "L2401011200.csv";
    WriteBytes(target, "old");
    fs::permissions(target, fs::perms(0444));
    // Refused also when the process could write anyway (as root).
    const WriteStatus status = WriteFileSafely(dir.path(), dir.path() / "l2401011200.CSV", "new");
    EXPECT_EQ(status, WriteStatus::ReadOnly);
    EXPECT_EQ(WriteFailureReason(status), "Reason: the file is read-only.");
    EXPECT_EQ(ReadBytes(target), "old");
    // The mode stays 0444; the refusal does not lift the write protection.
    EXPECT_EQ(Perms(target), fs::perms(0444));
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"L2401011200.csv"});
}

TEST(WriteFileSafely, MissingFolderOrFolderTargetFails) {
    TempDir dir;
    const WriteStatus missing = WriteFileSafely(dir.path(), dir.path() / "NoSuch" / "x.csv", "x");
    EXPECT_EQ(missing, WriteStatus::Failed);
    EXPECT_EQ(WriteFailureReason(missing), "Reason: no such file or directory.");
    // Unlike EnsureFolder, the safe write does not create a missing folder.
    EXPECT_FALSE(fs::exists(dir.path() / "NoSuch"));
    fs::create_directory(dir.path() / "Images");
    // "images" resolves to the existing folder Images, which is refused as a target and left in
    // place.
    const WriteStatus folder = WriteFileSafely(dir.path(), dir.path() / "images", "x");
    EXPECT_EQ(folder, WriteStatus::Failed);
    EXPECT_EQ(WriteFailureReason(folder), "Reason: is a directory.");
    EXPECT_TRUE(fs::is_directory(dir.path() / "Images"));
}

namespace {

// The safe replace's system calls with one of them failing, as a full disk, a read-only file
// system or a refused rename would make it fail, or as a signal interrupts it.
class FailingCall : public SafeWriteCalls {
public:
    // SCOPED_TRACE in the tests below prints these values as integers, in this order from 0.
    enum Call { OnAccess, OnCreate, OnWrite, OnSetMode, OnSync, OnClose, OnRename };
    // The first `times` calls of that kind fail (every one when times is negative).
    FailingCall(Call call, int error, int times = -1) : call_(call), error_(error), times_(times) {}

    // Every override asks Fails first, so each call of the chosen kind is counted whether it fails
    // or passes through to the real call.
    int AccessForWrite(int folder, const char* name) override {
        return Fails(OnAccess) ? Fail() : SafeWriteCalls::AccessForWrite(folder, name);
    }
    int CreateNew(int folder, const char* name) override {
        return Fails(OnCreate) ? Fail() : SafeWriteCalls::CreateNew(folder, name);
    }
    long Write(int fd, const char* data, std::size_t size) override {
        return Fails(OnWrite) ? Fail() : SafeWriteCalls::Write(fd, data, size);
    }
    int SetMode(int fd, unsigned mode) override {
        return Fails(OnSetMode) ? Fail() : SafeWriteCalls::SetMode(fd, mode);
    }
    int Sync(int fd) override { return Fails(OnSync) ? Fail() : SafeWriteCalls::Sync(fd); }
    int Close(int fd) override {
        const int closed = SafeWriteCalls::Close(fd);  // the descriptor goes in any case
        return Fails(OnClose) ? Fail() : closed;
    }
    int Rename(int folder, const char* from, const char* to) override {
        return Fails(OnRename) ? Fail() : SafeWriteCalls::Rename(folder, from, to);
    }
    // Counts failed and passed calls of the chosen kind: with times 2, calls one and two fail and
    // call three passes, so made ends at 3.
    int made = 0;  // calls of the failing kind made

private:
    bool Fails(Call call) {
        if (call != call_) return false;
        ++made;
        // A negative times fails every call; otherwise only the first times calls fail.
        return times_ < 0 || made <= times_;
    }
    // Follows the POSIX convention of setting errno and returning -1, which the code under test
    // reads to build its status.
    int Fail() const {
        errno = error_;
        return -1;
    }
    Call call_;
    int error_;
    int times_;
};

}  // namespace

TEST(WriteFileSafely, AFailingSystemCallIsTheWritesFailureWithItsReason) {
    struct Case {
        FailingCall::Call call;
        int error;
        WriteStatus::Kind kind;
        const char* reason;
    };
    // Only an access failure maps to ReadOnly; a failure of any later call is Failed, and each
    // case keeps the errno it was given.
    const Case cases[] = {
        {FailingCall::OnAccess, EROFS, WriteStatus::ReadOnly, "Reason: read-only file system."},
        {FailingCall::OnAccess, EPERM, WriteStatus::ReadOnly, "Reason: operation not permitted."},
        {FailingCall::OnCreate, EACCES, WriteStatus::Failed, "Reason: permission denied."},
        {FailingCall::OnCreate, EDQUOT, WriteStatus::Failed, "Reason: disk quota exceeded."},
        {FailingCall::OnWrite, ENOSPC, WriteStatus::Failed, "Reason: no space left on device."},
        {FailingCall::OnSetMode, EPERM, WriteStatus::Failed, "Reason: operation not permitted."},
        {FailingCall::OnSync, EIO, WriteStatus::Failed, "Reason: input/output error."},
        {FailingCall::OnClose, ENOSPC, WriteStatus::Failed, "Reason: no space left on device."},
        {FailingCall::OnRename, EBUSY, WriteStatus::Failed, "Reason: device or resource busy."},
        {FailingCall::OnRename, EROFS, WriteStatus::Failed, "Reason: read-only file system."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        SCOPED_TRACE(static_cast<int>(c.call));
        TempDir dir;
        const fs::path target = dir.path() / "L2401011200.csv";
        WriteBytes(target, "old session");
        FailingCall calls(c.call, c.error);

        // The fake is passed in place of the real system calls for this one write.
        const WriteStatus status = WriteFileSafely(dir.path(), target, "new session, longer", calls);
        EXPECT_EQ(status, c.kind);
        // The status keeps the errno of the failed call, and WriteFailureText turns it into the
        // reason line after a CRLF.
        EXPECT_EQ(status.error(), c.error);
        EXPECT_EQ(WriteFailureText("Unable to store changes.", status), std::string("Unable to store changes.\r\n") + c.reason);
        // The old file is whole and no temporary file stays beside it.
        EXPECT_EQ(ReadBytes(target), "old session");
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"L2401011200.csv"});
    }
}

// A signal may interrupt any call of the write (on a network drive above all). A call that did
// nothing is made again, so the file is whole; close is never repeated, as the system has closed
// the file already and the synced bytes are on the disk; a rename is not repeated either.
TEST(WriteFileSafely, ACallInterruptedByASignalIsMadeAgainAndTheFileIsWhole) {
    struct Case {
        FailingCall::Call call;
        int interrupted;  // how many times in a row
        WriteStatus::Kind kind;
        int made;  // calls of that kind in all
    };
    // With two interruptions the third call succeeds, so made is 3; close counts as done when
    // interrupted and is made once; an interrupted rename fails the write after a single call.
    const Case cases[] = {
        {FailingCall::OnAccess, 2, WriteStatus::Ok, 3},
        {FailingCall::OnCreate, 2, WriteStatus::Ok, 3},
        {FailingCall::OnWrite, 2, WriteStatus::Ok, 3},
        {FailingCall::OnSetMode, 2, WriteStatus::Ok, 3},
        {FailingCall::OnSync, 2, WriteStatus::Ok, 3},
        {FailingCall::OnClose, 1, WriteStatus::Ok, 1},
        {FailingCall::OnRename, 1, WriteStatus::Failed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.call));
        TempDir dir;
        const fs::path target = dir.path() / "L2401011200.csv";
        WriteBytes(target, "old session");
        // The old mode is set so the test can check that the replacement file takes it over.
        fs::permissions(target, fs::perms(0640));
        FailingCall calls(c.call, EINTR, c.interrupted);

        const WriteStatus status =
            WriteFileSafely(dir.path(), target, "new session, longer", calls);
        EXPECT_EQ(status, c.kind);
        EXPECT_EQ(calls.made, c.made);
        EXPECT_EQ(ReadBytes(target),
                  c.kind == WriteStatus::Ok ? "new session, longer" : "old session");
        EXPECT_EQ(Perms(target), fs::perms(0640));
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"L2401011200.csv"});
        if (c.kind != WriteStatus::Ok) {
            EXPECT_EQ(WriteFailureReason(status), "Reason: interrupted system call.");
        }
    }
}

namespace {

// Takes at most three bytes a call, and every other call is interrupted before it writes
// anything, as writes to a slow device may go.
class PiecemealWrites : public SafeWriteCalls {
public:
    // Odd calls fail with EINTR before writing anything; even calls pass at most three bytes, so
    // the writer has to both retry and continue after a short write.
    long Write(int fd, const char* data, std::size_t size) override {
        if (++writes % 2 == 1) {
            errno = EINTR;
            return -1;
        }
        // The real write returns the count actually written, which the writer must add to its
        // position.
        return SafeWriteCalls::Write(fd, data, std::min<std::size_t>(size, 3));
    }
    int writes = 0;
};

}  // namespace

TEST(SafeFileWriter, WritesThatTakePartOfTheBytesOrAreInterruptedGiveTheWholeFile) {
    TempDir dir;
    const fs::path target = dir.path() / "Reports" / "SessionDetail_1.html";
    fs::create_directories(target.parent_path());
    PiecemealWrites calls;
    SafeFileWriter writer(calls);

    ASSERT_EQ(writer.Open(dir.path(), target), WriteStatus::Ok);
    EXPECT_TRUE(writer.Append("<html>\r\n"));
    EXPECT_TRUE(writer.Append("<table></table>\r\n"));
    EXPECT_EQ(writer.Commit(), WriteStatus::Ok);
    EXPECT_EQ(ReadBytes(target), "<html>\r\n<table></table>\r\n");
    // Each Append is written on its own: 8 bytes take 3 writes and 17 bytes take 6, so 9 writes
    // succeed, each after one interrupted call, giving 18.
    EXPECT_EQ(calls.writes, 2 * 9);  // 25 bytes, three at a time
}

namespace {

// Lets the first `good` writes through and fails every one after them.
class FailingLaterWrite : public SafeWriteCalls {
public:
    FailingLaterWrite(int good, int error) : good_(good), error_(error) {}
    // The counter rises before the check, so failed calls are counted too.
    long Write(int fd, const char* data, std::size_t size) override {
        ++writes;
        if (writes > good_) {
            errno = error_;
            return -1;
        }
        return SafeWriteCalls::Write(fd, data, size);
    }
    int writes = 0;

private:
    int good_;
    int error_;
};

}  // namespace

TEST(SafeFileWriter, AWriteFailingPartWayLeavesTheOldFileWholeAndStopsTheWriting) {
    TempDir dir;
    const fs::path target = dir.path() / "Reports" / "SessionDetail_1.html";
    fs::create_directories(target.parent_path());
    WriteBytes(target, "old page");
    // Each Append here issues one write, so the third Append is the first to fail.
    FailingLaterWrite calls(2, ENOSPC);
    SafeFileWriter writer(calls);

    ASSERT_EQ(writer.Open(dir.path(), target), WriteStatus::Ok);
    EXPECT_TRUE(writer.Append("<html>\r\n"));
    EXPECT_TRUE(writer.Append("<table>\r\n"));
    // While writing, the temporary file sits beside the old page in the same folder.
    EXPECT_EQ(Names(target.parent_path()).size(), 2u);  // the page and the temporary file
    EXPECT_FALSE(writer.Append("<tr>\r\n"));
    // Nothing more reaches the disk once a write has failed; the first failure is the result.
    EXPECT_FALSE(writer.Append("</html>\r\n"));
    // Three writes prove the Append after the failure reached no system call.
    EXPECT_EQ(calls.writes, 3);
    // The temporary file is removed as soon as the write fails, before Commit is called.
    EXPECT_EQ(Names(target.parent_path()), std::set<std::string>{"SessionDetail_1.html"});
    const WriteStatus status = writer.Commit();
    EXPECT_EQ(status, WriteStatus::Failed);
    // Commit reports the first failure with its ENOSPC.
    EXPECT_EQ(status.error(), ENOSPC);
    EXPECT_EQ(ReadBytes(target), "old page");
    EXPECT_EQ(Names(target.parent_path()), std::set<std::string>{"SessionDetail_1.html"});

    // A writer opened afresh replaces the page.
    SafeFileWriter again;
    ASSERT_EQ(again.Open(dir.path(), target), WriteStatus::Ok);
    EXPECT_TRUE(again.Append("new "));
    EXPECT_TRUE(again.Append("page"));
    EXPECT_EQ(again.Commit(), WriteStatus::Ok);
    EXPECT_EQ(ReadBytes(target), "new page");
    // After a commit the writer reports Failed, and Append is refused so the committed file cannot
    // grow.
    EXPECT_EQ(again.Status(), WriteStatus::Failed);  // committed: nothing more goes to the file
    EXPECT_FALSE(again.Append("more"));
    EXPECT_EQ(ReadBytes(target), "new page");
}

TEST(SafeFileWriter, AWriterLeftUncommittedOrOpenedAgainRemovesItsTemporaryFile) {
    TempDir dir;
    const fs::path target = dir.path() / "Student Voting Data.html";
    WriteBytes(target, "old page");
    {
        SafeFileWriter writer;
        ASSERT_EQ(writer.Open(dir.path(), target), WriteStatus::Ok);
        EXPECT_TRUE(writer.Append("half a page"));
    }  // gone without a commit (the run stopped while the page was built)
    EXPECT_EQ(ReadBytes(target), "old page");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"Student Voting Data.html"});

    SafeFileWriter writer;
    ASSERT_EQ(writer.Open(dir.path(), target), WriteStatus::Ok);
    EXPECT_TRUE(writer.Append("half a page"));
    const fs::path other = dir.path() / "Term_Session Summary and Review.html";
    // Opening again for another target drops the first target's temporary file and leaves the
    // first target as it was.
    ASSERT_EQ(writer.Open(dir.path(), other), WriteStatus::Ok);
    EXPECT_TRUE(writer.Append("term"));
    EXPECT_EQ(writer.Commit(), WriteStatus::Ok);
    EXPECT_EQ(ReadBytes(target), "old page");
    EXPECT_EQ(ReadBytes(other), "term");
    EXPECT_EQ(Names(dir.path()),
              (std::set<std::string>{"Student Voting Data.html", "Term_Session Summary and Review.html"}));
}

TEST(SafeFileWriter, ATargetRefusedAtOpenTakesNoBytesAndCommitGivesTheRefusal) {
    TempDir dir;
    TempDir elsewhere;
    WriteBytes(elsewhere.path() / "page.html", "outside");
    // A symlink inside the course folder that points into another folder.
    fs::create_symlink(elsewhere.path() / "page.html", dir.path() / "SessionSummary_1.html");
    WriteBytes(dir.path() / "StudentTermReport.html", "read-only page");
    fs::permissions(dir.path() / "StudentTermReport.html", fs::perms(0444));

    const struct {
        const char* name;
        WriteStatus::Kind kind;
    } cases[] = {{"SessionSummary_1.html", WriteStatus::Outside},
                 {"StudentTermReport.html", WriteStatus::ReadOnly},
                 {"NoSuch/SessionDetail_1.html", WriteStatus::Failed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SafeFileWriter writer;
        // Open returns the refusal at once; then Append takes nothing and Commit repeats that
        // refusal.
        EXPECT_EQ(writer.Open(dir.path(), dir.path() / c.name), c.kind);
        EXPECT_FALSE(writer.Append("new page"));
        EXPECT_EQ(writer.Commit(), c.kind);
    }
    EXPECT_EQ(ReadBytes(elsewhere.path() / "page.html"), "outside");
    EXPECT_EQ(ReadBytes(dir.path() / "StudentTermReport.html"), "read-only page");
    // Neither target changed, the symlink is still there, and no temporary file was made.
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"SessionSummary_1.html", "StudentTermReport.html"}));
}

TEST(WriteFailureText, SaysWhyOnlyWhenAReasonIsKnown) {
    const std::string message = "Unable to write remote id file x new registrations not stored.";
    EXPECT_EQ(WriteFailureText(message, WriteStatus::Outside),
              message + "\r\nThe file is a link to a place outside the course folder; Velmora writes only "
                        "inside the course folder.");
    EXPECT_EQ(WriteFailureText(message, WriteStatus::ReadOnly), message + "\r\nReason: the file is read-only.");
    // A known errno gives its own reason in place of the generic read-only text.
    EXPECT_EQ(WriteFailureText(message, {WriteStatus::ReadOnly, EACCES}), message + "\r\nReason: permission denied.");
    // Failed without an errno and Ok add no reason, so the message stands alone.
    EXPECT_EQ(WriteFailureText(message, WriteStatus::Failed), message);
    EXPECT_EQ(WriteFailureText(message, WriteStatus::Ok), message);
}

// The reasons of the message boxes are the system's English words also where the user's language
// is another (the window system sets the user's locale at start).
TEST(SystemErrorText, SpeaksEnglishWhateverTheUsersLanguage) {
    // The text is copied because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale here";
    const std::string text = SystemErrorText(EACCES);
    const std::string reason = SystemReasonText(ENOSPC);
    // The locale goes back before the checks, so no later test runs under German.
    std::setlocale(LC_ALL, saved.c_str());
    // SystemErrorText keeps the capitalised system wording, while SystemReasonText lowers it for
    // use after "Reason: ".
    EXPECT_EQ(text, "Permission denied");
    EXPECT_EQ(reason, "no space left on device");
}

TEST(ReplaceFile, MovesOverAFileOfAnyCase) {
    TempDir dir;
    const fs::path base = dir.path();
    fs::create_directories(base / "SessionData");
    fs::create_directories(base / "Images");
    WriteBytes(base / "SessionData" / "L1_Q1.jpg", "new");
    WriteBytes(base / "Images" / "L1_Q1.JPG", "old");

    // "images" resolves to Images and the existing L1_Q1.JPG is replaced, leaving one entry spelt
    // as given.
    EXPECT_TRUE(ReplaceFile(base, base / "SessionData" / "L1_Q1.jpg", base / "images" / "L1_Q1.jpg"));
    EXPECT_EQ(Names(base / "Images"), std::set<std::string>{"L1_Q1.jpg"});
    EXPECT_EQ(ReadBytes(base / "Images" / "L1_Q1.jpg"), "new");
    // The source has been moved, not copied.
    EXPECT_TRUE(Names(base / "SessionData").empty());

    // A missing source moves nothing and deletes nothing.
    EXPECT_FALSE(ReplaceFile(base, base / "SessionData" / "L1_Q1.jpg", base / "Images" / "L1_Q1.jpg"));
    EXPECT_EQ(ReadBytes(base / "Images" / "L1_Q1.jpg"), "new");
}

TEST(FolderName, LastComponent) {
    EXPECT_EQ(FolderName("/home/x/Classes/Bio 101"), "Bio 101");
    // A trailing separator is ignored.
    EXPECT_EQ(FolderName("/home/x/Classes/Bio101/"), "Bio101");
    EXPECT_EQ(FolderName("Course"), "Course");
}

namespace {

class RecordingCursor : public CursorControl {
public:
    // The fake starts at Hand, so a test can tell a restore from the shape it set.
    CursorShape Current() const override { return current; }
    void Set(CursorShape shape) override { current = shape; }
    CursorShape current = CursorShape::Hand;
};

}  // namespace

TEST(MouseCursor, RestoresThePointerInForceBeforeTheFirstSet) {
    RecordingCursor cursor;
    {
        CMouseCursor busy(&cursor);
        busy.SetCursor(CursorShape::Busy);
        // A second SetCursor does not overwrite the shape remembered by the first, which is still
        // Hand.
        busy.SetCursor(CursorShape::Busy);
        EXPECT_EQ(cursor.current, CursorShape::Busy);
    }
    EXPECT_EQ(cursor.current, CursorShape::Hand);
    {
        CMouseCursor unused(&cursor);
        // The shape changes without any SetCursor through this object, so the destructor has
        // nothing to put back.
        cursor.current = CursorShape::Arrow;
    }
    EXPECT_EQ(cursor.current, CursorShape::Arrow);  // nothing remembered, nothing restored
}
