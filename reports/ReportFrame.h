#pragma once
// The frame every report page shares: one page built in memory at a time and written whole
// through the safe replace, the two header forms and the footer, the markup vocabulary, and
// the student identity text the instructor picks before a report run.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/Course.h"
#include "core/Files.h"

namespace velmora {

// Font tags: FACE opens most body lines, HFACE the header lines and some lines of the term
// pages. Both are followed by ">" or by a colour attribute.
inline constexpr std::string_view kFace = "<font face = \"Trebuchet MS\"";
inline constexpr std::string_view kHFace = "<font face=\"Trebuchet MS\"";
inline constexpr std::string_view kTableTag = "<table border=4 cellpadding=6> ";

inline constexpr std::string_view kTitleGreen = "#69C44D";
inline constexpr std::string_view kBlue = "#0000FF";
inline constexpr std::string_view kLegendYellow = "#FFFDA6";
inline constexpr std::string_view kRowWhite = "#FFFFFF";
inline constexpr std::string_view kRowGrey = "#E4E4E4";
inline constexpr std::string_view kCorrectGreen = "#339900";
inline constexpr std::string_view kWrongRed = "#FF0000";
inline constexpr std::string_view kBlack = "#000000";

// Page files, relative to the course folder.
inline constexpr std::string_view kTermSummaryFile = "Term_Session Summary and Review.html";
inline constexpr std::string_view kStudentVotingFile = "Student Voting Data.html";
inline constexpr std::string_view kStudentTermFile = "StudentTermReport.html";  // in Reports

inline constexpr const char* kReportOpenError = "Error opening html summary file";

// Text taken from course files (names, IDs, times) as it goes into a page: "&", "<", ">" and
// the double quote become entities; every other byte stays as it is.
std::string HtmlText(std::string_view text);

// A file or folder name as part of a link target. Characters that would end the link or
// change what it names (a space where the target is not quoted, "#", "%", "?", a backslash,
// which browsers take for "/", control bytes, bytes beyond ASCII) are written as %XX of their
// bytes; the result is also HTML text. Ordinary names come out unchanged.
std::string LinkText(std::string_view name, bool quoted);
// The name of a course file as the links name it: its own spelling on disk, as LinkText. A page
// or picture kept under another letter case is rewritten and found under that name, so the
// links name it so too.
std::string LinkedFileName(const std::filesystem::path& file, bool quoted);

// The entries of one folder, listed once, for finding many names in it without regard to case
// as the course's file lookup does: the exact spelling when it exists, else the first match in
// name order (only ASCII letters differ in case).
class FolderEntries {
public:
    explicit FolderEntries(const std::filesystem::path& folder);
    // The spelling on disk of name; name itself when the folder holds no such entry.
    std::string Find(std::string_view name) const;

private:
    std::unordered_set<std::string> names_;
    std::unordered_map<std::string, std::string> first_;  // upper-cased name -> first spelling
};

// One page being written (ReportFileOpen / ReportFileNum of the frame). The page goes to a
// temporary file beside its target as it is built, a piece at a time, and replaces the target
// when it is closed (the safe replace), so a page of many megabytes is never held whole and a
// failed write leaves an older copy intact.
class ReportPage {
public:
    // messages receives the failure report (may be null). The pieces are gathered in buffer
    // when one is given, a buffer its owner keeps from one page to the next (its room kept),
    // else in a buffer of the page's own.
    ReportPage(const Course& course, MessageBoxes* messages, std::string* buffer = nullptr)
        : course_(course), messages_(messages), bytes_(buffer != nullptr ? *buffer : own_),
          shared_(buffer != nullptr) {}
    ReportPage(const ReportPage&) = delete;
    ReportPage& operator=(const ReportPage&) = delete;

    // Starts the page at target (a path below the course folder). A page whose folder does not
    // exist cannot be written: the user is told and nothing of the page is written. A target
    // that cannot be replaced is reported when the page is closed.
    void OpenReportFile(const std::filesystem::path& target);
    // The five header lines of a page in the Reports folder (with the link to the term page)
    // and of a top-level page; title is markup (its course text already escaped).
    void WriteReportHeaderWithTermLink(std::string_view title);
    void WriteReportHeader(std::string_view title);
    void WriteReportFooter();
    // Finishes the page through the safe replace; a failure is reported and the old copy stays.
    // Closing a page that is not open does nothing.
    void CloseReportFile();

    bool ReportFileOpen() const { return open_; }

    // One line of the page from its pieces, ended with CR LF; nothing while no page is open.
    void Line(std::initializer_list<std::string_view> pieces);
    // The page's bytes not yet handed to its file.
    const std::string& Bytes() const { return bytes_; }

private:
    void ReportFailure(WriteStatus status);
    void HandOver();

    const Course& course_;
    MessageBoxes* messages_;
    std::filesystem::path target_;
    SafeFileWriter file_;
    std::string own_;
    std::string& bytes_;
    bool shared_;
    bool open_ = false;
};

// The identity of a student on the pages, by the course's ReportStudentInfoMode: 0 last name,
// first name and ID; 1 last name and ID; 3 last name and first name; 4 the first registered
// remote; 2 and anything else the ID as the roster writes it. A student who is not in the
// filled part of the roster (or has no remote in mode 4) is shown by the ID given, trimmed.
// The roster and the registrations are indexed once, when the object is made.
class StudentIdentity {
public:
    explicit StudentIdentity(const Course& course);
    std::string FormatStudentInfo(std::string_view studentId, int mode) const;

private:
    const Course& course_;
    std::unordered_map<std::string, int> roster_;             // first roster entry of an ID
    std::unordered_map<std::string, std::string> remotes_;    // first remote of a student
};

// The same for one student, indexing the tables anew.
std::string FormatStudentInfo(const Course& course, std::string_view studentId);

}  // namespace velmora
