#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/Files.h"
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

// Message boxes asked for on a page worker, shown later on the main thread in their order.
class RecordedMessages : public MessageBoxes {
public:
    struct Message {
        std::string text;
        std::string title;
        MsgButtons buttons;
        MsgIcon icon;
    };
    MsgResult Show(const std::string& text, const std::string& title, MsgButtons buttons,
                   MsgIcon icon) override {
        shown.push_back({text, title, buttons, icon});
        return MsgResult::Ok;
    }
    std::vector<Message> shown;
};

// A page worker's own tables and file buffer, kept from one session to the next.
struct PageWorker {
    LoadedSession Session;
    TextBuffer Buffer;  // the session file as read
    std::string Page;   // the page being built: its room is kept for the next page
    RecordedMessages Messages;

    // Room for the largest file at once, so that the buffer is never grown (and copied) later.
    void Prepare(std::size_t largestFile) {
        if (Buffer.empty() && Buffer.capacity() < largestFile + 1) Buffer.reserve(largestFile + 1);
    }
};

// What the pages of one session leave for the main thread.
struct SessionPagesDone {
    ReadStatus Status = ReadStatus::Missing;
    SessionFigures figures;
    std::vector<RecordedMessages::Message> messages;
    std::unique_ptr<LoadedSession> session;  // kept for the last session only
};

// What one page worker holds, for each byte of the largest session file: the file, the
// session's tables (about as large), and the detail page it builds (a little larger).
constexpr unsigned long long kPageWorkerBytesPerFileByte = 5;
constexpr unsigned long long kPageWorkerBaseBytes = 1024 * 1024;
// Sessions started ahead of the one the main thread follows, per worker.
constexpr int kPagesAheadPerThread = 2;

int PageThreads(const Course& course, std::size_t largestFile) {
    if (course.SessionThreads > 0) return course.SessionThreads;
    const unsigned long long perWorker = largestFile * kPageWorkerBytesPerFileByte + kPageWorkerBaseBytes;
    return PoolThreadsFor(PoolWork::Compute, DefaultPoolThreads(), perWorker,
                          WorkerMemoryBudget(AvailableMemoryBytes()));
}

// The summary and detail pages of every session, on the worker pool: each worker reads, scores
// and writes one session at a time into tables of its own, reading only fixed copies of what it
// needs (the registrations' owners, the participation rule, the paths) besides the run; the main
// thread follows in session order, showing the progress and the messages as a single thread
// would and noting each session's figures.
void WriteSessionPages(ReportRun& run) {
    Course& course = run.course();
    const int sessions = std::min(course.SessionCount, kMaxSessions);
    if (sessions < 1) return;
    const std::string of = " Of " + std::to_string(sessions);

    std::vector<std::filesystem::path> paths;
    for (int s = 1; s <= sessions; ++s) paths.push_back(run.SessionFile(s));
    const std::size_t largestFile = LargestFileBytes(paths, kMaxSessionFileBytes);
    const int threads = PageThreads(course, largestFile);
    const RemoteOwnerTable owners(course);
    const int16_t rule = ParticipationRule(course);
    const ReportRun& pages = run;  // the workers only read the run
    const std::filesystem::path root = course.CoursePath;

    const auto work = [&](int index, PageWorker& worker) {
        const int s = index + 1;
        SessionPagesDone done;
        worker.Messages.shown.clear();
        try {
            worker.Prepare(largestFile);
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
            done.figures = SessionFigures::Of(worker.Session);
            WriteSessionSummaryPage(pages, worker.Session, s, &worker.Messages, &worker.Page);
            WriteSessionDetailPage(pages, worker.Session, s, &worker.Messages, &worker.Page);
            done.messages = std::move(worker.Messages.shown);
            if (s == sessions) done.session = std::make_unique<LoadedSession>(std::move(worker.Session));
        } catch (const std::exception&) {
            // Out of memory for this session's pages: they are reported as not written.
            if (done.messages.empty()) done.messages = std::move(worker.Messages.shown);
            done.messages.push_back({kReportOpenError, "", MsgButtons::Ok, MsgIcon::None});
        }
        return done;
    };
    const auto take = [&](int index, SessionPagesDone& done) {
        const int s = index + 1;
        run.Progress("Gathering Lecture Summary - " + std::to_string(s) + of);
        ReportReadStatus(course, paths[static_cast<std::size_t>(index)], kMaxSessionFileBytes, done.Status);
        for (const RecordedMessages::Message& m : done.messages)
            if (course.Messages != nullptr) course.Messages->Show(m.text, m.title, m.buttons, m.icon);
        run.NoteFigures(s, done.figures);
        if (done.session) course.Session = std::move(*done.session);
    };
    RunInOrder<PageWorker, SessionPagesDone>(sessions, threads, threads * kPagesAheadPerThread, work, take);
    ReleaseWorkerMemory();
}

}  // namespace

SessionFigures SessionFigures::Of(const LoadedSession& session) {
    SessionFigures figures;
    figures.Known = true;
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
    LoadSessionFile(course_, SessionFile(s));
    ComputeSessionScores(course_);
    NoteFigures(s, SessionFigures::Of(course_.Session));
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

void ReportRun::Progress(const std::string& text) {
    if (course_.Progress != nullptr) course_.Progress->ShowProgressMessage(text);
}

void ReportRun::Bar(int value, int maximum) {
    if (course_.Progress != nullptr) course_.Progress->DrawProgressBar(value, maximum);
}

int SessionPageThreads(const Course& course) {
    const std::filesystem::path folder = course.CourseFile("SessionData");
    std::vector<std::filesystem::path> files;
    const int sessions = std::min(course.SessionCount, kMaxSessions);
    for (int s = 1; s <= sessions; ++s) files.push_back(folder / course.SessionFiles[static_cast<std::size_t>(s)]);
    return PageThreads(course, LargestFileBytes(files, kMaxSessionFileBytes));
}

void WriteAllReports(Course& course) {
    ReportRun run(course);
    const int sessions = std::min(course.SessionCount, kMaxSessions);
    for (int s = 1; s <= sessions; ++s)
        run.Progress("Checking Session Information - " + std::to_string(s) + " Of " + std::to_string(sessions));
    // Every session is written, whatever its export tick says.
    WriteSessionPages(run);
    run.Progress("Exporting Term Summary");
    run.Bar(0, 3);
    WriteTermSummaryReport(run);
    WriteStudentTermReport(run);
}

}  // namespace velmora
