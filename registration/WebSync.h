#pragma once
// The web registration sync without its window: the lookups at the registration source, the
// parse of replies and school lists, the matching of web registrations against the roster, the
// conflict log SessionData/RazarazCheck.txt, accepting a registration, and the walk over the
// gradebook rows and then over the registered remotes.
//
// Nothing here touches the network: a lookup that needs a page names its address, the window
// fetches it and hands the body back (FinishRegistrationFetch), so the window stays usable
// while a request runs.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Course.h"
#include "registration/WebRegistrationSource.h"

namespace velmora {

inline constexpr int kWebRegistrationLastIndex = 4000;  // WebRegistrations 0..4000
inline constexpr int kWebMatchLimit = 99;               // registrations a lookup scores
inline constexpr const char* kConflictLogFile = "SessionData/RazarazCheck.txt";

// A roster student offered for the remote: the text shown and the roster index behind it.
struct WebSyncCandidate {
    std::string Label;
    int RosterIndex = -1;
};

// How a page the sync asked for came back.
enum class FetchOutcome {
    Answered,     // the source answered: the body is its answer (maybe empty or an error page)
    Unreachable,  // no answer: refused, unreachable, too slow
    TooLarge,     // the answer grew past what such a page may bring: not read
};

// What the walk asks of the window next.
enum class WebSyncStep {
    Synchronizing,  // a gradebook row with a student ID was reached
    Fetch,          // a lookup waits for the page at PendingURL()
    Verify,         // the current remote's registrations match roster students: show them
    Confirming,     // the walk is over; the check of every registered remote begins
    Checking,       // registered remote CheckingIndex() is about to be looked up
    Done,           // the check is over
};

class WebSync {
public:
    explicit WebSync(Course& course);

    // The dialog's load: reads "webcode", decides the kind of source and how it is named, and
    // remembers the registrations as they are, for Cancel.
    void Load();
    // The "welcome" stage: every sync fetches its school list anew and starts a new log.
    void ResetForWelcome();

    // ---- lookups ----
    // Starts the lookup of an unregistered gradebook row ("#" + remote) or of a registered
    // remote. Returns the address whose body must be fetched to finish it, or "" when the
    // lookup is already finished.
    std::string FetchRegistrationsForRow(int row);
    std::string FetchRegistrationsForRemote(std::string_view remoteId);
    // Finishes the lookup waiting for a page with its body (the body counts only when the
    // source answered).
    void FinishRegistrationFetch(std::string_view body, FetchOutcome outcome = FetchOutcome::Answered);

    // The school list's rows of one remote, as reply lines ("" when none). Reads the cache;
    // the first lookup of a sync fills it (see TakeSchoolList).
    std::string LookupSchoolRegistrations(std::string_view paddedRemoteId);
    // Takes a school list just fetched or read; false (after the message) when it holds
    // "Object not found" or is too short to be a list.
    bool TakeSchoolList(std::string text, bool local);
    // Appends one registration of a reply line when the line is valid and names the remote
    // that was asked for.
    void ParseRegistrationLine(std::string_view line);
    // The local list file, each line followed by CR LF ("" when it cannot be read). Read only
    // inside its own folder (a link to a file elsewhere reads as missing); tooLarge, when given,
    // tells a file refused for its size.
    std::string ReadTextFile(const std::filesystem::path& path, bool* tooLarge = nullptr) const;

    // ---- matching ----
    void ProcessWebMatches();
    bool ScoreWebRegistration(int j);
    // The roster students that scored, best first; sets HighestMatchScore.
    std::vector<WebSyncCandidate> FillRosterCandidates();
    // The matched web registrations as the yellow box lists them.
    std::vector<std::string> MatchedRegistrationLabels() const;
    // Whether the dialog accepts the first candidate without asking.
    bool IsAutomaticAccept(const std::vector<WebSyncCandidate>& candidates) const;
    // Ties gradebook row row to roster student rosterIndex and records the pair. False when
    // nothing changed (index out of range, or the registration list is full: after a message).
    bool AcceptWebRegistration(int rosterIndex, int row);
    // Records one conflict block. Blocks are gathered and the log written once a stage (see
    // FlushConflictLog); the first block of a sync starts the log anew.
    void WriteRazarazCheckLog(std::string_view text);
    // Writes the blocks recorded since the last write: the walk and the final check each call
    // it at their end, Cancel for what it cut short. A failed write keeps the blocks for the
    // next one and is told by ConflictLogFailure.
    void FlushConflictLog();
    // Why conflicts found could not be written to the log ("" when they were, or none were
    // found).
    const std::string& ConflictLogFailure() const { return conflictLogFailure_; }

    // Lookups of this sync that needed the registration source (per remote, or through a
    // school list from the web) and, of those, the ones whose page could not be had.
    int LookupCount() const { return lookupCount_; }
    int UnreachableCount() const { return unreachableCount_; }

    // ---- the walk ----
    void StartWalk();  // Continue
    WebSyncStep Next();
    const std::string& PendingURL() const { return pendingUrl_; }
    // The most the page at PendingURL() may bring: a school list is far larger than one
    // remote's reply.
    unsigned long long PendingLimit() const;
    int CheckingIndex() const { return checkIndex_; }
    bool IsUnregisteredRow(int row) const;
    // Puts the registrations and the gradebook rows back as they were at Load.
    void RestoreRegistrations();

    // The dialog's public members.
    bool GotFlatData = false;
    bool SQLServer = false;
    std::string HostURL;
    int16_t HighestMatchScore = 0;
    bool OpenedConflictFile = false;

    // The sync's tables.
    std::vector<RosterRec> WebRegistrations;
    int WebRegistrationCount = 0;
    int WebMatchCount = 0;
    std::array<bool, kWebMatchLimit + 1> WebRegistrationMatched{};
    int WebUpdateCount = 0;
    int WebSyncRow = -1;
    std::string SchoolListCache;

    // Where our service and the local list live (tests point them elsewhere).
    std::string ServiceBase = kRegistrationServiceBase;
    std::filesystem::path LocalListPath;  // empty: WebReg.dat in the working directory

private:
    enum class Waiting { Nothing, ServiceReply, SchoolList };
    enum class Phase { Idle, Rows, RowLookup, RowFetching, RowLooked, ConfirmIntro, Remotes, RemoteLookup, RemoteFetching, Finished };
    struct RowChange {
        int Row;
        std::string StudentID;
        std::string RemoteID;
    };

    std::string StartLookup();
    void CompleteLookup(std::string_view reply);
    void IndexSchoolList();
    void CountLookup(bool reached);
    void IndexRoster();

    Course& course_;
    std::string webCode_;
    std::string padded_;    // the remote asked for
    bool perRow_ = false;   // the lookup is of a gradebook row (else of a registered remote)
    Waiting waiting_ = Waiting::Nothing;
    bool localList_ = false;
    std::string pendingUrl_;
    Phase phase_ = Phase::Idle;
    int checkIndex_ = 0;
    std::string conflictLog_;  // what this sync wrote to the log
    std::string pendingLog_;   // blocks found since the last write
    std::string conflictLogFailure_;
    int lookupCount_ = 0;
    int unreachableCount_ = 0;
    bool schoolListReached_ = false;  // the school list from the web came back whole

    // The school list's rows by remote key, in list order: {last, first, student ID}.
    struct SchoolRow {
        std::string LastName;
        std::string FirstName;
        std::string StudentID;
    };
    std::unordered_map<std::string, std::vector<SchoolRow>> schoolIndex_;
    bool schoolIndexed_ = false;

    // The roster entries a registration can score against: a score above 0 needs an equal last
    // name or an equal student ID, so only the entries under the registration's last name and
    // under its student ID (trimmed and upper-cased; blank ones are never indexed) are scored.
    // Built at the first scoring of a sync; the roster does not change while a sync runs.
    std::unordered_map<std::string, std::vector<int>> rosterByLastName_;
    std::unordered_map<std::string, std::vector<int>> rosterByStudentId_;
    bool rosterIndexed_ = false;
    // The roster entries given a score since every score was last cleared: once every score has
    // been cleared in a sync (scoresTracked_), only these need clearing before the next lookup.
    std::vector<int> scoredEntries_;
    bool scoresTracked_ = false;

    // For Cancel.
    std::vector<RegistrationRec> savedRegistrations_;
    int savedRegistrationCount_ = 0;
    std::vector<RowChange> rowChanges_;
};

// The dialog's texts.
std::string WelcomeText(std::string_view hostUrl, std::string_view serviceBase);
inline constexpr const char* kCommunicatingText = "Communicating.....";
inline constexpr const char* kConfirmingText = "Confirming registered remotes";
std::string VerifyText(std::string_view studentId);
// The final note: the updates, then whether the log was written (or why conflicts found could
// not be written, or that lookups which failed left conflicts unchecked: never "No conflicts
// identified." then), then, when some lookups could not reach the registration source, how many.
std::string DoneText(int updates, bool openedConflictFile, std::string_view conflictLogFailure = {},
                     int unreachableLookups = 0, int lookups = 0);
// "The school registration list <source> is larger than N MB ...": a list refused for its size.
std::string SchoolListTooLargeText(std::string_view source);
std::string ProgressText(int counter, int studentCount);
std::string CheckingText(std::string_view remoteId, int k, int count);

// The display text of a student: "Last First (ID)" and " #remote" when a remote is given.
std::string FormatStudentLabel(std::string_view lastName, std::string_view firstName,
                               std::string_view studentId, std::string_view remoteId);

// The match score of a roster student against a web registration (0, 1, 3, 4, 5 or 7).
int MatchScore(const RosterRec& roster, const RosterRec& registration);

int16_t GetLarger(int16_t a, int16_t b);

}  // namespace velmora
