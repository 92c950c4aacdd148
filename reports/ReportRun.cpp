#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Files.h"
#include "core/Gradebook.h"
#include "core/Limits.h"
#include "core/Numbers.h"
#include "core/OrderedPool.h"
#include "core/PoolSize.h"
#include "core/Registrations.h"
#include "core/Scoring.h"
#include "core/SessionFile.h"
#include "core/Text.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "reports/Reports.h"

namespace velmora {

namespace {

// Every session's figures as the page workers score the sessions, for the term pages, which
// are built as soon as all of them are in.
class FiguresBoard {
public:
    explicit FiguresBoard(int sessions) : missing_(sessions) {}

    void Post(int s, const SessionFigures& figures) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            SessionFigures& slot = figures_[static_cast<std::size_t>(s)];
            if (slot.Known || !figures.Known) return;
            slot = figures;
            if (--missing_ > 0) return;
        }
        changed_.notify_all();
    }
    // No more figures will come.
    void Close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }
    // Waits until every session's figures are in (true), or until the board is closed without
    // them (false).
    bool WaitForAll() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return missing_ <= 0 || closed_; });
        return missing_ <= 0;
    }
    // Once WaitForAll has said yes, the figures no longer change.
    const SessionFigures& Of(int s) const { return figures_[static_cast<std::size_t>(s)]; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<SessionFigures, kMaxSessions + 1> figures_{};
    int missing_;
    bool closed_ = false;
};

using PageWriter = void (*)(const ReportRun&, const FiguresOf&, ReportSteps&);

// The three term pages, each built and written on a thread of its own as soon as every
// session's figures are on the board, while the last session pages are still being written;
// each page's progress and failures are recorded and shown afterwards in the run's order. A
// page that could not be built so (a session without figures, no thread to be had, memory
// running out) is written on the main thread as a single thread would write it.
class TermPagesAhead {
public:
    TermPagesAhead(const ReportRun& run, int sessions) : board_(sessions) {
        const PageWriter writers[] = {WriteTermSummaryPage, WriteStudentVotingDataPage, WriteStudentTermPage};
        for (std::size_t i = 0; i < jobs_.size(); ++i) {
            jobs_[i].writer = writers[i];
            try {
                jobs_[i].thread = std::jthread([this, &run, &job = jobs_[i]] { Build(run, job); });
            } catch (const std::exception&) {
                // No thread: the page is written on the main thread.
            }
        }
    }
    TermPagesAhead(const TermPagesAhead&) = delete;
    TermPagesAhead& operator=(const TermPagesAhead&) = delete;
    ~TermPagesAhead() { board_.Close(); }  // the threads are joined after this

    FiguresBoard& Board() { return board_; }

    // The pages in the order the run writes them, each shown as built, or written now.
    void Finish(ReportRun& run) {
        board_.Close();
        for (Job& job : jobs_) {
            if (job.thread.joinable()) job.thread.join();
            if (job.built) {
                job.steps.Replay(run.course());
            } else {
                ReportSteps steps(run.course());
                job.writer(run, run.FiguresSource(), steps);
            }
        }
    }

private:
    struct Job {
        PageWriter writer = nullptr;
        ReportSteps steps;  // recorded
        bool built = false;
        std::jthread thread;
    };

    void Build(const ReportRun& run, Job& job) {
        if (!board_.WaitForAll()) return;
        try {
            job.writer(run, [this](int s) -> const SessionFigures& { return board_.Of(s); }, job.steps);
            job.built = true;
        } catch (const std::exception&) {
            job.steps = ReportSteps();  // begun again on the main thread
        }
    }

    FiguresBoard board_;
    std::array<Job, 3> jobs_;  // after the board: joined before it goes
};

// A page worker's own tables, file buffer and page buffer, kept from one session to the next.
struct PageWorker {
    LoadedSession Session;
    TextBuffer Buffer;  // the session file as read
    std::string Page;   // the pieces of the page being written
};

// What the pages of one session leave for the main thread.
struct SessionPagesDone {
    ReadStatus Status = ReadStatus::Missing;
    SessionFigures figures;
    ReportSteps steps;                      // the failures, recorded
    std::unique_ptr<LoadedSession> session;  // kept for the last session only
};

// What one page worker holds, for each byte of the largest session file: the file and the
// session's tables (about as large).
constexpr unsigned long long kPageWorkerBytesPerFileByte = 3;

FilePoolPlan PlanPagePool(const Course& course, const std::vector<std::filesystem::path>& paths) {
    return PlanFilePool(paths, kMaxSessionFileBytes, PoolWork::Compute, kPageWorkerBytesPerFileByte,
                        course.SessionThreads);
}

// The summary and detail pages of every session, on the worker pool: each worker reads, scores
// and writes one session at a time into tables of its own, reading only fixed copies of what it
// needs (the registrations' owners, the participation rule, the paths) besides the run, and
// posts the session's figures on the board as soon as it is scored; the main thread follows in
// session order, showing the progress and the messages as a single thread would and noting
// each session's figures.
void WriteSessionPages(ReportRun& run, FiguresBoard& board) {
    Course& course = run.course();
    const int sessions = std::min(course.SessionCount, kMaxSessions);
    if (sessions < 1) return;
    const std::string of = " Of " + std::to_string(sessions);

    std::vector<std::filesystem::path> paths;
    for (int s = 1; s <= sessions; ++s) paths.push_back(run.SessionFile(s));
    const FilePoolPlan plan = PlanPagePool(course, paths);
    const RemoteOwnerTable owners(course);
    const int16_t rule = ParticipationRule(course);
    const ReportRun& pages = run;  // the workers only read the run
    const std::filesystem::path root = course.CoursePath;
    const auto loaded = course.SessionFingerprints;

    const auto work = [&](int index, PageWorker& worker) {
        const int s = index + 1;
        SessionPagesDone done;
        try {
            plan.PrepareBuffer(worker.Buffer);
            std::size_t size = 0;
            done.Status = ReadFileInto(root, paths[static_cast<std::size_t>(index)], kMaxSessionFileBytes,
                                       worker.Buffer, size);
            const std::string_view text(worker.Buffer.data(), done.Status == ReadStatus::Ok ? size : 0);
            // The pages show each student's answers; only the session left loaded at the end
            // is read whole.
            if (done.Status != ReadStatus::Ok)
                ClearSession(worker.Session);
            else if (s == sessions)
                ReadSessionText(worker.Session, text, owners);
            else
                ReadSessionAnswers(worker.Session, text, owners);
            ComputeSessionScores(worker.Session, rule);
            done.figures = SessionFigures::Of(worker.Session, done.Status,
                                              loaded[static_cast<std::size_t>(s)]);
            board.Post(s, done.figures);
            // A file that no longer reads as the session the gradebook holds keeps its old pages.
            if (done.figures.Read()) {
                WriteSessionSummaryPage(pages, worker.Session, s, &done.steps, &worker.Page);
                WriteSessionDetailPage(pages, worker.Session, s, &done.steps, &worker.Page);
            }
            if (s == sessions) done.session = std::make_unique<LoadedSession>(std::move(worker.Session));
        } catch (const std::exception&) {
            // Out of memory for this session's pages: they are reported as not written.
            done.steps.Show(kReportOpenError, "", MsgButtons::Ok, MsgIcon::None);
        }
        return done;
    };
    const auto take = [&](int index, SessionPagesDone& done) {
        const int s = index + 1;
        run.Progress("Gathering Lecture Summary - " + std::to_string(s) + of);
        ReportReadStatus(course, paths[static_cast<std::size_t>(index)], kMaxSessionFileBytes, done.Status);
        done.steps.Replay(course);
        run.NoteFigures(s, done.figures);
        if (done.session) course.Session = std::move(*done.session);
    };
    RunInOrder<PageWorker, SessionPagesDone>(sessions, plan.Threads, plan.Window(), work, take);
}

// Why a session's file no longer reads as the session the gradebook holds.
std::string UnreadReason(const SessionFigures& figures) {
    switch (figures.Status) {
        case ReadStatus::Ok:
            if (figures.QuestionCount > 0 && figures.Changed)
                return "the file changed since the course was loaded";
            return "it no longer holds a session";
        case ReadStatus::Missing:
            return "the file is missing";
        case ReadStatus::NotRegular:
            return "it is not a regular file";
        case ReadStatus::TooLarge:
            return "it is larger than " + std::to_string(kMaxSessionFileBytes / kMiB) + " MB";
        case ReadStatus::Outside:
            return "it is a link to a place outside the course folder";
        case ReadStatus::Failed:
            break;
    }
    return "it could not be opened or read";
}

}  // namespace

bool EverySessionRead(const FiguresOf& figuresOf, int sessions) {
    for (int s = 1; s <= sessions; ++s)
        if (!figuresOf(s).Read()) return false;
    return true;
}

SessionFigures SessionFigures::Of(const LoadedSession& session, ReadStatus status,
                                  const std::optional<ContentFingerprint>& loaded) {
    SessionFigures figures;
    figures.Known = true;
    figures.Status = status;
    figures.Changed = status == ReadStatus::Ok && loaded && session.Fingerprint != loaded;
    figures.VoteRecCount = session.VoteRecCount;
    figures.QuestionCount = session.QuestionCount;
    figures.ParticipationPoints = session.ParticipationPoints;
    if (!session.Questions.empty()) {
        const QuestionRec& total = session.Questions[0];
        figures.MaxPoints = total.MaxPoints;
        figures.Average = total.Average;
        figures.Deleted = total.Deleted;
    }
    return figures;
}

ReportRun::ReportRun(Course& course) : course_(course), identity_(course) {
    const int students = std::min(course.StudentCount, kMaxStudents);
    rows_.reserve(static_cast<std::size_t>(students) + 1);
    rows_.emplace_back();
    for (int i = 1; i <= students; ++i) {
        const std::string& id = course.Students[static_cast<std::size_t>(i)].StudentID;
        rows_.push_back({id, UpperCase(Trim(id)), HtmlText(FormatStudentInfo(id))});
    }
    sessionData_ = course.CourseFile("SessionData");
    reportsLink_ = LinkText(FolderName(course.CourseFile("Reports")), false);
    imagesLink_ = LinkText(FolderName(course.CourseFile("Images")), false);
}

std::filesystem::path ReportRun::SessionFile(int s) const {
    if (s < 1 || s > kMaxSessions) return {};
    return sessionData_ / course_.SessionFiles[static_cast<std::size_t>(s)];
}

void ReportRun::LoadSession(int s) {
    if (s < 1 || s > kMaxSessions) return;
    ReadStatus status = ReadStatus::Missing;
    LoadSessionFile(course_, SessionFile(s), &status);
    ComputeSessionScores(course_);
    NoteFigures(s, SessionFigures::Of(course_.Session, status,
                                      course_.SessionFingerprints[static_cast<std::size_t>(s)]));
}

void ReportRun::NoteFigures(int s, const SessionFigures& figures) {
    if (s >= 1 && s <= kMaxSessions) figures_[static_cast<std::size_t>(s)] = figures;
}

const SessionFigures& ReportRun::Figures(int s) {
    static const SessionFigures kNone{};
    if (s < 1 || s > kMaxSessions) return kNone;
    if (!figures_[static_cast<std::size_t>(s)].Known) LoadSession(s);
    return figures_[static_cast<std::size_t>(s)];
}

std::vector<int> ReportRun::UnreadSessions() {
    std::vector<int> unread;
    const int sessions = std::min(course_.SessionCount, kMaxSessions);
    for (int s = 1; s <= sessions; ++s)
        if (!Figures(s).Read()) unread.push_back(s);
    return unread;
}

void ReportRun::TellPagesLeft(const std::vector<int>& sessions, std::string_view pagesLeft) {
    if (sessions.empty()) return;
    std::string text = "These sessions could not be read as they were when the course was loaded:";
    for (int s : sessions) {
        text += "\r\nSession " + PlainNumber(s) + " (" + GetSessionLabel(course_, s) + "), " +
                SessionFile(s).string() + ": " + UnreadReason(Figures(s)) + ".";
    }
    text += "\r\n";
    text += pagesLeft;
    text += " Open the course again to bring the pages up to date.";
    ReportSteps(course_).Show(text, "", MsgButtons::Ok, MsgIcon::None);
}

std::string ReportRun::FormatStudentInfo(std::string_view studentId) const {
    return identity_.FormatStudentInfo(studentId, course_.ReportStudentInfoMode);
}

const ReportRun::RowText& ReportRun::Row(int i, RowText& scratch) const {
    const std::string& id = course_.Students[static_cast<std::size_t>(i)].StudentID;
    if (i >= 1 && i < static_cast<int>(rows_.size()) && rows_[static_cast<std::size_t>(i)].StudentID == id)
        return rows_[static_cast<std::size_t>(i)];
    scratch = {id, UpperCase(Trim(id)), HtmlText(FormatStudentInfo(id))};
    return scratch;
}

std::filesystem::path ReportRun::ReportsFile(std::string_view name) const {
    return course_.CourseFile("Reports/" + std::string(name));
}

void ReportSteps::Progress(const std::string& text) {
    if (course_ == nullptr) steps_.push_back({Kind::Progress, text, {}});
    else if (course_->Progress != nullptr) course_->Progress->ShowProgressMessage(text);
}

void ReportSteps::Bar(int value, int maximum) {
    if (course_ == nullptr) steps_.push_back({Kind::Bar, {}, {}, value, maximum});
    else if (course_->Progress != nullptr) course_->Progress->DrawProgressBar(value, maximum);
}

MsgResult ReportSteps::Show(const std::string& text, const std::string& title, MsgButtons buttons,
                            MsgIcon icon) {
    if (course_ == nullptr) steps_.push_back({Kind::Message, text, title, 0, 0, buttons, icon});
    else if (course_->Messages != nullptr) course_->Messages->Show(text, title, buttons, icon);
    return MsgResult::Ok;
}

void ReportSteps::Replay(Course& course) {
    ReportSteps shown(course);
    for (const Step& step : steps_) {
        switch (step.kind) {
            case Kind::Progress: shown.Progress(step.text); break;
            case Kind::Bar: shown.Bar(step.value, step.maximum); break;
            case Kind::Message: shown.Show(step.text, step.title, step.buttons, step.icon); break;
        }
    }
    steps_.clear();
}

void ReportRun::Progress(const std::string& text) { ReportSteps(course_).Progress(text); }

void ReportRun::Bar(int value, int maximum) { ReportSteps(course_).Bar(value, maximum); }

int SessionPageThreads(const Course& course) {
    const std::filesystem::path folder = course.CourseFile("SessionData");
    std::vector<std::filesystem::path> files;
    const int sessions = std::min(course.SessionCount, kMaxSessions);
    for (int s = 1; s <= sessions; ++s) files.push_back(folder / course.SessionFiles[static_cast<std::size_t>(s)]);
    return PlanPagePool(course, files).Threads;
}

void WriteAllReports(Course& course) {
    ReportRun run(course);
    const int sessions = std::min(course.SessionCount, kMaxSessions);
    for (int s = 1; s <= sessions; ++s)
        run.Progress("Checking Session Information - " + std::to_string(s) + " Of " + std::to_string(sessions));
    // Every session is written, whatever its export tick says; the term pages are built while
    // the last session pages are written.
    {
        TermPagesAhead termPages(run, sessions);
        WriteSessionPages(run, termPages.Board());
        run.Progress("Exporting Term Summary");
        run.Bar(0, 3);
        // The term pages add up the points of every session, which only the session files
        // hold: while one of them no longer reads as a session, they are not written.
        run.TellPagesLeft(
            run.UnreadSessions(),
            "Their summary and detail pages were left as they were, and so were the term pages (" +
                std::string(kTermSummaryFile) + ", " + std::string(kStudentVotingFile) +
                " and Reports/" + std::string(kStudentTermFile) +
                "), which need the figures of every session.");
        termPages.Finish(run);
    }
    ReleaseWorkerMemory();
}

}  // namespace velmora
