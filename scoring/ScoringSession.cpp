#include "scoring/ScoringSession.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "core/Config.h"
#include "core/Files.h"
#include "core/Limits.h"
#include "core/Gradebook.h"
#include "core/Numbers.h"
#include "core/Scoring.h"
#include "core/SessionFile.h"
#include "core/Text.h"
#include "platform/Messages.h"
#include "scoring/QuestionImages.h"

namespace velmora {

namespace {

constexpr int kAnswerCount = 5;  // A..E
constexpr const char* kNotANumber = "Not a valid number";

// The largest magnitude a point, cap or participation box (or a default-points setting) takes.
// Every figure the program shows is built from such values: an answer's points are at most two
// settings added when a correct answer is chosen, a vote line's total adds up to 166 question
// points and the participation points, a session sums up to 4000 vote lines (a class average, a
// student who used every remote), a course total sums 99 sessions, and the report pages take
// percentages of those totals. With every entry within this bound none of these figures can
// overflow, so no total reaches the dialog, a session file, the grid or a page as Inf or NaN.
constexpr double kMaxEnteredPoints = 1e298;
static_assert(kMaxEnteredPoints * 2 * (kMaxSessionQuestions + 1) * kMaxVoteRecs * kMaxSessions <
              std::numeric_limits<double>::max() / 100);

// A box's number: numeric text whose value lies within the bound above.
std::optional<double> EnteredPoints(std::string_view text) {
    const std::optional<double> value = ToDouble(text);
    if (!value || !(std::fabs(*value) <= kMaxEnteredPoints)) return std::nullopt;
    return value;
}

MsgResult Show(Course& course, const std::string& text, const std::string& title, MsgButtons buttons,
               MsgIcon icon) {
    if (course.Messages == nullptr) return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok;
    return course.Messages->Show(text, title, buttons, icon);
}

// A course setting's number; a value that is not numeric, or too large to be a box's entry,
// counts as 0.
double SettingNumber(const Course& course, std::string_view name) {
    return EnteredPoints(GetConfigValue(course, name, "0")).value_or(0);
}

BoxCheck Refused(std::string text) {
    BoxCheck check;
    check.KeepFocus = true;
    check.ReplaceText = true;
    check.Text = std::move(text);
    return check;
}

BoxCheck Refreshed() {
    BoxCheck check;
    check.Refresh = true;
    return check;
}

}  // namespace

// The scoring routines work on course.Session: the dialog's own tables are put there for the
// length of one call and taken back afterwards, so whatever another command loaded stays put.
template <typename F>
decltype(auto) ScoringSession::OnTables(F&& work) {
    struct SwapBack {
        Course& course;
        LoadedSession& tables;
        ~SwapBack() { std::swap(course.Session, tables); }
    };
    std::swap(course_.Session, tables_);
    SwapBack back{course_, tables_};
    return work();
}

bool ScoringSession::Open(int k) {
    if (k < 1 || k > std::min(course_.SessionCount, kMaxSessions)) return false;
    course_.CurrentSession = k;
    course_.CurrentSessionFile = course_.SessionFiles[static_cast<std::size_t>(k)];
    LoadSessionFile(course_, course_.CourseFile("SessionData/" + course_.CurrentSessionFile));
    tables_ = course_.Session;
    fileName_ = course_.CurrentSessionFile;
    column_ = k;
    openedContent_ = ContentKey(FileBytes());
    return true;
}

std::optional<ContentFingerprint> ScoringSession::ContentKey(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    return FingerprintOf(*bytes);
}

std::optional<std::string> ScoringSession::FileBytes() const {
    return ReadFileBytes(course_.CoursePath, SessionPath(), kMaxSessionFileBytes);
}

void ScoringSession::TakeStudentsFrom(std::string_view bytes) {
    // The file is as the dialog read it, so reading it again gives the same vote lines in the
    // same order; only the students that the registrations give may differ.
    LoadedSession now;
    ReadSessionText(now, bytes, CourseRemoteOwners(course_));
    const int count = std::min(now.VoteRecCount, tables_.VoteRecCount);
    for (int r = 1; r <= count; ++r) {
        VoteRec& rec = tables_.VoteRecs[static_cast<std::size_t>(r)];
        const VoteRec& fresh = now.VoteRecs[static_cast<std::size_t>(r)];
        if (rec.RemoteID == fresh.RemoteID) rec.StudentID = fresh.StudentID;
    }
}

void ScoringSession::Score() {
    OnTables([this] { ComputeSessionScores(course_); });
}

int16_t ScoringSession::CountGraded() {
    return OnTables([this] { return CountGradedQuestions(course_); });
}

QuestionRec* ScoringSession::Shown() {
    const int q = State.CurrentQuestion;
    if (q < 1 || q > tables_.QuestionCount || q >= static_cast<int>(tables_.Questions.size())) return nullptr;
    return &tables_.Questions[static_cast<std::size_t>(q)];
}

QuestionView ScoringSession::Refresh(ScoringLayout layout) {
    OnTables([this, layout] {
        // The 120-DPI layout clears the participation points before it scores.
        if (layout == ScoringLayout::HighDpi && CountGradedQuestions(course_) == 0)
            course_.Session.ParticipationPoints = 0;
        ComputeSessionScores(course_);
        if (layout == ScoringLayout::Normal && CountGradedQuestions(course_) == 0)
            course_.Session.ParticipationPoints = 0;
    });
    // Scoring has fitted the tables to their counts.
    const LoadedSession& s = tables_;
    const int16_t graded = CountGraded();

    QuestionView v;
    v.SessionDate = SessionDateText(fileName_);
    v.Students = PlainNumber(s.VoteRecCount);
    v.SessionTime = SessionTimeText(fileName_);
    v.Average = PlainNumber(RoundHalfEven(s.Questions[0].Average, 2));
    v.PointsAwarded = FractionText(s.ParticipationPoints);
    v.MinResponses = PlainNumber(s.MinReply);
    // The question shown always lies inside the session, whatever an earlier session left.
    if (s.QuestionCount >= 1)
        State.CurrentQuestion = static_cast<int16_t>(std::clamp<int>(State.CurrentQuestion, 1, s.QuestionCount));
    v.CurrentQuestionNo = PlainNumber(State.CurrentQuestion);
    v.TotalQuestions = PlainNumber(s.QuestionCount);
    const int notCounted = s.QuestionCount - graded;
    v.DeletedCount = notCounted > 0 ? PlainNumber(notCounted) : "0";
    v.NonDeletedCount = PlainNumber(graded);
    v.Capped = s.PerfMaxPoints >= 0;
    if (v.Capped) v.CapText = FractionText(s.PerfMaxPoints);
    v.TotalPerfPoints = TotalPerfPointsText(s.Questions[0].MaxPoints);

    if (QuestionRec* question = Shown()) {
        v.HasQuestion = true;
        const std::string shown = ShownQuestionName(question->Name);
        v.Deleted = ContainsNoCase(UpperCase(Trim(question->Name)), "|Y") || question->Deleted;
        if (v.Deleted) {
            v.Title = DeletedQuestionTitle(shown);
            question->Deleted = true;
            v.CorrectIndex = question->CorrectAnswer;
        } else {
            v.Title = shown;
            v.Anonymous = question->Anonymous;
            v.CorrectIndex = v.Anonymous ? 0 : question->CorrectAnswer;
        }
        if (v.CorrectIndex < 0 || v.CorrectIndex > kAnswerCount) v.CorrectIndex = -1;
        // The title box stores what it shows as the question's name.
        question->Name = v.Title;
        for (int k = 1; k <= kAnswerCount; ++k) {
            const auto i = static_cast<std::size_t>(k - 1);
            v.Points[i] = PlainNumber(question->Points[static_cast<std::size_t>(k)]);
            v.Votes[i] = PlainNumber(question->ResponseCount[static_cast<std::size_t>(k)]);
            v.Percents[i] = VotePercentText(question->ResponseCount[static_cast<std::size_t>(k)],
                                            question->ResponseCount[0]);
        }
    }
    v.TotalPoints = TotalPointsText(v.TotalPerfPoints, v.PointsAwarded);
    return v;
}

bool ScoringSession::Next() {
    ++State.CurrentQuestion;
    if (State.CurrentQuestion <= tables_.QuestionCount) return true;
    State.CurrentQuestion = static_cast<int16_t>(std::max(0, tables_.QuestionCount));
    return false;
}

bool ScoringSession::Previous() {
    --State.CurrentQuestion;
    if (State.CurrentQuestion >= 1) return true;
    State.CurrentQuestion = 1;
    return false;
}

bool ScoringSession::ChooseCorrectAnswer(int listIndex) {
    if (State.SuppressEvents) return false;
    QuestionRec* question = Shown();
    if (question == nullptr) return false;
    const double any = SettingNumber(course_, "PerformanceAnyChoice");
    const double correct = SettingNumber(course_, "PerformanceCorrectChoice");
    if (listIndex >= 1 && listIndex <= kAnswerCount) {
        question->CorrectAnswer = static_cast<int16_t>(listIndex);
        for (int k = 1; k <= kAnswerCount; ++k) question->Points[static_cast<std::size_t>(k)] = any;
        question->Points[static_cast<std::size_t>(listIndex)] = any + correct;
    } else if (question->CorrectAnswer >= 1) {
        question->CorrectAnswer = 0;
        for (int k = 1; k <= kAnswerCount; ++k) question->Points[static_cast<std::size_t>(k)] = any;
    }
    return true;
}

BoxCheck ScoringSession::CheckPoints(int index, std::string_view text) {
    QuestionRec* question = Shown();
    if (question == nullptr || index < 0 || index >= kAnswerCount) return {};
    double& points = question->Points[static_cast<std::size_t>(index + 1)];
    const std::optional<double> value = EnteredPoints(text);
    if (value && !State.Refreshing) {
        points = *value;
        return Refreshed();
    }
    Show(course_, "Must enter a numberic value for points ", "", MsgButtons::Ok, MsgIcon::None);
    return Refused(PlainNumber(points));
}

void ScoringSession::RemoveCap() { tables_.PerfMaxPoints = -1; }

BoxCheck ScoringSession::CheckCap(std::string_view text) {
    if (Trim(text).empty()) {
        BoxCheck check;
        check.Untick = true;
        return check;
    }
    const std::optional<double> value = EnteredPoints(text);
    if (!value) {
        Show(course_, kNotANumber, "Max Points", MsgButtons::Ok, MsgIcon::Information);
        return Refused(PlainNumber(tables_.PerfMaxPoints));
    }
    tables_.PerfMaxPoints = *value;
    return Refreshed();
}

BoxCheck ScoringSession::CheckMinResponses(std::string_view text) {
    if (Trim(text).empty()) return {};
    const std::optional<double> value = ToDouble(text);
    if (value) {
        const double required = RoundHalfEven(*value);
        const std::optional<int16_t> fitting = ToInt16(required);
        if (required > tables_.QuestionCount) {
            Show(course_,
                 "Minimum number of required responses (to qualify for points) cannot be greater "
                 "than the total number of question(s) available for this session",
                 kProgramName, MsgButtons::Ok, MsgIcon::Information);
            return Refused(PlainNumber(tables_.MinReply));
        }
        if (fitting) {
            tables_.MinReply = *fitting;
            return {};
        }
        // Below the smallest requirement the session file can hold: refused like any text
        // that is no number.
    }
    Show(course_, kNotANumber, "Min Responses", MsgButtons::Ok, MsgIcon::Information);
    return Refused(PlainNumber(tables_.MinReply));
}

BoxCheck ScoringSession::CheckPointsAwarded(std::string_view text) {
    if (const std::optional<double> value = EnteredPoints(text)) {
        tables_.ParticipationPoints = *value;
        return {};
    }
    BoxCheck check;
    check.ReplaceText = true;
    check.Text = PlainNumber(tables_.ParticipationPoints);
    return check;
}

DeleteOutcome ScoringSession::DeleteQuestion() {
    if (State.Refreshing) return DeleteOutcome::Nothing;
    QuestionRec* question = Shown();
    if (question == nullptr || question->Deleted) return DeleteOutcome::Nothing;
    if (CountGraded() > 1) return ChangeCounted(*question, true);
    const MsgResult answer =
        Show(course_,
             "This is the last remaining question in this session. Are you sure you don\x92t want "
             "to simply delete the session?",
             "Confirm deletion: Last question available in this session.", MsgButtons::YesNo,
             MsgIcon::Question);
    if (answer != MsgResult::Yes) return DeleteOutcome::Declined;
    // The box may have let another command run: the question shown is looked up again.
    question = Shown();
    if (question == nullptr) return DeleteOutcome::Nothing;
    question->Deleted = true;
    OnTables([this] { SetMinReply(course_); });
    return DeleteOutcome::Refresh;
}

DeleteOutcome ScoringSession::RestoreQuestion() {
    if (State.Refreshing) return DeleteOutcome::Nothing;
    QuestionRec* question = Shown();
    if (question == nullptr || !question->Deleted) return DeleteOutcome::Nothing;
    return ChangeCounted(*question, false);
}

DeleteOutcome ScoringSession::ChangeCounted(QuestionRec& question, bool deleted) {
    question.Deleted = deleted;
    // The notice tells the requirement before and after; the new one takes effect afterwards.
    const int16_t old = tables_.MinReply;
    const int16_t now = OnTables([this] { return CalcMinReply(course_); });
    if (deleted)
        Show(course_, DeleteQuestionNotice(old, now), "Deleting a Question", MsgButtons::Ok, MsgIcon::Information);
    else
        Show(course_, RestoreQuestionNotice(old, now), "Restoring a Question", MsgButtons::Ok, MsgIcon::Information);
    OnTables([this] { SetMinReply(course_); });
    return DeleteOutcome::Refresh;
}

void ScoringSession::SetQuestionName(std::string_view text) {
    if (QuestionRec* question = Shown()) question->Name = std::string(text);
}

std::filesystem::path ScoringSession::SessionPath() const {
    return course_.CourseFile("SessionData/" + fileName_);
}

int ScoringSession::FindColumn() const {
    if (fileName_.empty()) return 0;
    const int last = std::min(course_.SessionCount, kMaxSessions);
    if (column_ >= 1 && column_ <= last && course_.SessionFiles[static_cast<std::size_t>(column_)] == fileName_)
        return column_;
    // A reload since the opening may have moved the session to another column.
    for (int k = 1; k <= last; ++k) {
        if (course_.SessionFiles[static_cast<std::size_t>(k)] == fileName_) return k;
    }
    return 0;
}

bool ScoringSession::SetAndClose() {
    if (CountGraded() == 0) tables_.ParticipationPoints = 0;
    const std::filesystem::path path = SessionPath();
    const int k = FindColumn();
    const std::optional<std::string> bytes = FileBytes();
    const auto refuse = [this, &path](const char* reason) {
        Show(course_, UnableToStoreMessage(path) + "\r\n" + reason, "", MsgButtons::Ok,
             MsgIcon::None);
        return false;
    };
    // A session that left the gradebook, or whose file is gone, was removed: writing would bring
    // back a session the user took away.
    if (k == 0 || (!bytes && !FileExists(path)))
        return refuse("The session was removed while the scoring window was open.");
    if (tables_.QuestionCount <= 0) {
        // The file could not be read when the dialog opened: writing would replace it with
        // nothing of it.
        Show(course_, UnreadableSessionMessage(path), "", MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    if (!bytes || ContentKey(bytes) != openedContent_)
        return refuse(
            "The file was changed by another command while the scoring window was open; open the "
            "session again to re-score it.");
    // A remote registered, removed or moved to another student while the dialog was open keeps
    // its owner of now: the votes are written with the registrations as they are.
    TakeStudentsFrom(*bytes);
    if (!OnTables([this, &path] { return SaveSessionFile(course_, path, "", "", false); })) return false;

    const auto column = static_cast<std::size_t>(k);
    const int rows = std::min(course_.StudentCount, kMaxStudents);
    for (int r = 1; r <= rows; ++r) {
        StudentRec& row = course_.Students[static_cast<std::size_t>(r)];
        if (row.Present[column]) row.Score[0] -= row.Score[column];
        row.Present[column] = false;
    }
    OnTables([this, &path, k] {
        LoadSessionFile(course_, path);
        MergeSessionIntoGradebook(course_, k);
    });
    column_ = k;
    openedContent_ = ContentKey(FileBytes());
    State.SuppressEvents = false;
    return true;
}

std::filesystem::path ScoringSession::ScreenshotFile() const {
    return QuestionImageFile(course_, fileName_, State.CurrentQuestion, QuestionImage::Screenshot);
}

std::filesystem::path ScoringSession::ChartFile() const {
    return QuestionImageFile(course_, fileName_, State.CurrentQuestion, QuestionImage::Chart);
}

}  // namespace velmora
