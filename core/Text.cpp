/*
 * Works on Windows-1252 byte strings from course files: space trimming, case folding and case-free
 * search, CSV splitting into owned strings or into views, remote-ID normalising,
 * Windows-1252/UTF-8 conversion through one 32-entry table, and CR-based line splitting. The
 * case-free helpers all go through UpperChar1252, so two texts match exactly when they upper-case
 * to the same bytes. SplitCSVFields scans eight bytes at a time and falls back to
 * SplitCSVFieldsCopying, which keeps SplitCSVLine's rules, whenever views of the line cannot hold
 * the result. SplitLines and LineReader share one line rule.
 */
#include "core/Text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace velmora {

// Only the space byte is trimmed; an all-space text gives an empty view.
std::string_view TrimView(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return text.substr(b, e - b);
}

namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// Mirrors UpperChar1252: ASCII letters and the bytes 0xC0-0xDE move up by 0x20, skipping 0xD7 just
// as UpperChar1252 skips 0xF7, and the four remaining pairs are the switch below.
char LowerChar1252(char c) {
    const unsigned char u = Byte(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 0x20);
    switch (u) {
        case 0x8A: return static_cast<char>(0x9A);  // Š -> š
        case 0x8C: return static_cast<char>(0x9C);  // Œ -> œ
        case 0x8E: return static_cast<char>(0x9E);  // Ž -> ž
        case 0x9F: return static_cast<char>(0xFF);  // Ÿ -> ÿ
        default: return c;
    }
}

// Unicode of the codes 0x80-0x9F; the five unassigned codes keep their C1 value.
constexpr std::array<char32_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Encodes one code point as UTF-8 in one to four bytes; for example U+00E9 gives 0xC3 (0xC0 | 3)
// then 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Byte-wise comparison after upper-casing, so texts of different byte length never match and a
// byte without a capital, such as 0xDF, matches only itself.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperChar1252(a[i]) != UpperChar1252(b[i])) return false;
    }
    return true;
}

// A plain left-to-right scan starting at from; an empty needle is found at from itself whenever
// from lies within haystack or at its end.
std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (needle.empty()) return from <= haystack.size() ? from : std::string_view::npos;
    if (needle.size() > haystack.size()) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= haystack.size(); ++i) {
        if (EqualNoCase(haystack.substr(i, needle.size()), needle)) return i;
    }
    return std::string_view::npos;
}

// The n + 1 < size bound always keeps the last byte, so "000" becomes "0" rather than empty; an
// empty text stays empty.
void StripLeading(std::string& text, char c) {
    std::size_t n = 0;
    while (n + 1 < text.size() && text[n] == c) ++n;
    text.erase(0, n);
}

}  // namespace

// Copies each run of bytes between quotes and separators into the current field. Example with
// upperBound 1: a,"b,c",d gives field 0 "a" and field 1 "b,c:d" and returns 1, because the comma
// inside quotes is kept and the last comma, met with the array full, becomes ":".
int SplitCSVLine(std::string_view line, std::vector<std::string>& fields, int upperBound) {
    if (upperBound < 0) upperBound = 0;
    // Grows fields but never shrinks it, so entries above the returned index keep their old
    // values.
    if (fields.size() < static_cast<std::size_t>(upperBound) + 1) fields.resize(upperBound + 1);
    int lastIndex = 0;
    fields[0].clear();
    bool quoted = false;
    std::size_t runStart = 0;  // start of the characters not yet copied into the field
    const std::size_t n = line.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = line[i];
        if (c == '"') {
            fields[lastIndex].append(line.data() + runStart, i - runStart);
            runStart = i + 1;
            quoted = !quoted;
        } else if ((c == ',' || c == '\n') && !quoted) {
            fields[lastIndex].append(line.data() + runStart, i - runStart);
            runStart = i + 1;
            if (lastIndex < upperBound) {
                ++lastIndex;
                fields[lastIndex].clear();
            } else {
                fields[lastIndex] += ':';
            }
        }
    }
    fields[lastIndex].append(line.data() + runStart, n - runStart);
    // Only the last field is tested, so "a,b," with bound 5 returns 1 and an empty line returns
    // -1, while "a,,b" keeps its empty middle field.
    if (fields[lastIndex].empty()) --lastIndex;
    return lastIndex;
}

namespace {

// The copying path of SplitCSVFields: the rules of SplitCSVLine, with the fields laid end to end
// in scratch. Quotes are dropped and a separator either ends a field or becomes one ":", so the
// copy is never longer than the line and scratch never moves once reserved.
int SplitCSVFieldsCopying(std::string_view line, std::vector<std::string_view>& fields,
                          int upperBound, std::string& scratch) {
    // The caller has already grown fields to upperBound + 1 elements, so the indexing below stays
    // in range.
    scratch.clear();
    scratch.reserve(line.size());
    const char* const base = scratch.data();  // stays put: the copy never outgrows the line
    std::size_t fieldStart = 0;
    int lastIndex = 0;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if ((c == ',' || c == '\n') && !quoted) {
            // A separator past the bound is only appended to scratch; the last field's view is
            // taken once at the end, so it spans these ":" joins.
            if (lastIndex < upperBound) {
                fields[static_cast<std::size_t>(lastIndex)] =
                    std::string_view(base + fieldStart, scratch.size() - fieldStart);
                ++lastIndex;
                fieldStart = scratch.size();
            } else {
                scratch += ':';
            }
        } else {
            scratch += c;
        }
    }
    fields[static_cast<std::size_t>(lastIndex)] =
        std::string_view(base + fieldStart, scratch.size() - fieldStart);
    if (fields[static_cast<std::size_t>(lastIndex)].empty()) --lastIndex;
    return lastIndex;
}

}  // namespace

// Writes views of the line into fields as separators are found; when one more separator arrives
// with the array full it starts over in SplitCSVFieldsCopying, which rewrites fields from index 0,
// so the views from this pass are replaced.
int SplitCSVFields(std::string_view line, std::vector<std::string_view>& fields, int upperBound,
                   std::string& scratch) {
    if (upperBound < 0) upperBound = 0;
    if (fields.size() < static_cast<std::size_t>(upperBound) + 1)
        fields.resize(static_cast<std::size_t>(upperBound) + 1);
    const char* const data = line.data();
    const std::size_t n = line.size();
    // An empty line returns -1 at once, as SplitCSVLine does, without touching scratch.
    if (n == 0) {
        fields[0] = {};
        return -1;
    }
    // A quote anywhere means bytes must be dropped from the fields, which views of the line cannot
    // express.
    if (std::memchr(data, '"', n) != nullptr)
        return SplitCSVFieldsCopying(line, fields, upperBound, scratch);
    std::string_view* const out = fields.data();
    int lastIndex = 0;
    std::size_t start = 0;
    // Ends the field before the separator at i; false when the array is full (a full array joins
    // the rest of the line with ":", which only the copy can say).
    const auto separator = [&](std::size_t i) {
        if (lastIndex == upperBound) return false;
        out[lastIndex++] = std::string_view(data + start, i - start);
        start = i + 1;
        return true;
    };
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: a high bit marks each byte that is "," or a line feed.
        constexpr uint64_t kOnes = 0x0101010101010101ULL;
        constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
        // For each byte, (v & 0x7F) + 0x7F sets its high bit exactly when its low seven bits are
        // not all zero, with no carry into the next byte; OR-ing v and kLow7 and inverting leaves
        // the high bit only on zero bytes. XOR with the repeated separator makes the matching
        // bytes zero.
        const auto zeroBytes = [](uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
        for (; i + 8 <= n; i += 8) {
            uint64_t word = 0;
            std::memcpy(&word, data + i, 8);
            uint64_t marks = zeroBytes(word ^ (kOnes * ',')) | zeroBytes(word ^ (kOnes * '\n'));
            while (marks != 0) {
                // In a little-endian word byte k's mark is bit 8k + 7, so countr_zero / 8 is k: a
                // comma at byte 2 gives bit 23 and separator(i + 2). marks &= marks - 1 then
                // clears that lowest mark, so separators are visited in order.
                if (!separator(i + static_cast<std::size_t>(std::countr_zero(marks)) / 8))
                    return SplitCSVFieldsCopying(line, fields, upperBound, scratch);
                marks &= marks - 1;
            }
        }
    }
    // Finishes the last fewer than eight bytes, or the whole line on a big-endian machine.
    for (; i < n; ++i) {
        const char c = data[i];
        if ((c == ',' || c == '\n') && !separator(i))
            return SplitCSVFieldsCopying(line, fields, upperBound, scratch);
    }
    // The text after the last separator is the last field, dropped when empty as in SplitCSVLine.
    out[lastIndex] = std::string_view(data + start, n - start);
    if (out[lastIndex].empty()) --lastIndex;
    return lastIndex;
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string TrimLeadingSpaces(std::string_view text) {
    const std::size_t b = text.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string TrimTrailingSpaces(std::string_view text) {
    const std::size_t e = text.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

// Works on the raw byte; anything outside the listed cases, such as digits and punctuation, comes
// back unchanged.
char UpperChar1252(char c) {
    const unsigned char u = Byte(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    // à..þ except ÷ (0xF7); ß (0xDF) has no single capital and stays.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 0x20);
    switch (u) {
        case 0x9A: return static_cast<char>(0x8A);  // š -> Š
        case 0x9C: return static_cast<char>(0x8C);  // œ -> Œ
        case 0x9E: return static_cast<char>(0x8E);  // ž -> Ž
        case 0xFF: return static_cast<char>(0x9F);  // ÿ -> Ÿ
        default: return c;
    }
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperChar1252(c);
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerChar1252(c);
    return out;
}

// Both sides are trimmed before comparing, so " Math" and "MATH " are the same text.
bool IsSameText(std::string_view a, std::string_view b) {
    return EqualNoCase(TrimView(a), TrimView(b));
}

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
    return FindNoCase(haystack, needle, 0) != std::string_view::npos;
}

// Removes non-overlapping matches left to right, resuming after each; removing "aa" from "AaA"
// leaves "A". The empty-needle return is needed because FindNoCase finds an empty needle at pos,
// and pos would never advance.
std::string RemoveAllNoCase(std::string_view text, std::string_view needle) {
    if (needle.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = FindNoCase(text, needle, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        pos = hit + needle.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string RemoveChar(std::string_view text, char c) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch != c) out += ch;
    }
    return out;
}

// Drops every quote, CR, LF and separator byte; with separator ',' the text a,"b" becomes ab.
std::string UnquotedFieldText(std::string_view value, char separator) {
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        if (ch != '"' && ch != '\r' && ch != '\n' && ch != separator) out += ch;
    }
    return out;
}

// The quote is left out anyway, so as the separator it adds nothing.
std::string QuotedFieldText(std::string_view value) { return UnquotedFieldText(value, '"'); }

void StripLeadingZeros(std::string& text) { StripLeading(text, '0'); }

void StripLeadingHashes(std::string& text) { StripLeading(text, '#'); }

std::string RemoveLeadingHashes(std::string_view text) {
    std::string out(text);
    StripLeadingHashes(out);
    return out;
}

// Example: " #0042 " becomes "42". Hashes are stripped before zeros, so "0#1" becomes "#1" with
// its hash kept, and each strip keeps the last byte, so "#000" becomes "0".
std::string NormalRemoteID(std::string_view id) {
    std::string out = UpperCase(TrimView(id));
    StripLeadingHashes(out);
    StripLeadingZeros(out);
    return out;
}

// Both sides are normalised first, so "0042" and "#42" match.
bool IsSameRemoteID(std::string_view a, std::string_view b) {
    return IsSameText(NormalRemoteID(a), NormalRemoteID(b));
}

// Removes every "#", not only leading ones, then left-pads with '0' to eight bytes: "#42" becomes
// "00000042", and an ID of eight or more bytes keeps its length.
std::string PadRemoteID(std::string_view remoteId) {
    std::string id = RemoveChar(remoteId, '#');
    if (id.size() < 8) id.insert(0, 8 - id.size(), '0');
    return id;
}

// Bytes outside 0x80-0x9F have the same value as their code point.
char32_t Cp1252ToUnicode(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F) return kHighTable[c - 0x80];
    return c;
}

// Searches the 32 table entries linearly, so a C1 value that the table keeps for its own code maps
// back to that byte; a code point above 0xFF, or in 0x80-0x9F without a table entry, gives -1.
int UnicodeToCp1252(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
    for (int i = 0; i < 32; ++i) {
        if (kHighTable[i] == u) return 0x80 + i;
    }
    return -1;
}

// The reserve is only a first guess; bytes at 0x80 and above take two or three UTF-8 bytes and the
// string grows as needed.
std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) AppendUtf8(out, Cp1252ToUnicode(Byte(c)));
    return out;
}

// Decodes one UTF-8 sequence at a time; a byte that cannot start a sequence (0x80-0xC1, 0xF5 and
// up), a sequence cut off by the end, or a bad continuation byte each give one "?" and the scan
// resumes at the next byte, which is read again as a lead byte.
std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char b = Byte(text[i]);
        int extra = 0;
        char32_t u = 0;
        if (b < 0x80) {
            u = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            u = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            u = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            u = b & 0x07;
        } else {
            out += '?';  // not a valid lead byte
            ++i;
            continue;
        }
        // i + extra < n checks that every continuation byte exists before any of them is read.
        bool valid = i + extra < n;
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned char cont = Byte(text[i + k]);
            if ((cont & 0xC0) != 0x80) valid = false;
            else u = (u << 6) | (cont & 0x3F);
        }
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        i += extra + 1;
        const int code = UnicodeToCp1252(u);
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

// Example: "a\r\nb\r" gives "a" and "b"; "a\nb" is one line; a lone "\r" gives one empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (i + 1 < n && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.push_back(text.substr(start));
    return lines;
}

// Same rule as SplitLines: memchr finds the next CR and an LF right after it is skipped, so CR LF
// is one line end. When no CR remains, the rest is the last line and pos_ moves to the end.
bool LineReader::Next(std::string_view& line) {
    const std::size_t n = text_.size();
    if (pos_ >= n) return false;
    const char* const data = text_.data();
    const void* cr = std::memchr(data + pos_, '\r', n - pos_);
    if (cr == nullptr) {
        line = text_.substr(pos_);
        pos_ = n;
        return true;
    }
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
    line = text_.substr(pos_, at - pos_);
    pos_ = at + 1;
    if (pos_ < n && data[pos_] == '\n') ++pos_;
    return true;
}

// The reserve counts two bytes per line, enough for the separators and the optional final CR LF.
// An empty list gives an empty text even with finalLineEnd.
std::string JoinLines(const std::vector<std::string>& lines, bool finalLineEnd) {
    std::size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += "\r\n";
        out += lines[i];
    }
    if (finalLineEnd && !lines.empty()) out += "\r\n";
    return out;
}

std::string LeftText(std::string_view text, std::size_t n) { return std::string(text.substr(0, n)); }

// Start 0 and a start past the end both give an empty view; substr clamps the length, so
// MidText("abc", 2, 10) is "bc".
std::string_view MidText(std::string_view text, std::size_t start, std::size_t length) {
    if (start < 1 || start > text.size()) return {};
    return text.substr(start - 1, length);
}

// A text already n bytes or longer is returned whole.
std::string PadRight(std::string_view text, std::size_t n) {
    std::string out(text);
    if (out.size() < n) out.append(n - out.size(), ' ');
    return out;
}

}  // namespace velmora
