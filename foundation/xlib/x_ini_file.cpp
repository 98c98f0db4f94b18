/*
 * Passes typed reads and writes on to the platform's private-profile functions, with stored values
 * travelling as text. Integers and booleans are read through the profile integer call, the other
 * typed values through GetString. The typed writers all end in WriteString, the one place where a
 * value is stored and the cached section names are dropped. The two list readers fill a fixed
 * buffer, which SplitList cuts at its NULs.
 */
#include "foundation/xlib/x_ini_file.h"

#include <charconv>
#include <utility>

#include "foundation/xlib/number_parsing.h"
#include "foundation/xlib/string_functions.h"
#include "platform/core/profile.h"

namespace {

constexpr DWORD kSectionNamesCapacity = 1024;
constexpr DWORD kSectionCapacity = 32770;
// The caller's buffer holds 260 characters but the read is limited to 259,
// which leaves 258 characters of text.
constexpr DWORD kStringLimit = 259;

// The pieces of a list of NUL-terminated texts that fills `length` units.
std::vector<std::wstring> SplitList(const std::wstring& buffer, DWORD length) {
    // "a\0b\0" with length 4 gives "a" and "b": the last step sets start to 4 and the loop ends,
    // so a final NUL adds no empty item.
    std::vector<std::wstring> items;
    size_t start = 0;
    while (start < length) {
        size_t end = buffer.find(L'\0', start);
        // The buffer is larger than the text and padded with NULs, so the search can run past
        // `length`; a last text without its own NUL ends at `length`.
        if (end == std::wstring::npos || end > length) end = length;
        items.push_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// The C "%g" text with the three exponent digits of the Windows run time,
// independent of the locale.
std::wstring FormatG(double value) {
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    if (error != std::errc()) return L"0";
    std::string formatted(text, end);
    const size_t exponent = formatted.find('e');
    if (exponent != std::string::npos) {
        // to_chars writes at least two exponent digits: for "1e+20" the digits start at index 3,
        // two are found, and one zero goes in front to give "1e+020". "inf" and "nan" hold no 'e'
        // and pass unchanged.
        const size_t digits = exponent + 2;  // after the sign
        while (formatted.size() - digits < 3) formatted.insert(digits, 1, '0');
    }
    // Widening char by char is enough because the number text is plain ASCII.
    return std::wstring(formatted.begin(), formatted.end());
}

}  // namespace

xIniFile::xIniFile(std::wstring path) : path_(std::move(path)) {}

xIniFile::~xIniFile() = default;

int xIniFile::GetSectionNames(std::vector<std::wstring>& names) const {
    std::wstring buffer(kSectionNamesCapacity, L'\0');
    const DWORD length =
        GetPrivateProfileSectionNamesW(buffer.data(), kSectionNamesCapacity, path_.c_str());
    names = SplitList(buffer, length);
    return static_cast<int>(names.size());
}

bool xIniFile::HasSection(const std::wstring& name) {
    // An empty cache stands for "not read yet", so a file without sections is read again at each
    // call. A section that another writer adds stays unseen while the cache is filled.
    if (sectionCache_.empty()) GetSectionNames(sectionCache_);
    for (const std::wstring& cached : sectionCache_)
        if (cached == name) return true;
    return false;
}

void xIniFile::DeleteSection(const std::wstring& name) {
    WritePrivateProfileSectionW(name.c_str(), nullptr, path_.c_str());
    // Without this HasSection would go on answering from the list read before the deletion.
    sectionCache_.clear();
}

int xIniFile::GetSection(const std::wstring& section, std::vector<std::wstring>& lines) const {
    std::wstring buffer(kSectionCapacity, L'\0');
    const DWORD length =
        GetPrivateProfileSectionW(section.c_str(), buffer.data(), kSectionCapacity, path_.c_str());
    lines = SplitList(buffer, length);
    return static_cast<int>(lines.size());
}

std::wstring xIniFile::GetString(const std::wstring& section, const std::wstring& key,
                                 const std::wstring& defaultValue) const {
    wchar_t buffer[kStringLimit + 1] = {};
    const DWORD length = GetPrivateProfileStringW(
        section.c_str(), key.c_str(), defaultValue.c_str(), buffer, kStringLimit, path_.c_str());
    return std::wstring(buffer, length);
}

std::string xIniFile::GetStringA(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    char buffer[kStringLimit + 1] = {};
    // Paths are UTF-8 whatever the ANSI code page.
    const std::string path = ToUtf8(path_);
    const DWORD length = GetPrivateProfileStringA(
        section.c_str(), key.c_str(), defaultValue.c_str(), buffer, kStringLimit, path.c_str());
    return std::string(buffer, length);
}

int xIniFile::GetInt(const std::wstring& section, const std::wstring& key, int defaultValue) const {
    return static_cast<int>(
        GetPrivateProfileIntW(section.c_str(), key.c_str(), defaultValue, path_.c_str()));
}

bool xIniFile::GetBool(const std::wstring& section, const std::wstring& key,
                       bool defaultValue) const {
    // The default travels as 1 or 0 and so comes back unchanged for a missing key, while a stored
    // 2 or -1 reads as false.
    return GetInt(section, key, defaultValue ? 1 : 0) == 1;
}

double xIniFile::GetDouble(const std::wstring& section, const std::wstring& key,
                           double defaultValue) const {
    // The default takes the same path through text as a stored value, so 0.1234567 comes back as
    // 0.123457.
    return ParseDouble(GetString(section, key, FormatG(defaultValue)));
}

xDateTime xIniFile::GetDateTime(const std::wstring& section, const std::wstring& key,
                                const xDateTime& defaultValue) const {
    // The empty default makes a missing key look like an empty value; one test then covers both.
    const std::wstring text = GetString(section, key, L"");
    xDateTime value;
    if (text.empty() || !value.Parse(text)) return defaultValue;
    return value;
}

void xIniFile::WriteString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& text) {
    WritePrivateProfileStringW(section.c_str(), key.c_str(), text.c_str(), path_.c_str());
    // The write may have created the section, which a filled cache would not show.
    sectionCache_.clear();
}

void xIniFile::WriteInt(const std::wstring& section, const std::wstring& key, int value) {
    WriteString(section, key, std::to_wstring(value));
}

void xIniFile::WriteBool(const std::wstring& section, const std::wstring& key, bool value) {
    WriteString(section, key, value ? L"1" : L"0");
}

void xIniFile::WriteDouble(const std::wstring& section, const std::wstring& key, double value) {
    // Only six significant digits are stored: 1234567 becomes "1.23457e+006" and reads back as
    // 1234570.
    WriteString(section, key, FormatG(value));
}

void xIniFile::WriteDateTime(const std::wstring& section, const std::wstring& key,
                             const xDateTime& value) {
    WriteString(section, key, value.ToString());
}
