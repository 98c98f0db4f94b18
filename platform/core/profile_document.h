// The lines of one initialisation file, classified for lookups and edited in
// place. Lines that no edit touches keep their bytes, so a rewrite differs
// from the original only where it was changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/profile.h"
#include "platform/core/win_types.h"

namespace core {

class ProfileDocument {
public:
    // Any bytes give a document. A UTF-16LE or UTF-8 BOM selects that encoding,
    // otherwise the bytes are read in `ansiCodePage`. Empty bytes give an empty
    // document written in that code page with CR LF line ends.
    static ProfileDocument Parse(std::string_view bytes, UINT ansiCodePage);

    std::string Serialize() const;

    // The trimmed value of the first matching key of the first matching
    // section, quotes kept; null when there is none.
    const std::wstring* Find(std::wstring_view section, std::wstring_view key) const;
    std::vector<std::wstring> SectionNames() const;
    std::vector<std::wstring> KeyNames(std::wstring_view section) const;
    ProfileEntries Entries(std::wstring_view section) const;

    // Each edit returns whether the document changed.
    bool SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    // Removes every line of the key from the section that lookups use.
    bool DeleteKey(std::wstring_view section, std::wstring_view key);
    // Removes every section of that name, so no shadowed duplicate surfaces.
    bool DeleteSection(std::wstring_view section);
    // The section's lines become `lines` (each "key=value"); blank lines that
    // separate it from the next section stay. A missing section is appended.
    bool ReplaceSection(std::wstring_view section, const std::vector<std::wstring>& lines);

private:
    enum class Encoding { CodePage, Utf16Le };
    enum class Kind { Blank, Comment, Section, Entry, Other };

    struct Line {
        std::string bytes;   // as in the file, without the line end
        std::string ending;  // the line end as in the file; empty on a last line without one
        Kind kind = Kind::Blank;
        std::wstring name;   // section name or key
        std::wstring value;  // entry value
    };

    Line MakeLine(std::wstring_view text, std::string ending) const;
    std::wstring Decode(std::string_view bytes) const;
    std::string Encode(std::wstring_view text) const;
    static void Classify(Line& line, std::wstring_view text);

    // Index of the header of the first section named `section`, or npos.
    size_t FindSection(std::wstring_view section) const;
    // One past the last line of the section whose header is at `header`.
    size_t SectionEnd(size_t header) const;
    size_t FindEntry(size_t header, std::wstring_view key) const;
    void InsertLines(size_t position, const std::vector<std::wstring>& texts);
    void AppendSection(std::wstring_view section, const std::vector<std::wstring>& texts);

    Encoding encoding_ = Encoding::CodePage;
    UINT codePage_ = CP_UTF8;
    std::string bom_;
    std::string lineEnd_;
    std::vector<Line> lines_;
};

}  // namespace core
