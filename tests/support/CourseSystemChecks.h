#pragma once
// Checks every course system passes, from its fixture folder in tests/data: the roster read
// from CR LF and bare-LF downloads, the exact upload files of "Export All" and "Export
// Selected", the messages, the hand-off to the import tool, and an upload file that cannot be
// replaced. Each system's test file describes its system in a CourseSystemCase.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cms/CourseSystemFrame.h"
#include "cms/CourseSystemTable.h"
#include "core/Roster.h"
#include "core/Text.h"
#include "tests/support/Fakes.h"
#include "tests/support/GradebookFixture.h"
#include "tests/support/UiFakes.h"

namespace velmora::test {

using UploadWriter = void (*)(Course&, const UploadRequest&);

inline const std::string kManualLine =
    "Please see manual for more information or go to support@velmora.example for help.";

struct RosterStudent {
    std::string id;
    std::string first;
    std::string last;
};

// The three students of every fixture, in file order.
inline const std::vector<RosterStudent> kFixtureStudents = {
    {"asmith", "Ann", "Smith"}, {"cjones", "Cy", "Jones"}, {"blee", "Bob", "Lee"}};

struct CourseSystemCase {
    const char* code;      // the "CMS" setting
    const char* folder;    // fixture folder under tests/data
    const char* download;  // its name in the course folder (often in another case)
    const char* crlf;      // the download with CR LF line ends
    const char* lf;        // the same with bare line feeds
    bool direct;           // read straight into the roster, RosterIDs from index 0
    std::vector<RosterStudent> roster;  // the roster read, in index order
    UploadWriter writer;
    const char* upload;          // the upload file
    const char* exportAll;       // the expected upload files
    const char* exportSelected;  // (only the session "Quiz 1" ticked)
    const char* success;         // the box after writing
    const char* totalLabel;
    // Without the download.
    const char* notFoundTitle;
    std::string notFoundWithTool;
    std::string notFoundWithoutTool;
    const char* exportNotFoundTitle;  // the writer's first box (WebCT reads the file itself)
    const char* noStudents;
    // A download longer than the reader's table.
    const char* header;
    const char* lineFormat;  // %d stands for the student's number, twice
    int capacity;
};

inline std::string DataFile(const char* folder, const char* name) {
    return ReadBytes(std::filesystem::path(VELMORA_TEST_DATA) / folder / name);
}

inline std::string CaseFixture(const CourseSystemCase& c, const char* name) {
    return DataFile(c.folder, name);
}

// A course holding the system's download (CR LF form) and the small gradebook.
inline void PrepareExport(TestCourse& t, const CourseSystemCase& c) {
    t.WriteFile(c.download, CaseFixture(c, c.crlf));
    SetSmallGradebook(t.course);
}

inline void CheckRosterFromBothLineEnds(const CourseSystemCase& c) {
    for (const char* file : {c.crlf, c.lf}) {
        SCOPED_TRACE(file);
        TestCourse t;
        t.WriteFile(c.download, CaseFixture(c, file));
        SelectCourseSystem(t.course, c.code);  // as start-up does

        for (const ShownMessage& m : t.messages.shown) ADD_FAILURE() << m.title << ": " << m.text;
        ASSERT_EQ(t.course.RosterIDCount, 3);
        EXPECT_EQ(t.course.RosterCount, 3);
        for (int i = 0; i < 3; ++i) {
            const RosterStudent& s = c.roster[static_cast<std::size_t>(i)];
            const RosterRec& entry = t.course.Roster[static_cast<std::size_t>(i)];
            EXPECT_EQ(entry.StudentID, s.id);
            EXPECT_EQ(entry.FirstName, s.first);
            EXPECT_EQ(entry.LastName, s.last);
            EXPECT_EQ(t.course.RosterIDs[static_cast<std::size_t>(c.direct ? i : i + 1)], s.id);
        }
        EXPECT_EQ(GetRosterStudent(t.course, "CJONES").FirstName, "Cy");
    }
}

inline void CheckUploads(const CourseSystemCase& c) {
    for (bool all : {true, false}) {
        SCOPED_TRACE(all ? "Export All" : "Export Selected");
        TestCourse t;
        PrepareExport(t, c);
        if (!all) t.course.SessionExportFlags[2] = 1;  // only "Quiz 1"
        FakeLauncher launcher;
        c.writer(t.course, UploadRequest{all, &launcher});

        EXPECT_EQ(t.ReadFile(c.upload), CaseFixture(c, all ? c.exportAll : c.exportSelected));
        ASSERT_EQ(t.messages.shown.size(), 1u);
        const ShownMessage& box = t.messages.shown[0];
        EXPECT_EQ(box.text, c.success);
        EXPECT_EQ(box.title, "");
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_EQ(box.icon, MsgIcon::None);
        EXPECT_TRUE(launcher.programs.empty());  // no import tool in the folder
        EXPECT_EQ(t.course.SessionNames[0], c.totalLabel);
    }
}

// An upload file of another case is rewritten under its own name; the import tool, when
// present, is started on it in the course folder.
inline void CheckExistingUploadAndImportTool(const CourseSystemCase& c) {
    TestCourse t;
    PrepareExport(t, c);
    const std::string ownName = UpperCase(c.upload);
    t.WriteFile(ownName, "older upload");
    t.WriteFile("rostrafin.EXE", "tool");
    std::filesystem::permissions(t.dir.path() / "rostrafin.EXE", std::filesystem::perms(0755));
    FakeLauncher launcher;
    c.writer(t.course, UploadRequest{true, &launcher});

    EXPECT_EQ(t.ReadFile(ownName), CaseFixture(c, c.exportAll));
    EXPECT_FALSE(std::filesystem::exists(t.dir.path() / c.upload));
    ASSERT_EQ(launcher.programs.size(), 1u);
    EXPECT_EQ(launcher.programs[0].first, t.dir.path() / "rostrafin.EXE");
    EXPECT_EQ(launcher.programs[0].second, "upload");
    EXPECT_EQ(launcher.folders[0], t.dir.path());
    EXPECT_EQ(t.messages.shown.size(), 1u);
}

// The box of an upload file that could not be replaced, before the line that says why.
inline std::string UploadNotReplacedText(const std::string& name) {
    return "The " + name +
           " is already open (with write access by another program). Please close this file "
           "before attempting to export scores from Velmora.\r\nWhile " +
           name +
           " is open, any changes you make in Velmora will not be saved and will be "
           "overwritten.  Please close " +
           name + " before continuing with your work and exporting session data from Velmora";
}

// The box that names the lines of a download that gave no student, lines as "Line 4: text".
inline std::string UnreadLinesText(const std::string& download, const std::vector<std::string>& lines) {
    std::string text = lines.size() == 1
                           ? "1 line of " + download +
                                 " names no student Velmora can read. It is left out, so no grades "
                                 "are uploaded for it:"
                           : std::to_string(lines.size()) + " lines of " + download +
                                 " name no student Velmora can read. They are left out, so no "
                                 "grades are uploaded for them:";
    for (const std::string& line : lines) text += "\r\n" + line;
    return text;
}

inline void ExpectUnreadLinesBox(const ShownMessage& m, const std::string& download,
                                 const std::vector<std::string>& lines) {
    EXPECT_EQ(m.text, UnreadLinesText(download, lines));
    EXPECT_EQ(m.title, "");
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
}

// The same box of the general export, whose text has one space after "overwritten.".
inline std::string GeneralUploadNotReplacedText() {
    return "The UploadFile.csv is already open (with write access by another program). Please close this file "
           "before attempting to export scores from Velmora.\r\nWhile UploadFile.csv is open, any changes you "
           "make in Velmora will not be saved and will be overwritten. Please close UploadFile.csv before "
           "continuing with your work and exporting session data from Velmora";
}

// An upload file that cannot be replaced keeps its bytes; the "Error" box says so and the
// import tool is not started.
inline void CheckReadOnlyUpload(const CourseSystemCase& c) {
    namespace fs = std::filesystem;
    TestCourse t;
    PrepareExport(t, c);
    t.WriteFile(kImportToolName, "tool");
    t.WriteFile(c.upload, "uploaded last week\r\n");
    const fs::path upload = t.dir.path() / c.upload;
    fs::permissions(upload, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    FakeLauncher launcher;
    c.writer(t.course, UploadRequest{true, &launcher});

    EXPECT_EQ(ReadBytes(upload), "uploaded last week\r\n");
    ASSERT_EQ(t.messages.shown.size(), 1u);
    const ShownMessage& box = t.messages.shown[0];
    const std::string name = c.upload;
    EXPECT_EQ(box.text, UploadNotReplacedText(name) + "\r\nReason: the file is read-only.");
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.icon, MsgIcon::Information);
    EXPECT_TRUE(launcher.programs.empty());
}

// Start-up without the download: the system's box, chosen by whether the import tool is in the
// course folder. An export then says no students were found and writes nothing.
inline void CheckMissingDownload(const CourseSystemCase& c) {
    for (bool tool : {false, true}) {
        SCOPED_TRACE(tool ? "with the import tool" : "without it");
        TestCourse t;
        if (tool) t.WriteFile(kImportToolName, "tool");
        SelectCourseSystem(t.course, c.code);
        ASSERT_EQ(t.messages.shown.size(), 1u);
        EXPECT_EQ(t.messages.shown[0].text, tool ? c.notFoundWithTool : c.notFoundWithoutTool);
        EXPECT_EQ(t.messages.shown[0].title, c.notFoundTitle);
        EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::Information);
        EXPECT_EQ(t.course.RosterIDCount, 0);

        t.messages.shown.clear();
        SetSmallGradebook(t.course);
        FakeLauncher launcher;
        c.writer(t.course, UploadRequest{true, &launcher});
        ASSERT_EQ(t.messages.shown.size(), 2u);
        EXPECT_EQ(t.messages.shown[0].title, c.exportNotFoundTitle);
        EXPECT_EQ(t.messages.shown[1].text, c.noStudents);
        EXPECT_EQ(t.messages.shown[1].title, "");
        EXPECT_EQ(t.messages.shown[1].icon, MsgIcon::None);
        EXPECT_FALSE(std::filesystem::exists(t.dir.path() / c.upload));
        EXPECT_TRUE(launcher.programs.empty());
    }
}

// A download the reader cannot use: the system's "roster not found" box at start-up, no
// roster, and an export that finds no students and writes nothing.
inline void CheckUnusableDownload(const CourseSystemCase& c, const std::string& download) {
    TestCourse t;
    t.WriteFile(c.download, download);
    SelectCourseSystem(t.course, c.code);
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].title, c.notFoundTitle);
    EXPECT_EQ(t.course.RosterCount, 0);
    EXPECT_EQ(t.course.RosterIDCount, 0);

    t.messages.shown.clear();
    SetSmallGradebook(t.course);
    c.writer(t.course, UploadRequest{true, nullptr});
    ASSERT_EQ(t.messages.shown.size(), 2u);
    EXPECT_EQ(t.messages.shown[1].text, c.noStudents);
    EXPECT_FALSE(std::filesystem::exists(t.dir.path() / c.upload));
}

// The line in double quotes field by field, a line feed inside the first field: one student
// still, whose first value holds a line break.
inline std::string QuotedWithLineBreak(const std::string& line, char separator) {
    std::string quoted = "\"";
    bool first = true;
    for (char c : line) {
        if (c != separator) {
            quoted += c;
            continue;
        }
        quoted += first ? "\n\"" : "\"";
        quoted += c;
        quoted += '"';
        first = false;
    }
    return quoted + "\"";
}

// A download of more students than the reader's table takes: the rows that fit are read and
// the user is told once; quoted fields holding line breaks make no more rows.
inline void CheckRowLimit(const CourseSystemCase& c) {
    const char separator = std::string(c.header).find('\t') != std::string::npos ? '\t' : ',';
    for (bool quoted : {false, true}) {
        SCOPED_TRACE(quoted ? "fields quoted, a line feed in each first field" : "plain");
        std::string text = std::string(c.header) + "\r\n";
        char line[80];
        for (int i = 1; i <= c.capacity + 5; ++i) {
            std::snprintf(line, sizeof line, c.lineFormat, i, i);
            text += (quoted ? QuotedWithLineBreak(line, separator) : std::string(line)) + "\r\n";
        }
        TestCourse t;
        t.WriteFile(c.download, text);
        SelectCourseSystem(t.course, c.code);
        ASSERT_EQ(t.messages.shown.size(), 1u);
        const std::string capacity = std::to_string(c.capacity);
        EXPECT_NE(t.messages.shown[0].text.find(" lists more students than Velmora can take (" +
                                                capacity + "). Only the first " + capacity +
                                                " students were read."),
                  std::string::npos)
            << t.messages.shown[0].text;
        EXPECT_EQ(t.messages.shown[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(t.course.RosterIDCount, c.capacity);
        EXPECT_EQ(t.course.RosterCount, c.capacity);
    }
}

}  // namespace velmora::test
