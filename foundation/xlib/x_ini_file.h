// One initialisation file ("[Section]", "key=value") read and written through
// the profile engine: lookups ignore case, every write reaches the file at
// once and keeps its encoding, comments and layout. Nothing is buffered but
// the list of section names HasSection consults.
#pragma once

#include <string>
#include <vector>

#include "foundation/xlib/x_date_time.h"
#include "foundation/xlib/x_object.h"

class xIniFile : public xObject {
public:
    // Stores the path as given; the file is not touched.
    explicit xIniFile(std::wstring path);
    ~xIniFile() override;

    // Fills `names` in file order (cut where 1024 characters end); returns
    // their number.
    int GetSectionNames(std::vector<std::wstring>& names) const;
    // Compares case-sensitively against the cached names; the cache is read
    // on first use and again after this object's own writes.
    bool HasSection(const std::wstring& name);
    void DeleteSection(const std::wstring& name);
    // Fills `lines` with the section's "key=value" lines (cut where 32770
    // characters end); returns their number.
    int GetSection(const std::wstring& section, std::vector<std::wstring>& lines) const;

    // The stored value or the default, at most 258 characters either way.
    std::wstring GetString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue) const;
    // The same in the ANSI code page; the limit counts bytes.
    std::string GetStringA(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    int GetInt(const std::wstring& section, const std::wstring& key, int defaultValue) const;
    // True only when the number read is exactly 1.
    bool GetBool(const std::wstring& section, const std::wstring& key, bool defaultValue) const;
    // A missing key gives the default rounded to six significant digits; a
    // stored text is read with ParseDouble.
    double GetDouble(const std::wstring& section, const std::wstring& key,
                     double defaultValue) const;
    // An empty, missing or unparsable value gives the default.
    xDateTime GetDateTime(const std::wstring& section, const std::wstring& key,
                          const xDateTime& defaultValue) const;

    void WriteString(const std::wstring& section, const std::wstring& key,
                     const std::wstring& text);
    void WriteInt(const std::wstring& section, const std::wstring& key, int value);
    // "1" or "0".
    void WriteBool(const std::wstring& section, const std::wstring& key, bool value);
    // The "%g" text with a three-digit exponent ("1e+020"), whatever the locale.
    void WriteDouble(const std::wstring& section, const std::wstring& key, double value);
    // "yyyy-mm-dd hh:mm:ss".
    void WriteDateTime(const std::wstring& section, const std::wstring& key,
                       const xDateTime& value);

private:
    std::wstring path_;
    std::vector<std::wstring> sectionCache_;
};
