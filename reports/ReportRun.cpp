#include <algorithm>
#include <string>

#include "core/Files.h"
#include "core/Scoring.h"
#include "core/SessionFile.h"
#include "platform/Progress.h"
#include "reports/Reports.h"

namespace velmora {

ReportRun::ReportRun(Course& course) : course_(course) {
    sessionData_ = course.CourseFile("SessionData");
    reportsLink_ = LinkText(FolderName(course.CourseFile("Reports")), false);
    imagesLink_ = LinkText(FolderName(course.CourseFile("Images")), false);
}

ReportRun::~ReportRun() = default;

void ReportRun::LoadSession(int s) {
    if (s < 1 || s > kMaxSessions) return;
    LoadSessionFile(course_, sessionData_ / course_.SessionFiles[static_cast<std::size_t>(s)]);
    ComputeSessionScores(course_);
    const LoadedSession& session = course_.Session;
    const QuestionRec& total = session.Questions[0];
    figures_[static_cast<std::size_t>(s)] =
        SessionFigures{true,           session.VoteRecCount, session.QuestionCount,
                       session.ParticipationPoints, total.MaxPoints, total.Average,
                       total.Deleted};
}

const SessionFigures& ReportRun::Figures(int s) {
    static const SessionFigures kNone{};
    if (s < 1 || s > kMaxSessions) return kNone;
    SessionFigures& figures = figures_[static_cast<std::size_t>(s)];
    if (!figures.Known) LoadSession(s);
    return figures;
}

std::string ReportRun::FormatStudentInfo(std::string_view studentId) {
    if (!identity_) identity_ = std::make_unique<StudentIdentity>(course_);
    return identity_->FormatStudentInfo(studentId, course_.ReportStudentInfoMode);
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
    const std::string of = " Of " + std::to_string(sessions);
    for (int s = 1; s <= sessions; ++s)
        run.Progress("Checking Session Information - " + std::to_string(s) + of);
    // Every session is written, whatever its export tick says; one read serves both pages.
    for (int s = 1; s <= sessions; ++s) {
        run.Progress("Gathering Lecture Summary - " + std::to_string(s) + of);
        run.LoadSession(s);
        WriteSessionSummaryPage(run, s);
        WriteSessionDetailPage(run, s);
    }
    run.Progress("Exporting Term Summary");
    run.Bar(0, 3);
    WriteTermSummaryReport(run);
    WriteStudentTermReport(run);
}

}  // namespace velmora
