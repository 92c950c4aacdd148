#include "core/SessionFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/Files.h"
#include "core/Limits.h"
#include "core/Numbers.h"
#include "core/Registrations.h"
#include "core/Scoring.h"
#include "core/Text.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

// Field index of the first field of the first question group on every line.
constexpr int kFirstGroupField = 3;
constexpr int kGroupWidth = 6;
constexpr int kHeaderLines = 10;

// The fields of one split line, as views of the line (or of the splitter's copy of a line with
// quotes); indexes past the last field read as empty.
class LineFields {
  public:
    int Split(std::string_view line) {
        last_ = SplitCSVFields(line, fields_, kSessionFieldBound, scratch_);
        return last_;
    }
    int Last() const { return last_; }
    bool Has(int index) const { return index >= 0 && index <= last_; }
    std::string_view operator[](int index) const {
        return Has(index) ? fields_[static_cast<size_t>(index)] : std::string_view();
    }

  private:
    std::vector<std::string_view> fields_;
    std::string scratch_;
    int last_ = -1;
};

// Session and question names carry the exclusion mark "|Y" (any case); it is taken off and
// reported as the deleted flag.
void TakeExclusionMark(std::string& name, bool& deleted) {
    if (ContainsNoCase(name, "|Y")) {
        name = RemoveAllNoCase(name, "|Y");
        deleted = true;
    } else {
        deleted = false;
    }
}

// A header number that must fit 16 bits: nullopt for out of range (the file then holds no
// session); an unconvertible text is reported through isNumber.
std::optional<int16_t> HeaderInt16(std::string_view text, bool& isNumber) {
    std::optional<double> value = ToDouble(text);
    isNumber = value.has_value();
    if (!value) return std::nullopt;
    return ToInt16(*value);
}

// A vote line's 16-bit field. Whole numbers (nearly every field) need no rounding.
bool ReadFieldInt16(std::string_view text, int16_t& out) {
    double value = 0;
    if (!ReadFieldNumber(text, value)) return false;
    if (value >= INT16_MIN && value <= INT16_MAX && value == static_cast<int16_t>(value)) {
        out = static_cast<int16_t>(value);
        return true;
    }
    const std::optional<int16_t> rounded = ToInt16(value);
    if (rounded) out = *rounded;
    return rounded.has_value();
}

// A remote ID as a vote line gives it: trimmed, then leading "#" and then leading "0" taken off,
// one character always kept.
std::string_view VoteRemoteID(std::string_view field) {
    std::string_view id = TrimView(field);
    for (const char mark : {'#', '0'}) {
        std::size_t n = 0;
        while (n + 1 < id.size() && id[n] == mark) ++n;
        id.remove_prefix(n);
    }
    return id;
}

void ClearQuestion(QuestionRec& q) { q = QuestionRec{}; }

// Puts every loaded-session table back to its empty state, keeping the vote records' storage.
void ClearLoadedSession(LoadedSession& s) {
    for (QuestionRec& q : s.Questions) ClearQuestion(q);
    s.Questions.resize(1);
    const int used = std::min<int>(s.VoteRecCount, static_cast<int>(s.VoteRecs.size()) - 1);
    for (int r = 1; r <= used; ++r) {
        VoteRec& v = s.VoteRecs[static_cast<size_t>(r)];
        v.StudentID.clear();
        v.RemoteID.clear();
        v.Answers.clear();
    }
    if (s.VoteRecs.empty()) s.VoteRecs.resize(1);
    s.QuestionCount = 0;
    s.VoteRecCount = 0;
    s.PerfMaxPoints = 0;
    s.ParticipationPoints = 1;
    s.MinReply = 1;
    s.MinCorrect = 1;
    s.CutShort = false;
    s.Fingerprint.reset();
}

// Line 1: the scoring settings and the session name. False when a 16-bit item is out of range.
bool ReadSettingsLine(LoadedSession& s, const LineFields& f) {
    for (int i = 1; i <= 4 && f.Has(i); ++i) {
        std::string_view item = f[i];
        const size_t eq = item.find('=');
        if (eq != std::string_view::npos) item.remove_prefix(eq + 1);
        if (i <= 2) {
            if (std::optional<double> v = ToDouble(item)) {
                (i == 1 ? s.PerfMaxPoints : s.ParticipationPoints) = *v;
            }
            continue;
        }
        bool isNumber = false;
        std::optional<int16_t> v = HeaderInt16(item, isNumber);
        if (!isNumber) continue;
        if (!v) return false;
        (i == 3 ? s.MinReply : s.MinCorrect) = *v;
    }
    QuestionRec& session = s.Questions[0];
    session.Name.clear();
    session.Deleted = false;
    if (f.Has(5)) {
        session.Name = Trim(f[5]);
        TakeExclusionMark(session.Name, session.Deleted);
    }
    return true;
}

// Correct answer field: a number, or the place of the whole text inside "ABCDE".
bool ReadCorrectAnswer(std::string_view text, int16_t& answer) {
    bool isNumber = false;
    std::optional<int16_t> v = HeaderInt16(text, isNumber);
    if (isNumber) {
        if (!v) return false;
        answer = *v;
        return true;
    }
    constexpr std::string_view kLetters = "ABCDE";
    const size_t at = text.empty() ? std::string_view::npos : kLetters.find(text);
    answer = at == std::string_view::npos ? 0 : static_cast<int16_t>(at + 1);
    return true;
}

// Lines 3-10 (lineNo 3..10). False when a field that must be a number is not one.
bool ReadHeaderLine(LoadedSession& s, const LineFields& f, int lineNo) {
    const int k = lineNo - 5;  // answer letter of lines 6-10
    int q = 0;
    // Groups past the last question the tables take (the splitter's overflow field) are not read.
    for (int c = kFirstGroupField; c <= f.Last() && q < kMaxSessionQuestions; c += kGroupWidth) {
        ++q;
        QuestionRec* question =
            q <= s.QuestionCount ? &s.Questions[static_cast<size_t>(q)] : nullptr;
        switch (lineNo) {
            case 3:
                if (question) question->StartTime = std::string(f[c]);
                break;
            case 4:
                if (question) question->StopTime = std::string(f[c]);
                break;
            case 5: {
                int16_t answer = 0;
                if (!ReadCorrectAnswer(f[c], answer)) return false;
                if (question) question->CorrectAnswer = answer;
                break;
            }
            default: {
                bool isNumber = false;
                std::optional<int16_t> count = HeaderInt16(f[c], isNumber);
                std::optional<double> points = ToDouble(f[c + 1]);
                if (!count || !points) return false;
                if (!question) break;
                if (k == 1) question->ResponseCount[0] = 0;
                question->ResponseCount[static_cast<size_t>(k)] = *count;
                question->Points[static_cast<size_t>(k)] = *points;
                // The total of the five counts must fit the 16-bit count as well.
                const int total = question->ResponseCount[0] + *count;
                if (total > INT16_MAX || total < INT16_MIN) return false;
                question->ResponseCount[0] = static_cast<int16_t>(total);
                question->Points[6] = 0;
                break;
            }
        }
    }
    return true;
}

// The remote of a vote line and its student: the line's own, else the remote's registered
// student, else "#" + the remote (a remote of nobody).
void ReadVoteOwners(const LineFields& f, const RemoteOwners& owners, std::string& remote,
                    std::string& student) {
    remote.assign(VoteRemoteID(f[0]));
    student.assign(TrimView(f[1]));
    if (student.empty()) student = owners.StudentOf(remote);
    if (student.empty()) student.append(1, '#').append(remote);
}

// The answer groups a vote line holds (at least one: a line without any is never read).
int VoteLineGroups(const LineFields& f) { return (f.Last() - kFirstGroupField - 1) / kGroupWidth + 1; }

// What a read keeps of each answer group: all of it, or its two answer codes only.
enum class AnswerFields { All, Codes };

// One vote line into record r. Returns the number of question groups the line holds
// (0: the line is skipped and r is not touched).
int ParseVoteLine(LoadedSession& s, const RemoteOwners& owners, const LineFields& f, int r,
                  AnswerFields kept) {
    if (f.Last() < kFirstGroupField + 1) return 0;
    const int groups = VoteLineGroups(f);

    if (static_cast<int>(s.VoteRecs.size()) <= r) s.VoteRecs.resize(static_cast<size_t>(r) + 1);
    VoteRec& rec = s.VoteRecs[static_cast<size_t>(r)];
    ReadVoteOwners(f, owners, rec.RemoteID, rec.StudentID);

    // Each answer is built whole and stored once; a field that is not a number leaves the
    // value a fresh record has.
    std::vector<VoteAnswer>& answers = rec.Answers;
    answers.clear();
    answers.reserve(static_cast<size_t>(s.QuestionCount) + 1);
    const bool numbers = kept == AnswerFields::All;
    VoteAnswer total;
    if (numbers) ReadFieldNumber(f[2], total.Score);
    answers.push_back(total);

    const int stored = std::min(groups, s.QuestionCount);
    for (int n = 1; n <= stored; ++n) {
        const int c = kFirstGroupField + kGroupWidth * (n - 1);
        VoteAnswer a;
        a.Response = GetAnswerCode(f[c]);
        a.FirstResponse = GetAnswerCode(f[c + 4]);
        if (numbers) {
            ReadFieldNumber(f[c + 1], a.Score);
            ReadFieldNumber(f[c + 2], a.FinalAnswerTime);
            ReadFieldInt16(f[c + 3], a.Attempts);
            ReadFieldNumber(f[c + 5], a.Time);
        }
        answers.push_back(a);
    }
    answers.resize(static_cast<size_t>(s.QuestionCount) + 1);  // the groups the line lacks
    return groups;
}

// What the writer puts into a file is what the reader gives back from it, so that writing a
// written session again gives the same bytes. The reader trims names and takes the exclusion
// mark off them, trims the remote and takes its leading "#" and then its leading "0" characters
// off, and trims the student; the writer therefore cleans a text until it is one the reader
// keeps as it is (usually at once: a name is cleaned a second time only when taking a mark or a
// quote out of it left a mark or spaces at its ends).
template <class Clean>
std::string CleanUntilKept(std::string_view text, Clean clean) {
    std::string now(text);
    for (;;) {
        std::string next = clean(now);
        if (next == now) return next;
        now = std::move(next);
    }
}

// The session name as line 1 holds it between double quotes.
std::string WrittenSessionName(std::string_view name) {
    return CleanUntilKept(name, [](const std::string& now) {
        std::string next = Trim(QuotedFieldText(now));
        return ContainsNoCase(next, "|Y") ? RemoveAllNoCase(next, "|Y") : next;
    });
}

// A question's name as the file gets it: upper-cased, without the exclusion mark (written apart,
// after the name), the scoring window's "Deleted :- '...'" decoration and apostrophes.
std::string WrittenQuestionName(std::string_view name) {
    return CleanUntilKept(name, [](const std::string& now) {
        std::string next = UpperCase(Trim(now));
        next = RemoveAllNoCase(next, "|Y");
        next = RemoveAllNoCase(next, "DELETED :- '");
        next = RemoveChar(next, '\'');
        return Trim(QuotedFieldText(next));
    });
}

// A start or stop time: its first 15 characters, unquoted; the reader drops its leading spaces.
std::string WrittenTime(std::string_view time) {
    return TrimLeadingSpaces(UnquotedFieldText(time.substr(0, 15), ','));
}

// The field a vote line's remote goes in. A remote is written after a "#"; one that begins with
// "#" itself (read from the polling program's "#0#26DF8" as "#26DF8") after "#0", since the
// reader takes every leading "#" off before the leading "0" and the remote would otherwise
// change at each rewrite.
std::string RemoteField(std::string_view remote) {
    const std::string text = Trim(UnquotedFieldText(remote, ','));
    std::string field = "#" + text;
    if (VoteRemoteID(field) != text) field.insert(1, 1, '0');
    return field;
}

// The remote the reader gives back from the field of a remote: the remote itself, unless it
// holds a separator or quote (left out of the field) or spaces or zeros would be left at its
// start once those are out. Its field gives it back as it is.
std::string KeptRemote(std::string_view remote) {
    return CleanUntilKept(
        remote, [](const std::string& now) { return std::string(VoteRemoteID(RemoteField(now))); });
}

std::string_view LetterOf(int16_t code) {
    switch (code) {
        case kAnswerNone:
            return " ";
        case 1:
            return "A";
        case 2:
            return "B";
        case 3:
            return "C";
        case 4:
            return "D";
        case 5:
            return "E";
        case kAnonymous:
            return "X";
        default:
            return "";
    }
}

void AppendNumber(TextBuffer& out, double value, bool padded) {
    char text[kMaxNumberText];
    out.append(text, static_cast<std::size_t>(WriteNumberText(text, value, padded) - text));
}

const char* const kQuestionTitles =
    "Score   ,  Final Answer Time, Number of Attempts, First Response,  Time ";
const char* const kGroupFillers = ", , , ,";
// The most one question group of a vote line takes: two letters, four numbers, six separators.
constexpr std::size_t kGroupRoom = 2 + 4 * kMaxNumberText + 6 * 3;

double PointsFor(const QuestionRec& q, int16_t code) {
    return code >= 0 && code <= 6 ? q.Points[static_cast<size_t>(code)] : 0.0;
}

// The answer code of each letter of a field: of the letters found, the one latest in the order
// A B C D E X decides (its rank is its code, X highest).
constexpr std::array<int8_t, 256> kLetterCodes = [] {
    std::array<int8_t, 256> codes{};
    const char* const letters = "AaBbCcDdEe";
    for (int i = 0; i < 10; ++i)
        codes[static_cast<unsigned char>(letters[i])] = static_cast<int8_t>(i / 2 + 1);
    codes['X'] = codes['x'] = kAnonymous;
    return codes;
}();

}  // namespace

void FitSessionTables(LoadedSession& s) {
    if (static_cast<int>(s.Questions.size()) < s.QuestionCount + 1)
        s.Questions.resize(static_cast<size_t>(s.QuestionCount) + 1);
    if (static_cast<int>(s.VoteRecs.size()) < s.VoteRecCount + 1)
        s.VoteRecs.resize(static_cast<size_t>(s.VoteRecCount) + 1);
    for (int r = 1; r <= s.VoteRecCount; ++r) {
        auto& answers = s.VoteRecs[static_cast<size_t>(r)].Answers;
        if (static_cast<int>(answers.size()) < s.QuestionCount + 1)
            answers.resize(static_cast<size_t>(s.QuestionCount) + 1);
    }
}

void LoadSessionFile(Course& course, const std::filesystem::path& path, ReadStatus* status) {
    ClearLoadedSession(course.Session);
    if (status != nullptr) *status = ReadStatus::Missing;
    if (path.empty()) return;
    const std::optional<std::string> bytes =
        ReadCourseBytes(course, path, kMaxSessionFileBytes, status);
    if (!bytes) return;
    LoadSessionText(course, *bytes);
}

void LoadSessionText(Course& course, std::string_view text) {
    ReadSessionText(course.Session, text, CourseRemoteOwners(course));
}

void ClearSession(LoadedSession& session) { ClearLoadedSession(session); }

namespace {

// Lines 1-10 into the session's tables. True when vote lines follow: the whole header of a
// session with questions. A header line that does not convert leaves the tables empty.
bool ReadSessionHeader(LoadedSession& s, LineReader& lines, LineFields& f) {
    std::string_view line;
    if (!lines.Next(line)) return false;
    f.Split(line);
    if (!ReadSettingsLine(s, f)) return false;
    if (!lines.Next(line)) return false;

    // Line 2: one question per group.
    f.Split(line);
    int q = 0;
    for (int c = kFirstGroupField; c <= f.Last(); c += kGroupWidth) {
        if (q == kMaxSessionQuestions) {
            s.CutShort = true;
            break;
        }
        ++q;
        s.Questions.resize(static_cast<size_t>(q) + 1);
        QuestionRec& question = s.Questions[static_cast<size_t>(q)];
        question.Name = Trim(f[c]);
        TakeExclusionMark(question.Name, question.Deleted);
    }
    s.QuestionCount = q;

    // Lines 3-10, as far as the file goes.
    for (int lineNo = 3; lineNo <= kHeaderLines; ++lineNo) {
        if (!lines.Next(line)) return false;
        f.Split(line);
        if (!ReadHeaderLine(s, f, lineNo)) {
            ClearLoadedSession(s);
            return false;
        }
    }
    return s.QuestionCount > 0;
}

void TrimQuestionTexts(LoadedSession& s) {
    for (int k = 1; k <= s.QuestionCount; ++k) {
        QuestionRec& question = s.Questions[static_cast<size_t>(k)];
        question.StartTime = TrimLeadingSpaces(question.StartTime);
        question.StopTime = TrimLeadingSpaces(question.StopTime);
        question.Name = TrimLeadingSpaces(question.Name);
    }
}

// Hands each vote line after the header to read, as far as the tables take them (a session
// with more is cut short); read tells whether the line became a record.
template <class Read>
void ReadVoteLines(LoadedSession& s, LineReader& lines, LineFields& f, Read read) {
    for (std::string_view line; lines.Next(line);) {
        f.Split(line);
        if (f.Last() < kFirstGroupField + 1) continue;  // holds no question group
        if (s.VoteRecCount == kMaxVoteRecs) {
            s.CutShort = true;
            break;
        }
        if (read(f)) ++s.VoteRecCount;
    }
}

void ReadSessionFields(LoadedSession& s, std::string_view text, const RemoteOwners& owners,
                       AnswerFields kept) {
    ClearLoadedSession(s);
    s.Fingerprint = FingerprintOf(text);
    LineReader lines(text);
    LineFields f;
    if (ReadSessionHeader(s, lines, f)) {
        ReadVoteLines(s, lines, f, [&](const LineFields& fields) {
            return ParseVoteLine(s, owners, fields, s.VoteRecCount + 1, kept) > 0;
        });
    }
    TrimQuestionTexts(s);
}

}  // namespace

void ReadSessionText(LoadedSession& s, std::string_view text, const RemoteOwners& owners) {
    ReadSessionFields(s, text, owners, AnswerFields::All);
}

void ReadSessionAnswers(LoadedSession& s, std::string_view text, const RemoteOwners& owners) {
    ReadSessionFields(s, text, owners, AnswerFields::Codes);
}

void ReadSessionTotals(LoadedSession& s, std::string_view text, const RemoteOwners& owners,
                       int16_t participationRule, const VoteTotalSink& onVote) {
    ClearLoadedSession(s);
    s.Fingerprint = FingerprintOf(text);
    LineReader lines(text);
    LineFields f;
    const bool votes = ReadSessionHeader(s, lines, f);
    TrimQuestionTexts(s);
    if (!votes) return;

    const RecordScorer scorer(s, participationRule);
    const int qc = s.QuestionCount;
    std::vector<int16_t> responses(static_cast<size_t>(qc) + 1, kNoAnswer);
    std::string remote;
    std::string student;
    ReadVoteLines(s, lines, f, [&](const LineFields& fields) {
        // The answer codes the line holds; the questions it lacks are not answered.
        const int stored = std::min(VoteLineGroups(fields), qc);
        for (int n = 1; n <= qc; ++n)
            responses[static_cast<size_t>(n)] =
                n <= stored ? GetAnswerCode(fields[kFirstGroupField + kGroupWidth * (n - 1)])
                            : static_cast<int16_t>(kNoAnswer);
        ReadVoteOwners(fields, owners, remote, student);
        onVote(student, remote, scorer.Total([&](int q) { return responses[static_cast<size_t>(q)]; }));
        return true;
    });
}

int16_t GetAnswerCode(std::string_view text) {
    int8_t code = 0;
    for (char c : text) code = std::max(code, kLetterCodes[static_cast<unsigned char>(c)]);
    return code == 0 ? static_cast<int16_t>(kNoAnswer) : code;
}

std::string AnswerLetter(int16_t code) { return std::string(LetterOf(code)); }

std::string SessionFileText(Course& course, std::string_view remoteId,
                            std::string_view clearStudent, bool deleteVotes) {
    LoadedSession& session = course.Session;
    PrepareSessionForWriting(session, RemoteOption::Of(remoteId, clearStudent, deleteVotes));
    TextBuffer out;
    out.reserve(static_cast<size_t>(session.VoteRecCount + kHeaderLines) *
                (64 + static_cast<size_t>(std::max(session.QuestionCount, 0)) * 48));
    AppendSessionFileText(out, session, CourseRemoteOwners(course));
    return std::string(out.data(), out.size());
}

namespace {

// The key under which IsSameText finds a remote: trimmed and upper-cased.
std::string SameTextKey(std::string_view text) { return UpperCase(TrimView(text)); }

// The writer leaves out the records the remote option dropped (their remote made "Delete") and
// the records without a remote.
bool IsWrittenRecord(const VoteRec& rec) {
    return !IsSameText(rec.RemoteID, "Delete") && !TrimView(rec.RemoteID).empty();
}

// How many records gave each question each letter A..E: the count of question q and letter k
// is counts[q * kLetterCountStride + k].
constexpr std::size_t kLetterCountStride = 8;

void CountLetter(std::vector<int>& counts, int q, int16_t response) {
    if (response >= 1 && response <= 5)
        ++counts[static_cast<size_t>(q) * kLetterCountStride + static_cast<size_t>(response)];
}

// The counts of question q from the records kept (kept(r)).
template <class Kept>
void CountLettersOf(const LoadedSession& s, int q, Kept kept, std::vector<int>& counts) {
    for (int k = 1; k <= 5; ++k)
        counts[static_cast<size_t>(q) * kLetterCountStride + static_cast<size_t>(k)] = 0;
    for (int r = 1; r <= s.VoteRecCount; ++r) {
        const VoteRec& rec = s.VoteRecs[static_cast<size_t>(r)];
        if (kept(r)) CountLetter(counts, q, rec.Answers[static_cast<size_t>(q)].Response);
    }
}

void SetLetterCounts(QuestionRec& question, int q, const std::vector<int>& counts) {
    for (int k = 1; k <= 5; ++k)
        question.ResponseCount[static_cast<size_t>(k)] = static_cast<int16_t>(
            counts[static_cast<size_t>(q) * kLetterCountStride + static_cast<size_t>(k)]);
}

// An anonymous question is written with no points for any letter.
void ClearLetterPoints(QuestionRec& question) {
    for (int k = 1; k <= 5; ++k) question.Points[static_cast<size_t>(k)] = 0;
}

// Brings a scored session's anonymous flags, counts and points to what the last rewrite of a
// vote deletion, done once per remote, would read and decide before it drops its remote's
// records. Each such rewrite scores the session it reads (a graded question is anonymous when
// the last record answered it "X") and writes an anonymous question with the counts it read, no
// points and every answer "X", so the question stays anonymous while records are left.
void ReplayDeletionRewrites(LoadedSession& s, const VoteDeletion& deletion) {
    const int passes = deletion.Passes();
    const int records = s.VoteRecCount;
    const int qc = s.QuestionCount;
    if (passes < 1 || records < 1) return;

    // The rewrite that drops each record (passes + 1: none). A record the writer never writes
    // (no remote, or the remote "Delete") is gone after the first. The rewrites that read fewer
    // records than the one before are those after a rewrite that dropped some.
    std::vector<int> dropped(static_cast<size_t>(records) + 1, passes + 1);
    std::vector<int> events{1};
    for (int r = 1; r <= records; ++r) {
        const VoteRec& rec = s.VoteRecs[static_cast<size_t>(r)];
        int pass = IsWrittenRecord(rec) ? deletion.PassOf(rec.RemoteID) : 1;
        if (pass == 0) pass = passes + 1;
        dropped[static_cast<size_t>(r)] = pass;
        if (pass < passes) events.push_back(pass + 1);
    }
    std::sort(events.begin(), events.end());
    events.erase(std::unique(events.begin(), events.end()), events.end());

    // The other rewrites read the same records as the one before and score them the same way.
    // At each of these, the last record still there decides which questions are anonymous (none
    // when no record is left); a question once written anonymous has every answer "X" from
    // then on.
    std::vector<char> anonymous(static_cast<size_t>(qc) + 1, 0);
    std::vector<char> everAnonymous(static_cast<size_t>(qc) + 1, 0);
    std::vector<int> counts(static_cast<size_t>(qc + 1) * kLetterCountStride, 0);
    int last = records;
    for (const int pass : events) {
        while (last >= 1 && dropped[static_cast<size_t>(last)] < pass) --last;
        for (int q = 1; q <= qc; ++q) {
            QuestionRec& question = s.Questions[static_cast<size_t>(q)];
            bool now = false;
            if (pass == 1) {
                now = question.Anonymous;  // as the scoring of the session as read decided
            } else if (last >= 1 && IsGradedQuestion(question)) {
                now = everAnonymous[static_cast<size_t>(q)] ||
                      s.VoteRecs[static_cast<size_t>(last)].Answers[static_cast<size_t>(q)].Response ==
                          kAnonymous;
            }
            if (now && !anonymous[static_cast<size_t>(q)] && pass > 1) {
                // Written with the counts of the rewrite before, which counted the records
                // still there.
                CountLettersOf(
                    s, q, [&](int r) { return dropped[static_cast<size_t>(r)] >= pass; }, counts);
                SetLetterCounts(question, q, counts);
            }
            if (now) {
                ClearLetterPoints(question);
                everAnonymous[static_cast<size_t>(q)] = 1;
            }
            anonymous[static_cast<size_t>(q)] = now ? 1 : 0;
        }
    }
    for (int q = 1; q <= qc; ++q)
        s.Questions[static_cast<size_t>(q)].Anonymous = anonymous[static_cast<size_t>(q)] != 0;
}

// The next reading of the file scores only the records written, and the last of them decides
// which graded questions are anonymous. When records that are not written (no remote) come
// after it, a graded question is written as that reading will take it: anonymous, with the
// counts of the records written, when that record answered it "X"; with no points and the
// counts of no record when no record is written. recount marks the questions that get the
// counts of the records written although they are anonymous.
void TakeAnonymousFromLastWritten(LoadedSession& s, std::vector<char>& recount) {
    int last = s.VoteRecCount;
    while (last >= 1 && !IsWrittenRecord(s.VoteRecs[static_cast<size_t>(last)])) --last;
    if (last == s.VoteRecCount) return;
    for (int q = 1; q <= s.QuestionCount; ++q) {
        QuestionRec& question = s.Questions[static_cast<size_t>(q)];
        if (!IsGradedQuestion(question)) continue;
        const bool next =
            last >= 1 &&
            (question.Anonymous ||
             s.VoteRecs[static_cast<size_t>(last)].Answers[static_cast<size_t>(q)].Response ==
                 kAnonymous);
        if (question.Anonymous && !next) {
            ClearLetterPoints(question);
            question.Anonymous = false;
        } else if (!question.Anonymous && next) {
            question.Anonymous = true;
            recount[static_cast<size_t>(q)] = 1;
        }
    }
}

// Marks the records the option drops ("Delete") or detaches (no student).
void ApplyRemoteOption(LoadedSession& s, const RemoteOption& option) {
    if (option.deletion == nullptr && option.votes == RemoteVotes::Kept) return;
    for (int r = 1; r <= s.VoteRecCount; ++r) {
        VoteRec& rec = s.VoteRecs[static_cast<size_t>(r)];
        if (option.deletion != nullptr) {
            if (option.deletion->PassOf(rec.RemoteID) > 0) rec.RemoteID = "Delete";
        } else if (IsSameText(rec.RemoteID, option.remoteId)) {
            if (option.votes == RemoteVotes::Deleted)
                rec.RemoteID = "Delete";
            else
                rec.StudentID.clear();
        }
    }
}

}  // namespace

VoteDeletion::VoteDeletion(const std::vector<std::string>& remotes) {
    for (const std::string& remote : remotes) pass_.try_emplace(SameTextKey(remote), ++passes_);
}

int VoteDeletion::PassOf(std::string_view remoteId) const {
    const auto found = pass_.find(SameTextKey(remoteId));
    return found == pass_.end() ? 0 : found->second;
}

RemoteOption RemoteOption::Of(std::string_view remoteId, std::string_view clearStudent,
                              bool deleteVotes) {
    RemoteOption option;
    option.remoteId = remoteId;
    if (deleteVotes)
        option.votes = RemoteVotes::Deleted;
    else if (!clearStudent.empty())
        option.votes = RemoteVotes::Detached;
    return option;
}

void PrepareSessionForWriting(LoadedSession& s, const RemoteOption& option) {
    FitSessionTables(s);
    if (option.deletion != nullptr) ReplayDeletionRewrites(s, *option.deletion);
    const int qc = s.QuestionCount;

    s.MinCorrect = 0;
    for (int q = 1; q <= qc; ++q) {
        QuestionRec& question = s.Questions[static_cast<size_t>(q)];
        question.Name = WrittenQuestionName(question.Name);
    }

    ApplyRemoteOption(s, option);
    std::vector<char> recount(static_cast<size_t>(qc) + 1, 0);
    if (option.deletion == nullptr && option.votes != RemoteVotes::Deleted)
        TakeAnonymousFromLastWritten(s, recount);

    // Anonymous questions keep the counts they were read with; the others get the counts of the
    // records written, taken in the same pass as their raw points.
    for (int q = 1; q <= qc; ++q) {
        QuestionRec& question = s.Questions[static_cast<size_t>(q)];
        if (question.Anonymous) ClearLetterPoints(question);
    }
    std::vector<int> counts(static_cast<size_t>(qc + 1) * kLetterCountStride, 0);
    for (int r = 1; r <= s.VoteRecCount; ++r) {
        VoteRec& rec = s.VoteRecs[static_cast<size_t>(r)];
        if (!IsWrittenRecord(rec)) continue;
        std::vector<VoteAnswer>& answers = rec.Answers;
        VoteAnswer& total = answers[0];
        total.Score = 0;
        for (int q = 1; q <= qc; ++q) {
            VoteAnswer& a = answers[static_cast<size_t>(q)];
            CountLetter(counts, q, a.Response);
            if (a.Response != kAnonymous) {
                a.Score = PointsFor(s.Questions[static_cast<size_t>(q)], a.Response);
                total.Score += a.Score;
            } else {
                a.Score = 0;
            }
        }
    }
    for (int q = 1; q <= qc; ++q) {
        QuestionRec& question = s.Questions[static_cast<size_t>(q)];
        if (!question.Anonymous || recount[static_cast<size_t>(q)])
            SetLetterCounts(question, q, counts);
    }
}

void AppendSessionFileText(TextBuffer& out, const LoadedSession& s, const RemoteOwners& owners) {
    const int qc = s.QuestionCount;
    const auto question = [&s](int q) -> const QuestionRec& {
        return s.Questions[static_cast<size_t>(q)];
    };

    out += "Scoring,  Performance = ";
    AppendNumber(out, s.PerfMaxPoints, true);
    out += ", Participation = ";
    AppendNumber(out, s.ParticipationPoints, true);
    out += ", Min Reply = ";
    AppendNumber(out, s.MinReply, true);
    out += ", Min Correct = ";
    AppendNumber(out, s.MinCorrect, true);
    out += ",\"";
    out += WrittenSessionName(s.Questions[0].Name);
    out += '"';

    out += "\r\nQuestion, ,";
    for (int q = 1; q <= qc; ++q) {
        out += " ,\"";
        out += question(q).Name;
        if (question(q).Deleted) out += "|Y";
        out += "\" ,";
        out += kQuestionTitles;
    }

    out += "\r\nStart Time, , ";
    for (int q = 1; q <= qc; ++q) {
        out += " ,";
        out += WrittenTime(question(q).StartTime);
        out += ',';
        out += kGroupFillers;
    }
    out += "\r\nStop Time, ,";
    for (int q = 1; q <= qc; ++q) {
        out += " ,";
        out += WrittenTime(question(q).StopTime);
        out += ',';
        out += kGroupFillers;
    }
    out += "\r\nCorrect Answer, ,";
    for (int q = 1; q <= qc; ++q) {
        out += " ,";
        AppendNumber(out, question(q).CorrectAnswer, false);
        out += ',';
        out += kGroupFillers;
    }

    static constexpr const char* kResponseLines[] = {"", "A", "B", "C", "D", "E"};
    for (int k = 1; k <= 5; ++k) {
        out += "\r\nResponse ";
        out += kResponseLines[k];
        out += ",    ,   ,";
        for (int q = 1; q <= qc; ++q) {
            const QuestionRec& rec = question(q);
            AppendNumber(out, rec.ResponseCount[static_cast<size_t>(k)], true);
            if (rec.Anonymous) {
                out += ",0,";
            } else {
                out += ',';
                AppendNumber(out, rec.Points[static_cast<size_t>(k)], true);
                out += ',';
            }
            out += kGroupFillers;
        }
    }

    std::string id;
    std::vector<char> line;
    for (int r = 1; r <= s.VoteRecCount; ++r) {
        const VoteRec& rec = s.VoteRecs[static_cast<size_t>(r)];
        if (!IsWrittenRecord(rec)) continue;

        out += "\r\n";
        const std::string remote = KeptRemote(rec.RemoteID);
        id.clear();
        for (char c : remote) {
            if (c != '#') id += c;
        }
        const std::string_view trimmedId = TrimView(id);
        if (trimmedId.size() == 12) {
            // A 12-character remote goes without its "#" and with its student left to the
            // registrations.
            out += RemoteField(KeptRemote(trimmedId));
            out += ", ,";
        } else {
            out += RemoteField(remote);
            out += ',';
            // The student as the reader will take it back; one that would read as blank is left
            // to the registrations, as the reader would leave it (a student taken away on
            // purpose, an empty one, stays two double quotes).
            const std::string student = Trim(QuotedFieldText(rec.StudentID));
            const bool fromRegistrations = IsSameText(owners.StudentOf(remote), student) ||
                                           (!student.empty() && student[0] == '#') ||
                                           (student.empty() && !rec.StudentID.empty());
            if (fromRegistrations) {
                out += ' ';
            } else {
                out += '"';
                out += student;
                out += '"';
            }
            out += ',';
        }
        AppendNumber(out, rec.Answers[0].Score, true);
        out += ',';

        // The question groups, written straight into a line buffer and appended at once.
        const std::size_t room = static_cast<std::size_t>(qc) * kGroupRoom;
        if (line.size() < room) line.resize(room);
        char* p = line.data();
        const auto put = [&p](std::string_view text) {
            std::memcpy(p, text.data(), text.size());
            p += text.size();
        };
        for (int q = 1; q <= qc; ++q) {
            const VoteAnswer& a = rec.Answers[static_cast<size_t>(q)];
            const bool anonymous = question(q).Anonymous;
            put(anonymous ? std::string_view("X") : LetterOf(a.Response));
            put(" , ");
            p = WriteNumberText(p, a.Score, true);
            put(" , ");
            p = WriteNumberText(p, a.FinalAnswerTime, true);
            put(" , ");
            p = WriteNumberText(p, a.Attempts, true);
            put(" , ");
            put(anonymous ? std::string_view("X") : LetterOf(a.FirstResponse));
            put(" , ");
            p = WriteNumberText(p, a.Time, true);
            put(" , ");
        }
        out.append(line.data(), static_cast<std::size_t>(p - line.data()));
    }
}

std::string CutShortMessage(const std::filesystem::path& path) {
    return "The session file " + path.string() +
           " holds more questions or vote lines than Velmora can keep. It was not changed.";
}

std::string UnableToStoreMessage(const std::filesystem::path& path) {
    return "Unable to store changes to file " + path.string() + " Changes not saved!";
}

std::string UnreadableSessionMessage(const std::filesystem::path& path) {
    return UnableToStoreMessage(path) +
           "\r\nReason: the file could not be read as a session (missing, emptied or unreadable), so it was "
           "left as it is.";
}

void RenewSessionFingerprint(Course& course, int k,
                             const std::optional<ContentFingerprint>& readFrom,
                             const ContentFingerprint& written) {
    if (k < 1 || k > std::min(course.SessionCount, kMaxSessions)) return;
    std::optional<ContentFingerprint>& column = course.SessionFingerprints[static_cast<size_t>(k)];
    if (column && readFrom == column) column = written;
}

namespace {

// The session (1..SessionCount) whose file path is, 0 for none.
int SessionOfFile(const Course& course, const std::filesystem::path& path) {
    const std::filesystem::path folder = course.CourseFile("SessionData");
    const std::filesystem::path file = path.lexically_normal();
    const int last = std::min(course.SessionCount, kMaxSessions);
    for (int k = 1; k <= last; ++k) {
        const std::string& name = course.SessionFiles[static_cast<size_t>(k)];
        if (!name.empty() && (folder / name).lexically_normal() == file) return k;
    }
    return 0;
}

}  // namespace

bool SaveSessionFile(Course& course, const std::filesystem::path& path, std::string_view remoteId,
                     std::string_view clearStudent, bool deleteVotes) {
    if (course.Session.CutShort) {
        course.Messages->Show(CutShortMessage(path), "", MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    const std::string text = SessionFileText(course, remoteId, clearStudent, deleteVotes);
    const WriteStatus written = WriteFileSafely(course.CoursePath, path, text);
    if (written != WriteStatus::Ok) {
        course.Messages->Show(WriteFailureText(UnableToStoreMessage(path), written), "",
                              MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    RenewSessionFingerprint(course, SessionOfFile(course, path), course.Session.Fingerprint,
                            FingerprintOf(text));
    return true;
}

}  // namespace velmora
