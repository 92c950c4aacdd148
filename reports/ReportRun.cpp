#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Files.h"
#include "core/Scoring.h"
#include "core/SessionFile.h"
#include "core/Text.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "reports/Reports.h"

namespace velmora {

namespace {

// Session pages built at once at most; each holds a session and a detail page in memory.
constexpr unsigned kMaxPageThreads = 8;

// Message boxes asked for on a page thread, shown later on the main thread in their order.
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

// What the pages of one session leave for the main thread.
struct SessionPagesDone {
    bool done = false;
    SessionFigures figures;
    std::vector<RecordedMessages::Message> messages;
    std::string tooLarge;                 // the session file, when reading it reported it too large
    std::optional<LoadedSession> session;  // kept for the last session only
};

// A course of its own for one page thread: what reading and scoring a session look at
// (settings, registrations, the files already reported too large), nothing of the gradebook.
std::unique_ptr<Course> ThreadCourse(const Course& course, MessageBoxes* messages) {
    auto own = std::make_unique<Course>();
    own->ProgramFolder = course.ProgramFolder;
    own->CoursePath = course.CoursePath;
    own->ConfigParams = course.ConfigParams;
    own->ConfigParamCount = course.ConfigParamCount;
    own->Registrations = course.Registrations;
    own->RegistrationCount = course.RegistrationCount;
    own->RegistrationIndex = course.RegistrationIndex;
    own->TooLargeReported = course.TooLargeReported;
    own->Messages = messages;
    return own;
}

// The summary and detail pages of every session. Page threads take the sessions in order,
// each reading, scoring and writing one session at a time; the main thread follows them in
// session order, showing the progress and the messages as a single thread would.
void WriteSessionPages(ReportRun& run) {
    Course& course = run.course();
    const int sessions = std::min(course.SessionCount, kMaxSessions);
    if (sessions < 1) return;
    const std::string of = " Of " + std::to_string(sessions);

    std::vector<SessionPagesDone> done(static_cast<std::size_t>(sessions) + 1);
    std::mutex mutex;
    std::condition_variable finished;
    int next = 1;

    const auto work = [&] {
        RecordedMessages recorder;
        const std::unique_ptr<Course> own = ThreadCourse(course, &recorder);
        while (true) {
            int s = 0;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                s = next++;
            }
            if (s > sessions) return;
            SessionPagesDone result;
            recorder.shown.clear();
            const std::filesystem::path file = run.SessionFile(s);
            const bool reportedBefore = own->TooLargeReported.count(file.string()) != 0;
            try {
                LoadSessionFile(*own, file);
                ComputeSessionScores(*own);
                result.figures = SessionFigures::Of(own->Session);
                WriteSessionSummaryPage(run, own->Session, s, &recorder);
                WriteSessionDetailPage(run, own->Session, s, &recorder);
            } catch (const std::exception&) {
                // Out of memory for this session's pages: they are reported as not written.
                recorder.Show(kReportOpenError, "", MsgButtons::Ok, MsgIcon::None);
            }
            if (!reportedBefore && own->TooLargeReported.count(file.string()) != 0)
                result.tooLarge = file.string();
            result.messages = std::move(recorder.shown);
            if (s == sessions) result.session = std::move(own->Session);
            result.done = true;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                done[static_cast<std::size_t>(s)] = std::move(result);
            }
            finished.notify_all();
        }
    };

    const unsigned threads = std::min<unsigned>(
        {std::max(1u, std::thread::hardware_concurrency()), kMaxPageThreads, static_cast<unsigned>(sessions)});
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);

    for (int s = 1; s <= sessions; ++s) {
        run.Progress("Gathering Lecture Summary - " + std::to_string(s) + of);
        SessionPagesDone result;
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return done[static_cast<std::size_t>(s)].done; });
            result = std::move(done[static_cast<std::size_t>(s)]);
        }
        if (!result.tooLarge.empty()) course.TooLargeReported.insert(result.tooLarge);
        for (const RecordedMessages::Message& m : result.messages)
            if (course.Messages != nullptr) course.Messages->Show(m.text, m.title, m.buttons, m.icon);
        run.NoteFigures(s, result.figures);
        if (result.session) course.Session = std::move(*result.session);
    }
    for (std::thread& thread : pool) thread.join();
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
