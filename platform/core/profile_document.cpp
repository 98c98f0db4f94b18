/*
 * Splits the raw bytes of an initialisation file into lines, each keeping its own bytes and line
 * end beside a decoded kind, name and value. Lookups scan the decoded parts from the top, so the
 * first section or key of a name wins. Edits encode new text, classify it by the same rules and
 * put it among the stored lines; Serialize then joins the stored bytes. Parse settles the
 * encoding, code page and line end that later edits write with, so these must be set before a line
 * is decoded or made.
 */
#include "platform/core/profile_document.h"

#include <unordered_set>
#include <utility>

#include "platform/core/codec.h"

namespace core {
namespace {

constexpr std::string_view kUtf16Bom = "\xFF\xFE";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr size_t npos = std::string::npos;

// The result points into `text` and must not outlive it. A carriage return counts as blank, so one
// left at the end of a last line without a line feed stays out of names and values.
std::wstring_view Trim(std::wstring_view text) {
    constexpr std::wstring_view blanks = L" \t\r";
    const size_t first = text.find_first_not_of(blanks);
    // Without this test, substr would be called with npos and throw for blank text.
    if (first == npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Names compare case-insensitively in ASCII only, whatever the locale.
wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c + (L'a' - L'A') : c; }

bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::wstring Folded(std::wstring_view name) {
    std::wstring folded(name);
    for (wchar_t& c : folded) c = FoldAscii(c);
    return folded;
}

// Offset of the next line feed at or after `start`, in units of `unit` bytes
// counted from offset 0; npos when there is none.
size_t FindLineFeed(std::string_view bytes, size_t start, size_t unit) {
    // UTF-16 is searched in steps of two, because a byte search could match across two characters:
    // U+0A05 and U+0100 are stored as 05 0A 00 01, with 0A 00 in the middle. `start` must
    // therefore be even, which Parse ensures by advancing in whole units.
    if (unit == 1) return bytes.find('\n', start);
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == '\n' && bytes[i + 1] == '\0') return i;
    return npos;
}

}  // namespace

ProfileDocument ProfileDocument::Parse(std::string_view bytes, UINT ansiCodePage) {
    ProfileDocument document;
    document.codePage_ = ansiCodePage;
    // On input shorter than the BOM, substr gives a shorter view, so the comparison fails without
    // reading past the end.
    if (bytes.substr(0, kUtf16Bom.size()) == kUtf16Bom) {
        document.encoding_ = Encoding::Utf16Le;
        document.bom_ = kUtf16Bom;
    } else if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        document.codePage_ = CP_UTF8;
        document.bom_ = kUtf8Bom;
    }
    // The BOM is cut before lines are split, so it cannot become part of the first name; Serialize
    // puts it back from `bom_`.
    bytes.remove_prefix(document.bom_.size());

    const size_t unit = document.encoding_ == Encoding::Utf16Le ? 2 : 1;
    // The length is given for the two-byte form because a plain literal would end at its NUL.
    const std::string_view carriageReturn = unit == 2 ? std::string_view("\r\0", 2) : "\r";
    size_t start = 0;
    while (start < bytes.size()) {
        Line line;
        const size_t feed = FindLineFeed(bytes, start, unit);
        if (feed == npos) {
            line.bytes = bytes.substr(start);
            start = bytes.size();
        } else {
            size_t contentEnd = feed;
            // With "a=1\r\n" in single bytes, the feed is at 4 and the content ends at 3, so the
            // line keeps "a=1", its ending is the two bytes from 3, and the next line starts at 5.
            // The distance test keeps an empty line from looking before its own start.
            if (feed - start >= unit && bytes.substr(feed - unit, unit) == carriageReturn)
                contentEnd -= unit;
            line.bytes = bytes.substr(start, contentEnd - start);
            line.ending = bytes.substr(contentEnd, feed + unit - contentEnd);
            // The first line end in the file becomes the one for added lines; existing lines keep
            // theirs even when the file mixes styles.
            if (document.lineEnd_.empty()) document.lineEnd_ = line.ending;
            start = feed + unit;
        }
        // The decoded text is used for classification only. The original bytes stay in the line,
        // so text that does not survive decoding is still written back unchanged.
        Classify(line, document.Decode(line.bytes));
        document.lines_.push_back(std::move(line));
    }
    // Encoding the default gives four bytes in a UTF-16 document and two in a UTF-8 one.
    if (document.lineEnd_.empty()) document.lineEnd_ = document.Encode(L"\r\n");
    return document;
}

std::string ProfileDocument::Serialize() const {
    size_t total = bom_.size();
    for (const Line& line : lines_) total += line.bytes.size() + line.ending.size();
    std::string bytes;
    bytes.reserve(total);
    bytes += bom_;
    for (const Line& line : lines_) {
        bytes += line.bytes;
        bytes += line.ending;
    }
    return bytes;
}

// The pointer refers to a value inside `lines_`, so it must not be used after an edit, which may
// move or erase that line. Only the first section of the name is searched: a key that stands
// solely in a later duplicate is not found.
const std::wstring* ProfileDocument::Find(std::wstring_view section, std::wstring_view key) const {
    const size_t header = FindSection(section);
    if (header == npos) return nullptr;
    const size_t entry = FindEntry(header, key);
    return entry == npos ? nullptr : &lines_[entry].value;
}

std::vector<std::wstring> ProfileDocument::SectionNames() const {
    std::vector<std::wstring> names;
    // Folded names serve only to spot duplicates; the caller gets the first spelling, so [Main]
    // and [MAIN] give "Main" once.
    std::unordered_set<std::wstring> seen;
    for (const Line& line : lines_)
        if (line.kind == Kind::Section && seen.insert(Folded(line.name)).second)
            names.push_back(line.name);
    return names;
}

std::vector<std::wstring> ProfileDocument::KeyNames(std::wstring_view section) const {
    std::vector<std::wstring> names;
    for (auto& entry : Entries(section)) names.push_back(std::move(entry.first));
    return names;
}

ProfileEntries ProfileDocument::Entries(std::wstring_view section) const {
    ProfileEntries entries;
    const size_t header = FindSection(section);
    if (header == npos) return entries;
    std::unordered_set<std::wstring> seen;
    // Keeping the first of repeated keys makes each listed value the one that Find returns for
    // that name.
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Entry && seen.insert(Folded(line.name)).second)
            entries.emplace_back(line.name, line.value);
    }
    return entries;
}

bool ProfileDocument::SetValue(std::wstring_view section, std::wstring_view key,
                               std::wstring_view value) {
    const size_t header = FindSection(section);
    if (header == npos) {
        AppendSection(section, {std::wstring(key) + L"=" + std::wstring(value)});
        return true;
    }
    const size_t entry = FindEntry(header, key);
    if (entry != npos) {
        // The stored spelling of the key stays.
        Line& line = lines_[entry];
        // The line is rebuilt without the blanks around the equals sign, so setting "Key = 1" to 1
        // writes "Key=1" and counts as a change. Passing the old ending on keeps a last line
        // without a line end that way.
        Line changed = MakeLine(line.name + L"=" + std::wstring(value), line.ending);
        if (changed.bytes == line.bytes) return false;
        line = std::move(changed);
        return true;
    }
    // After the section's last key, before the blank lines and comments that
    // usually lead into the next section.
    size_t position = header + 1;
    // With the header at 4, a key at 5, a comment at 6 and a blank line at 7, the new key goes in
    // at 6. A section with no such line gets it right below the header.
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (lines_[i].kind == Kind::Entry || lines_[i].kind == Kind::Other) position = i + 1;
    InsertLines(position, {std::wstring(key) + L"=" + std::wstring(value)});
    return true;
}

bool ProfileDocument::DeleteKey(std::wstring_view section, std::wstring_view key) {
    const size_t header = FindSection(section);
    if (header == npos) return false;
    bool changed = false;
    // Going backwards, an erase shifts only lines that were already checked. The test runs before
    // the decrement, so the last index visited is the line below the header.
    for (size_t i = SectionEnd(header); i-- > header + 1;) {
        if (lines_[i].kind == Kind::Entry && SameName(lines_[i].name, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
    }
    return changed;
}

// One pass in which each header decides the fate of the lines up to the next one, comments and
// blank lines included. Lines before the first header stay.
bool ProfileDocument::DeleteSection(std::wstring_view section) {
    std::vector<Line> kept;
    kept.reserve(lines_.size());
    bool inDeleted = false;
    bool changed = false;
    for (Line& line : lines_) {
        if (line.kind == Kind::Section) inDeleted = SameName(line.name, section);
        if (inDeleted)
            changed = true;
        else
            kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
    return changed;
}

bool ProfileDocument::ReplaceSection(std::wstring_view section,
                                     const std::vector<std::wstring>& lines) {
    const size_t header = FindSection(section);
    if (header == npos) {
        AppendSection(section, lines);
        return true;
    }
    size_t keptFrom = SectionEnd(header);
    while (keptFrom > header + 1 && lines_[keptFrom - 1].kind == Kind::Blank) --keptFrom;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header + 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(keptFrom));
    InsertLines(header + 1, lines);
    return true;
}

ProfileDocument::Line ProfileDocument::MakeLine(std::wstring_view text, std::string ending) const {
    Line line;
    line.bytes = Encode(text);
    line.ending = std::move(ending);
    // Classifying here lets lookups see the new line without parsing the document again.
    Classify(line, text);
    return line;
}

std::wstring ProfileDocument::Decode(std::string_view bytes) const {
    // The encoding is tested first, since `codePage_` has no bearing on a UTF-16 document.
    return encoding_ == Encoding::Utf16Le ? DecodeUtf16Le(bytes) : DecodeText(codePage_, bytes);
}

std::string ProfileDocument::Encode(std::wstring_view text) const {
    return encoding_ == Encoding::Utf16Le ? EncodeUtf16Le(text) : EncodeText(codePage_, text);
}

// The order of the tests matters: "; a=b" is a comment and "[a=b]" a section, though both contain
// an equals sign. Only the first equals sign splits an entry, so "a = b = c" has the name "a" and
// the value "b = c".
void ProfileDocument::Classify(Line& line, std::wstring_view text) {
    const std::wstring_view trimmed = Trim(text);
    line.name.clear();
    line.value.clear();
    if (trimmed.empty()) {
        line.kind = Kind::Blank;
    } else if (trimmed.front() == L';') {
        line.kind = Kind::Comment;
    } else if (trimmed.front() == L'[') {
        line.kind = Kind::Section;
        const size_t close = trimmed.find(L']', 1);
        // Text after the bracket is ignored: in "[Main] x" the bracket is at 5, so four characters
        // are taken from 1. Without a closing bracket the rest of the line is the name.
        line.name = Trim(trimmed.substr(1, close == npos ? npos : close - 1));
    } else if (const size_t equals = trimmed.find(L'='); equals != npos) {
        line.kind = Kind::Entry;
        line.name = Trim(trimmed.substr(0, equals));
        line.value = Trim(trimmed.substr(equals + 1));
    } else {
        line.kind = Kind::Other;
    }
}

size_t ProfileDocument::FindSection(std::wstring_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, section)) return i;
    return npos;
}

size_t ProfileDocument::SectionEnd(size_t header) const {
    size_t end = header + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
    return end;
}

size_t ProfileDocument::FindEntry(size_t header, std::wstring_view key) const {
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (lines_[i].kind == Kind::Entry && SameName(lines_[i].name, key)) return i;
    return npos;
}

void ProfileDocument::InsertLines(size_t position, const std::vector<std::wstring>& texts) {
    if (texts.empty()) return;
    // Only the last line can lack a line end; inserting after it hands the
    // missing end on to the new last line.
    std::string lastEnding = lineEnd_;
    // Adding "b=2" after a final "a=1" that has no line end gives that line one and leaves "b=2"
    // without, so the file still ends as it did.
    if (position > 0 && lines_[position - 1].ending.empty()) {
        Line& previous = lines_[position - 1];
        // A truncated UTF-16 unit would shift every following line by a byte;
        // the line is written as it reads instead.
        if (encoding_ == Encoding::Utf16Le && previous.bytes.size() % 2 != 0)
            previous.bytes = Encode(Decode(previous.bytes));
        previous.ending = lineEnd_;
        lastEnding.clear();
    }
    std::vector<Line> made;
    made.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        made.push_back(MakeLine(texts[i], i + 1 == texts.size() ? lastEnding : lineEnd_));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position),
                  std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
}

void ProfileDocument::AppendSection(std::wstring_view section,
                                    const std::vector<std::wstring>& texts) {
    std::vector<std::wstring> all;
    all.reserve(texts.size() + 1);
    all.push_back(L"[" + std::wstring(section) + L"]");
    all.insert(all.end(), texts.begin(), texts.end());
    // Appending at the end also serves an empty document, where the header becomes the first line.
    InsertLines(lines_.size(), all);
}

}  // namespace core
