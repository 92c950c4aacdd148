#pragma once
// Text helpers for course files. Every text here is a byte string in Windows-1252,
// exactly as it stands in the file; conversion to Unicode happens only at the window edge.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Splits one line at "," (and at a line feed) outside double quotes. A double quote toggles
// quoting and is dropped. fields is grown to upperBound + 1 elements when smaller; fields
// 0..lastIndex are written, higher ones keep what they held. When the array is full, further
// separators become ":" inside the last field. A trailing empty field is dropped once.
// Returns lastIndex (-1 for an empty line or a line of quotes only).
int SplitCSVLine(std::string_view line, std::vector<std::string>& fields, int upperBound);
// The same split in one pass without copying: the fields are views of the line itself. Only a
// line holding a double quote, or more fields than the bound (whose last field takes ":"
// joins), is copied into scratch, and its fields are views of scratch. The views stay valid
// while line and scratch do. fields is grown to upperBound + 1 elements; higher ones are left
// as they were. Returns lastIndex exactly as SplitCSVLine does.
int SplitCSVFields(std::string_view line, std::vector<std::string_view>& fields, int upperBound,
                   std::string& scratch);

// Trim removes spaces (code 32) only; tabs and other white space stay.
std::string Trim(std::string_view text);
// The same without a copy: a view into text.
std::string_view TrimView(std::string_view text);
std::string TrimLeadingSpaces(std::string_view text);
std::string TrimTrailingSpaces(std::string_view text);

// Upper-casing of Windows-1252 text (letters a-z and the accented letters with a capital).
char UpperChar1252(char c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// Trimmed, case-insensitive equality.
bool IsSameText(std::string_view a, std::string_view b);
// Case-insensitive substring test (Windows-1252 letters).
bool ContainsNoCase(std::string_view haystack, std::string_view needle);
// Removes every occurrence of needle, compared without regard to case.
std::string RemoveAllNoCase(std::string_view text, std::string_view needle);
// Removes every occurrence of one character.
std::string RemoveChar(std::string_view text, char c);

// A value written between double quotes into a file: double quotes, CR and LF are left out, so
// it can neither end its quotes early nor break its line.
std::string QuotedFieldText(std::string_view value);
// A value written without quotes: the separator is left out as well.
std::string UnquotedFieldText(std::string_view value, char separator);

// Remote IDs.
void StripLeadingZeros(std::string& text);   // keeps the last character
void StripLeadingHashes(std::string& text);  // keeps the last character
std::string RemoveLeadingHashes(std::string_view text);
bool IsSameRemoteID(std::string_view a, std::string_view b);
// The form used by lookups: upper-cased, trimmed, leading "#" then leading "0" removed.
std::string NormalRemoteID(std::string_view id);
std::string PadRemoteID(std::string_view remoteId);

// Windows-1252 <-> Unicode, by our own table (0x80-0x9F hold the typographic characters;
// the five unassigned codes map to the C1 controls of the same value).
char32_t Cp1252ToUnicode(unsigned char c);
// Returns -1 when the character has no Windows-1252 code.
int UnicodeToCp1252(char32_t u);
std::string Cp1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 code become "?".
std::string Utf8ToCp1252(std::string_view text);

// Line rule of the course files: a line ends at CR or at CR LF; a lone LF stays in the line.
// A final line end does not add an empty line; an empty text has no line.
std::vector<std::string_view> SplitLines(std::string_view text);

// The same lines one at a time, found with memchr, without building a list.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    // The next line as a view of the text; false when there is none left.
    bool Next(std::string_view& line);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Joins lines with CR LF; with finalLineEnd each line (also the last) ends with CR LF.
std::string JoinLines(const std::vector<std::string>& lines, bool finalLineEnd);

// The first n bytes of a text (all of it when it is shorter).
std::string LeftText(std::string_view text, std::size_t n);
// length bytes of a text from the 1-based position start (fewer where the text ends first);
// empty when start lies outside the text, so a short file name never reads past its end.
std::string_view MidText(std::string_view text, std::size_t start, std::size_t length);
// Pads with spaces on the right to width n (never cuts).
std::string PadRight(std::string_view text, std::size_t n);

}  // namespace velmora
