// A course folder on a shared drive, where anyone with write access can leave anything in it:
// links out of the course, pipes, huge files, files of other users, leftovers of a killed write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <string>

#include "cms/CourseSystemTable.h"
#include "cms/WebCt.h"
#include "core/Config.h"
#include "core/Files.h"
#include "core/Gradebook.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "core/SessionFile.h"
#include "core/SessionImages.h"
#include "core/Startup.h"
#include "scoring/QuestionImages.h"
#include "tests/support/Fakes.h"
#include "tests/support/SystemConditions.h"
#include "tests/support/Watchdog.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::AsNobody;
using test::IsRoot;
using test::kCannotDropPrivileges;
using test::ReadBytes;
using test::TempDir;
using test::TestCourse;
using test::WriteBytes;

// A one-question session in which remote R1 answers A for 2 points.
const std::string kSession =
    "Scoring,  Performance = -1 , Participation = 0 , Min Reply = 1 , Min Correct = 0 ,\"S\"\r\n"
    "Question, , ,\"Q1\" ,Score   ,  Final Answer Time, Number of Attempts, First Response,  "
    "Time \r\n"
    "Start Time, ,  ,10:00,, , , ,\r\n"
    "Stop Time, , ,10:01,, , , ,\r\n"
    "Correct Answer, , ,1,, , , ,\r\n"
    "Response A,    ,   , 1 , 2 ,, , , ,\r\n"
    "Response B,    ,   , 0 , 0 ,, , , ,\r\n"
    "Response C,    ,   , 0 , 0 ,, , , ,\r\n"
    "Response D,    ,   , 0 , 0 ,, , , ,\r\n"
    "Response E,    ,   , 0 , 0 ,, , , ,\r\n"
    "#R1,\"S1\", 2 ,A , 2 , 1 , 1 ,A , 1 , ";

TEST(SharedFolder, LinksOutOfTheCourseAreNeitherReadNorWrittenThrough) {
    TempDir outside;
    WriteBytes(outside.path() / "settings.csv", "\"CMS\" ,\"Moodle\" ,\"\"\r\n");
    WriteBytes(outside.path() / "session.csv", kSession);

    TestCourse tc;
    Course& c = tc.course;
    tc.WriteFile("SessionData/Keep.txt", "");
    fs::create_symlink(outside.path() / "settings.csv", tc.dir.path() / "SessionData" / "Config.csv");
    const fs::path linked = tc.dir.path() / "SessionData" / "L2401081000.csv";
    fs::create_symlink(outside.path() / "session.csv", linked);
    // A link that stays inside the course keeps working.
    tc.WriteFile("Archive/L2401091000.csv", kSession);
    fs::create_symlink("../Archive/L2401091000.csv",
                       tc.dir.path() / "SessionData" / "L2401091000.csv");

    // Read as missing: no setting from outside, no column for the session outside.
    ReadConfigFile(c);
    EXPECT_EQ(c.ConfigParamCount, 0);
    EXPECT_FALSE(c.ConfigUnreadable);
    SetConfigValue(c, "velmora.exe.rev", "233");
    EXPECT_FALSE(WriteConfigFile(c));
    EXPECT_EQ(ReadBytes(outside.path() / "settings.csv"), "\"CMS\" ,\"Moodle\" ,\"\"\r\n");

    LoadSessionData(c);
    ASSERT_EQ(c.SessionCount, 1);
    EXPECT_EQ(c.SessionFiles[1], "L2401091000.csv");
    EXPECT_TRUE(tc.messages.shown.empty());

    // Written through the link inside; never through the one out.
    EXPECT_TRUE(UpdateLectures(c, LectureUpdate::RewriteOnly().WithoutReload()));
    EXPECT_TRUE(fs::is_symlink(tc.dir.path() / "SessionData" / "L2401091000.csv"));
    EXPECT_NE(ReadBytes(tc.dir.path() / "Archive" / "L2401091000.csv"), kSession);  // rewritten
    tc.messages.shown.clear();
    EXPECT_FALSE(SaveSessionFile(c, linked, "", "", false));
    EXPECT_EQ(ReadBytes(outside.path() / "session.csv"), kSession);
    ASSERT_EQ(tc.messages.shown.size(), 1u);
    EXPECT_EQ(tc.messages.shown[0].text,
              "Unable to store changes to file " + linked.string() +
                  " Changes not saved!\r\nThe file is a link to a place outside the course "
                  "folder; Velmora writes only inside the course folder.");

    // Nothing is left beside the files outside.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 2);
}

// A co-user links course files to the instructor's private files elsewhere: none is read, so
// nothing of them reaches a file the co-user may read. Each reads as missing; the same links to
// files inside the course still work.
TEST(SharedFolder, CourseFilesLinkedOutOfTheCourseAreNotRead) {
    TempDir outside;
    const std::string privateLines = "Secret,Sam,S999\r\nHidden,Hal,S998\r\n";
    const fs::path secret = outside.path() / "grades-private.txt";
    WriteBytes(secret, privateLines);
    ::chmod(secret.c_str(), 0600);
    WriteBytes(outside.path() / "pictures" / "L2401081000_Q1.jpg", "private picture");

    struct Case {
        const char* name;
        const char* link;  // in the course; to a file, or for the image to a folder of pictures
        std::function<bool(Course&)> wasRead;  // whether anything of the file came in
    };
    const Case cases[] = {
        {"roster", "Roster.Txt",
         [](Course& c) {
             LoadGeneralRoster(c, c.CourseFile("Roster.Txt"));
             return c.RosterIDCount != 0;
         }},
        {"registrations", "SessionData/RemoteID.csv",
         [](Course& c) {
             LoadRemoteIDFile(c, c.CourseFile("SessionData/RemoteID.csv"));
             return c.RegistrationCount != 0;
         }},
        {"course-system download", "class.txt",
         [](Course& c) {
             SelectCourseSystem(c, "WEB CT V");
             return c.RosterIDCount != 0;
         }},
        {"image (its folder linked)", "Images",
         [](Course& c) {
             return ReadQuestionImage(c, QuestionImageFile(c, "L2401081000.csv", 1, QuestionImage::Screenshot))
                 .has_value();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool folder = std::string(c.link) == "Images";
        TestCourse linked;
        linked.WriteFile("SessionData/Keep.txt", "");
        fs::create_symlink(folder ? outside.path() / "pictures" : secret, linked.dir.path() / c.link);
        EXPECT_FALSE(c.wasRead(linked.course));
        EXPECT_EQ(linked.course.RosterCount, 0);

        // The same link to a copy inside the course is followed.
        TestCourse own;
        own.WriteFile("SessionData/Keep.txt", "");
        own.WriteFile("Shared/grades.txt", privateLines);
        own.WriteFile("Shared/pictures/L2401081000_Q1.jpg", "own picture");
        fs::create_symlink(folder ? own.dir.path() / "Shared" / "pictures" : own.dir.path() / "Shared" / "grades.txt",
                           own.dir.path() / c.link);
        EXPECT_TRUE(c.wasRead(own.course));
    }

    // A download linked out reads as missing: the system's own "roster not found" box, and an
    // export writes nothing of the private file into the upload file.
    TestCourse t;
    fs::create_symlink(secret, t.dir.path() / "class.txt");
    SelectCourseSystem(t.course, "WEB CT V");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].title, "WebCT Roster not found");
    ExportWebCt(t.course, UploadRequest{true, nullptr});
    EXPECT_FALSE(fs::exists(t.dir.path() / "UploadFile.csv"));
}

TEST(SharedFolder, ImagesFolderLinkedOutOfTheCourseLosesNoPicture) {
    TempDir outside;
    WriteBytes(outside.path() / "L2401081000_Q1.JPG", "theirs");

    TestCourse tc;
    tc.WriteFile("SessionData/L2401081000_Q1.jpg", "ours");
    fs::create_symlink(outside.path(), tc.dir.path() / "Images");

    MoveSessionImages(tc.course);
    EXPECT_EQ(ReadBytes(outside.path() / "L2401081000_Q1.JPG"), "theirs");
    EXPECT_FALSE(fs::exists(outside.path() / "L2401081000_Q1.jpg"));
    EXPECT_EQ(ReadBytes(tc.dir.path() / "SessionData" / "L2401081000_Q1.jpg"), "ours");
}

TEST(SharedFolder, ImagesOnAnotherFileSystemGetThePictureBeforeTheOldOneGoes) {
    TestCourse tc;
    tc.WriteFile("SessionData/L2401081000_Q1.jpg", "new picture");
    const fs::path images = tc.dir.path() / "Images";
    fs::create_directory(images);
    if (::mount("velmora-test", images.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no second file system can be mounted here";
    WriteBytes(images / "L2401081000_Q1.JPG", "old picture");

    MoveSessionImages(tc.course);
    const std::string moved = ReadBytes(images / "L2401081000_Q1.jpg");
    const bool oldGone = !fs::exists(images / "L2401081000_Q1.JPG");
    const bool sourceGone = !fs::exists(tc.dir.path() / "SessionData" / "L2401081000_Q1.jpg");
    ::umount(images.c_str());
    EXPECT_EQ(moved, "new picture");
    EXPECT_TRUE(oldGone);
    EXPECT_TRUE(sourceGone);
}

TEST(SharedFolder, PipesInPlaceOfCourseFilesReadAsMissing) {
    TestCourse tc;
    Course& c = tc.course;
    tc.WriteFile("SessionData/L2401081000.csv", kSession);
    for (const char* name : {"SessionData/Config.csv", "SessionData/RemoteID.csv", "Roster.Txt",
                             "SessionData/L2401091000.csv"})
        ASSERT_EQ(::mkfifo((tc.dir.path() / name).c_str(), 0644), 0) << name;

    {
        // A reader that opened a pipe would wait for a writer that never comes.
        test::Watchdog watchdog("reading the course with pipes in place of its files");
        ReadConfigFile(c);
        LoadRemoteIDFile(c, c.CourseFile("SessionData/RemoteID.csv"));
        LoadGeneralRoster(c, c.CourseFile("Roster.Txt"));
        LoadSessionData(c);
    }

    EXPECT_EQ(c.ConfigParamCount, 0);
    EXPECT_EQ(c.RegistrationCount, 0);
    EXPECT_EQ(c.StudentCount, 1);
    // Neither table stands for its file, so neither replaces it.
    EXPECT_FALSE(WriteConfigFile(c));
    EXPECT_FALSE(SaveRemoteIDFile(c, c.CourseFile("SessionData/RemoteID.csv")));
    EXPECT_TRUE(fs::is_fifo(tc.dir.path() / "SessionData" / "Config.csv"));
    EXPECT_TRUE(fs::is_fifo(tc.dir.path() / "SessionData" / "RemoteID.csv"));
}

TEST(SharedFolder, HugeFilesAreReportedOnceAndNeverRewritten) {
    TestCourse tc;
    Course& c = tc.course;
    const std::uintmax_t huge = 64ULL << 30;  // 64 GB, sparse
    tc.WriteFile("SessionData/L2401081000.csv", kSession);
    for (const char* name : {"SessionData/Config.csv", "SessionData/RemoteID.csv", "Roster.Txt",
                             "SessionData/L2401091000.csv"}) {
        tc.WriteFile(name, "");
        ASSERT_EQ(::truncate((tc.dir.path() / name).c_str(), static_cast<off_t>(huge)), 0);
    }

    for (int round = 0; round < 2; ++round) {
        ReadConfigFile(c);
        LoadRemoteIDFile(c, c.CourseFile("SessionData/RemoteID.csv"));
        LoadGeneralRoster(c, c.CourseFile("Roster.Txt"));
        LoadSessionData(c);
    }
    // One message for each file, whatever the number of reads.
    ASSERT_EQ(tc.messages.shown.size(), 4u);
    EXPECT_EQ(tc.messages.shown[0].text,
              TooLargeMessage(c.CourseFile("SessionData/Config.csv"), kMaxSettingsFileBytes));
    EXPECT_NE(tc.messages.shown[0].text.find("is larger than 4 MB"), std::string::npos);
    // The huge session holds no session that could be loaded, so it is no column either.
    EXPECT_EQ(c.SessionCount, 1);
    EXPECT_EQ(c.StudentCount, 1);

    tc.messages.shown.clear();
    EXPECT_FALSE(WriteConfigFile(c));
    EXPECT_FALSE(SaveRemoteIDFile(c, c.CourseFile("SessionData/RemoteID.csv")));
    EXPECT_TRUE(UpdateLectures(c, LectureUpdate::RewriteOnly().WithoutReload()));
    for (const char* name : {"SessionData/Config.csv", "SessionData/RemoteID.csv",
                             "SessionData/L2401091000.csv"})
        EXPECT_EQ(fs::file_size(tc.dir.path() / name), huge) << name;
}

TEST(SafeReplace, FileTheUserCouldNotWriteIsNotReplacedInAWritableFolder) {
    if (!IsRoot()) GTEST_SKIP() << "needs root to make a file of another user";
    TempDir dir;
    // A group- and world-writable course folder; the file belongs to someone else and keeps its
    // owner's write bit, but this user may not write it.
    fs::permissions(dir.path(), fs::perms(0777));
    const fs::path target = dir.path() / "Config.csv";
    WriteBytes(target, "theirs");
    fs::permissions(target, fs::perms(0644));

    const int result = AsNobody([&] {
        return WriteFileSafely(dir.path(), target, "mine") == WriteStatus::ReadOnly ? 0 : 1;
    });
    if (result == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as another user here";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(target), "theirs");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SafeReplace, RewriteKeepsTheFilesGroupAndMode) {
    if (!IsRoot()) GTEST_SKIP() << "needs root to give the file a group of its own";
    TempDir dir;
    const fs::path target = dir.path() / "RemoteID.csv";
    WriteBytes(target, "old");
    ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), 4242), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0664), 0);

    ASSERT_EQ(WriteFileSafely(dir.path(), target, "new"), WriteStatus::Ok);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, 4242u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(ReadBytes(target), "new");
}

TEST(SafeReplace, LeftoverTemporaryFilesGoAtStartUp) {
    TestCourse tc;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const char* leftovers[] = {".UploadFile.csv.tmp-0123456789ab",
                               "SessionData/.L2401081000.csv.tmp-00000000beef",
                               "Images/.L2401081000_Q1.jpg.tmp-abcdefabcdef",
                               "Reports/.SessionSummary_1.html.tmp-a1b2c3d4e5f6"};
    for (const char* name : leftovers) {
        tc.WriteFile(name, "partial");
        fs::last_write_time(tc.dir.path() / name, old);
    }
    // A young one may belong to a write under way; other names are not ours.
    tc.WriteFile("SessionData/.Config.csv.tmp-0123456789ab", "under way");
    tc.WriteFile("SessionData/.notes.tmp-xyz", "kept");
    fs::last_write_time(tc.dir.path() / "SessionData/.notes.tmp-xyz", old);

    EXPECT_EQ(RemoveLeftoverTempFiles(tc.course), 4);
    for (const char* name : leftovers) EXPECT_FALSE(fs::exists(tc.dir.path() / name)) << name;
    EXPECT_TRUE(fs::exists(tc.dir.path() / "SessionData/.Config.csv.tmp-0123456789ab"));
    EXPECT_TRUE(fs::exists(tc.dir.path() / "SessionData/.notes.tmp-xyz"));
}

}  // namespace
}  // namespace velmora
