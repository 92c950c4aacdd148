#pragma once
// The report pages of a course: for every session a summary and a detail page, for the term a
// summary page, a student voting data page and a student term page, and the run of the report
// command that writes them all.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Course.h"
#include "platform/Messages.h"
#include "reports/ReportFrame.h"

namespace velmora {

// What the term pages take from a scored session.
struct SessionFigures {
    bool Known = false;
    ReadStatus Status = ReadStatus::Ok;  // how its file was read
    int VoteRecCount = 0;
    int QuestionCount = 0;
    double ParticipationPoints = 0;
    double MaxPoints = 0;  // the session's available performance points
    double Average = 0;    // mean total of the session's vote lines
    bool Deleted = false;  // the session file marks the session excluded
    // The file holds other bytes than those the gradebook's column was read from (or that the
    // program's own rewrite of it left).
    bool Changed = false;

    // The figures of a session read (as status says) from its file; loaded, when known, is the
    // fingerprint of the bytes the gradebook's column stands for.
    static SessionFigures Of(const LoadedSession& session, ReadStatus status = ReadStatus::Ok,
                             const std::optional<ContentFingerprint>& loaded = std::nullopt);
    // The file still reads as the session the gradebook holds. Every session of the gradebook
    // did when the course was loaded; one that no longer does (removed, unreadable, grown past
    // the size cap, no longer a session, or changed since) has no figures that agree with the
    // gradebook.
    bool Read() const { return Status == ReadStatus::Ok && !Changed && QuestionCount > 0; }
};

using FiguresOf = std::function<const SessionFigures&(int)>;
// True when every session 1..sessions still reads as a session. The term pages are built only
// then: they add up the points of every session, which the gradebook does not hold.
bool EverySessionRead(const FiguresOf& figuresOf, int sessions);

// Where the page writers show their progress and their failures: the course's progress window
// and message boxes at once, or, for pages built on another thread, a record of them that the
// main thread shows later in the same order.
class ReportSteps : public MessageBoxes {
public:
    // Shows on course at once.
    explicit ReportSteps(Course& course) : course_(&course) {}
    // Records, for Replay.
    ReportSteps() = default;

    void Progress(const std::string& text);
    void Bar(int value, int maximum);
    MsgResult Show(const std::string& text, const std::string& title, MsgButtons buttons,
                   MsgIcon icon) override;
    // Shows what was recorded on course, in its order, and forgets it.
    void Replay(Course& course);

private:
    enum class Kind { Progress, Bar, Message };
    struct Step {
        Kind kind;
        std::string text;
        std::string title;
        int value = 0;
        int maximum = 0;
        MsgButtons buttons = MsgButtons::Ok;
        MsgIcon icon = MsgIcon::None;
    };
    Course* course_ = nullptr;
    std::vector<Step> steps_;
};

// One report run over a course. The writers load and score the sessions they show through it;
// what a run has read once (each session's figures, the roster and registration lookups, the
// spelling of the course's folders) it keeps, so a full run reads every session file once.
// The roster, registrations and gradebook are taken as they stand when the run begins.
class ReportRun {
public:
    explicit ReportRun(Course& course);
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    Course& course() { return course_; }
    const Course& course() const { return course_; }

    // The session file of session s.
    std::filesystem::path SessionFile(int s) const;
    // Loads session s (1..SessionCount) into the loaded-session tables, scores it and notes
    // its figures.
    void LoadSession(int s);
    // The figures of session s: as this run noted them, else read now (loading session s).
    const SessionFigures& Figures(int s);
    void NoteFigures(int s, const SessionFigures& figures);
    // Figures, for the term pages' writers.
    std::function<const SessionFigures&(int)> FiguresSource() {
        return [this](int s) -> const SessionFigures& { return Figures(s); };
    }

    // The sessions whose files no longer read as sessions (see SessionFigures::Read), in order;
    // the figures of a session not read yet are read now.
    std::vector<int> UnreadSessions();
    // Tells the user that these sessions could not be read as they were when the course was
    // loaded, each by its number, label, file and reason, and what was left as it was
    // (pagesLeft, a sentence).
    void TellPagesLeft(const std::vector<int>& sessions, std::string_view pagesLeft);

    // FormatStudentInfo by the course's ReportStudentInfoMode.
    std::string FormatStudentInfo(std::string_view studentId) const;

    // What the pages show of gradebook row i: its key for finding its vote line (the ID trimmed
    // and upper-cased) and its identity as page text. Made once per row for the whole run; a row
    // that changed since is made anew, into scratch.
    struct RowText {
        std::string StudentID;
        std::string Key;
        std::string Identity;
    };
    const RowText& Row(int i, RowText& scratch) const;

    // A page of the Reports folder, and the folder names as the links write them (spelled as
    // the folders are on disk, "Reports" and "Images" when they do not exist yet).
    std::filesystem::path ReportsFile(std::string_view name) const;
    const std::string& ReportsLink() const { return reportsLink_; }
    const std::string& ImagesLink() const { return imagesLink_; }
    // A page of the Reports folder as the links name it: its spelling on disk (an older page
    // under another letter case is rewritten under that name).
    std::string ReportsPageName(std::string_view name) const {
        return LinkedFileName(ReportsFile(name), true);
    }
    // A picture of the Images folder as a page of the Reports folder links to it: the folder and
    // the file spelled as on disk (found without regard to case, as the scoring window finds
    // them; a missing picture keeps the name given).
    std::string ImageLink(std::string_view name) const {
        return "../" + imagesLink_ + "/" + LinkText(imageNames_.Find(name), false);
    }

    // The progress window's message line and bar.
    void Progress(const std::string& text);
    void Bar(int value, int maximum);

private:
    Course& course_;
    StudentIdentity identity_;
    std::array<SessionFigures, kMaxSessions + 1> figures_{};
    std::vector<RowText> rows_;  // 1..StudentCount as the run began
    std::filesystem::path sessionData_;
    std::string reportsLink_;
    std::string imagesLink_;
    // The Images folder's pictures, listed once per run (the session pages link to thousands).
    FolderEntries imageNames_{course_.CourseFile("Images")};
};

// Session pages. The Report forms load and score session s into the loaded-session tables
// first and report a failure to the course's message boxes (a session whose file no longer
// reads as a session keeps its old page, and the user is told); the Page forms write from a
// loaded session and report to the given message boxes (the report run builds several
// sessions' pages at once, each from its own copy of the session), building the page in
// pageBuffer when one is given (see ReportPage).
void WriteSessionSummaryReport(ReportRun& run, int s);
void WriteSessionDetailReport(ReportRun& run, int s);
void WriteSessionSummaryPage(const ReportRun& run, const LoadedSession& session, int s,
                             MessageBoxes* messages, std::string* pageBuffer = nullptr);
void WriteSessionDetailPage(const ReportRun& run, const LoadedSession& session, int s,
                            MessageBoxes* messages, std::string* pageBuffer = nullptr);

// Term pages: the term summary page, which ends by writing the student voting data page, and
// the student term page. The Report forms take each session's figures from the run (reading
// the sessions it has not read) and show their progress on the course; the Page forms take the
// figures from figuresOf and show their progress and failures through steps (the report run
// builds them on threads of their own once every session's figures are in). While a session's
// file no longer reads as a session, no term page is written: the old pages stay (the Report
// forms tell the user; the Page forms leave that to their caller).
void WriteTermSummaryReport(ReportRun& run);
void WriteStudentVotingDataReport(ReportRun& run);
void WriteStudentTermReport(ReportRun& run);
// For the term pages' Report forms: true when every session still reads as a session; else the
// user is told that page (named as the message names it) was left as it was.
bool TermPageCanBeWritten(ReportRun& run, std::string_view page);
void WriteTermSummaryPage(const ReportRun& run, const FiguresOf& figuresOf, ReportSteps& steps);
void WriteStudentVotingDataPage(const ReportRun& run, const FiguresOf& figuresOf, ReportSteps& steps);
void WriteStudentTermPage(const ReportRun& run, const FiguresOf& figuresOf, ReportSteps& steps);

// Every page of the course, as the report command writes them after the preferences: the
// session pages of every session, then the term pages; progress on course.Progress. A session
// whose file no longer reads as a session keeps its old pages, and so do the term pages; the
// user is told once, after the session pages. The session pages are built on several threads;
// the pages, the messages and their order, and the loaded session at the end (the last one)
// are those of writing them one after another.
void WriteAllReports(Course& course);
// The worker threads the session pages are built on: Course::SessionThreads when set, else one
// per core the process may use, fewer when the sessions are so large that the workers would
// hold more than the machine's memory budget.
int SessionPageThreads(const Course& course);

}  // namespace velmora
