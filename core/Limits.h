#pragma once
// The course limits the polling program and the gradebook agree on.

namespace velmora {

inline constexpr int kMaxStudents = 4000;        // gradebook rows 1..4000
inline constexpr int kMaxSessions = 99;          // session columns 1..99
inline constexpr int kMaxSessionQuestions = 166; // questions a session file can hold
inline constexpr int kMaxSessionNameLength = 60; // characters the rename dialog takes
inline constexpr int kMaxVoteRecs = 4000;        // vote lines of one session
inline constexpr int kMaxConfigParams = 99;      // entries of Config.csv
inline constexpr int kMaxRegistrations = 4000;   // entries of RemoteID.csv
inline constexpr int kRosterLastIndex = 4000;    // roster entries 0..4000
inline constexpr int kMaxMultipleRemoteEntries = 4000;  // warning list entries 0..4000
inline constexpr int kUnregisteredLastIndex = 4000;  // unregistered remotes, students 0..4000

// Highest field index each reader asks of the line splitter.
inline constexpr int kSessionFieldBound = 999;
inline constexpr int kRemoteIdFieldBound = 25;
inline constexpr int kConfigFieldBound = 9;
inline constexpr int kRosterFieldBound = 5;
inline constexpr int kWebCtClassFieldBound = 999;  // the WebCT class file, read for the roster
inline constexpr int kWebCtUploadFieldBound = 99;  // the same file, cut for the upload

// The largest file each reader takes, well above the most the course limits can fill (a session
// of 166 questions and 4000 vote lines is about 20 MB). A larger file is refused as too large,
// read as unreadable and never rewritten.
inline constexpr unsigned long long kMiB = 1024ULL * 1024ULL;
inline constexpr unsigned long long kMaxSessionFileBytes = 64 * kMiB;
inline constexpr unsigned long long kMaxSettingsFileBytes = 4 * kMiB;      // Config.csv, Options.csv
inline constexpr unsigned long long kMaxRegistrationFileBytes = 16 * kMiB; // RemoteID.csv
inline constexpr unsigned long long kMaxRosterFileBytes = 64 * kMiB;       // rosters and downloads
inline constexpr unsigned long long kMaxWebReplyBytes = 4 * kMiB;          // one remote's web reply
// A school-wide registration list (from the web or WebReg.dat): a university's list of a
// million registrations is about 50 MB.
inline constexpr unsigned long long kMaxSchoolListBytes = 64 * kMiB;
inline constexpr unsigned long long kMaxImageFileBytes = 32 * kMiB;        // a question's screenshot or chart

// A temporary file of the safe replace older than this is a leftover of a write that was cut off.
inline constexpr long kLeftoverTempMinAgeSeconds = 120;

inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 3;
inline constexpr int kVersionRevision = 233;

inline constexpr const char* kProgramName = "Velmora";
// Shown where the polling maker's support address belongs in a message.
inline constexpr const char* kSupportAddress = "support@velmora.example";

}  // namespace velmora
