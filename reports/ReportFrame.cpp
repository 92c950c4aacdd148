/*
 * Builds the frame every report page shares: escaping of course text and link targets, a
 * case-insensitive folder listing, the page writer and student identity text. A ReportPage gathers
 * lines in a byte buffer and passes them to a SafeFileWriter in blocks. OpenReportFile must come
 * first, because Line and the header writers add nothing until it succeeds. CloseReportFile passes
 * on the remainder, commits, and reports any failure through the message boxes. StudentIdentity
 * indexes the roster and registrations once, so each FormatStudentInfo call costs only hash
 * lookups.
 */
#include "reports/ReportFrame.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/Files.h"
#include "core/Text.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Writes one byte as a percent escape with upper-case hex, high nibble first: a space (0x20)
// becomes "%20" and byte 0xE9 becomes "%E9".
void AppendHex(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += '%';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

// Roster and registration keys are trimmed and upper-cased, so lookups ignore surrounding spaces
// and letter case; FormatStudentInfo builds its keys the same way.
std::string IdKey(std::string_view id) { return UpperCase(Trim(id)); }

// A name with its ASCII letters upper-cased: file names differ in case only there.
std::string AsciiUpper(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::string HtmlText(std::string_view text) {
    // Text holding none of the four characters is copied as a whole instead of character by
    // character.
    if (text.find_first_of("&<>\"") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string LinkText(std::string_view name, bool quoted) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes are tested as unsigned, so bytes beyond ASCII are caught by the 0x7F test. A space
        // is escaped only when unquoted: "My Page.html" gives "My%20Page.html" when quoted is
        // false and stays as it is when quoted is true.
        const bool encode = byte < 0x20 || byte >= 0x7F || (byte == ' ' && !quoted) || c == '"' ||
                            c == '#' || c == '%' || c == '<' || c == '>' || c == '?' ||
                            c == '\'' || c == '`' || c == '\\';
        // "&" is kept as a character but written as the entity, so the link still names the same
        // file once the browser reads the HTML.
        if (encode) AppendHex(out, byte);
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

std::string LinkedFileName(const std::filesystem::path& file, bool quoted) {
    // Only the last component of the path is encoded; the caller supplies any folder prefix.
    return LinkText(file.filename().string(), quoted);
}

FolderEntries::FolderEntries(const std::filesystem::path& folder) {
    std::error_code ec;
    // The error_code overloads mean a folder that cannot be listed leaves both tables empty, so
    // Find returns every name unchanged.
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // An error while stepping ends the listing but keeps the entries already read.
        if (ec) break;
        std::string name = it->path().filename().string();
        std::string& first = first_[AsciiUpper(name)];
        // Each upper-cased key keeps its smallest spelling in byte order: "readme.TXT" and
        // "ReadMe.txt" share "README.TXT", and "ReadMe.txt" is kept because 'R' sorts before 'r'.
        // An empty slot means the key is new, since no file name is empty.
        if (first.empty() || name < first) first = name;
        names_.insert(std::move(name));
    }
}

std::string FolderEntries::Find(std::string_view name) const {
    std::string wanted(name);
    // The exact spelling wins over a case-folded match even when the folded match sorts first.
    if (names_.count(wanted) != 0) return wanted;
    const auto found = first_.find(AsciiUpper(name));
    return found != first_.end() ? found->second : wanted;
}

// ---------------------------------------------------------------------------------------------
// The page

// The pieces of a page are handed to its file in blocks of about this size: large enough that
// the writes cost little, small enough to stay in the processor's cache while they are built.
constexpr std::size_t kPageBlockBytes = 256 * 1024;
// Room for a block and the line that ends it.
constexpr std::size_t kPageBufferBytes = kPageBlockBytes + 64 * 1024;

void ReportPage::OpenReportFile(const std::filesystem::path& target) {
    // Cleared first, so leftovers from an earlier page in a shared buffer never reach this one,
    // even if the open fails.
    bytes_.clear();
    target_ = target;
    std::error_code ec;
    // An error from is_directory counts as a missing folder.
    if (!std::filesystem::is_directory(ResolveExisting(target.parent_path()), ec)) {
        open_ = false;
        ReportFailure({WriteStatus::Failed, ENOENT});  // the folder is missing
        return;
    }
    open_ = true;
    // A target that cannot be replaced is known now; it is reported when the page is closed,
    // where a failed write is reported too.
    file_.Open(course_.CoursePath, target);
    // A shared buffer keeps its capacity between pages, so this reserve happens only once for it.
    if (bytes_.capacity() < kPageBufferBytes) bytes_.reserve(kPageBufferBytes);
}

void ReportPage::HandOver() {
    file_.Append(bytes_);  // nothing more is written once the file has failed
    bytes_.clear();
}

void ReportPage::Line(std::initializer_list<std::string_view> pieces) {
    if (!open_) return;
    // Pieces are joined with no separator. The block is passed on once it reaches kPageBlockBytes,
    // so one long line can overshoot it; kPageBufferBytes leaves room for that.
    for (std::string_view piece : pieces) bytes_ += piece;
    bytes_ += kCrLf;
    if (bytes_.size() >= kPageBlockBytes) HandOver();
}

void ReportPage::WriteReportHeaderWithTermLink(std::string_view title) {
    // Checked early so the course name is not escaped for a page that is not open.
    if (!open_) return;
    const std::string courseName = HtmlText(course_.CourseName);
    // The term summary page at the top of the course folder (its spaces as %20).
    const std::string termPage = LinkedFileName(course_.CourseFile(kTermSummaryFile), false);
    Line({"<html>"});
    Line({"<head>"});
    Line({"<title> Quillora ", title, " Report </title>"});
    Line({"</head>"});
    // The link target is not quoted, so the file name is encoded with quoted false; "../" leads up
    // out of the Reports folder to the course folder.
    Line({"<H1> ", kHFace, " color=", kTitleGreen, ">", title, " Report: <A HREF=../", termPage,
          "> ", kHFace, " color=", kBlue, ">", courseName, " </font> </A> </H1>"});
}

void ReportPage::WriteReportHeader(std::string_view title) {
    const std::string courseName = HtmlText(course_.CourseName);
    Line({"<html>"});
    Line({"<head>"});
    Line({"<title>Quillora ", title, " Report </title>"});
    Line({"</head> <br>"});
    Line({"<H1> ", kHFace, " color=", kTitleGreen, ">", title, " Report </H1> <br>  <H2> ", kHFace,
          " color=", kBlue, ">Course Name : ", courseName, " </font> </H2>"});
}

void ReportPage::WriteReportFooter() { Line({"</html>"}); }

void ReportPage::CloseReportFile() {
    if (open_) {
        // The last partial block must be passed on before Commit, or the end of the page would be
        // lost.
        HandOver();
        const WriteStatus status = file_.Commit();
        if (status != WriteStatus::Ok) ReportFailure(status);
    }
    open_ = false;
    bytes_.clear();
    // Only the page's own buffer is trimmed; a shared buffer keeps its room for its owner's next
    // page.
    if (!shared_) bytes_.shrink_to_fit();
}

void ReportPage::ReportFailure(WriteStatus status) {
    // With no message boxes, a failure goes unreported.
    if (messages_ != nullptr)
        messages_->Show(WriteFailureText(kReportOpenError, status), "", MsgButtons::Ok,
                               MsgIcon::None);
}

// ---------------------------------------------------------------------------------------------
// Student identity

StudentIdentity::StudentIdentity(const Course& course) : course_(course) {
    // The filled part of the roster ends at the first entry without an ID.
    const int lastEntry = std::min<int>(kRosterLastIndex, static_cast<int>(course.Roster.size()) - 1);
    // An empty roster gives lastEntry -1, so the loop does not run. emplace keeps the first index
    // of a repeated ID.
    for (int i = 0; i <= lastEntry; ++i) {
        const std::string key = IdKey(course.Roster[static_cast<std::size_t>(i)].StudentID);
        if (key.empty()) break;
        roster_.emplace(key, i);
    }
    const int lastRegistration =
        std::min<int>(course.RegistrationCount, static_cast<int>(course.Registrations.size()) - 1);
    // Registrations are counted from index 1, and for each student only the first remote
    // registered is kept.
    for (int r = 1; r <= lastRegistration; ++r) {
        const RegistrationRec& reg = course.Registrations[static_cast<std::size_t>(r)];
        remotes_.emplace(IdKey(reg.StudentID), reg.RemoteID);
    }
}

std::string StudentIdentity::FormatStudentInfo(std::string_view studentId, int mode) const {
    const std::string given = Trim(studentId);
    if (given.empty()) return {};
    const auto found = roster_.find(UpperCase(given));
    if (found == roster_.end()) return given;

    const RosterRec& entry = course_.Roster[static_cast<std::size_t>(found->second)];
    const std::string last = Trim(entry.LastName);
    const std::string first = Trim(entry.FirstName);
    const std::string id = Trim(entry.StudentID);
    std::string result;
    // For the roster entry Smith, Ann, A12: mode 0 gives "Smith, Ann, A12", 1 gives "Smith, A12",
    // 3 gives "Smith, Ann", and any other mode gives "A12".
    switch (mode) {
        case 0: result = last + ", " + first + ", " + id; break;
        case 1: result = last + ", " + id; break;
        case 3: result = last + ", " + first; break;
        case 4: {
            // The remote is found by the roster's own ID rather than by the spelling passed in.
            const auto remote = remotes_.find(UpperCase(id));
            if (remote != remotes_.end()) result = UpperCase(Trim(remote->second));
            break;
        }
        default: result = id; break;
    }
    result = Trim(result);
    // An empty result, as in mode 4 without a registered remote, falls back to the trimmed ID
    // given.
    return result.empty() ? given : result;
}

std::string FormatStudentInfo(const Course& course, std::string_view studentId) {
    // Indexes the whole roster for one lookup; a caller formatting many students should keep one
    // StudentIdentity.
    return StudentIdentity(course).FormatStudentInfo(studentId, course.ReportStudentInfoMode);
}

}  // namespace velmora
