#pragma once
// Writes a synthetic course folder of any size: general roster, registrations, settings and
// session files. The files are written straight in the course file formats, not through the
// program's own writers, so tests that read them back check the readers against an
// independent source.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace velmora::tools {

struct CourseGeneratorOptions {
    std::filesystem::path Folder;     // course folder; created when missing
    int Students = 20;                // students, one remote each
    int Sessions = 10;                // session files
    int Questions = 10;               // questions per session (at least 1)
    uint32_t Seed = 1;
    double RegisteredFraction = 1.0;  // share of students whose remote is in RemoteID.csv
    bool WriteRoster = true;          // Roster.Txt listing every student
    double AttendanceRate = 0.9;      // chance that a student votes in a session
};

struct GeneratedCourse {
    int Students = 0;
    int Registered = 0;
    int Sessions = 0;
    int Questions = 0;
    int VoteLines = 0;                 // vote lines over all session files
    uint64_t SessionBytes = 0;         // total size of the session files
    // The course total of every gradebook row the course should load into: a registered
    // student's ID, "#" + remote (without leading zeros) for a remote that belongs to no
    // student, and 0 for a roster student without votes. Scoring follows the settings the
    // generator writes: every question graded, one point for the correct answer (or for any
    // answer to a question without one), no cap, one participation point for answering at
    // least three quarters of the questions.
    std::map<std::string, double> ExpectedTotals;
};

// Writes the course; throws std::invalid_argument for impossible options and
// std::runtime_error when a file cannot be written.
GeneratedCourse GenerateCourse(const CourseGeneratorOptions& options);

// The session file name of session index 0, 1, ...: "L" + yymmddHHMM + ".csv", three sessions
// a week (Monday, Wednesday, Friday at 10:00) from 8 January 2024.
std::string GeneratedSessionFileName(int index);

}  // namespace velmora::tools
