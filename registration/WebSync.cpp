#include "registration/WebSync.h"

#include <algorithm>
#include <deque>
#include <system_error>

#include "core/Config.h"
#include "core/Files.h"
#include "core/Limits.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "core/Text.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr int kSchoolListFieldBound = 999;  // a school-list row is split into at most 1000 fields
constexpr std::size_t kShortestSchoolList = 10;
constexpr int kRosterSize = kRosterLastIndex + 1;

// Two remote IDs name the same remote exactly when their keys are equal.
std::string RemoteKey(std::string_view remoteId) { return Trim(NormalRemoteID(remoteId)); }

// Pieces of text between separators (a text without one is one piece).
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

void ShowError(Course& course, const std::string& text) {
    if (course.Messages != nullptr) course.Messages->Show(text, "", MsgButtons::Ok, MsgIcon::None);
}

// Why the conflict log could not be written, in the user's words.
std::string ConflictLogReason(WriteStatus status) {
    if (status.kind() == WriteStatus::Outside) return "it is a link to a place outside the course folder";
    if (status.error() != 0) return SystemReasonText(status.error());
    if (status.kind() == WriteStatus::ReadOnly) return "the file is read-only";
    return "the file could not be created or replaced";
}

// A number as the dialog joins it into a text: a leading space in place of a plus sign.
std::string SignSpaced(int n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

}  // namespace

std::string WelcomeText(std::string_view hostUrl, std::string_view serviceBase) {
    // Our own service is named by its host.
    const std::string shown = hostUrl == serviceBase ? HostOfURL(serviceBase) : std::string(hostUrl);
    return "To update student web registrations through " + shown + ", press Continue.";
}

std::string VerifyText(std::string_view studentId) {
    return "The remote " + std::string(studentId) + " has been registered on the web to " +
           "the names in the yellow box" +
           " and matches the students in the right box who are in your roster.  Choose a name from "
           "the roster and press Accept to load web registration information into your roster.";
}

std::string DoneText(int updates, bool openedConflictFile, std::string_view conflictLogFailure,
                     int unreachableLookups, int lookups) {
    std::string text = "The WebSync process has completed.  " + SignSpaced(updates) +
                       " records have been updated." + kCrLf;
    // Conflicts that could not be recorded are never reported as none found.
    if (!conflictLogFailure.empty())
        text += "Conflicts were found but RazarazCheck.txt could not be written: " +
                std::string(conflictLogFailure) + ".";
    else if (openedConflictFile)
        text += "RazarazCheck.txt updated.";
    // Nor is a sync whose lookups did not all get an answer: what was not asked is not clear.
    else if (unreachableLookups > 0)
        text += "Conflicts could not be checked for the remotes whose lookups failed.";
    else
        text += "No conflicts identified.";
    if (unreachableLookups > 0)
        text += kCrLf + std::to_string(unreachableLookups) + " of " + std::to_string(lookups) +
                " lookups could not reach the registration service.";
    return text;
}

std::string SchoolListTooLargeText(std::string_view source) {
    return "The school registration list " + std::string(source) + " is larger than " +
           std::to_string(kMaxSchoolListBytes / kMiB) + " MB, too large for Velmora to read.";
}

std::string ProgressText(int counter, int studentCount) {
    return "(Processing registration " + SignSpaced(counter) + " of " + SignSpaced(studentCount) + ")";
}

std::string CheckingText(std::string_view remoteId, int k, int count) {
    return "Checking " + std::string(remoteId) + " : " + std::to_string(k) + " / " + std::to_string(count);
}

std::string FormatStudentLabel(std::string_view lastName, std::string_view firstName,
                               std::string_view studentId, std::string_view remoteId) {
    std::string label = Trim(lastName) + " " + Trim(firstName) + " (" + Trim(studentId) + ")";
    if (!remoteId.empty()) label += " #" + std::string(remoteId);
    return Trim(label);
}

int MatchScore(const RosterRec& roster, const RosterRec& registration) {
    int score = 0;
    if (!TrimView(roster.LastName).empty() && IsSameText(roster.LastName, registration.LastName)) {
        score = 1;
        if (IsSameText(roster.FirstName, registration.FirstName)) score += 2;
    }
    if (!TrimView(roster.StudentID).empty() && IsSameText(roster.StudentID, registration.StudentID)) score += 4;
    return score;
}

int16_t GetLarger(int16_t a, int16_t b) { return a > b ? a : b; }

WebSync::WebSync(Course& course)
    : WebRegistrations(kWebRegistrationLastIndex + 1), course_(course) {}

void WebSync::Load() {
    ResetForWelcome();
    std::string w = GetConfigValue(course_, "webcode", "SQL");
    if (Trim(w).size() <= 1) w = "SQL";
    SQLServer = IsPerRemoteSource(w);
    HostURL = RegistrationHostURL(w, ServiceBase);

    savedRegistrations_ = course_.Registrations;
    savedRegistrationCount_ = course_.RegistrationCount;
    rowChanges_.clear();
    phase_ = Phase::Idle;
    WebUpdateCount = 0;
}

void WebSync::ResetForWelcome() {
    OpenedConflictFile = false;
    GotFlatData = false;
    // The last sync's list goes with it: a list this sync cannot have is never read in its place.
    SchoolListCache.clear();
    schoolIndexed_ = false;
    conflictLog_.clear();
    pendingLog_.clear();
    conflictLogFailure_.clear();
    lookupCount_ = 0;
    unreachableCount_ = 0;
    schoolListReached_ = false;
    rosterIndexed_ = false;
}

void WebSync::CountLookup(bool reached) {
    ++lookupCount_;
    if (!reached) ++unreachableCount_;
}

unsigned long long WebSync::PendingLimit() const {
    return waiting_ == Waiting::SchoolList ? kMaxSchoolListBytes : kMaxWebReplyBytes;
}

// ---------------------------------------------------------------------------------------------
// Lookups

std::string WebSync::FetchRegistrationsForRow(int row) {
    webCode_ = GetConfigValue(course_, "webcode", "SQL");
    const std::string& studentId =
        row >= 0 && row <= kMaxStudents ? course_.Students[row].StudentID : std::string();
    padded_ = PadRemoteID(studentId.empty() ? std::string_view() : std::string_view(studentId).substr(1));
    perRow_ = true;
    WebRegistrationCount = 0;
    WebMatchCount = 0;
    return StartLookup();
}

std::string WebSync::FetchRegistrationsForRemote(std::string_view remoteId) {
    webCode_ = GetConfigValue(course_, "webcode", "SQL");
    padded_ = PadRemoteID(UpperCase(Trim(remoteId)));
    perRow_ = false;
    WebRegistrationCount = 0;
    WebMatchCount = 0;
    return StartLookup();
}

std::string WebSync::StartLookup() {
    waiting_ = Waiting::Nothing;
    pendingUrl_.clear();
    if (SQLServer) {
        std::string url = RemoteRegistrationURL(webCode_, padded_, ServiceBase);
        // Only web addresses are asked; anything else is a source that cannot be reached.
        if (!IsWebAddress(url)) {
            CountLookup(false);
            CompleteLookup({});
            return {};
        }
        waiting_ = Waiting::ServiceReply;
        pendingUrl_ = std::move(url);
        return pendingUrl_;
    }

    if (!GotFlatData) {
        // Fetched at most once a sync, also when the fetch fails.
        GotFlatData = true;
        if (RegistrationSourceFor(webCode_) == RegistrationSourceKind::LocalList) {
            std::filesystem::path path = LocalListPath;
            if (path.empty()) {
                std::error_code ec;
                path = std::filesystem::current_path(ec) / kLocalSchoolListFile;
            }
            bool tooLarge = false;
            std::string list = ReadTextFile(path, &tooLarge);
            if (tooLarge) {
                ShowError(course_, SchoolListTooLargeText(kLocalSchoolListFile));
                CompleteLookup({});
                return {};
            }
            if (!TakeSchoolList(std::move(list), true)) {
                CompleteLookup({});
                return {};
            }
        } else {
            std::string url = SchoolListURL(webCode_, ServiceBase);
            if (IsWebAddress(url)) {
                waiting_ = Waiting::SchoolList;
                pendingUrl_ = std::move(url);
                return pendingUrl_;
            }
            CountLookup(false);
            TakeSchoolList({}, false);
            CompleteLookup({});
            return {};
        }
    } else if (RegistrationSourceFor(webCode_) != RegistrationSourceKind::LocalList) {
        // Every lookup of the sync rests on the one fetch of the list from the web.
        CountLookup(schoolListReached_);
    }
    CompleteLookup(LookupSchoolRegistrations(padded_));
    return {};
}

void WebSync::FinishRegistrationFetch(std::string_view body, FetchOutcome outcome) {
    const Waiting waited = waiting_;
    const std::string url = std::move(pendingUrl_);
    waiting_ = Waiting::Nothing;
    pendingUrl_.clear();
    // A page that could not be had counts as an empty one; a reply refused for its size
    // counts as not reaching the source, like one that never came.
    const bool answered = outcome == FetchOutcome::Answered;
    const std::string_view text = answered ? body : std::string_view();
    if (waited == Waiting::ServiceReply) {
        CountLookup(answered);
        CompleteLookup(text);
    } else if (waited == Waiting::SchoolList) {
        schoolListReached_ = answered;
        CountLookup(answered);
        if (outcome == FetchOutcome::TooLarge) {
            // Told in its own words, not as a connection that failed.
            ShowError(course_, SchoolListTooLargeText(url));
            CompleteLookup({});
        } else {
            CompleteLookup(TakeSchoolList(std::string(text), false) ? LookupSchoolRegistrations(padded_)
                                                                     : std::string());
        }
    }
    if (phase_ == Phase::RowFetching) phase_ = Phase::RowLooked;
    if (phase_ == Phase::RemoteFetching) phase_ = Phase::Remotes;
}

void WebSync::CompleteLookup(std::string_view reply) {
    const std::string_view text = TrimView(reply);
    // A blank reply leaves the matching of the previous lookup as it was.
    if (text.empty()) return;
    if (perRow_) {
        const std::string lines = RemoveChar(text, '\r');
        for (std::string_view piece : SplitAt(lines, "\n")) {
            if (TrimView(piece).empty()) continue;
            std::string line(piece);
            std::replace(line.begin(), line.end(), '"', '\'');
            ParseRegistrationLine(Trim(line));
        }
    } else {
        for (std::string_view piece : SplitAt(text, kCrLf)) ParseRegistrationLine(piece);
    }
    ProcessWebMatches();
}

bool WebSync::TakeSchoolList(std::string text, bool local) {
    SchoolListCache = std::move(text);
    schoolIndexed_ = false;
    if (SchoolListCache.find("Object not found") != std::string::npos) {
        ShowError(course_, "Error: unable to download registrations. Check school code.");
        return false;
    }
    if (SchoolListCache.size() < kShortestSchoolList) {
        ShowError(course_, local ? "Error unable to open local data file WebReg.dat."
                                 : "Error: unable to download registrations. Check internet connection.");
        return false;
    }
    return true;
}

void WebSync::IndexSchoolList() {
    // Every lookup of a sync reads the same list: it is split once and looked up by remote.
    schoolIndex_.clear();
    std::vector<std::string> fields;
    for (std::string_view line : SplitAt(SchoolListCache, kCrLf)) {
        // A row without some fields reads them as empty, never as an earlier row's. The field
        // array is kept from row to row: making its thousand fields anew for every row of a
        // large school's list would cost more than the rest of the reading.
        const int last = SplitCSVLine(line, fields, kSchoolListFieldBound);
        if (last < 0) continue;
        const auto field = [&](int f) { return f <= last ? fields[f] : std::string(); };
        schoolIndex_[RemoteKey(field(0))].push_back(SchoolRow{field(1), field(2), field(3)});
    }
    schoolIndexed_ = true;
}

std::string WebSync::LookupSchoolRegistrations(std::string_view paddedRemoteId) {
    if (SchoolListCache.empty()) return {};
    if (!schoolIndexed_) IndexSchoolList();
    const auto found = schoolIndex_.find(RemoteKey(paddedRemoteId));
    if (found == schoolIndex_.end()) return {};
    std::string reply;
    for (const SchoolRow& row : found->second) {
        reply += "i\t";
        reply += paddedRemoteId;
        reply += '\t' + row.FirstName + '\t' + row.LastName + '\t' + row.StudentID + kCrLf;
    }
    return reply;
}

void WebSync::ParseRegistrationLine(std::string_view line) {
    const std::string_view text = TrimView(line);
    if (text.empty()) return;
    // The table is full: further registrations are not stored.
    if (WebRegistrationCount > kWebRegistrationLastIndex) return;
    const std::vector<std::string_view> fields = SplitAt(text, "\t");
    RosterRec& entry = WebRegistrations[static_cast<std::size_t>(WebRegistrationCount)];
    entry = RosterRec{};
    if (fields.size() < 5) return;
    // Only the remote that was asked for: a reply naming another remote cannot tie that one
    // to a student.
    if (!IsSameRemoteID(fields[1], padded_)) return;
    entry.RemoteID = std::string(fields[1]);
    entry.FirstName = std::string(fields[2]);
    entry.LastName = std::string(fields[3]);
    entry.StudentID = std::string(fields[4]);
    ++WebRegistrationCount;
}

std::string WebSync::ReadTextFile(const std::filesystem::path& path, bool* tooLarge) const {
    // The list lies in the working directory, which may be a shared course folder: a link
    // there to a file elsewhere is not read.
    const FileContent content = ReadFileChecked(path.parent_path(), path, kMaxSchoolListBytes);
    if (tooLarge != nullptr) *tooLarge = content.status == ReadStatus::TooLarge;
    if (!content.ok()) return {};
    std::string text;
    text.reserve(content.bytes.size() + content.bytes.size() / 16);
    for (std::string_view line : SplitLines(content.bytes)) {
        text += line;
        text += kCrLf;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Matching

void WebSync::ProcessWebMatches() {
    // Every score back to 0: all of them at the first lookup of a sync, afterwards the ones the
    // scoring since then has set (nothing else sets a score).
    if (!rosterIndexed_) IndexRoster();
    if (scoresTracked_) {
        for (const int r : scoredEntries_) course_.Roster[static_cast<std::size_t>(r)].MatchScore = 0;
    } else {
        for (RosterRec& entry : course_.Roster) entry.MatchScore = 0;
        scoresTracked_ = true;
    }
    scoredEntries_.clear();
    if (WebRegistrationCount > kWebMatchLimit) WebRegistrationCount = kWebMatchLimit;

    int matched = 0;
    for (int j = 0; j < WebRegistrationCount; ++j) {
        WebRegistrationMatched[static_cast<std::size_t>(j)] = ScoreWebRegistration(j);
        if (WebRegistrationMatched[static_cast<std::size_t>(j)]) ++matched;
    }
    WebMatchCount = matched;
    if (matched <= 1) return;

    // One remote registered to two or more students of the roster: record the conflict.
    const auto scored = std::count_if(course_.Roster.begin(), course_.Roster.end(),
                                      [](const RosterRec& r) { return r.MatchScore > 0; });
    if (scored < 2) return;
    std::string block;
    for (const RosterRec& r : course_.Roster) {
        if (r.MatchScore <= 0) continue;
        block += r.FirstName + " , " + r.LastName + " ," + r.StudentID + kCrLf;
    }
    for (int j = 0; j < WebRegistrationCount; ++j) {
        const RosterRec& w = WebRegistrations[static_cast<std::size_t>(j)];
        block += w.FirstName + " , " + w.LastName + " , " + w.StudentID + " , " + w.RemoteID + kCrLf;
    }
    block += "-----------------------";
    block += kCrLf;
    WriteRazarazCheckLog(block);
}

void WebSync::IndexRoster() {
    rosterByLastName_.clear();
    rosterByStudentId_.clear();
    scoredEntries_.clear();
    scoresTracked_ = false;
    for (int r = 0; r < static_cast<int>(course_.Roster.size()); ++r) {
        const RosterRec& entry = course_.Roster[static_cast<std::size_t>(r)];
        // IsSameText compares trimmed texts without regard to case: equal keys, equal texts.
        std::string last = UpperCase(TrimView(entry.LastName));
        if (!last.empty()) rosterByLastName_[std::move(last)].push_back(r);
        std::string id = UpperCase(TrimView(entry.StudentID));
        if (!id.empty()) rosterByStudentId_[std::move(id)].push_back(r);
    }
    rosterIndexed_ = true;
}

bool WebSync::ScoreWebRegistration(int j) {
    const RosterRec& registration = WebRegistrations[static_cast<std::size_t>(j)];
    if (!rosterIndexed_) IndexRoster();
    bool any = false;
    // Every other roster entry scores 0 and is left as it is.
    const auto scoreEntries = [&](const std::unordered_map<std::string, std::vector<int>>& index,
                                  std::string_view text) {
        const auto found = index.find(UpperCase(TrimView(text)));
        if (found == index.end()) return;
        for (const int r : found->second) {
            RosterRec& entry = course_.Roster[static_cast<std::size_t>(r)];
            const int score = MatchScore(entry, registration);
            if (score <= 0) continue;
            any = true;
            if (entry.MatchScore <= 0) scoredEntries_.push_back(r);
            entry.MatchScore = GetLarger(static_cast<int16_t>(score), entry.MatchScore);
        }
    };
    scoreEntries(rosterByLastName_, registration.LastName);
    scoreEntries(rosterByStudentId_, registration.StudentID);
    return any;
}

std::vector<WebSyncCandidate> WebSync::FillRosterCandidates() {
    // Those that were the best so far when the scan reached them go in front (the last of
    // them first); the others follow in roster order.
    std::deque<int> order;
    std::vector<int> rest;
    int16_t best = 0;
    for (int r = 0; r < kRosterSize; ++r) {
        const int16_t score = course_.Roster[static_cast<std::size_t>(r)].MatchScore;
        if (score > 0 && score >= best) {
            best = score;
            order.push_front(r);
        } else {
            rest.push_back(r);
        }
    }
    order.insert(order.end(), rest.begin(), rest.end());

    std::vector<WebSyncCandidate> candidates;
    for (int r : order) {
        const RosterRec& entry = course_.Roster[static_cast<std::size_t>(r)];
        if (entry.MatchScore <= 0 || Trim(entry.StudentID).empty()) continue;
        candidates.push_back(WebSyncCandidate{
            FormatStudentLabel(entry.LastName, entry.FirstName, entry.StudentID, entry.RemoteID), r});
    }

    const auto strong = std::count_if(course_.Roster.begin(), course_.Roster.end(),
                                      [](const RosterRec& e) { return e.MatchScore > 4; });
    if (best > 4 && strong > 1) best = 4;
    HighestMatchScore = best;
    return candidates;
}

std::vector<std::string> WebSync::MatchedRegistrationLabels() const {
    std::vector<std::string> labels;
    for (int j = 0; j < WebRegistrationCount; ++j) {
        if (!WebRegistrationMatched[static_cast<std::size_t>(j)]) continue;
        const RosterRec& w = WebRegistrations[static_cast<std::size_t>(j)];
        labels.push_back(FormatStudentLabel(w.LastName, w.FirstName, w.StudentID, ""));
    }
    return labels;
}

bool WebSync::IsAutomaticAccept(const std::vector<WebSyncCandidate>& candidates) const {
    if (candidates.size() == 1 && MatchedRegistrationLabels().size() == 1 &&
        GetStudentRemoteIDs(course_, GetRosterStudentID(course_, candidates.front().RosterIndex)).empty()) {
        return true;
    }
    return HighestMatchScore >= 5;
}

bool WebSync::AcceptWebRegistration(int rosterIndex, int row) {
    if (rosterIndex < 0 || rosterIndex >= kRosterLastIndex || row < 0 || row > kMaxStudents) return false;
    StudentRec& student = course_.Students[static_cast<std::size_t>(row)];
    const std::string studentId = course_.Roster[static_cast<std::size_t>(rosterIndex)].StudentID;
    // The remote is the one that was looked up, as the gradebook holds it; every registration
    // held was checked to name that same remote.
    const std::string remoteId =
        IsUnregisteredRow(row) ? student.StudentID.substr(1) : WebRegistrations.front().RemoteID;
    // A student may own several remotes: the pair is added also when the student has one.
    if (!AddRemoteRegistration(course_, remoteId, studentId)) return false;
    rowChanges_.push_back(RowChange{row, student.StudentID, student.RemoteID});
    student.StudentID = studentId;
    student.RemoteID = remoteId;
    ++WebUpdateCount;
    return true;
}

void WebSync::WriteRazarazCheckLog(std::string_view text) {
    // Rewriting the whole log for every conflict would cost time in the square of the log's
    // size: blocks wait here until the stage ends.
    pendingLog_ += '"';
    pendingLog_ += text;
    pendingLog_ += '"';
    pendingLog_ += kCrLf;
}

void WebSync::FlushConflictLog() {
    if (pendingLog_.empty()) return;
    // The first write of a sync starts the log anew; later ones add to it.
    std::string content = OpenedConflictFile ? conflictLog_ + pendingLog_ : pendingLog_;
    const WriteStatus written =
        WriteFileSafely(course_.CoursePath, course_.CourseFile(kConflictLogFile), content);
    // A log that cannot be written never stops the sync, but it is told at the end.
    if (written != WriteStatus::Ok) {
        conflictLogFailure_ = ConflictLogReason(written);
        return;
    }
    conflictLog_ = std::move(content);
    pendingLog_.clear();
    conflictLogFailure_.clear();
    OpenedConflictFile = true;
}

// ---------------------------------------------------------------------------------------------
// The walk

bool WebSync::IsUnregisteredRow(int row) const {
    if (row < 0 || row > kMaxStudents) return false;
    const std::string& id = course_.Students[static_cast<std::size_t>(row)].StudentID;
    return !id.empty() && id.front() == '#';
}

void WebSync::StartWalk() {
    rosterIndexed_ = false;
    WebSyncRow = -1;
    WebRegistrationCount = 0;
    WebUpdateCount = 0;
    lookupCount_ = 0;
    unreachableCount_ = 0;
    checkIndex_ = 0;
    phase_ = Phase::Rows;
}

WebSyncStep WebSync::Next() {
    while (true) {
        switch (phase_) {
        case Phase::Idle:
        case Phase::Finished:
            return WebSyncStep::Done;
        case Phase::Rows: {
            if (++WebSyncRow > kMaxStudents) {
                FlushConflictLog();
                phase_ = Phase::ConfirmIntro;
                continue;
            }
            if (IsUnregisteredRow(WebSyncRow)) phase_ = Phase::RowLookup;
            if (!TrimView(course_.Students[static_cast<std::size_t>(WebSyncRow)].StudentID).empty())
                return WebSyncStep::Synchronizing;
            continue;
        }
        case Phase::RowLookup:
            WebMatchCount = 0;
            if (!FetchRegistrationsForRow(WebSyncRow).empty()) {
                phase_ = Phase::RowFetching;
                return WebSyncStep::Fetch;
            }
            phase_ = Phase::RowLooked;
            continue;
        case Phase::RowFetching:
        case Phase::RemoteFetching:
            return WebSyncStep::Fetch;
        case Phase::RowLooked:
            phase_ = Phase::Rows;
            if (WebMatchCount >= 1) return WebSyncStep::Verify;
            continue;
        case Phase::ConfirmIntro:
            phase_ = Phase::Remotes;
            checkIndex_ = 0;
            return WebSyncStep::Confirming;
        case Phase::Remotes:
            if (++checkIndex_ > course_.RegistrationCount) {
                FlushConflictLog();
                phase_ = Phase::Finished;
                return WebSyncStep::Done;
            }
            phase_ = Phase::RemoteLookup;
            return WebSyncStep::Checking;
        case Phase::RemoteLookup:
            if (!FetchRegistrationsForRemote(course_.Registrations[static_cast<std::size_t>(checkIndex_)].RemoteID)
                     .empty()) {
                phase_ = Phase::RemoteFetching;
                return WebSyncStep::Fetch;
            }
            phase_ = Phase::Remotes;
            continue;
        }
    }
}

void WebSync::RestoreRegistrations() {
    for (auto change = rowChanges_.rbegin(); change != rowChanges_.rend(); ++change) {
        StudentRec& student = course_.Students[static_cast<std::size_t>(change->Row)];
        student.StudentID = change->StudentID;
        student.RemoteID = change->RemoteID;
    }
    rowChanges_.clear();
    if (savedRegistrations_.empty()) return;
    course_.Registrations = savedRegistrations_;
    course_.RegistrationCount = savedRegistrationCount_;
    ReindexRegistrations(course_);
}

}  // namespace velmora
