/*
 * Implements a byte string on top of std::string with int lengths and indexes, where -1 stands for
 * "not found". Null text is mostly taken as empty or as nothing to do, and case changes touch
 * ASCII letters only. Most operations work on bytes; MakeReverse alone asks for the code page, to
 * keep multi-byte characters whole. Format first walks its arguments to estimate the room, then
 * prints into a separate buffer and swaps it in. The comparison operators all go through Compare.
 */
#include "foundation/helpers/str_a.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/core/codec.h"

namespace {

char AsciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }
char AsciiUpper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// Reduces a comparison result to -1, 0 or 1, since std::string::compare promises only the sign.
int Sign(int value) { return (value > 0) - (value < 0); }

// _stricmp: both sides folded to lower case, ASCII only.
int CompareAsciiNoCase(const char* left, const char* right) {
    for (;; ++left, ++right) {
        const int a = static_cast<unsigned char>(AsciiLower(*left));
        const int b = static_cast<unsigned char>(AsciiLower(*right));
        // A shorter text meets its terminator first and so sorts lower: "ab" against "ABC" gives 0
        // - 'c' = -99. The casts to unsigned char make bytes from 0x80 up sort after ASCII.
        if (a != b || a == 0) return a - b;
    }
}

bool IsDoubleByteCodePage(unsigned codePage) {
    return codePage == 936 || codePage == 949 || codePage == 950;
}

// Length of the character that starts at `at`: a UTF-8 lead byte takes the
// continuation bytes it announces (as many as are there); under a double-byte
// code page a lead byte takes its trail byte.
size_t CharacterLength(const std::string& text, size_t at, unsigned codePage) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t left = text.size() - at;
    // A lead byte that ends the text has no trail byte and counts as a single character, so the
    // length never runs past the end.
    if (IsDoubleByteCodePage(codePage)) return (lead >= 0x81 && lead <= 0xFE && left >= 2) ? 2 : 1;
    if (codePage != CP_UTF8) return 1;
    size_t wanted = 1;
    if (lead >= 0xC0 && lead <= 0xDF) wanted = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) wanted = 3;
    else if (lead >= 0xF0 && lead <= 0xF7) wanted = 4;
    size_t length = 1;
    // Stops at the first byte that is not a continuation byte, so a broken sequence does not
    // swallow the character after it. A stray continuation byte keeps the length 1.
    while (length < wanted && length < left &&
           (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) {
        ++length;
    }
    return length;
}

// The room Format reserves for its text, or -1 when the format is not
// accepted. Consumes the arguments the way the conversions will, so that '*'
// widths and string lengths are read from the right places.
int64_t ReserveForFormat(const char* format, va_list args) {
    int64_t total = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        // The second test has already moved p past the '%', so "%%" counts as one character and
        // anything else leaves p on the first flag, width or conversion letter.
        if (*p != '%' || *(++p) == '%') {
            ++total;
            continue;
        }
        int64_t width = 0;
        for (;; ++p) {
            // An alternate form can add a prefix such as "0x", hence two more characters.
            if (*p == '#') total += 2;
            else if (*p != '-' && *p != '+' && *p != '0' && *p != ' ') break;
        }
        if (*p == '*') {
            // The '*' argument must be taken here even though only its size matters, or each later
            // va_arg would read the wrong argument. A negative value makes the whole format
            // unacceptable.
            width = va_arg(args, int);
            if (width < 0) return -1;
            ++p;
        } else {
            // Clamping at INT_MAX in every step keeps a long run of digits from overflowing.
            for (; *p >= '0' && *p <= '9'; ++p) width = std::min<int64_t>(width * 10 + (*p - '0'), INT_MAX);
        }
        int64_t precision = 0;
        bool hasPrecision = false;
        if (*p == '.') {
            hasPrecision = true;
            ++p;
            if (*p == '*') {
                precision = va_arg(args, int);
                if (precision < 0) return -1;
                ++p;
            } else {
                for (; *p >= '0' && *p <= '9'; ++p) {
                    precision = std::min<int64_t>(precision * 10 + (*p - '0'), INT_MAX);
                }
            }
        }
        // At most one size letter is taken. A second one, as in "%lld", is then read as the
        // conversion and ends in the default case.
        const char size = (*p == 'F' || *p == 'L' || *p == 'N' || *p == 'h' || *p == 'l') ? *p++ : '\0';
        int64_t item = 0;
        switch (*p) {
            case 'c':
            case 'C':
                (void)va_arg(args, int);
                // Characters narrower than int are promoted when passed through "...", so an int
                // is read.
                item = 2;
                break;
            case 's':
            case 'S': {
                const bool wide = (*p == 'S') ? size != 'h' : size == 'l';
                const void* text = va_arg(args, const void*);
                // Six is the length of "(null)", the text the C library prints for a null string.
                if (text == nullptr) item = 6;
                else if (wide) item = static_cast<int64_t>(wcslen(static_cast<const wchar_t*>(text)));
                else item = static_cast<int64_t>(strlen(static_cast<const char*>(text)));
                // The length is raised to at least 1 and to the width, then cut to the precision:
                // "abc" under "%10s" counts 10, and "abcdef" under "%.3s" counts 3.
                item = std::max<int64_t>(std::max<int64_t>(item, 1), width);
                if (hasPrecision) item = std::min(item, precision);
                break;
            }
            case 'd':
            case 'i':
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                // The type read must match the size letter, since reading a wider argument as int
                // would upset the ones that follow. An 'h' argument arrives as int and needs no
                // case of its own.
                if (size == 'l') (void)va_arg(args, long);
                else if (size == 'L') (void)va_arg(args, long long);
                else (void)va_arg(args, int);
                // 32 characters hold any 64-bit number even in octal, which takes 22 digits; a
                // larger width and precision raise the figure, so "%40.5d" counts 45.
                item = std::max<int64_t>(32, width + precision);
                break;
            case 'p':
                (void)va_arg(args, void*);
                item = std::max<int64_t>(32, width + precision);
                break;
            case 'e':
            case 'f':
            case 'g':
            case 'G':
                if (size == 'L') (void)va_arg(args, long double);
                else (void)va_arg(args, double);
                // A large value under "%f" can need far more than 32 characters; Format's second
                // print covers that.
                item = std::max<int64_t>(32, width + precision);
                break;
            default:
                // 'E', 'I64', "ll", 'z', 'n' and a trailing '%' all land here.
                return -1;
        }
        total += item;
    }
    return total;
}

}  // namespace

CStrA::CStrA(const std::string& text) : m_text(text) {}

CStrA::CStrA(const char* text) : m_text(text != nullptr ? text : "") {}

// A zero character gives a string of length 1, not an empty one.
CStrA::CStrA(char ch) : m_text(1, ch) {}

CStrA& CStrA::operator=(const char* text) {
    m_text.clear();
    if (text != nullptr) m_text = text;
    return *this;
}

CStrA& CStrA::operator=(char ch) {
    m_text.assign(1, ch);
    return *this;
}

// An equal text leaves the buffer alone, so pointers into it stay valid.
CStrA& CStrA::operator=(const std::string& text) {
    if (m_text != text) m_text = text;
    return *this;
}

// A bad index stops a build with asserts; with NDEBUG it reads as 0, which a stored zero byte also
// gives.
char CStrA::GetAt(int index) const {
    assert(index >= 0 && index < GetLength());
    if (index < 0 || index >= GetLength()) return 0;
    return m_text[static_cast<size_t>(index)];
}

void CStrA::SetAt(int index, char ch) {
    assert(index >= 0 && index < GetLength());
    if (index < 0 || index >= GetLength()) return;
    m_text[static_cast<size_t>(index)] = ch;
}

// Only grows the string, padding with zeros; a smaller length leaves the text as it is. The
// pointer lasts until the string is next changed in size, and ReleaseBuffer should follow the
// writing to drop the padding.
char* CStrA::GetBuffer(int length) {
    if (length > GetLength()) m_text.resize(static_cast<size_t>(length), '\0');
    return m_text.data();
}

// After GetBuffer(8) on an empty string and a write of "abc", five zeros remain at the end;
// cutting them brings the length back to 3.
void CStrA::ReleaseBuffer() { TrimRight('\0'); }

CStrA& CStrA::operator+=(const CStrA& other) {
    m_text += other.m_text;
    return *this;
}

CStrA& CStrA::operator+=(const char* text) {
    if (text != nullptr) m_text += text;
    return *this;
}

CStrA& CStrA::operator+=(char ch) {
    m_text += ch;
    return *this;
}

// A negative start searches from the beginning, and one past the end finds nothing.
int CStrA::Find(char ch, int start) const {
    const size_t at = m_text.find(ch, static_cast<size_t>(std::max(start, 0)));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CStrA::Find(const char* text, int start) const {
    if (text == nullptr) return -1;
    const size_t at = m_text.find(text, static_cast<size_t>(std::max(start, 0)));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CStrA::ReverseFind(char ch) const {
    const size_t at = m_text.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CStrA::FindOneOf(const char* set) const {
    if (set == nullptr) return -1;
    const size_t at = m_text.find_first_of(set);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// A count beyond the length is clipped by substr, so the whole text comes back.
CStrA CStrA::Left(int count) const {
    if (count <= 0) return CStrA();
    return CStrA(m_text.substr(0, static_cast<size_t>(count)));
}

// The early return for large counts also keeps the subtraction below from wrapping around.
CStrA CStrA::Right(int count) const {
    if (count <= 0) return CStrA();
    if (count >= GetLength()) return *this;
    return CStrA(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}

CStrA CStrA::Mid(int start) const {
    if (start >= GetLength()) return CStrA();
    return CStrA(m_text.substr(static_cast<size_t>(std::max(start, 0))));
}

CStrA CStrA::Mid(int start, int count) const {
    if (count <= 0 || start >= GetLength()) return CStrA();
    // A negative start moves to 0 without shortening the count: Mid(-2, 3) of "abcdef" is "abc".
    return CStrA(m_text.substr(static_cast<size_t>(std::max(start, 0)), static_cast<size_t>(count)));
}

// An index equal to the length is allowed and appends. The length is returned whether or not
// anything was inserted.
int CStrA::Insert(int index, char ch) {
    assert(index >= 0 && index <= GetLength());
    if (index >= 0 && index <= GetLength()) m_text.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CStrA::Insert(int index, const char* text) {
    assert(index >= 0 && index <= GetLength());
    if (text != nullptr && index >= 0 && index <= GetLength()) m_text.insert(static_cast<size_t>(index), text);
    return GetLength();
}

// A negative count deletes up to the end, and a count that is too large is clipped there.
int CStrA::Delete(int index, int count) {
    if (index < 0 || index >= GetLength()) return GetLength();
    m_text.erase(static_cast<size_t>(index), count < 0 ? std::string::npos : static_cast<size_t>(count));
    return GetLength();
}

// Returns how many characters went: removing '-' from "a-b-c" gives 2.
int CStrA::Remove(char ch) {
    const size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

void CStrA::Replace(char oldChar, char newChar) {
    if (oldChar != newChar) std::replace(m_text.begin(), m_text.end(), oldChar, newChar);
}

void CStrA::Replace(const char* oldText, const char* newText) {
    // An empty old text would match at every position, so it is turned away along with null and
    // with a replacement that changes nothing.
    if (oldText == nullptr || newText == nullptr || *oldText == '\0' || strcmp(oldText, newText) == 0) return;
    const int64_t oldLength = static_cast<int64_t>(strlen(oldText));
    const int64_t newLength = static_cast<int64_t>(strlen(newText));
    // The restart rule is part of the contract: a match near the start that
    // is replaced by a much shorter text gives a negative restart, which ends
    // the replacing. The text after the restart shrinks every round.
    for (size_t at = m_text.find(oldText); at != std::string::npos;) {
        m_text.replace(at, static_cast<size_t>(oldLength), newText);
        // With equal lengths the search restarts one past the match, so replaced text can match
        // again: "aa" to "ba" turns "aaa" into "baa" and then "bba". Replacing "abcd" by "" at
        // position 0 gives 0 + 0 - 4 + 1 = -3 and stops.
        const int64_t next = static_cast<int64_t>(at) + newLength - oldLength + 1;
        if (next < 0) break;
        at = m_text.find(oldText, static_cast<size_t>(next));
    }
}

CStrA& CStrA::MakeUpper() {
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), AsciiUpper);
    return *this;
}

CStrA& CStrA::MakeLower() {
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), AsciiLower);
    return *this;
}

// Reverses the order of characters but keeps the bytes inside each one. The copy is filled from
// its end: the UTF-8 bytes 61 C3 A9 put 61 at index 2 and C3 A9 at index 0. The lengths add up to
// the size, so `end` finishes at 0.
CStrA& CStrA::MakeReverse() {
    const unsigned codePage = core::GetAnsiCodePage();
    std::string reversed(m_text.size(), '\0');
    size_t end = reversed.size();
    for (size_t at = 0; at < m_text.size();) {
        const size_t length = CharacterLength(m_text, at, codePage);
        end -= length;
        std::memcpy(reversed.data() + end, m_text.data() + at, length);
        at += length;
    }
    m_text.swap(reversed);
    return *this;
}

void CStrA::TrimLeft(char ch) {
    const size_t first = m_text.find_first_not_of(ch);
    if (first != std::string::npos) m_text.erase(0, first);
}

// A text made up only of `ch` becomes empty, which ReleaseBuffer relies on when nothing was
// written to the buffer.
void CStrA::TrimRight(char ch) {
    const size_t last = m_text.find_last_not_of(ch);
    m_text.erase(last == std::string::npos ? 0 : last + 1);
}

// Removes whole copies of `text`, not a set of characters: trimming "ab" from "ababc" moves start
// to 2 and then 4, leaving "c". An empty text would match forever, hence the early return.
void CStrA::TrimLeft(const char* text) {
    if (text == nullptr || *text == '\0') return;
    const size_t length = strlen(text);
    size_t start = 0;
    while (m_text.compare(start, length, text) == 0) start += length;
    m_text.erase(0, start);
}

void CStrA::TrimRight(const char* text) {
    if (text == nullptr || *text == '\0') return;
    const size_t length = strlen(text);
    // Testing `end >= length` first keeps the unsigned subtraction from wrapping once less than
    // one copy is left.
    size_t end = m_text.size();
    while (end >= length && m_text.compare(end - length, length, text) == 0) end -= length;
    m_text.erase(end);
}

// Null equals only an empty string. Otherwise the first byte is returned as a signed value, so a
// string starting with a byte from 0x80 up compares below null.
int CStrA::Compare(const char* text) const {
    if (text == nullptr) return IsEmpty() ? 0 : static_cast<signed char>(m_text[0]);
    return Sign(m_text.compare(text));
}

int CStrA::Compare(const CStrA& other) const { return Sign(m_text.compare(other.m_text)); }

int CStrA::CompareNoCase(const char* text) const {
    if (text == nullptr) return IsEmpty() ? 0 : static_cast<signed char>(m_text[0]);
    return CompareAsciiNoCase(m_text.c_str(), text);
}

// Prints into a separate buffer, so arguments may point into this string and a failed call leaves
// the old text in place. The return value is the estimated room, not the length: "%d" with 7
// returns 32 while the string holds one character. -1 means the format was refused or printing
// failed.
int CStrA::Format(const char* format, ...) {
    if (format == nullptr) return -1;
    va_list args;
    va_start(args, format);
    va_list scan;
    // A va_list can be walked only once, so the estimate and the first print each get a copy and
    // the original is left for a second print.
    va_copy(scan, args);
    const int64_t reserved = ReserveForFormat(format, scan);
    va_end(scan);
    if (reserved < 0 || reserved > INT_MAX) {
        va_end(args);
        return -1;
    }
    std::string text(static_cast<size_t>(reserved) + 1, '\0');
    va_list first;
    va_copy(first, args);
// The format is checked at every call site through the attribute.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int written = vsnprintf(text.data(), text.size(), format, first);
    va_end(first);
    // Taken when the estimate was too low. "%10c" reserves 2, making a buffer of 3 bytes; the
    // first print reports 10, so the buffer grows to 11 and the text is printed again in full.
    if (written >= 0 && static_cast<size_t>(written) >= text.size()) {
        text.resize(static_cast<size_t>(written) + 1);
        written = vsnprintf(text.data(), text.size(), format, args);
    }
#pragma GCC diagnostic pop
    va_end(args);
    if (written < 0) return -1;
    // Drops the terminator and the unused room, so the length is exactly what was printed.
    text.resize(static_cast<size_t>(written));
    m_text.swap(text);
    return static_cast<int>(reserved);
}

// Each form copies or converts the left side into a temporary and appends to it, so the operands
// stay unchanged and a null text adds nothing.
CStrA operator+(const CStrA& left, const CStrA& right) { return CStrA(left) += right; }
CStrA operator+(const CStrA& left, char right) { return CStrA(left) += right; }
CStrA operator+(char left, const CStrA& right) { return CStrA(left) += right; }
CStrA operator+(const CStrA& left, const char* right) { return CStrA(left) += right; }
CStrA operator+(const char* left, const CStrA& right) { return CStrA(left) += right; }

bool operator==(const CStrA& left, const CStrA& right) { return left.Compare(right) == 0; }
bool operator!=(const CStrA& left, const CStrA& right) { return left.Compare(right) != 0; }
bool operator<(const CStrA& left, const CStrA& right) { return left.Compare(right) < 0; }
bool operator>(const CStrA& left, const CStrA& right) { return left.Compare(right) > 0; }
bool operator<=(const CStrA& left, const CStrA& right) { return left.Compare(right) <= 0; }
bool operator>=(const CStrA& left, const CStrA& right) { return left.Compare(right) >= 0; }

// A null on the right follows Compare's rule for null, so `s == nullptr text` holds just for an
// empty string.
bool operator==(const CStrA& left, const char* right) { return left.Compare(right) == 0; }
bool operator!=(const CStrA& left, const char* right) { return left.Compare(right) != 0; }
bool operator<(const CStrA& left, const char* right) { return left.Compare(right) < 0; }
bool operator>(const CStrA& left, const char* right) { return left.Compare(right) > 0; }
bool operator<=(const CStrA& left, const char* right) { return left.Compare(right) <= 0; }
bool operator>=(const CStrA& left, const char* right) { return left.Compare(right) >= 0; }

// A text on the left compares as the mirror of the string compared with it.
bool operator==(const char* left, const CStrA& right) { return right.Compare(left) == 0; }
bool operator!=(const char* left, const CStrA& right) { return right.Compare(left) != 0; }
// With "a" on the left and "b" in the string, Compare gives 1, so "a" < string is true.
bool operator<(const char* left, const CStrA& right) { return right.Compare(left) > 0; }
bool operator>(const char* left, const CStrA& right) { return right.Compare(left) < 0; }
bool operator<=(const char* left, const CStrA& right) { return right.Compare(left) >= 0; }
bool operator>=(const char* left, const CStrA& right) { return right.Compare(left) <= 0; }
