#pragma once
// Session files (SessionData/L<yymmddHHMM>.csv): reader and writer of the loaded session.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Course.h"
#include "core/Registrations.h"
#include "core/TextBuffer.h"

namespace velmora {

// Loads a session file into course.Session. Every load starts from clean tables. A file that
// cannot be read, or whose header does not convert, leaves QuestionCount 0. status, when given,
// receives how the file was read.
void LoadSessionFile(Course& course, const std::filesystem::path& path,
                     ReadStatus* status = nullptr);
// Same, from bytes already in memory (asking the course's registrations for the students).
void LoadSessionText(Course& course, std::string_view text);
// Reads a session from bytes into session, asking owners for the students of remotes whose line
// names none. Touches nothing but its arguments, so worker threads can each read a session of
// their own; the tables of session are reused (they start clean all the same).
void ReadSessionText(LoadedSession& session, std::string_view text, const RemoteOwners& owners);
// Reads a session from bytes as ReadSessionText does and scores its vote lines as
// ComputeSessionScores does, without keeping them: each is told to onVote, in file order, by its
// student (as the record would hold it), its remote and its total. The question tables are
// filled and prepared as scoring prepares them; VoteRecCount counts the vote lines read, whose
// records stay empty. This is what loading the gradebook needs of every session but the one left
// loaded.
using VoteTotalSink =
    std::function<void(const std::string& studentId, const std::string& remoteId, double total)>;
void ReadSessionTotals(LoadedSession& session, std::string_view text, const RemoteOwners& owners,
                       int16_t participationRule, const VoteTotalSink& onVote);
// Reads a session as ReadSessionText does, keeping of each answer group only its two answer
// codes (its points, times and attempts stay 0): all that scoring and the report pages look at.
void ReadSessionAnswers(LoadedSession& session, std::string_view text, const RemoteOwners& owners);
// Puts a session's tables back to empty, as a read that finds no file leaves them.
void ClearSession(LoadedSession& session);

// Makes sure the loaded-session tables hold every index their counts name (a caller may have
// changed a count).
void FitSessionTables(LoadedSession& session);

int16_t GetAnswerCode(std::string_view text);
// " " for 0, "A".."E", "" for 6, "X" for 7.
std::string AnswerLetter(int16_t code);

// Writes the loaded session (already scored) to path, with the remote option: delete drops
// the records of remoteId; otherwise a non-empty clearStudent detaches them from their
// student. Failures show "Unable to store changes to file ..." and return false; a session
// that was cut short on reading is never written.
bool SaveSessionFile(Course& course, const std::filesystem::path& path, std::string_view remoteId,
                     std::string_view clearStudent, bool deleteVotes);
// After the program wrote a session's file itself: session k's column, read from the bytes
// readFrom, now stands for the bytes written. A column read from other bytes than those the
// write was made from (the file changed in between) keeps its fingerprint, so the change is
// still seen. SaveSessionFile does this for the session whose file it writes.
void RenewSessionFingerprint(Course& course, int k,
                             const std::optional<ContentFingerprint>& readFrom,
                             const ContentFingerprint& written);
// The file content SaveSessionFile writes (the tables prepared for writing on the way).
std::string SessionFileText(Course& course, std::string_view remoteId,
                            std::string_view clearStudent, bool deleteVotes);

// The votes of several remotes deleted from a session at once, the remotes in the order given.
// The session comes out as rewriting it once per remote, in that order, would leave it: every
// such rewrite scores the session before it drops its remote's records, and scoring calls a
// question anonymous when the last record answered it "X", so a question can turn anonymous
// (its counts kept, its points 0, every answer written "X") once the records after an "X" are
// gone; and a rewrite of a session left without records counts every question anew (0).
class VoteDeletion {
public:
    explicit VoteDeletion(const std::vector<std::string>& remotes);
    // The rewrite (1..Passes()) that drops the records of a remote, 0 when none does.
    int PassOf(std::string_view remoteId) const;
    int Passes() const { return passes_; }

private:
    std::unordered_map<std::string, int> pass_;  // trimmed, upper-cased remote -> first rewrite
    int passes_ = 0;
};

// What a write does with the vote records of one remote (matched by IsSameText).
enum class RemoteVotes {
    Kept,      // nothing is dropped or detached (the remote is not looked at)
    Detached,  // the remote's records lose their student, so the next reading takes the
               // registrations' student
    Deleted,   // the remote's records are dropped
};

// Which records a write drops or detaches: with deletion, the records of every remote of that
// vote deletion are dropped; else votes says what happens to the records of remoteId.
struct RemoteOption {
    RemoteVotes votes = RemoteVotes::Kept;
    std::string_view remoteId;
    const VoteDeletion* deletion = nullptr;

    // SaveSessionFile's arguments: deleteVotes drops, else a non-empty clearStudent detaches.
    static RemoteOption Of(std::string_view remoteId, std::string_view clearStudent,
                           bool deleteVotes);
};

// Makes a loaded and scored session what its file is to hold, as writing it changes it: Min
// Correct 0; the question names cleaned of the marks the program and the scoring dialog put on
// them; the records the option drops get the remote "Delete", those it detaches an empty
// student; anonymous questions lose the points of their letters, the others get the counts of
// the records written; every record written gets its raw points (every question counts, no cap,
// no participation). With a vote deletion, the anonymous flags, counts and points are first
// brought to what the last of its rewrites would read and decide.
void PrepareSessionForWriting(LoadedSession& session, const RemoteOption& option);
// The file content of a session prepared for writing, appended to out (numbers formatted
// straight into it). Records without a remote or with the remote "Delete" are left out.
void AppendSessionFileText(TextBuffer& out, const LoadedSession& session,
                           const RemoteOwners& owners);

// The messages of a session that is not written back: one cut short on reading, and one that
// could not be written (or read again).
std::string CutShortMessage(const std::filesystem::path& path);
std::string UnableToStoreMessage(const std::filesystem::path& path);
// The latter for a file not written because it no longer reads as a session, with that reason.
std::string UnreadableSessionMessage(const std::filesystem::path& path);

}  // namespace velmora
