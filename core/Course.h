#pragma once
// The open course: every table the program keeps in memory. Start-up creates one Course and
// hands it to every part of the program; nothing else holds mutable course state.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Files.h"
#include "core/Limits.h"

namespace velmora {

class MessageBoxes;
class ProgressWindow;
class CursorControl;
class GradebookView;

// Answer codes of Response and FirstResponse.
enum AnswerCode : int16_t {
    kAnswerNone = 0,  // no code set
    kAnswerA = 1,
    kAnswerE = 5,
    kNoAnswer = 6,
    kAnonymous = 7,  // "X"
};

struct ConfigParamRec {
    std::string Name;
    std::string Value;
    // What the file's line holds from its third field on, exactly as read (quotes and all), so
    // a rewrite gives it back unchanged; empty for an entry without a third field.
    std::string Extra;
    // Lines of the file just before this entry that hold no setting (blank or a single field),
    // kept so a rewrite never drops a line.
    std::vector<std::string> LinesBefore;
};

struct RegistrationRec {
    std::string StudentID;
    std::string RemoteID;
};

struct RosterRec {
    std::string StudentID;
    std::string RemoteID;
    std::string FirstName;
    std::string LastName;
    int16_t MatchScore = 0;
};

struct StudentRec {
    std::string StudentID;
    std::string RemoteID;
    std::array<double, kMaxSessions + 1> Score{};   // 0 = course total, k = session k
    std::array<bool, kMaxSessions + 1> Present{};
};

struct QuestionRec {
    std::string Name;
    std::string StartTime;
    std::string StopTime;
    int16_t CorrectAnswer = 0;
    std::array<int16_t, 7> ResponseCount{};  // 0 total, 1..5 A..E, 6 no answer
    std::array<double, 7> Points{};          // points for answer code 0..6
    double MaxPoints = 0;
    double Average = 0;
    bool Deleted = false;
    bool Anonymous = false;
};

// One answer group of a vote line (the numbers first, so that a group takes 32 bytes: a session
// holds one per question and vote line).
struct VoteAnswer {
    double Score = 0;
    double FinalAnswerTime = 0;
    double Time = 0;
    int16_t Response = kNoAnswer;
    int16_t FirstResponse = kNoAnswer;
    int16_t Attempts = 0;
};

struct VoteRec {
    std::string StudentID;
    std::string RemoteID;
    // Index 0: Score is the line's total; 1..QuestionCount: the questions.
    std::vector<VoteAnswer> Answers;
};

// The one session in memory: questions, vote lines and scoring settings.
struct LoadedSession {
    std::vector<QuestionRec> Questions;  // 0..QuestionCount; element 0 is the session
    int QuestionCount = 0;
    std::vector<VoteRec> VoteRecs;       // 1..VoteRecCount; element 0 unused
    int VoteRecCount = 0;
    double PerfMaxPoints = 0;
    double ParticipationPoints = 1;
    int16_t MinReply = 1;
    int16_t MinCorrect = 1;
    // Set by the reader when the file held more questions or vote lines than the tables take;
    // such a session is never written back.
    bool CutShort = false;
    // The bytes the tables were read from; none when no file was read.
    std::optional<ContentFingerprint> Fingerprint;
};

// A roster student without a remote, as the review of unregistered remotes lists it.
struct UnregisteredStudentRec {
    std::string LastName;
    std::string FirstName;
    std::string StudentID;
    int16_t Serial = 0;  // position in the list, from 0
};

struct MultipleRazarazRec {
    std::string StudentID;
    std::string Razarazs;
    std::string Sessions;
};

struct Course {
    // Where the course lives.
    std::filesystem::path ProgramFolder;
    std::filesystem::path CoursePath;
    std::string CourseName;
    std::string CourseFolderName;

    // Config.csv
    std::vector<ConfigParamRec> ConfigParams = std::vector<ConfigParamRec>(kMaxConfigParams + 1);
    int ConfigParamCount = 0;
    // The file's lines after the last entry of the table (also usable lines past its 99
    // entries), kept as read so a rewrite never drops them.
    std::vector<std::string> ConfigOverflowLines;
    // True when Config.csv exists but could not be read (too large, not a regular file, no
    // access): the table then stands for nothing on disk and is never written over the file.
    bool ConfigUnreadable = false;

    // RemoteID.csv
    std::vector<RegistrationRec> Registrations =
        std::vector<RegistrationRec>(kMaxRegistrations + 1);
    int RegistrationCount = 0;
    // True when the file held more registrations than the table; it is then never rewritten.
    bool RegistrationsOverflowed = false;
    // True when RemoteID.csv exists but could not be read; it is then never rewritten.
    bool RegistrationsUnreadable = false;
    // NormalRemoteID -> first registration index; kept by the registration functions.
    std::unordered_map<std::string, int> RegistrationIndex;

    // Roster of the selected course system.
    std::vector<RosterRec> Roster = std::vector<RosterRec>(kRosterLastIndex + 1);
    int RosterCount = 0;
    // Upper-cased, trimmed StudentID -> first roster index; kept by the roster functions.
    std::unordered_map<std::string, int> RosterIndex;
    std::vector<std::string> RosterIDs = std::vector<std::string>(kRosterLastIndex + 1);
    int RosterIDCount = 0;
    // Set when a student could not be added to the full roster (the user is told once).
    bool RosterFullWarned = false;

    // Gradebook.
    std::vector<StudentRec> Students = std::vector<StudentRec>(kMaxStudents + 1);
    int StudentCount = 0;
    std::array<std::string, kMaxSessions + 1> SessionFiles{};
    std::array<std::string, kMaxSessions + 1> SessionNames{};
    std::array<int16_t, kMaxSessions + 1> SessionExportFlags{};
    // The bytes each session's column was read from: as loading found the file, or as the
    // program's own rewrite of it left it. Whatever reads a session later to stand beside the
    // gradebook (the report run) uses it only while its file still holds these bytes. None for a
    // column not read from a file.
    std::array<std::optional<ContentFingerprint>, kMaxSessions + 1> SessionFingerprints{};
    int SessionCount = 0;
    std::vector<MultipleRazarazRec> MultipleRazarazList =
        std::vector<MultipleRazarazRec>(kMaxMultipleRemoteEntries + 1);
    std::string MultipleRazarazWarning;
    // Roster students without a remote (entries 0..4000; one with a blank StudentID is empty),
    // rebuilt from the gradebook each time the unregistered remotes are reviewed.
    std::vector<UnregisteredStudentRec> UnregisteredStudents =
        std::vector<UnregisteredStudentRec>(kUnregisteredLastIndex + 1);

    // The loaded session.
    LoadedSession Session;
    int CurrentSession = 0;
    std::string CurrentSessionFile;

    // Course-system selection (lblCMS caption and tag).
    std::string CmsCaption;
    std::string CmsTag;

    // How the report pages name a student (0..4), as the report command last set it.
    int16_t ReportStudentInfoMode = 0;

    // Services of the program around the model; never null once start-up has run
    // (tests supply doubles).
    MessageBoxes* Messages = nullptr;
    ProgressWindow* Progress = nullptr;
    CursorControl* Cursor = nullptr;
    GradebookView* View = nullptr;

    // Files already reported as too large to read, so each is reported once.
    std::set<std::string> TooLargeReported;

    // Worker threads that loading and rewriting every session use; 0 = one per core.
    int SessionThreads = 0;

    // A course file path: CoursePath / relative, found without regard to case.
    std::filesystem::path CourseFile(std::string_view relative) const;
};

// Shows a text on the progress window's message line (when there is a progress window).
void ShowProgress(Course& course, const std::string& text);

// Reads a course file of at most maxBytes; a larger one is reported (once per file) and, like
// any file that cannot be read or lies outside the course folder, gives nullopt. status, when given, receives how the read went.
std::optional<std::string> ReadCourseBytes(Course& course, const std::filesystem::path& path,
                                           unsigned long long maxBytes,
                                           ReadStatus* status = nullptr);
// What ReadCourseBytes tells the user about a read that went as status (a file too large, once
// per file), for files read away from the window's thread.
void ReportReadStatus(Course& course, const std::filesystem::path& path,
                      unsigned long long maxBytes, ReadStatus status);

}  // namespace velmora
