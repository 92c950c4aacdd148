// Export All of every course system on the loaded course. For each system a roster download of
// the course's students is written first; the timed export reads it again, as the writers do,
// and writes the upload file.

#include <chrono>
#include <string>
#include <vector>

#include "bench/BenchRegistry.h"
#include "bench/BenchTiming.h"
#include "cms/Angel.h"
#include "cms/Blackboard.h"
#include "cms/D2L.h"
#include "cms/GeneralExport.h"
#include "cms/Moodle.h"
#include "cms/Sakai.h"
#include "cms/WebCt.h"
#include "cms/WebCtCE.h"
#include "core/Course.h"
#include "core/Files.h"
#include "core/Roster.h"

namespace {

using velmora::Course;
using velmora::UploadRequest;
using velmora::bench::BenchCommandContext;
using velmora::bench::BenchFigure;
using velmora::bench::SecondsSince;

// A roster download to be written into the course folder before the timed exports: its file name,
// its header line, and a function that turns one roster record into one line of that file.
struct Download {
    const char* File;
    const char* Header;
    std::string (*Line)(const velmora::RosterRec&);
};

// Each line follows the column order of its header. The Sakai line writes the name as one quoted
// field, "Last, First", so the comma inside it stays in the field. The Moodle line uses tabs
// instead of commas.
const Download kDownloads[] = {
    {"class.txt", "Last Name,First Name,User ID",
     [](const velmora::RosterRec& r) { return r.LastName + "," + r.FirstName + "," + r.StudentID; }},
    {"gradesexport.csv", "Username,Last Name,First Name",
     [](const velmora::RosterRec& r) { return r.StudentID + "," + r.LastName + "," + r.FirstName; }},
    {"sakaigradebook.csv", "Student ID,Student Name",
     [](const velmora::RosterRec& r) { return r.StudentID + ",\"" + r.LastName + ", " + r.FirstName + "\""; }},
    {"gradebook.csv", "Last Name,First Name,User ID",
     [](const velmora::RosterRec& r) { return r.LastName + "," + r.FirstName + "," + r.StudentID; }},
    {"gb_export.csv", "Last Name,First Name,Username",
     [](const velmora::RosterRec& r) { return r.LastName + "," + r.FirstName + "," + r.StudentID; }},
    {"MoodleRoster.txt", "First name\tSurname\tEmail address",
     [](const velmora::RosterRec& r) { return r.FirstName + "\t" + r.LastName + "\t" + r.StudentID; }},
};

struct Writer {
    const char* Key;
    void (*Run)(Course&, const UploadRequest&);
};

// The writers are timed one by one in this order. Each key gets "_s" appended to form its figure
// name, such as "bb8_s".
const Writer kWriters[] = {
    {"webct", &velmora::ExportWebCt},     {"webct_ce", &velmora::ExportWebCtCE},
    {"d2l", &velmora::ExportD2L},         {"sakai", &velmora::ExportSakai},
    {"angel", &velmora::ExportAngel},     {"bb", &velmora::ExportBlackboard},
    {"bb8", &velmora::ExportBlackboard8}, {"moodle", &velmora::ExportMoodle},
};

std::vector<BenchFigure> RunExports(BenchCommandContext& context) {
    Course& course = context.course;
    // The writers read their roster again; the course's own roster comes back afterwards.
    const std::vector<velmora::RosterRec> roster = course.Roster;
    const int rosterCount = course.RosterCount;
    const std::vector<std::string> rosterIds = course.RosterIDs;
    const int rosterIdCount = course.RosterIDCount;
    // The roster, its IDs, their counts and the first session name are copied here and put back at
    // the end, so later commands see the course as it was loaded.
    const std::string totalLabel = course.SessionNames[0];

    // Each download gets its header, then one CR LF line for each of the first rosterCount roster
    // records. All of them are written before the clock starts, so writing them is not part of any
    // figure.
    for (const Download& download : kDownloads) {
        std::string text = std::string(download.Header) + "\r\n";
        for (int i = 0; i < rosterCount; ++i) text += download.Line(roster[static_cast<std::size_t>(i)]) + "\r\n";
        velmora::WriteFileSafely(course.CoursePath, course.CourseFile(download.File), text);
    }

    std::vector<BenchFigure> figures;
    const auto start = std::chrono::steady_clock::now();
    // The general export is timed on its own, before the per-system writers. The callback it gets
    // returns 0 whenever it is called.
    velmora::ExportScoresGeneral(course, course.CourseFile("UploadFile.csv"), true, [] { return 0; });
    figures.push_back({"general_s", SecondsSince(start)});
    for (const Writer& writer : kWriters) {
        const auto begin = std::chrono::steady_clock::now();
        // Every writer gets the same request, so the timings differ only by writer.
        writer.Run(course, UploadRequest{true, nullptr});
        figures.push_back({std::string(writer.Key) + "_s", SecondsSince(begin)});
    }
    // The student count and the column count (SessionCount plus one) are read after all the
    // exports have run.
    figures.push_back({"students", static_cast<double>(course.StudentCount)});
    figures.push_back({"columns", static_cast<double>(course.SessionCount + 1)});

    course.Roster = roster;
    course.RosterCount = rosterCount;
    course.RosterIDs = rosterIds;
    course.RosterIDCount = rosterIdCount;
    // Reindexing after the restore rebuilds whatever the course derives from the roster, so it
    // matches the restored records again.
    velmora::ReindexRoster(course);
    course.SessionNames[0] = totalLabel;
    return figures;
}

}  // namespace

VELMORA_BENCH_COMMAND("exports", RunExports);
