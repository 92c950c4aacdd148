/*
 * Checks new session names and renames or removes sessions by rewriting their files in
 * SessionData. Both rewrites first load and score the session through LoadForRewrite. A file
 * without questions is refused, so it is never overwritten with nothing. Every failure is reported
 * through the course's message service, when there is one, before false is returned. A removal
 * reloads the whole gradebook afterwards.
 */
#include "gradebook/SessionEdit.h"

#include <algorithm>

#include "core/Config.h"
#include "core/Files.h"
#include "core/Gradebook.h"
#include "core/Scoring.h"
#include "core/SessionFile.h"
#include "core/Text.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

// A message with no title and only OK; does nothing when the course has no message service.
void Tell(Course& course, const std::string& text) {
    if (course.Messages != nullptr) course.Messages->Show(text, "", MsgButtons::Ok, MsgIcon::None);
}

// The check result selects the offending part of the name box. A comma at index 5 gives start 5,
// length 1.
SessionNameCheck Refuse(Course& course, const std::string& text, std::size_t start, std::size_t length) {
    Tell(course, text);
    return SessionNameCheck{false, static_cast<int>(start), static_cast<int>(length)};
}

// Loads and scores the session file for a rewrite; false when it holds no session (a file that
// could not be read would be replaced by nothing).
bool LoadForRewrite(Course& course, const std::filesystem::path& path) {
    LoadSessionFile(course, path);
    if (course.Session.QuestionCount <= 0) return false;
    ComputeSessionScores(course);
    return true;
}

}  // namespace

// The test uses the character each byte stands for in code page 1252, but the original byte is
// kept. For example, "Quiz\r\n1" becomes "Quiz  1" with two spaces, and C0 controls and code
// points 0x7F..0x9F are dropped.
std::string CleanSessionName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const char32_t u = Cp1252ToUnicode(static_cast<unsigned char>(c));
        if (u == '\r' || u == '\n' || u == '\t')
            out += ' ';
        else if (u >= 0x20 && (u < 0x7F || u > 0x9F))
            out += c;
    }
    return out;
}

SessionNameCheck ValidateSessionName(Course& course, std::string_view name) {
    static constexpr struct {
        char c;
        const char* text;
    } kForbidden[] = {
        {',', "Session name may not contain a comma"},
        {'"', "Session name may not contain a double quote"},
        {'\'', "Session name may not contain a single quote"},
    };
    // The rules are checked in order and only the first match is reported, so "a'b,c" is refused
    // for its comma at index 3.
    for (const auto& rule : kForbidden) {
        const std::size_t at = name.find(rule.c);
        if (at != std::string_view::npos) return Refuse(course, rule.text, at, 1);
    }
    // The duplicate check applies only when the configured course system is D2L. The default
    // "General" skips it.
    if (UpperCase(Trim(GetConfigValue(course, "CMS", "General"))) == "D2L") {
        const std::string wanted = UpperCase(Trim(name));
        // The columns of the gradebook and the total column; names past the last session are
        // left over from before a removal and belong to no session.
        const int last = std::clamp(course.SessionCount, 0, kMaxSessions);
        // Index 0 is included, so a name equal to the total column's label is refused as well.
        // Slots with a blank name are passed over.
        for (int i = 0; i <= last; ++i) {
            if (Trim(course.SessionNames[static_cast<std::size_t>(i)]).empty()) continue;
            if (UpperCase(Trim(GetSessionLabel(course, i))) == wanted)
                return Refuse(course,
                              "Session name already exists, D2L does not allow duplicate session name(s). "
                              "Please specify a unique session name",
                              0, name.size());
        }
    }
    return {};
}

bool RenameSession(Course& course, std::string_view fileName, std::string_view newName) {
    const std::filesystem::path path = course.CourseFile("SessionData/" + std::string(fileName));
    if (!LoadForRewrite(course, path)) {
        Tell(course, UnreadableSessionMessage(path));
        return false;
    }
    // The name is cleaned here as well, so a caller that skipped CleanSessionName still writes a
    // single-line name.
    course.Session.Questions[0].Name = CleanSessionName(newName);
    return SaveSessionFile(course, path, "", "", false);
}

bool RemoveSession(Course& course, std::string_view fileName) {
    const std::string name(fileName);
    const std::filesystem::path path = course.CourseFile("SessionData/" + name);
    const std::filesystem::path copy = course.CourseFile("SessionData/x" + name);
    const std::string failure = "Error unable to remove lecture " + name;
    // The session is emptied only once its copy is whole on disk.
    if (!LoadForRewrite(course, path) || !SaveSessionFile(course, copy, "", "", false)) {
        Tell(course, failure);
        return false;
    }
    // Emptying the file removes the session. If this write fails, the copy stays on disk beside
    // the unchanged original.
    const WriteStatus emptied = WriteFileSafely(course.CoursePath, path, "");
    if (emptied != WriteStatus::Ok) {
        Tell(course, WriteFailureText(failure, emptied));
        return false;
    }
    // The whole gradebook is reloaded so that the emptied session drops out of the columns.
    LoadSessionData(course);
    return true;
}

}  // namespace velmora
