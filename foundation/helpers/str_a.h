// CStrA: the narrow byte string of the helper library, with MFC-style
// formatting, search, replace, trimming and comparisons. Lengths and
// positions count bytes; "not found" is -1; a null text reads as empty.
#pragma once

#include <string>

class CStrA {
public:
    CStrA() = default;
    CStrA(const CStrA& other) = default;
    CStrA(CStrA&& other) noexcept = default;
    CStrA(const std::string& text);
    CStrA(const char* text);
    CStrA(char ch);
    ~CStrA() = default;

    CStrA& operator=(const CStrA& other) = default;
    CStrA& operator=(CStrA&& other) noexcept = default;
    CStrA& operator=(const char* text);
    CStrA& operator=(char ch);
    CStrA& operator=(const std::string& text);

    // Both stay valid until the next change of the content.
    operator const char*() const { return m_text.c_str(); }
    const char* GetString() const { return m_text.c_str(); }

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    // An index outside the content asserts in debug builds; otherwise GetAt
    // gives 0 and SetAt does nothing.
    char GetAt(int index) const;
    char operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char ch);

    // Pads with NUL bytes up to `length` (never shortens) and gives the
    // writable bytes; ReleaseBuffer drops the trailing NULs again.
    char* GetBuffer(int length);
    void ReleaseBuffer();

    CStrA& operator+=(const CStrA& other);
    CStrA& operator+=(const char* text);
    CStrA& operator+=(char ch);

    int Find(char ch, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    CStrA Left(int count) const;
    CStrA Right(int count) const;
    CStrA Mid(int start) const;
    CStrA Mid(int start, int count) const;

    // Each returns the new length. An index beyond the length asserts in
    // debug builds and otherwise inserts nothing.
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);
    // Returns the number of bytes removed.
    int Remove(char ch);
    void Replace(char oldChar, char newChar);
    void Replace(const char* oldText, const char* newText);

    // ASCII letters only, whatever the locale.
    CStrA& MakeUpper();
    CStrA& MakeLower();
    // Multibyte characters of the ANSI code page keep their bytes in order.
    CStrA& MakeReverse();

    // TrimLeft leaves a string made only of `ch` as it is; TrimRight empties it.
    void TrimLeft() { TrimLeft(' '); }
    void TrimRight() { TrimRight(' '); }
    void TrimLeft(char ch);
    void TrimRight(char ch);
    void TrimLeft(const char* text);
    void TrimRight(const char* text);

    // Byte-wise: -1, 0 or 1. A null text gives 0 for an empty string and the
    // first byte as a signed char otherwise.
    int Compare(const char* text) const;
    int Compare(const CStrA& other) const;
    // ASCII-only case folding to lower case, up to the first NUL.
    int CompareNoCase(const char* text) const;
    int CompareNoCase(const CStrA& other) const { return CompareNoCase(other.GetString()); }

    // Replaces the content with the formatted text and returns the room the
    // format scan reserved for it; -1 (content unchanged) for a null format,
    // a rejected conversion or size prefix ('E', "I64", "ll", 'z', 'n', a
    // trailing '%'), a negative '*' width or precision, or a failed
    // conversion. For int64_t write PRId64.
    int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::string m_text;
};

CStrA operator+(const CStrA& left, const CStrA& right);
CStrA operator+(const CStrA& left, char right);
CStrA operator+(char left, const CStrA& right);
CStrA operator+(const CStrA& left, const char* right);
CStrA operator+(const char* left, const CStrA& right);

bool operator==(const CStrA& left, const CStrA& right);
bool operator!=(const CStrA& left, const CStrA& right);
bool operator<(const CStrA& left, const CStrA& right);
bool operator>(const CStrA& left, const CStrA& right);
bool operator<=(const CStrA& left, const CStrA& right);
bool operator>=(const CStrA& left, const CStrA& right);

bool operator==(const CStrA& left, const char* right);
bool operator!=(const CStrA& left, const char* right);
bool operator<(const CStrA& left, const char* right);
bool operator>(const CStrA& left, const char* right);
bool operator<=(const CStrA& left, const char* right);
bool operator>=(const CStrA& left, const char* right);

bool operator==(const char* left, const CStrA& right);
bool operator!=(const char* left, const CStrA& right);
bool operator<(const char* left, const CStrA& right);
bool operator>(const char* left, const CStrA& right);
bool operator<=(const char* left, const CStrA& right);
bool operator>=(const char* left, const CStrA& right);
