#pragma once
// The report pages of a course: for every session a summary and a detail page, for the term a
// summary page, a student voting data page and a student term page, and the run of the report
// command that writes them all.

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/Course.h"
#include "reports/ReportFrame.h"

namespace velmora {

// What the term pages take from a scored session.
struct SessionFigures {
    bool Known = false;
    int VoteRecCount = 0;
    int QuestionCount = 0;
    double ParticipationPoints = 0;
    double MaxPoints = 0;  // the session's available performance points
    double Average = 0;    // mean total of the session's vote lines
    bool Deleted = false;  // the session file marks the session excluded
};

// One report run over a course. The writers load and score the sessions they show through it;
// what a run has read once (each session's figures, the roster and registration lookups, the
// spelling of the course's folders) it keeps, so a full run reads every session file once.
class ReportRun {
public:
    explicit ReportRun(Course& course);
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    Course& course() { return course_; }

    // Loads session s (1..SessionCount) into the loaded-session tables, scores it and notes
    // its figures.
    void LoadSession(int s);
    // The figures of session s: as this run noted them, else read now (loading session s).
    const SessionFigures& Figures(int s);

    // FormatStudentInfo by the course's ReportStudentInfoMode.
    std::string FormatStudentInfo(std::string_view studentId);

    // A page of the Reports folder, and the folder names as the links write them (spelled as
    // the folders are on disk, "Reports" and "Images" when they do not exist yet).
    std::filesystem::path ReportsFile(std::string_view name) const;
    const std::string& ReportsLink() const { return reportsLink_; }
    const std::string& ImagesLink() const { return imagesLink_; }

    // The progress window's message line and bar.
    void Progress(const std::string& text);
    void Bar(int value, int maximum);

private:
    Course& course_;
    std::array<SessionFigures, kMaxSessions + 1> figures_{};
    std::unique_ptr<StudentIdentity> identity_;
    std::filesystem::path sessionData_;
    std::string reportsLink_;
    std::string imagesLink_;
};

// Session pages. The Report forms load and score session s first; the Page forms write from
// the loaded session as it stands (the report run loads each session once for both pages).
void WriteSessionSummaryReport(ReportRun& run, int s);
void WriteSessionDetailReport(ReportRun& run, int s);
void WriteSessionSummaryPage(ReportRun& run, int s);
void WriteSessionDetailPage(ReportRun& run, int s);

// Term pages: the term summary page, which ends by writing the student voting data page, and
// the student term page.
void WriteTermSummaryReport(ReportRun& run);
void WriteStudentVotingDataReport(ReportRun& run);
void WriteStudentTermReport(ReportRun& run);

// Every page of the course, as the report command writes them after the preferences: the
// session pages of every session, then the term pages; progress on course.Progress.
void WriteAllReports(Course& course);

}  // namespace velmora
