#include "cms/CourseSystemFrame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/Files.h"
#include "core/Gradebook.h"
#include "core/Limits.h"
#include "core/Numbers.h"
#include "core/Roster.h"
#include "core/Text.h"
#include "platform/Launcher.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// What a byte of a download is to the splitter.
enum CharClass : unsigned char { kPlain, kBlankChar, kSep, kQuote, kCr, kLf };

// The classes of all 256 byte values for one separator.
class CharClasses {
public:
    explicit CharClasses(char separator) {
        table_.fill(kPlain);
        table_[' '] = kBlankChar;
        table_['\t'] = kBlankChar;
        table_['"'] = kQuote;
        table_['\r'] = kCr;
        table_['\n'] = kLf;
        table_[static_cast<unsigned char>(separator)] = kSep;
    }
    CharClass operator()(char c) const { return table_[static_cast<unsigned char>(c)]; }
    // A separator or a line end: where a field ends.
    bool EndsField(char c) const { return (*this)(c) >= kSep && (*this)(c) != kQuote; }

private:
    std::array<CharClass, 256> table_{};
};

// What reading one record told.
struct RecordScan {
    std::size_t End = 0;     // the line end outside quotes that ends it, or the text's end
    std::size_t Fields = 0;  // how many fields it has
    bool Blank = true;       // nothing but spaces, tabs, quotes and separators
    bool OpenQuote = false;  // a quoted field opens that the line does not close (line reads)
    bool WellFormed = true;  // every quoted field closes right before a separator or its end
    bool OddQuotes = false;  // it holds an odd number of double quotes
};

// Where a quoted field opening at text[open] closes: the first quote after it that is not
// doubled. Without acrossLines a line end before it leaves the field unclosed. kNone when it
// does not close.
std::size_t ClosingQuote(std::string_view text, std::size_t open, bool acrossLines) {
    const char* s = text.data();
    const std::size_t n = text.size();
    for (std::size_t i = open + 1; i < n; ++i) {
        const char c = s[i];
        if (c == '"') {
            if (i + 1 < n && s[i + 1] == '"') {
                ++i;  // a doubled quote is text
                continue;
            }
            return i;
        }
        if (!acrossLines && (c == '\r' || c == '\n')) return kNone;
    }
    return kNone;
}

// Whether the quote at text[at] is all its field holds but spaces and tabs.
bool LoneQuote(std::string_view text, std::size_t at, const CharClasses& cls) {
    std::size_t i = at + 1;
    while (i < text.size() && cls(text[i]) == kBlankChar) ++i;
    return i == text.size() || cls.EndsField(text[i]);
}

// Reads the record that starts at pos, one field after the other. onField(index, quoted,
// quotedBegin, quotedEnd, tailBegin, tailEnd) is given each field's parts (a quoted part
// without its quotes, then the text up to the separator) and returns false to stop the read.
// acrossLines: a quoted field may run over line ends (else a quote that its line does not close
// is text). strayAsText: a quoted field that would close before other text is not quoted.
template <class OnField>
RecordScan ScanRecord(std::string_view text, std::size_t pos, const CharClasses& cls,
                      bool acrossLines, bool strayAsText, OnField&& onField) {
    RecordScan scan;
    const char* s = text.data();
    const std::size_t n = text.size();
    std::size_t i = pos;
    for (std::size_t field = 0;; ++field) {
        while (i < n && cls(s[i]) == kBlankChar) ++i;
        bool quoted = false;
        std::size_t quotedBegin = i;
        std::size_t quotedEnd = i;
        // A lone quote standing for the whole field (a ditto mark, also with spaces typed after
        // it) opens nothing.
        if (i < n && s[i] == '"' && !LoneQuote(text, i, cls)) {
            const std::size_t close = ClosingQuote(text, i, acrossLines);
            const bool closesWell = close != kNone && (close + 1 == n || cls.EndsField(s[close + 1]));
            if (close == kNone) {
                scan.OpenQuote = true;  // the quote is text
            } else if (closesWell || !strayAsText) {
                if (!closesWell) scan.WellFormed = false;
                quoted = true;
                quotedBegin = i + 1;
                quotedEnd = close;
                for (std::size_t k = quotedBegin; k < quotedEnd && scan.Blank; ++k) {
                    if (cls(s[k]) == kPlain) scan.Blank = false;
                }
                i = close + 1;
            }
        }
        const std::size_t tailBegin = i;
        // The text up to the separator or line end: runs of plain characters and blanks are
        // passed in one tight loop, stopping only at a quote or where the field ends.
        for (;;) {
            while (i < n && cls(s[i]) == kBlankChar) ++i;
            if (i < n && cls(s[i]) == kPlain) {
                scan.Blank = false;
                ++i;
                while (i < n && cls(s[i]) <= kBlankChar) ++i;
            }
            if (i < n && cls(s[i]) == kQuote) {
                scan.OddQuotes = !scan.OddQuotes;  // a quoted field's own quotes come in pairs
                ++i;
                continue;
            }
            break;
        }
        scan.Fields = field + 1;
        if (!onField(field, quoted, quotedBegin, quotedEnd, tailBegin, i)) {
            scan.End = i;
            return scan;
        }
        if (i < n && cls(s[i]) == kSep) {
            ++i;
            continue;
        }
        scan.End = i;
        return scan;
    }
}

constexpr auto kNoFields = [](std::size_t, bool, std::size_t, std::size_t, std::size_t,
                              std::size_t) { return true; };

// Where the line after the line end at end starts (a CR LF is one line end).
std::size_t AfterLineEnd(std::string_view text, std::size_t end) {
    if (end >= text.size()) return text.size();
    return text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
}

// One line of a download as read on its own.
struct LineInfo {
    std::uint32_t Start;
    std::uint32_t End;  // its line end, or the text's end
    std::uint32_t Fields;
    bool Blank;
    bool OpenQuote;
    bool WellFormed;
    bool OddQuotes;
};

// How many lines text has: one more than its line ends (CR LF counted once).
std::size_t CountLines(std::string_view text) {
    std::size_t lines = 1;
    const char* s = text.data();
    const char* end = s + text.size();
    for (const char* p = s; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p)
        ++lines;
    for (const char* p = s; (p = static_cast<const char*>(std::memchr(p, '\r', end - p))) != nullptr; ++p) {
        if (p + 1 == end || p[1] != '\n') ++lines;
    }
    return lines;
}

// text without its double quotes, each line end in it (CR LF as one) read as a space or
// dropped, and trimmed of spaces when trim. The text between those characters is copied a run
// at a time: most fields hold none of them.
std::string LineBreaksAs(std::string_view text, bool asSpace, bool trim) {
    if (trim) text = TrimView(text);
    const char* s = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && s[i] != '"' && s[i] != '\r' && s[i] != '\n') ++i;
    if (i == n) return std::string(text);  // the field as it stands, trimmed already
    std::string out(text.substr(0, i));
    while (i < n) {
        const std::size_t run = i;
        while (i < n && s[i] != '"' && s[i] != '\r' && s[i] != '\n') ++i;
        out.append(s + run, i - run);
        if (i == n) break;
        if (s[i] != '"' && asSpace) out += ' ';
        i += s[i] == '\r' && i + 1 < n && s[i + 1] == '\n' ? 2 : 1;
    }
    if (trim) {
        // A quote or line end at either end of the text may have left spaces there.
        const std::size_t first = out.find_first_not_of(' ');
        if (first == std::string::npos) return {};
        out.erase(out.find_last_not_of(' ') + 1);
        out.erase(0, first);
    }
    return out;
}

// Removes every occurrence of mark from text, in place.
void RemoveMarkInPlace(std::string& text, std::string_view mark) {
    std::size_t at = text.find(mark);
    if (at == std::string::npos) return;
    std::size_t out = at;
    while (at != std::string::npos) {
        const std::size_t from = at + mark.size();
        at = text.find(mark, from);
        const std::size_t to = at == std::string::npos ? text.size() : at;
        text.replace(out, to - from, text, from, to - from);
        out += to - from;
    }
    text.resize(out);
}

// A line that leaves a quote open, read on with its quoted field running over line ends: the
// record that makes and the last line it takes (the line itself when the field never closes).
struct JoinedLines {
    RecordScan Scan;
    std::size_t Last;
};
JoinedLines JoinLines(std::string_view text, const std::vector<LineInfo>& lines, std::size_t at,
                      const CharClasses& cls) {
    JoinedLines joined{ScanRecord(text, lines[at].Start, cls, true, false, kNoFields), at};
    while (joined.Last + 1 < lines.size() && lines[joined.Last].End < joined.Scan.End) ++joined.Last;
    return joined;
}

// How many lines have each field count. Counts up to kDirect are kept in a plain array (every
// real download's rows are far shorter); a longer line's count goes to a map.
class FieldCountTally {
public:
    void Add(std::uint32_t fields) {
        if (fields < kDirect) {
            ++direct_[fields];
        } else {
            ++wide_[fields];
        }
    }
    bool Has(std::uint32_t fields) const {
        return fields < kDirect ? direct_[fields] > 0 : wide_.contains(fields);
    }
    // The count most lines have; among equal numbers of lines the header's count, else the
    // larger. The header's count when there is no line.
    std::uint32_t MostLinesCount(std::uint32_t headerFields) const {
        std::uint32_t best = headerFields;
        std::size_t bestRows = 0;
        const auto weigh = [&](std::uint32_t fields, std::size_t rows) {
            const bool better = rows > bestRows ||
                                (rows == bestRows && rows > 0 && best != headerFields &&
                                 (fields == headerFields || fields > best));
            if (better) {
                best = fields;
                bestRows = rows;
            }
        };
        for (std::uint32_t fields = 0; fields < kDirect; ++fields) weigh(fields, direct_[fields]);
        for (const auto& [fields, rows] : wide_) weigh(fields, rows);
        return best;
    }

private:
    static constexpr std::uint32_t kDirect = 256;
    std::array<std::size_t, kDirect> direct_{};
    std::unordered_map<std::uint32_t, std::size_t> wide_;
};

// The field count of the download's ordinary one-line records: the count most of its one-line
// rows have (FieldCountTally::MostLinesCount). A line that leaves a quote open, or holds an odd
// number of quotes (the end of a field that began on a line before), is a piece of a record, no
// row. The lines inside a well-formed multi-line cell (the middle of a comment of three lines)
// are pieces too when no row outside such cells has the count they would give: so they cannot
// outnumber the rows where many students have such a cell, nor can a stray quote's span hide
// real rows.
std::size_t OrdinaryFields(std::string_view text, const std::vector<LineInfo>& lines,
                           std::size_t header, const CharClasses& cls) {
    FieldCountTally rowsWith;  // outside multi-line cells
    FieldCountTally allRows;   // every line that could be a row
    const auto isRow = [](const LineInfo& line) {
        return !line.Blank && !line.OpenQuote && !line.OddQuotes;
    };
    for (std::size_t i = header + 1; i < lines.size(); ++i) {
        const LineInfo& line = lines[i];
        if (line.Blank) continue;  // as the read passes it, also when it leaves a quote open
        if (line.OpenQuote) {
            const JoinedLines joined = JoinLines(text, lines, i, cls);
            if (!joined.Scan.WellFormed) continue;
            for (std::size_t k = i + 1; k <= joined.Last; ++k) {
                if (isRow(lines[k])) allRows.Add(lines[k].Fields);
            }
            i = joined.Last;
            continue;
        }
        if (isRow(line)) {
            rowsWith.Add(line.Fields);
            allRows.Add(line.Fields);
        }
    }
    const std::uint32_t headerFields = lines[header].Fields;
    const std::uint32_t counted = allRows.MostLinesCount(headerFields);
    return rowsWith.Has(counted) ? counted : rowsWith.MostLinesCount(headerFields);
}

// Whether a field's Cell is empty, without building it: the field holds nothing but spaces,
// double quotes and line breaks.
bool EmptyCell(std::string_view raw) {
    return std::all_of(raw.begin(), raw.end(),
                       [](char c) { return c == ' ' || c == '"' || c == '\r' || c == '\n'; });
}

void ShowUnicodeRefusal(Course& course, std::string_view fileName, char separator) {
    if (course.Messages == nullptr) return;
    const std::string name(fileName);
    const std::string format = separator == '\t' ? "Text (Tab delimited)" : "CSV (Comma delimited)";
    course.Messages->Show("Unable to read " + name +
                              ": the file is saved as Unicode text, which Velmora cannot read. "
                              "Please open it in your spreadsheet program and save it again as " +
                              format + ", not as Unicode Text, with the name " + name + ".\r\n" +
                              ManualLine(),
                          "Unable to read " + name, MsgButtons::Ok, MsgIcon::Information);
}

}  // namespace

// Fills the fields of record (a line, or lines a quoted field joins). known: what reading it
// earlier told (its count and whether it is well formed), so that only the kept fields are
// read again; nullptr to read it whole.
class RecordSplitter {
public:
    static void Fill(RecordFields& f, std::string_view record, const CharClasses& cls,
                     std::size_t ordinaryFields, std::size_t kept, const RecordScan* known) {
        const auto collect = [&](std::size_t index, bool quoted, std::size_t qb, std::size_t qe,
                                 std::size_t tb, std::size_t te) {
            if (kept > 0 && index >= kept) return false;
            if (f.fields_.size() <= index) {
                f.fields_.resize(index + 1);
                f.quoted_.resize(index + 1);
            }
            std::string& field = f.fields_[index];
            field.clear();
            // The quoted part, each doubled quote read as one.
            for (std::size_t k = qb; k < qe;) {
                const std::size_t pair = std::min(record.find('"', k), qe);
                field.append(record.substr(k, pair < qe ? pair + 1 - k : qe - k));
                k = pair + 2;
            }
            field.append(record.substr(tb, te - tb));
            f.quoted_[index] = quoted;
            f.stored_ = index + 1;
            return true;
        };
        f.stored_ = 0;
        RecordScan scan = ScanRecord(record, 0, cls, true, false, collect);
        if (known != nullptr && kept > 0) scan = *known;  // the read stopped at the kept fields
        if (!scan.WellFormed && ordinaryFields > 0) {
            // A stray quote: read as text when that gives the ordinary count.
            if (ScanRecord(record, 0, cls, true, true, kNoFields).Fields == ordinaryFields) {
                f.stored_ = 0;
                ScanRecord(record, 0, cls, true, true, collect);
                scan.Fields = ordinaryFields;
            }
        }
        f.count_ = scan.Fields;
    }
};

std::string_view RecordFields::Raw(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= stored_) return {};
    return fields_[static_cast<std::size_t>(index)];
}

bool RecordFields::Quoted(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < stored_ &&
           quoted_[static_cast<std::size_t>(index)];
}

std::string RecordFields::Text(int index, bool lineBreaksAsSpaces) const {
    return LineBreaksAs(Raw(index), lineBreaksAsSpaces, false);
}

std::string RecordFields::Cell(int index) const { return LineBreaksAs(Raw(index), true, true); }

std::string RecordFields::Id(int index) const { return LineBreaksAs(Raw(index), false, true); }

void RecordFields::Split(std::string_view record, char separator, std::size_t ordinaryFields) {
    RecordSplitter::Fill(*this, record, CharClasses(separator), ordinaryFields, 0, nullptr);
}

bool IsUtf16Text(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
    // Without a mark: the text's first characters, which are plain letters of the header, each
    // take a NUL byte beside them.
    const std::size_t n = std::min<std::size_t>(bytes.size(), 64) & ~std::size_t{1};
    if (n == 0) return false;
    bool evenNul = true;
    bool oddNul = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\0') continue;
        (i % 2 == 0 ? evenNul : oddNul) = false;
    }
    return evenNul || oddNul;
}

DownloadStatus ReadDownloadText(std::string& bytes, const DownloadFormat& format,
                                UnreadLines& unread, const HeaderRule& header, const RowRule& row) {
    if (bytes.starts_with(kUtf8Mark)) bytes.erase(0, kUtf8Mark.size());
    if (!format.StrayMark.empty()) RemoveMarkInPlace(bytes, format.StrayMark);
    // Offsets are kept in 32 bits: downloads are capped far below that.
    if (bytes.size() >= std::numeric_limits<std::uint32_t>::max()) return DownloadStatus::Missing;
    const std::string_view text = bytes;
    const CharClasses cls(format.Separator);

    // One pass over the bytes: every line as read on its own. The table is sized first from the
    // line ends, so that it is never copied while it grows.
    std::vector<LineInfo> lines;
    lines.reserve(CountLines(text));
    for (std::size_t pos = 0; pos < text.size();) {
        const RecordScan scan = ScanRecord(text, pos, cls, false, false, kNoFields);
        lines.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(scan.End),
                         static_cast<std::uint32_t>(scan.Fields), scan.Blank, scan.OpenQuote,
                         scan.WellFormed, scan.OddQuotes});
        pos = AfterLineEnd(text, scan.End);
    }
    const auto lineText = [&](const LineInfo& line) {
        return text.substr(line.Start, line.End - line.Start);
    };
    const auto lineScan = [](const LineInfo& line) {
        RecordScan scan;
        scan.End = line.End;
        scan.Fields = line.Fields;
        scan.WellFormed = line.WellFormed;
        return scan;
    };

    // The header: the first line that is not blank, always one line.
    std::size_t headerAt = 0;
    while (headerAt < lines.size() && lines[headerAt].Blank) ++headerAt;
    if (headerAt == lines.size()) return DownloadStatus::NoHeader;
    RecordFields fields;
    RecordSplitter::Fill(fields, lineText(lines[headerAt]), cls, 0, 0, nullptr);
    if (!header(fields)) return DownloadStatus::NoHeader;

    const std::size_t ordinary = OrdinaryFields(text, lines, headerAt, cls);
    // A line a quoted field opening on line first may take: one that does not read on its own
    // as an ordinary record. A line with an odd number of quotes holds the quote that closes a
    // field of the lines before (alone it would be text), so it is no record of its own; unless
    // the first line is an ordinary record as well, its open quote read as text: then the two
    // are two students, each with a stray quote, and joined they would make one of them.
    const auto mayTake = [&](const LineInfo& first, const LineInfo& line) {
        return line.Blank || line.OpenQuote || line.Fields != ordinary ||
               (line.OddQuotes && first.Fields != ordinary);
    };
    for (std::size_t at = headerAt + 1; at < lines.size();) {
        const LineInfo& line = lines[at];
        const int lineNumber = static_cast<int>(at) + 1;
        if (line.Blank) {
            ++at;
            continue;
        }
        std::string_view record = lineText(line);
        RecordScan known = lineScan(line);
        std::size_t next = at + 1;
        if (line.OpenQuote) {
            // The quoted field may hold line ends: the lines it takes make one record when
            // that is the only sensible reading.
            const JoinedLines joined = JoinLines(text, lines, at, cls);
            bool join = joined.Last > at && joined.Scan.WellFormed && joined.Scan.Fields == ordinary;
            for (std::size_t k = at + 1; join && k <= joined.Last; ++k) join = mayTake(line, lines[k]);
            if (join) {
                record = text.substr(line.Start, joined.Scan.End - line.Start);
                known = joined.Scan;
                next = joined.Last + 1;
            }
        }
        RecordSplitter::Fill(fields, record, cls, ordinary, format.FieldsUsed, &known);
        if (row(fields) == RowOutcome::Unread) unread.Add(lineNumber, record);
        at = next;
    }
    return DownloadStatus::Read;
}

DownloadStatus ReadDownloadRecords(Course& course, const DownloadFormat& format,
                                   UnreadLines& unread, const HeaderRule& header,
                                   const RowRule& row) {
    std::optional<std::string> bytes =
        ReadCourseBytes(course, course.CourseFile(format.FileName), kMaxRosterFileBytes);
    if (!bytes) return DownloadStatus::Missing;
    if (IsUtf16Text(*bytes)) {
        ShowUnicodeRefusal(course, format.FileName, format.Separator);
        return DownloadStatus::Refused;
    }
    return ReadDownloadText(*bytes, format, unread, header, row);
}

RosterRead ReadRosterDownload(Course& course, const DownloadFormat& format, int capacity,
                              const HeaderRule& header, const StudentRule& student) {
    RosterRead read(format.FileName);
    RowLimit limit(course, format.FileName, capacity);
    DownloadRow row;
    read.Status = ReadDownloadRecords(course, format, read.Unread, header,
                                      [&](const RecordFields& fields) {
                                          row = DownloadRow{};
                                          const RowOutcome outcome = student(fields, row);
                                          if (outcome == RowOutcome::Student &&
                                              limit.Room(static_cast<int>(read.Rows.size())))
                                              read.Rows.push_back(std::move(row));
                                          return outcome;
                                      });
    return read;
}

bool IsEmptyRecord(std::string_view record, char separator) {
    const char blanks[] = {' ', '\t', '"', separator};
    return record.find_first_not_of(std::string_view(blanks, sizeof blanks)) ==
           std::string_view::npos;
}

bool IsBlank(std::string_view text) { return TrimView(text).empty(); }

void UnreadLines::Add(int lineNumber, std::string_view record) {
    ++count_;
    if (listed_.size() >= kListed) return;
    // One line of the box each: line breaks and tabs inside the record show as spaces.
    std::string shown;
    shown.reserve(std::min(record.size(), kShownChars * 2));
    for (std::size_t i = 0; i < record.size() && shown.size() <= kShownChars * 2; ++i) {
        const char c = record[i];
        if (c == '\r' && i + 1 < record.size() && record[i + 1] == '\n') continue;
        shown.push_back(static_cast<unsigned char>(c) < ' ' ? ' ' : c);
    }
    shown = Trim(shown);
    if (shown.size() > kShownChars) shown = shown.substr(0, kShownChars - 3) + "...";
    listed_.push_back({lineNumber, std::move(shown)});
}

void UnreadLines::Show(Course& course) const {
    if (count_ == 0 || course.Messages == nullptr) return;
    const bool one = count_ == 1;
    std::string text = (one ? "1 line of " : std::to_string(count_) + " lines of ") + fileName_ +
                       (one ? " names" : " name") + " no student Velmora can read. " +
                       (one ? "It is" : "They are") + " left out, so no grades are uploaded for " +
                       (one ? "it:" : "them:");
    for (const Listed& line : listed_)
        text += "\r\nLine " + std::to_string(line.Line) + ": " + line.Text;
    if (count_ > listed_.size())
        text += "\r\nand " + std::to_string(count_ - listed_.size()) + " more.";
    course.Messages->Show(text, "", MsgButtons::Ok, MsgIcon::Exclamation);
}

RowLimit::RowLimit(Course& course, std::string_view fileName, int capacity)
    : course_(course), fileName_(fileName), capacity_(capacity) {}

bool RowLimit::Room(int count) {
    if (count < capacity_) return true;
    if (!warned_ && course_.Messages != nullptr) {
        const std::string most = std::to_string(capacity_);
        course_.Messages->Show(fileName_ + " lists more students than Velmora can take (" + most +
                                   "). Only the first " + most + " students were read.",
                               "", MsgButtons::Ok, MsgIcon::Exclamation);
    }
    warned_ = true;
    return false;
}

bool TakeRosterRead(Course& course, const RosterRead& read, const std::function<void()>& notFound) {
    if (read.Rows.empty()) {
        if (read.Status != DownloadStatus::Refused) notFound();
        course.RosterIDCount = 0;
        return false;
    }
    read.Unread.Show(course);
    TakeIntoRoster(course, read.Rows);
    return true;
}

RowOutcome StudentFromColumns(const RecordFields& fields, int idColumn, int firstNameColumn,
                              int lastNameColumn, int testColumn, DownloadRow& row) {
    if (!fields.Has(idColumn) || !fields.Has(firstNameColumn) || !fields.Has(lastNameColumn) ||
        EmptyCell(fields.Raw(testColumn)))
        return RowOutcome::Unread;
    row.ID = fields.Id(idColumn);
    row.FirstName = fields.Cell(firstNameColumn);
    row.LastName = fields.Cell(lastNameColumn);
    return row.ID.empty() ? RowOutcome::Unread : RowOutcome::Student;
}

void TakeIntoRoster(Course& course, const std::vector<DownloadRow>& rows) {
    // The tables end at kRosterLastIndex; the readers never hold more rows than that.
    const int n = std::min<int>(static_cast<int>(rows.size()), kRosterLastIndex);
    for (int i = 1; i <= n; ++i) {
        const DownloadRow& row = rows[static_cast<std::size_t>(i - 1)];
        course.RosterIDs[static_cast<std::size_t>(i)] = row.ID;
        SetRosterStudent(course, row.ID, row.FirstName, row.LastName);
    }
    course.RosterIDCount = n;
}

void PutIntoRoster(Course& course, const std::vector<DownloadRow>& rows) {
    const int n = std::min<int>(static_cast<int>(rows.size()), kRosterLastIndex + 1);
    for (int k = 0; k < n; ++k) {
        const DownloadRow& row = rows[static_cast<std::size_t>(k)];
        RosterRec& entry = course.Roster[static_cast<std::size_t>(k)];
        entry.StudentID = row.ID;
        entry.LastName = row.LastName;
        entry.FirstName = row.FirstName;
        course.RosterIDs[static_cast<std::size_t>(k)] = row.ID;
    }
    course.RosterCount = n;
    ReindexRoster(course);
}

std::string InQuotes(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

bool ImportToolPresent(const Course& course) { return FileExists(course.CourseFile(kImportToolName)); }

std::string ManualLine() {
    return std::string("Please see manual for more information or go to ") + kSupportAddress + " for help.";
}

std::string DownloadNeededText(std::string_view format, std::string_view fileName) {
    return "Exporting in " + std::string(format) + " format requires the grade book to be " +
           " downloaded and placed in the main directory with name " + std::string(fileName) + ".";
}

std::string SessionsWithoutDownloadText(std::string_view fileName) {
    const std::string quoted = InQuotes(fileName);
    return "You may conduct sessions without this file in place; your student's voting information "
           "will be saved,"
           "but may not display or export in the proper format until after the " +
           quoted + " file has been added to your course folder.";
}

void ShowRosterNotFound(Course& course, std::string_view title, const std::string& withTool,
                        const std::string& withoutTool) {
    if (course.Messages == nullptr) return;
    course.Messages->Show(ImportToolPresent(course) ? withTool : withoutTool, std::string(title),
                          MsgButtons::Ok, MsgIcon::Information);
}

void ShowNotice(Course& course, const std::string& text) {
    if (course.Messages != nullptr) course.Messages->Show(text, "", MsgButtons::Ok, MsgIcon::None);
}

std::vector<int> ExportedColumns(const Course& course, bool fullUpload) {
    std::vector<int> columns;
    if (fullUpload) columns.push_back(0);
    const int sessions = std::clamp(course.SessionCount, 0, kMaxSessions);
    for (int s = 1; s <= sessions; ++s) {
        if (fullUpload || course.SessionExportFlags[static_cast<std::size_t>(s)] != 0) columns.push_back(s);
    }
    return columns;
}

GradebookRows::GradebookRows(const Course& course) {
    const int count = std::clamp(course.StudentCount, 0, kMaxStudents);
    rows_.reserve(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
        std::string key = UpperCase(Trim(course.Students[static_cast<std::size_t>(k)].StudentID));
        if (!key.empty()) rows_.try_emplace(std::move(key), k);
    }
}

int GradebookRows::Find(std::string_view studentId) const {
    const std::string key = UpperCase(Trim(studentId));
    if (key.empty()) return 0;
    const auto found = rows_.find(key);
    return found == rows_.end() ? 0 : found->second;
}

UploadText::UploadText(Course& course, const UploadRequest& request, std::string_view totalLabel,
                       char separator)
    : course_(course),
      separator_(separator),
      columns_(ExportedColumns(course, request.FullUpload)),
      rows_(course) {
    // The total's label stays after the export: the grid and later exports show it too.
    course.SessionNames[0] = std::string(totalLabel);
}

std::string UploadText::Label(int column) const {
    return Unquoted(GetSessionLabel(course_, column));
}

void UploadText::AddHeader(std::string_view nameColumns, std::string_view before,
                           std::string_view after, bool quotedLabels) {
    text = nameColumns;
    for (int s : columns_) {
        text += before;
        text += quotedLabels ? QuotedFieldText(GetSessionLabel(course_, s)) : Label(s);
        text += after;
    }
    EndLine();
}

void UploadText::AddDirectRosterRows(NameOrder order) {
    const std::string separator(1, separator_);
    for (const RosterRec& entry : course_.Roster) {
        const int k = FindStudent(entry.StudentID);
        if (k > 0) {
            const bool lastFirst = order == NameOrder::LastFirstID;
            text += Unquoted(lastFirst ? entry.LastName : entry.FirstName) + separator +
                    Unquoted(lastFirst ? entry.FirstName : entry.LastName) + separator +
                    Unquoted(entry.StudentID);
            for (int s : columns_) text += separator + PlainNumber(Score(k, s)) + " ";
        } else if (!IsBlank(entry.FirstName)) {
            text += Unquoted(entry.FirstName);
            for (int s : columns_) {
                if (s != 0) text += separator + " ";  // no empty field for the total
            }
        } else {
            continue;
        }
        EndLine();
    }
}

double UploadText::Score(int row, int column) const {
    return course_.Students[static_cast<std::size_t>(row)].Score[static_cast<std::size_t>(column)];
}

void ReportNoStudents(Course& course, std::string_view systemName) {
    ShowNotice(course, "No students found in " + std::string(systemName) +
                           " download file. Grades not exported");
}

namespace {

// The "Error" box of the system writers: the upload file could not be replaced.
std::string UploadOpenText(std::string_view fileName) {
    const std::string name(fileName);
    return "The " + name +
           " is already open (with write access by another program). Please close this file before "
           "attempting to export scores from Velmora.\r\n"
           "While " + name +
           " is open, any changes you make in Velmora will not be saved and will be overwritten. " +
           " Please close " + name +
           " before continuing with your work and exporting session data from Velmora";
}

}  // namespace

bool FinishUpload(Course& course, const UploadRequest& request, std::string_view fileName,
                  const std::string& bytes, std::string_view successText) {
    const WriteStatus status = WriteFileSafely(course.CoursePath, course.CourseFile(fileName), bytes);
    if (status != WriteStatus::Ok) {
        if (course.Messages != nullptr)
            course.Messages->Show(WriteFailureText(UploadOpenText(fileName), status), "Error",
                                  MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    // The tool starts first, so that the one box after the upload can also say why it did not.
    std::string notice = std::string(successText) + std::string(fileName);
    if (request.launcher != nullptr && ImportToolPresent(course)) {
        const std::string notStarted = StartImportTool(course, *request.launcher, "upload");
        if (!notStarted.empty()) notice += "\r\n" + notStarted;
    }
    ShowNotice(course, notice);
    return true;
}

}  // namespace velmora
