#include "core/Gradebook.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/GradebookView.h"
#include "core/MouseCursor.h"
#include "core/OrderedPool.h"
#include "core/PoolSize.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "core/Scoring.h"
#include "core/SessionFile.h"
#include "core/Text.h"
#include "platform/Messages.h"
#include "platform/Progress.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kUnregisteredRemote = "Unregistered";
constexpr int kMultipleEntryCount = kMaxMultipleRemoteEntries + 1;  // entries 0..4000

// Rows, students and the warning list are matched on the trimmed, upper-cased ID.
std::string IdKey(std::string_view id) { return UpperCase(Trim(id)); }

bool BeginsWithHash(const std::string& id) { return !id.empty() && id.front() == '#'; }

void DrawBar(Course& course, int value, int maximum) {
    if (course.Progress && maximum > 0) course.Progress->DrawProgressBar(value, maximum);
}

void ShowMessage(Course& course, const std::string& text, const std::string& title, MsgIcon icon) {
    if (course.Messages) course.Messages->Show(text, title, MsgButtons::Ok, icon);
}

std::filesystem::path SessionDataFolder(const Course& course) {
    return course.CourseFile("SessionData");
}

// Lookups kept for one load (or one merge called from outside a load): the gradebook row of
// each student, the warning entry of each student, and each student's registered remotes.
struct MergeState {
    std::unordered_map<std::string, int> rows;
    std::unordered_map<std::string, int> multipleEntries;
    int multipleNext = 0;  // the first entry with a blank StudentID
    std::unordered_map<std::string, std::string> clickers;
    bool studentsFullWarned = false;
    bool multipleFullWarned = false;
};

void IndexRows(const Course& course, MergeState& state) {
    state.rows.clear();
    state.rows.reserve(static_cast<std::size_t>(course.StudentCount) * 2);
    const int last = std::min(course.StudentCount, kMaxStudents);
    for (int i = 1; i <= last; ++i) state.rows.emplace(IdKey(course.Students[i].StudentID), i);
}

// The list is filled from entry 0 without gaps, so the walk of AddMultipleRazarazEntry only
// ever reaches the entries before the first blank one.
void IndexMultipleEntries(const Course& course, MergeState& state) {
    state.multipleEntries.clear();
    const int last = std::min<int>(kMultipleEntryCount, course.MultipleRazarazList.size());
    int i = 0;
    for (; i < last; ++i) {
        const std::string key = IdKey(course.MultipleRazarazList[i].StudentID);
        if (key.empty()) break;
        state.multipleEntries.emplace(key, i);
    }
    state.multipleNext = i;
}

MergeState StateFor(const Course& course) {
    MergeState state;
    IndexRows(course, state);
    IndexMultipleEntries(course, state);
    return state;
}

// Appends a blank row; 0 when the gradebook is full (reported once per state). key is the
// row's IdKey.
int AddRow(Course& course, MergeState& state, const std::string& studentId,
           const std::string& remoteId, const std::string& key) {
    if (course.StudentCount >= kMaxStudents) {
        if (!state.studentsFullWarned) {
            state.studentsFullWarned = true;
            ShowMessage(course,
                        "Too many students, only able to load the first " +
                            std::to_string(kMaxStudents),
                        "", MsgIcon::None);
        }
        return 0;
    }
    const int row = ++course.StudentCount;
    StudentRec& rec = course.Students[row];
    rec.StudentID = studentId;
    rec.RemoteID = remoteId;
    // The whole row is cleared: a row left over from an earlier, larger load must not carry
    // old columns into this one.
    rec.Score.fill(0);
    rec.Present.fill(false);
    state.rows.emplace(key, row);
    return row;
}

// Fills or extends the student's warning entry; false when the list is full.
bool AddMultipleEntry(Course& course, MergeState& state, std::string_view studentId,
                      std::string_view clickers, std::string_view sessionLabel) {
    const std::string key = IdKey(studentId);
    auto found = key.empty() ? state.multipleEntries.end() : state.multipleEntries.find(key);
    if (found == state.multipleEntries.end()) {
        if (state.multipleNext >= kMultipleEntryCount ||
            state.multipleNext >= static_cast<int>(course.MultipleRazarazList.size()))
            return false;
        MultipleRazarazRec& entry = course.MultipleRazarazList[state.multipleNext];
        entry.StudentID = std::string(studentId);
        entry.Razarazs = std::string(clickers);
        entry.Sessions = std::string(sessionLabel);
        // A blank ID leaves the entry blank, so the next student fills the same entry.
        if (!key.empty()) state.multipleEntries.emplace(key, state.multipleNext++);
        return true;
    }
    MultipleRazarazRec& entry = course.MultipleRazarazList[found->second];
    entry.Sessions += ",";
    entry.Sessions += sessionLabel;
    std::size_t start = 0;
    while (start <= clickers.size()) {
        std::size_t comma = clickers.find(',', start);
        if (comma == std::string_view::npos) comma = clickers.size();
        const std::string_view part = clickers.substr(start, comma - start);
        if (!part.empty() && !ContainsNoCase(entry.Razarazs, part)) {
            entry.Razarazs += ",";
            entry.Razarazs += part;
        }
        start = comma + 1;
    }
    return true;
}

const std::string& StudentClickers(Course& course, MergeState& state, const std::string& id) {
    const std::string key = IdKey(id);
    auto found = state.clickers.find(key);
    if (found != state.clickers.end()) return found->second;
    std::string list = GetStudentRemoteIDs(course, id);
    if (!list.empty() && list.back() == ',') list.pop_back();
    return state.clickers.emplace(key, std::move(list)).first->second;
}

void RecordSecondRecord(Course& course, MergeState& state, const std::string& studentId, int k) {
    const std::string clickers = StudentClickers(course, state, studentId);
    const std::string label = GetSessionLabel(course, k);
    if (!AddMultipleEntry(course, state, studentId, clickers, label) &&
        !state.multipleFullWarned) {
        state.multipleFullWarned = true;
        ShowMessage(course,
                    "Too many students with multiple remotes, only able to list the first " +
                        std::to_string(kMultipleEntryCount),
                    "", MsgIcon::None);
    }
    course.MultipleRazarazWarning += studentId + " " + label + kCrLf;
}

// What the gradebook takes of one vote record of a scored session.
struct SessionVote {
    std::string StudentID;
    std::string RemoteID;
    std::string Key;  // IdKey of StudentID
    double Total = 0;
};

void CollectVotes(const LoadedSession& session, std::vector<SessionVote>& votes) {
    const int voteCount = std::min<int>(session.VoteRecCount,
                                        static_cast<int>(session.VoteRecs.size()) - 1);
    votes.clear();
    votes.reserve(static_cast<std::size_t>(std::max(voteCount, 0)));
    for (int r = 1; r <= voteCount; ++r) {
        const VoteRec& vote = session.VoteRecs[r];
        votes.push_back({vote.StudentID, vote.RemoteID, IdKey(vote.StudentID),
                         vote.Answers.empty() ? 0.0 : vote.Answers[0].Score});
    }
}

// Merges the records of session k, in file order, into the gradebook.
void MergeVotes(Course& course, int k, const std::vector<SessionVote>& votes, MergeState& state) {
    if (k < 0 || k > kMaxSessions) return;
    for (const SessionVote& vote : votes) {
        int row = 0;
        auto found = state.rows.find(vote.Key);
        if (found != state.rows.end()) {
            row = found->second;
        } else {
            row = AddRow(course, state, vote.StudentID, vote.RemoteID, vote.Key);
            if (row == 0) continue;
            if (!BeginsWithHash(vote.StudentID))
                SetRosterRemote(course, vote.StudentID, vote.RemoteID, true);
        }
        StudentRec& student = course.Students[row];
        if (student.Present[k]) {
            // A second remote of the same student in this session: the first record counts.
            RecordSecondRecord(course, state, vote.StudentID, k);
            continue;
        }
        student.Score[k] = vote.Total;
        student.Present[k] = true;
        student.Score[0] += student.Score[k];
    }
}

void MergeSession(Course& course, int k, MergeState& state) {
    if (k < 0 || k > kMaxSessions) return;
    ComputeSessionScores(course);
    std::vector<SessionVote> votes;
    CollectVotes(course.Session, votes);
    MergeVotes(course, k, votes, state);
}

// AddRow clears every column of a new row, which covers the sessions loaded so far.
void AddRosterStudents(Course& course, MergeState& state) {
    const int last = std::min<int>(kRosterLastIndex, static_cast<int>(course.Roster.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        const std::string& id = course.Roster[i].StudentID;
        if (Trim(id).empty()) continue;
        const std::string key = IdKey(id);
        if (state.rows.count(key)) continue;
        if (AddRow(course, state, id, kUnregisteredRemote, key) == 0) return;
    }
}

// The multiple-remote warning's instructions; its table (MultipleRemoteWarningTable) follows.
std::string MultipleRemoteWarningText() {
    std::string text;
    text += "Warning! The student(s) below appear to be registered to multiple remotes used in "
            "the following session (also listed).";
    text += kCrLf;
    text += "Often, this occurs when a student is inadvertently registered to the wrong clicker.";
    text += kCrLf;
    text += kCrLf;
    text += "To resolve this problem:";
    text += kCrLf;
    text += "1.Find the below listed student(s) on the main screen of Velmora.";
    text += kCrLf;
    text += "2.Click on the student's name to view all clickers registered to that student.";
    text += kCrLf;
    text += "3.Confirm the correct ID with the student, and remove the incorrect clicker ID.";
    text += kCrLf;
    text += kCrLf;
    text += "If you have questions or are unsure about how to proceed, contact ";
    text += kSupportAddress;
    text += " for additional assistance.";
    text += kCrLf;
    text += kCrLf;
    return text;
}

// The warning's table: its heading and a line for each student, columns padded with spaces.
std::string MultipleRemoteWarningTable(const Course& course) {
    std::string table = "SrNo   StudentID          Registered Razaraz(s)             Affected Session(s)";
    table += kCrLf;
    table += BuildMultipleRazarazReport(course);
    return table;
}

// What one worker of a load or a rewrite holds, for each byte of the largest session file: the
// file it read (and, for a rewrite, the file it writes, in the same buffer) and the session's
// tables, about as large as the file.
constexpr unsigned long long kSessionWorkerBytesPerFileByte = 2;

FilePoolPlan PlanSessionPool(const Course& course, const std::vector<std::filesystem::path>& paths,
                             PoolWork work) {
    return PlanFilePool(paths, kMaxSessionFileBytes, work, kSessionWorkerBytesPerFileByte,
                        course.SessionThreads);
}

// A loading worker's tables and file buffer, kept from one session to the next.
struct LoadWorker {
    LoadedSession Session;
    TextBuffer Buffer;          // the file as read
    std::size_t VotesSeen = 0;  // the most vote lines of a session so far
};

// A rewriting worker's buffer: the file as read, then the file as written. The session's
// tables are shared among the workers (SharedTables).
struct RewriteWorker {
    TextBuffer Buffer;
};

// Session tables shared by the workers of a rewrite: a worker holds a set only while it reads,
// scores and writes its session into its buffer, not while the file goes to the disk, so that
// the writers a disk wants (more than the cores) do not each hold a session's tables. Each set
// is reused from one session to the next.
class SharedTables {
public:
    explicit SharedTables(int count) {
        for (int i = 0; i < std::max(count, 1); ++i) free_.push_back(std::make_unique<LoadedSession>());
    }
    // A set held until the lease ends (also by an exception); a set taken away from it (the
    // last session's) is replaced by a fresh one.
    class Lease {
    public:
        explicit Lease(SharedTables& shared) : shared_(shared), tables(shared.Take()) {}
        ~Lease() { shared_.Give(std::move(tables)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        SharedTables& shared_;

    public:
        std::unique_ptr<LoadedSession> tables;
    };

private:
    std::unique_ptr<LoadedSession> Take() {
        std::unique_lock<std::mutex> lock(mutex_);
        returned_.wait(lock, [this] { return !free_.empty(); });
        std::unique_ptr<LoadedSession> tables = std::move(free_.back());
        free_.pop_back();
        return tables;
    }
    void Give(std::unique_ptr<LoadedSession> tables) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            free_.push_back(tables ? std::move(tables) : std::make_unique<LoadedSession>());
        }
        returned_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<LoadedSession>> free_;
};

// The sets of tables a rewrite shares among its writers: most of the cores, so that the others
// are left to copy the files' bytes to the disk; never more than the writers.
int SharedTableCount(int writers) {
    const int cores = DefaultPoolThreads();
    return std::clamp(cores - cores / 4, 1, std::max(writers, 1));
}

// Vote lists the merge hands back for the workers to fill again, so that a load does not take
// fresh memory for every session.
class VoteLists {
public:
    std::vector<SessionVote> Take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (free_.empty()) return {};
        std::vector<SessionVote> list = std::move(free_.back());
        free_.pop_back();
        list.clear();
        return list;
    }
    void Give(std::vector<SessionVote>&& list) {
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(list));
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<SessionVote>> free_;
};

// One session as a worker left it for loading: the read, and what the gradebook takes of it.
struct LoadedSessionFile {
    ReadStatus Status = ReadStatus::Missing;
    bool HasSession = false;
    std::string Name;
    std::vector<SessionVote> Votes;
    std::optional<ContentFingerprint> Fingerprint;  // of the bytes read
    // The last file's tables, which stay loaded afterwards as a loop over the files leaves them.
    std::unique_ptr<LoadedSession> Tables;
};

// Reads (and, when it holds a session, scores) the file of the course in root into session;
// the read's status.
ReadStatus ReadAndScore(const std::filesystem::path& root, const std::filesystem::path& path,
                        LoadedSession& session, TextBuffer& buffer, const RemoteOwners& owners,
                        int16_t participationRule) {
    std::size_t size = 0;
    const ReadStatus status = ReadFileInto(root, path, kMaxSessionFileBytes, buffer, size);
    if (status == ReadStatus::Ok)
        ReadSessionText(session, std::string_view(buffer.data(), size), owners);
    else
        ClearSession(session);
    if (session.QuestionCount > 0) ComputeSessionScores(session, participationRule);
    return status;
}

// How a rewrite of one session went, reported once every session is done.
struct RewrittenSession {
    ReadStatus Status = ReadStatus::Missing;
    enum class Outcome { Written, NotRead, CutShort, WriteFailed } Result = Outcome::Written;
    WriteStatus Write = WriteStatus::Ok;
    // The bytes the session was read from and, once written, the bytes written.
    std::optional<ContentFingerprint> ReadFrom;
    std::optional<ContentFingerprint> Written;
    std::unique_ptr<LoadedSession> Tables;  // the last session, as for loading
};

}  // namespace

SessionListing ListSessionFiles(const Course& course) {
    SessionListing listing;
    const std::filesystem::path folder = SessionDataFolder(course);
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return listing;
    std::vector<std::string> names;
    for (const auto& entry : it) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        std::string name = entry.path().filename().string();
        // The pattern L*.csv, matched without regard to case.
        if (name.size() < 5 || (name.front() != 'L' && name.front() != 'l')) continue;
        if (UpperCase(name.substr(name.size() - 4)) != ".CSV") continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    for (auto& name : names) {
        if (static_cast<int>(listing.Names.size()) == kMaxSessions) {
            listing.TooMany = true;
            break;
        }
        if (name.size() == 15) listing.Names.push_back(std::move(name));
    }
    return listing;
}

int SessionPoolThreads(const Course& course, PoolWork work) {
    const std::filesystem::path folder = SessionDataFolder(course);
    std::vector<std::filesystem::path> paths;
    for (const std::string& name : ListSessionFiles(course).Names) paths.push_back(folder / name);
    return PlanSessionPool(course, paths, work).Threads;
}

void LoadSessionData(Course& course) {
    ClearMultipleRazarazList(course);
    CMouseCursor busy(course.Cursor);
    busy.SetCursor(CursorShape::Busy);

    ClearGradebook(course);
    course.MultipleRazarazWarning.clear();
    if (course.View) course.View->ClearTable();

    const SessionListing listing = ListSessionFiles(course);
    if (listing.TooMany)
        ShowMessage(course,
                    "Too many log files, only able to load the first " +
                        std::to_string(kMaxSessions),
                    "", MsgIcon::None);

    course.StudentCount = 0;
    course.SessionCount = 0;
    course.SessionFingerprints.fill(std::nullopt);
    if (course.Progress) course.Progress->Show();
    ShowProgress(course, "Loading Session Data");

    MergeState state;  // the gradebook is empty: nothing to index yet
    const int count = static_cast<int>(listing.Names.size());
    const std::filesystem::path folder = SessionDataFolder(course);

    // Workers read, parse and score the files, each into tables of its own, reading only these
    // copies of what they need of the course; the gradebook, messages and progress stay on this
    // thread, which merges the sessions strictly in file order.
    std::vector<std::filesystem::path> paths;
    for (const std::string& name : listing.Names) paths.push_back(folder / name);
    const FilePoolPlan plan = PlanSessionPool(course, paths, PoolWork::Compute);
    const RemoteOwnerTable owners(course);
    const int16_t rule = ParticipationRule(course);
    const std::filesystem::path root = course.CoursePath;
    auto lists = std::make_unique<VoteLists>();
    const auto work = [&](int index, LoadWorker& worker) {
        LoadedSessionFile file;
        file.Votes = lists->Take();
        LoadedSession& session = worker.Session;
        plan.PrepareBuffer(worker.Buffer);
        const std::filesystem::path& path = paths[static_cast<std::size_t>(index)];
        if (index == count - 1) {
            // The last session stays loaded: its tables are read whole, and go as they are.
            file.Status = ReadAndScore(root, path, session, worker.Buffer, owners, rule);
            CollectVotes(session, file.Votes);
        } else {
            // Of every other session the gradebook takes only each vote line's owner and total,
            // scored as the line is read, so no worker holds a session's vote tables.
            std::size_t size = 0;
            file.Status = ReadFileInto(root, path, kMaxSessionFileBytes, worker.Buffer, size);
            file.Votes.reserve(worker.VotesSeen);
            if (file.Status == ReadStatus::Ok) {
                ReadSessionTotals(session, std::string_view(worker.Buffer.data(), size), owners, rule,
                                  [&](const std::string& studentId, const std::string& remoteId, double total) {
                                      file.Votes.push_back({studentId, remoteId, IdKey(studentId), total});
                                  });
            } else {
                ClearSession(session);
            }
        }
        worker.VotesSeen = std::max(worker.VotesSeen, file.Votes.size());
        file.Fingerprint = session.Fingerprint;
        if (session.QuestionCount > 0) {
            file.HasSession = true;
            file.Name = session.Questions.empty() ? std::string() : session.Questions[0].Name;
        } else {
            file.Votes.clear();
        }
        if (index == count - 1) file.Tables = std::make_unique<LoadedSession>(std::move(session));
        return file;
    };
    const auto take = [&](int index, LoadedSessionFile& file) {
        const int i = index + 1;
        ShowProgress(course, "Loading Session Data in Memory - " + std::to_string(i) + " Of " +
                                 std::to_string(count + 1));
        DrawBar(course, i, count);
        const std::string& name = listing.Names[static_cast<std::size_t>(index)];
        ReportReadStatus(course, paths[static_cast<std::size_t>(index)], kMaxSessionFileBytes,
                         file.Status);
        if (file.Tables) course.Session = std::move(*file.Tables);
        if (file.HasSession) {
            const int k = ++course.SessionCount;
            course.SessionFiles[k] = name;
            course.SessionNames[k] = file.Name;
            course.SessionFingerprints[k] = file.Fingerprint;
            MergeVotes(course, k, file.Votes, state);
        }
        lists->Give(std::move(file.Votes));
    };
    RunInOrder<LoadWorker, LoadedSessionFile>(count, plan.Threads, plan.Window(), work, take);
    lists.reset();
    ReleaseWorkerMemory();

    DrawBar(course, count, count);
    ShowProgress(course, "Adding Unregistered Students..");
    AddRosterStudents(course, state);

    if (course.View) {
        course.View->SetPageNo(0);
        if (course.SessionCount > 4) {
            course.View->SetMaxPages(course.SessionCount);
            course.View->SetPageNo(course.SessionCount - 4);
        }
        if (course.StudentCount + 1 > 6)
            course.View->SetStudentScrollRange(0, course.StudentCount - 6, 5);
        else
            course.View->HideStudentScroll();
    }

    ShowProgress(course, "Sorting Data");
    SortStudents(course);

    if (course.MultipleRazarazWarning.find(kCrLf) != std::string::npos)
        if (course.Messages)
            course.Messages->ShowWithTable(MultipleRemoteWarningText(), MultipleRemoteWarningTable(course),
                                           "Warning - Multiple clickers Registered with one Student",
                                           MsgButtons::Ok, MsgIcon::Exclamation);

    if (course.View) course.View->UpdateTable();
    ShowProgress(course, "");
    if (course.Progress) course.Progress->Unload();
}

void ClearGradebook(Course& course) {
    const int rows = std::min(course.StudentCount, kMaxStudents);
    const int columns = std::min(course.SessionCount, kMaxSessions);
    for (int i = 1; i <= rows; ++i) {
        StudentRec& rec = course.Students[i];
        rec.StudentID.clear();
        for (int k = 0; k <= columns; ++k) {
            rec.Score[k] = 0;
            rec.Present[k] = false;
        }
    }
}

void MergeSessionIntoGradebook(Course& course, int k) {
    MergeState state = StateFor(course);
    MergeSession(course, k, state);
    // The column now holds the session as read from these bytes.
    if (k >= 1 && k <= kMaxSessions) course.SessionFingerprints[k] = course.Session.Fingerprint;
}

void AddUnregisteredStudents(Course& course, int /*n*/) {
    MergeState state = StateFor(course);
    AddRosterStudents(course, state);
}

void SortStudents(Course& course) {
    const int mode = course.View ? course.View->DisplayMode() : 0;
    const int count = std::min(course.StudentCount, kMaxStudents);
    if (count < 2) return;

    std::vector<std::string> keys(static_cast<std::size_t>(count) + 1);
    if (mode == 0) {
        for (int i = 1; i <= count; ++i) {
            const RosterRec entry = GetRosterStudent(course, course.Students[i].StudentID);
            std::string last = Trim(entry.LastName);
            std::string first = Trim(entry.FirstName);
            std::replace(last.begin(), last.end(), ' ', '_');
            std::replace(first.begin(), first.end(), ' ', '_');
            keys[i] = UpperCase(last + "  " + first + " " + entry.StudentID);
        }
    }

    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) order[i] = i + 1;
    const auto& rows = course.Students;
    // std::string compares by unsigned character codes, as the order of the file names does.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const std::string& idA = rows[a].StudentID;
        const std::string& idB = rows[b].StudentID;
        const bool hashA = BeginsWithHash(idA);
        const bool hashB = BeginsWithHash(idB);
        if (hashA != hashB) return !hashA;
        if (hashA || mode == 1) return idA < idB;
        if (mode == 0) return keys[a] < keys[b];
        return false;
    });

    std::vector<StudentRec> sorted;
    sorted.reserve(order.size());
    for (int from : order) sorted.push_back(std::move(course.Students[from]));
    for (int i = 0; i < count; ++i) course.Students[i + 1] = std::move(sorted[i]);
}

void AddMultipleRazarazEntry(Course& course, std::string_view studentId, std::string_view clickers,
                             std::string_view sessionLabel) {
    MergeState state;
    IndexMultipleEntries(course, state);
    AddMultipleEntry(course, state, studentId, clickers, sessionLabel);
}

std::string BuildMultipleRazarazReport(const Course& course) {
    std::vector<std::string> lines;
    const int last = std::min<int>(kMultipleEntryCount, course.MultipleRazarazList.size());
    for (int i = 0; i < last; ++i) {
        const MultipleRazarazRec& entry = course.MultipleRazarazList[i];
        if (Trim(entry.StudentID).empty()) continue;
        const std::size_t n = lines.size() + 1;
        std::string line = PadRight(std::to_string(n), 10);
        line += PadRight(LeftText(entry.StudentID, 12), 20);
        line += PadRight(LeftText(entry.Razarazs, n == 1 ? 17 : 21), 29);
        line += entry.Sessions;
        lines.push_back(std::move(line));
    }
    return JoinLines(lines, false);
}

void ClearMultipleRazarazList(Course& course) {
    for (auto& entry : course.MultipleRazarazList) entry = MultipleRazarazRec{};
}

namespace {

// One rewrite of every session: the remote option of every write, the text the progress line
// adds, and how failures are told.
struct SessionRewrite {
    RemoteOption Option;
    std::string ProgressSuffix;
    // One box for every session that could not be written and one for every session cut short,
    // each listing the files, in place of a box per session.
    bool OneBoxPerFailure = false;
};

// A box telling a rewrite's failures of one kind (cut short, or not written): the text of the
// first, then every further file on a line of its own.
struct FailureBox {
    bool CutShort = false;
    std::string Text;
};

bool RewriteEverySession(Course& course, const SessionRewrite& rewrite) {
    bool allWritten = true;
    CMouseCursor busy(course.Cursor);
    busy.SetCursor(CursorShape::Busy);
    if (course.Progress) course.Progress->Show();
    ShowProgress(course, "Updating Lectures");

    const std::filesystem::path folder = SessionDataFolder(course);
    const int count = std::clamp(course.SessionCount, 0, kMaxSessions);
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i <= count; ++i) paths.push_back(folder / course.SessionFiles[i]);
    const FilePoolPlan plan = PlanSessionPool(course, paths, PoolWork::Write);

    // Each session is read, scored and written through the safe replace on a worker; the
    // progress advances here as sessions finish, in order, and failures are told afterwards.
    const RemoteOwnerTable owners(course);
    const int16_t rule = ParticipationRule(course);
    const std::filesystem::path root = course.CoursePath;
    std::vector<std::pair<std::size_t, RewrittenSession>> failures;
    auto tables = std::make_unique<SharedTables>(SharedTableCount(plan.Threads));
    const auto work = [&](int index, RewriteWorker& worker) {
        RewrittenSession done;
        plan.PrepareBuffer(worker.Buffer);
        const std::filesystem::path& path = paths[static_cast<std::size_t>(index)];
        bool write = false;
        {
            SharedTables::Lease lease(*tables);
            LoadedSession& session = *lease.tables;
            done.Status = ReadAndScore(root, path, session, worker.Buffer, owners, rule);
            done.ReadFrom = session.Fingerprint;
            if (session.QuestionCount <= 0) {
                // The file could not be read again: writing the empty tables would wipe it.
                done.Result = RewrittenSession::Outcome::NotRead;
            } else if (session.CutShort) {
                done.Result = RewrittenSession::Outcome::CutShort;
            } else {
                // The bytes read are in the tables now: the buffer takes the new content.
                worker.Buffer.clear();
                PrepareSessionForWriting(session, rewrite.Option);
                AppendSessionFileText(worker.Buffer, session, owners);
                write = true;
            }
            // The last session's tables go as they are.
            if (index == count - 1) done.Tables = std::move(lease.tables);
        }
        if (write) {
            done.Write = WriteFileSafely(root, path, worker.Buffer);
            if (done.Write != WriteStatus::Ok)
                done.Result = RewrittenSession::Outcome::WriteFailed;
            else
                done.Written = FingerprintOf(worker.Buffer);
        }
        return done;
    };
    const auto take = [&](int index, RewrittenSession& done) {
        const int i = index + 1;
        ShowProgress(course, "Updating Lectures - " + std::to_string(i) + " Of " +
                                 std::to_string(count + 1) + rewrite.ProgressSuffix);
        DrawBar(course, i, count);
        if (done.Tables) course.Session = std::move(*done.Tables);
        if (done.Written) RenewSessionFingerprint(course, i, done.ReadFrom, *done.Written);
        if (done.Result != RewrittenSession::Outcome::Written)
            failures.emplace_back(static_cast<std::size_t>(index), std::move(done));
    };
    RunInOrder<RewriteWorker, RewrittenSession>(count, plan.Threads, plan.Window(), work, take);
    tables.reset();
    ReleaseWorkerMemory();

    // Every session not written, in session order, after the message of a file too large to
    // read: a box for each, or one box for each kind of failure listing its files.
    std::vector<FailureBox> boxes;
    for (const auto& [index, done] : failures) {
        const std::filesystem::path& path = paths[index];
        ReportReadStatus(course, path, kMaxSessionFileBytes, done.Status);
        const bool cutShort = done.Result == RewrittenSession::Outcome::CutShort;
        const MsgIcon icon = cutShort ? MsgIcon::Exclamation : MsgIcon::None;
        std::string text;
        if (cutShort)
            text = CutShortMessage(path);
        else if (done.Result == RewrittenSession::Outcome::WriteFailed)
            text = WriteFailureText(UnableToStoreMessage(path), done.Write);
        else
            text = UnreadableSessionMessage(path);
        allWritten = false;
        if (!rewrite.OneBoxPerFailure) {
            ShowMessage(course, text, "", icon);
            continue;
        }
        const auto box = std::find_if(boxes.begin(), boxes.end(),
                                      [&](const FailureBox& b) { return b.CutShort == cutShort; });
        if (box == boxes.end())
            boxes.push_back(FailureBox{cutShort, std::move(text)});
        else
            box->Text += kCrLf + path.string();
    }
    for (const FailureBox& box : boxes)
        ShowMessage(course, box.Text, "", box.CutShort ? MsgIcon::Exclamation : MsgIcon::None);

    if (allWritten) ShowProgress(course, "Lectures Updated Sucessfully");
    ShowProgress(course, "Refreshing Data....!");
    if (course.Progress) course.Progress->Unload();
    return allWritten;
}

}  // namespace

LectureUpdate LectureUpdate::RewriteOnly() { return LectureUpdate{}; }

LectureUpdate LectureUpdate::DetachVotesOf(std::string_view remoteId) {
    return LectureUpdate{RemoteVotes::Detached, std::string(remoteId)};
}

LectureUpdate LectureUpdate::DeleteVotesOf(std::string_view remoteId) {
    return LectureUpdate{RemoteVotes::Deleted, std::string(remoteId)};
}

LectureUpdate LectureUpdate::WithoutReload() const {
    LectureUpdate update = *this;
    update.Reload = false;
    return update;
}

bool UpdateLectures(Course& course, const LectureUpdate& update) {
    SessionRewrite rewrite;
    rewrite.Option.votes = update.Votes;
    rewrite.Option.remoteId = update.RemoteID;
    if (update.Votes == RemoteVotes::Deleted)
        rewrite.ProgressSuffix = "   Deleting clicker log(s) for '" + update.RemoteID + "'";
    const bool allWritten = RewriteEverySession(course, rewrite);
    if (update.Reload) LoadSessionData(course);
    return allWritten;
}

bool DeleteVotesOfRemotes(Course& course, const std::vector<std::string>& remotes, bool noReload) {
    bool allWritten = true;
    if (!remotes.empty()) {
        const VoteDeletion deletion(remotes);
        SessionRewrite rewrite;
        rewrite.Option.deletion = &deletion;
        rewrite.OneBoxPerFailure = true;
        rewrite.ProgressSuffix = "   Deleting clicker log(s) for '" + remotes.front() + "'";
        if (remotes.size() > 1)
            rewrite.ProgressSuffix += " and " + std::to_string(remotes.size() - 1) + " more";
        allWritten = RewriteEverySession(course, rewrite);
    }
    if (!noReload) LoadSessionData(course);
    return allWritten;
}

std::string GetSessionDate(std::string_view fileName) {
    std::string date;
    date += MidText(fileName, 4, 2);
    date += "/";
    date += MidText(fileName, 6, 2);
    date += "/20";
    date += MidText(fileName, 2, 2);
    return date;
}

std::string GetSessionLabel(const Course& course, int k) {
    if (k < 0 || k > kMaxSessions) return {};
    if (!Trim(course.SessionNames[k]).empty()) return course.SessionNames[k];
    const std::string date = GetSessionDate(course.SessionFiles[k]);
    int j = k > 0 ? 1 : 0;
    while (j < k && GetSessionDate(course.SessionFiles[k - j]) == date) ++j;
    if (j <= 1) return date;
    return date + "-" + std::to_string(j);
}

}  // namespace velmora
