// Initialisation files in the Windows format ("[Section]" headers, "key=value"
// lines), read and written with the semantics of the Windows private-profile
// functions: sections and keys compare case-insensitively (ASCII), the first
// match wins, keys and values are trimmed and one pair of quotes is stripped.
// Lines starting with ';', lines without '=' and keys above the first section
// are kept on rewrite but never read.
// Files are UTF-16LE or UTF-8 with a BOM, else ANSI; writes keep the encoding,
// line ends, comments and order of the lines they do not change.
// A file name without '/' names a file in the per-user config folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/win_types.h"

// A null section lists the section names, a null key the key names of the
// section, each as NUL-terminated strings followed by one more NUL.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* out, DWORD size, const char* fileName);
DWORD GetPrivateProfileStringW(const wchar_t* section, const wchar_t* key,
                               const wchar_t* defaultValue, wchar_t* out, DWORD size,
                               const wchar_t* fileName);
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName);
UINT GetPrivateProfileIntW(const wchar_t* section, const wchar_t* key, int defaultValue,
                           const wchar_t* fileName);
DWORD GetPrivateProfileSectionNamesW(wchar_t* out, DWORD size, const wchar_t* fileName);
// The section's "key=value" lines as a NUL-separated list ending in two NULs.
DWORD GetPrivateProfileSectionW(const wchar_t* section, wchar_t* out, DWORD size,
                                const wchar_t* fileName);
// A null key deletes the section, a null value deletes the key. These writes,
// like core::WriteProfileString, refuse CR, LF and NUL in any text.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
BOOL WritePrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                                const wchar_t* fileName);
// Replaces the section's lines with the double-NUL list of "key=value"
// strings; null deletes the section.
BOOL WritePrivateProfileSectionW(const wchar_t* section, const wchar_t* keyValues,
                                 const wchar_t* fileName);

namespace core {

using ProfileEntries = std::vector<std::pair<std::wstring, std::wstring>>;

// The file a profile function works on: a name without '/' lives in ConfigDir().
std::string ResolveProfilePath(const std::string& fileName);

// A trimmed value without the one pair of quotes around it, if any.
std::wstring StripProfileQuotes(std::wstring_view value);

// The value of the key (trimmed, one pair of quotes stripped), or nothing when
// the file, section or key is missing.
std::optional<std::wstring> ReadProfileString(const std::string& path, std::wstring_view section,
                                              std::wstring_view key);
// An optional sign and the leading digits; no digits give 0, a missing key or
// an empty value gives the default.
int ReadProfileInt(const std::string& path, std::wstring_view section, std::wstring_view key,
                   int defaultValue);
// Names in file order, each once.
std::vector<std::wstring> ProfileSectionNames(const std::string& path);
std::vector<std::wstring> ProfileKeyNames(const std::string& path, std::wstring_view section);
// The section's entries in file order, each key once, values trimmed with
// their quotes kept, so that writing them back reproduces them.
ProfileEntries ProfileSection(const std::string& path, std::wstring_view section);

// Every write refuses, with false and the file untouched, a section, key or
// value holding CR, LF or NUL, so that no text can add or change a line.

// Sets the key, creating the file and the section as needed; a null value
// deletes the key.
bool WriteProfileString(const std::string& path, std::wstring_view section, std::wstring_view key,
                        const std::wstring* value);
bool DeleteProfileSection(const std::string& path, std::wstring_view section);
// Replaces the section's lines with the entries; null deletes the section.
bool WriteProfileSection(const std::string& path, std::wstring_view section,
                         const ProfileEntries* entries);

}  // namespace core
