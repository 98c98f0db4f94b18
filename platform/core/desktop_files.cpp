/*
 * Treats a key file as a list of lines and builds desktop entries and MIME XML as plain strings.
 * Lookups split the text, find the group and then the key, and take the value from that line.
 * Edits follow the same path, then change, insert or erase a single line and join the list again,
 * which leaves the other lines as they were. No state is kept between calls.
 */
#include "platform/core/desktop_files.h"

#include <cstddef>

#include "platform/core/ascii_case.h"

namespace core {
namespace {

// One line of a key file with its own line end, so a rewrite can give back
// every untouched line byte for byte.
struct KeyFileLine {
    std::string content;  // without the line end
    // "\n" or "\r\n"; for an unterminated last line "" or "\r" (a CR LF cut
    // short, which must not hide a group header from the reader)
    std::string ending;
};

// Cuts at each LF and moves a CR right before it into the ending, so that JoinLines gives back the
// exact input: "a\r\nb" becomes {"a", "\r\n"} and {"b", ""}. Empty text gives no lines, and a
// final LF does not add an empty line after it.
std::vector<KeyFileLine> SplitLines(std::string_view text) {
    std::vector<KeyFileLine> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        KeyFileLine line;
        if (end == std::string_view::npos) {
            line.content = std::string(text);
            text = {};
            if (!line.content.empty() && line.content.back() == '\r') {
                line.content.pop_back();
                line.ending = "\r";
            }
        } else {
            line.content = std::string(text.substr(0, end));
            line.ending = "\n";
            text.remove_prefix(end + 1);
            if (!line.content.empty() && line.content.back() == '\r') {
                line.content.pop_back();
                line.ending = "\r\n";
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string JoinLines(const std::vector<KeyFileLine>& lines) {
    std::string text;
    for (const auto& line : lines) text += line.content + line.ending;
    return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// The group a header line opens; nullopt for any other line.
std::optional<std::string_view> GroupName(std::string_view line) {
    line = Trim(line);
    // The length check keeps a lone "[" from passing as both brackets; "[]" is accepted and gives
    // an empty name.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return line.substr(1, line.size() - 2);
}

// Both views point into the line given to EntryOf, so they are valid only until its content
// changes.
struct KeyFileEntry {
    std::string_view key;
    std::string_view value;
};

// A "key=value" line; comments, blank and junk lines give nullopt.
std::optional<KeyFileEntry> EntryOf(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == '[') return std::nullopt;
    // The first '=' splits the line and later ones belong to the value: "Exec=a --b=c" gives the
    // key "Exec" and the value "a --b=c".
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = Trim(trimmed.substr(0, equals));
    if (key.empty()) return std::nullopt;
    std::string_view value = trimmed.substr(equals + 1);
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    return KeyFileEntry{key, value};
}

// Indexes stay right only until a line is inserted or erased. An empty group has end == header +
// 1.
struct GroupRange {
    size_t header;  // index of the header line
    size_t end;     // one past the group's last line
};

std::optional<GroupRange> FindGroup(const std::vector<KeyFileLine>& lines, std::string_view name) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto group = GroupName(lines[i].content);
        // Names must match exactly, letter case included. The first group of that name wins; a
        // second one further down is not looked at.
        if (!group || *group != name) continue;
        size_t end = i + 1;
        while (end < lines.size() && !GroupName(lines[end].content)) ++end;
        return GroupRange{i, end};
    }
    return std::nullopt;
}

// Index of the first line in the group whose key matches; nullopt if none.
template <typename KeyMatches>
std::optional<size_t> FindKey(const std::vector<KeyFileLine>& lines, GroupRange group,
                              KeyMatches matches) {
    for (size_t i = group.header + 1; i < group.end; ++i) {
        const auto entry = EntryOf(lines[i].content);
        if (entry && matches(entry->key)) return i;
    }
    return std::nullopt;
}

constexpr std::string_view kDefaultApplications = "Default Applications";

// Blank items are dropped and the closing semicolon is optional, so "a; ;b" and "a;b;" both give
// two items. The items are copies and outlive the line they came from.
std::vector<std::string> SplitList(std::string_view value) {
    std::vector<std::string> items;
    while (!value.empty()) {
        const size_t end = value.find(';');
        const std::string_view item = Trim(value.substr(0, end));
        if (!item.empty()) items.emplace_back(item);
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    return items;
}

std::string JoinList(const std::vector<std::string>& items) {
    std::string value;
    for (const auto& item : items) value += item + ";";
    return value;
}

// The line end new lines take: the file's own style, LF for a new file.
std::string LineEndOf(const std::vector<KeyFileLine>& lines) {
    // The lone "\r" of a last line that was cut short does not count as a style.
    for (const auto& line : lines)
        if (line.ending == "\n" || line.ending == "\r\n") return line.ending;
    return "\n";
}

// MIME types match in any letter case, unlike group names and the "Exec" key, which are compared
// exactly.
std::optional<size_t> FindDefaultKey(const std::vector<KeyFileLine>& lines, GroupRange group,
                                     std::string_view mimeType) {
    return FindKey(lines, group, [&](std::string_view key) {
        return EqualsIgnoringAsciiCase(key, mimeType);
    });
}

// The line must already parse as an entry, because the result of EntryOf is used unchecked;
// callers pass lines that FindKey matched. The key keeps its spelling, while blanks around it and
// the '=' go.
void SetEntryValue(KeyFileLine& line, const std::string& value) {
    const auto entry = EntryOf(line.content);
    // The new text is complete before it is assigned, which matters because entry->key points into
    // the content being replaced.
    line.content = std::string(entry->key) + "=" + value;
}

// Escapes both kinds of quote as well, so the result fits attribute values and element text alike.
void AppendXmlEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
}

}  // namespace

// First level only; FormatDesktopEntry adds the second. For example, $5 at 10% becomes "\$5 at
// 10%%", with the quotes as part of the result.
std::string QuoteExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Applied to a quoted argument, this doubles its backslashes once more: the single backslash in
// a\b is two after QuoteExecArgument and four here. Both levels are needed, since a reader undoes
// them one after the other.
std::string EscapeDesktopString(std::string_view value) {
    std::string escaped;
    for (size_t i = 0; i < value.size(); ++i) {
        switch (value[i]) {
            case '\\': escaped += "\\\\"; break;
            case '\n': escaped += "\\n"; break;
            case '\t': escaped += "\\t"; break;
            case '\r': escaped += "\\r"; break;
            // A reader drops blanks after '='.
            case ' ': escaped += i == 0 ? "\\s" : " "; break;
            default: escaped += value[i];
        }
    }
    return escaped;
}

std::string UnescapeDesktopString(std::string_view value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        // Stepping over the escaped character here keeps pairs together: two backslashes followed
        // by n give one backslash and the letter n, not a line break.
        switch (value[++i]) {
            case 's': text += ' '; break;
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case 'r': text += '\r'; break;
            case '\\': text += '\\'; break;
            default:  // not a string escape: left for the next level
                text += '\\';
                text += value[i];
        }
    }
    return text;
}

// The exec field must already have its arguments quoted, as only the string escapes are added
// here. The MIME type is written as given plus the semicolon that ends the list, so it has to be
// one plain type.
std::string FormatDesktopEntry(const DesktopEntryFields& fields) {
    std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" + EscapeDesktopString(fields.name) + "\n"
        "Exec=" + EscapeDesktopString(fields.exec) + "\n"
        "MimeType=" + fields.mimeType + ";\n"
        "Terminal=false\n"
        // One entry per extension: keep them out of the application menu.
        "NoDisplay=true\n";
    if (!fields.iconPath.empty()) text += "Icon=" + EscapeDesktopString(fields.iconPath) + "\n";
    return text;
}

std::optional<std::string> DesktopEntryExec(std::string_view text) {
    const auto lines = SplitLines(text);
    const auto group = FindGroup(lines, "Desktop Entry");
    if (!group) return std::nullopt;
    const auto line = FindKey(lines, *group, [](std::string_view key) { return key == "Exec"; });
    if (!line) return std::nullopt;
    // FindKey returns only lines that EntryOf accepts, so the dereference is valid. Just the
    // string level is undone: quotes and doubled '%' remain. An "Exec=" line without a value gives
    // an empty string, not nullopt.
    return UnescapeDesktopString(EntryOf(lines[*line].content)->value);
}

bool IsIconImagePath(std::string_view iconText) {
    // Five characters are a '/' plus a four-character extension, the shortest match being "/.png";
    // this also keeps the substr below in range.
    if (iconText.size() < 5 || iconText.front() != '/') return false;
    const std::string_view extension = iconText.substr(iconText.size() - 4);
    for (std::string_view image : {".png", ".svg", ".xpm"})
        if (EqualsIgnoringAsciiCase(extension, image)) return true;
    return false;
}

std::optional<std::string> MimeAppsDefault(std::string_view text, std::string_view mimeType) {
    const auto lines = SplitLines(text);
    const auto group = FindGroup(lines, kDefaultApplications);
    if (!group) return std::nullopt;
    const auto line = FindDefaultKey(lines, *group, mimeType);
    if (!line) return std::nullopt;
    const auto items = SplitList(EntryOf(lines[*line].content)->value);
    // A key whose list is empty counts as no default.
    if (items.empty()) return std::nullopt;
    return items.front();
}

// Handles three cases: without the group, one is appended at the end; with the key present, its
// list is rewritten; otherwise a new line joins the group. For the ID "a", the list "b;a;c;"
// becomes "a;b;c;": the ID moves to the front and the others keep their order.
std::string MimeAppsWithDefault(std::string_view text, std::string_view mimeType,
                                std::string_view desktopId) {
    auto lines = SplitLines(text);
    const std::string lineEnd = LineEndOf(lines);
    const std::string newEntry = std::string(mimeType) + "=" + std::string(desktopId) + ";";
    // Ends an unterminated last line, as added text would otherwise run on from it. A lone "\r" is
    // completed to "\r\n".
    const auto terminateLastLine = [&] {
        if (lines.empty()) return;
        std::string& ending = lines.back().ending;
        if (ending.empty()) ending = lineEnd;
        if (ending == "\r") ending = "\r\n";
    };

    const auto group = FindGroup(lines, kDefaultApplications);
    if (!group) {
        terminateLastLine();
        // Sets the new group off with one blank line, unless the text is empty or already ends
        // with a blank line.
        if (!lines.empty() && !Trim(lines.back().content).empty()) lines.push_back({"", lineEnd});
        lines.push_back({"[" + std::string(kDefaultApplications) + "]", lineEnd});
        lines.push_back({newEntry, lineEnd});
        return JoinLines(lines);
    }
    if (const auto line = FindDefaultKey(lines, *group, mimeType)) {
        std::vector<std::string> items{std::string(desktopId)};
        for (auto& item : SplitList(EntryOf(lines[*line].content)->value))
            if (item != desktopId) items.push_back(std::move(item));
        SetEntryValue(lines[*line], JoinList(items));
        return JoinLines(lines);
    }
    // After the group's last non-blank line, so a blank line before the next
    // group stays where it was.
    size_t insertAt = group->end;
    while (insertAt > group->header + 1 && Trim(lines[insertAt - 1].content).empty()) --insertAt;
    // With the header at 0, an entry at 1, a blank line at 2 and the next group at 3, insertAt
    // ends up as 2. Only the last line can lack a line end, so it needs care only when inserting
    // behind it.
    if (insertAt == lines.size()) terminateLastLine();
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), {newEntry, lineEnd});
    return JoinLines(lines);
}

std::string MimeAppsWithoutDefault(std::string_view text, std::string_view mimeType,
                                   std::string_view desktopId) {
    auto lines = SplitLines(text);
    const auto group = FindGroup(lines, kDefaultApplications);
    if (!group) return std::string(text);
    const auto line = FindDefaultKey(lines, *group, mimeType);
    if (!line) return std::string(text);
    auto items = SplitList(EntryOf(lines[*line].content)->value);
    // An ID further down the list is not the default, so the text stays as it is.
    if (items.empty() || items.front() != desktopId) return std::string(text);
    // The next item becomes the default: "a;b;" turns into "b;". When none is left the key line
    // goes, but the group header stays.
    items.erase(items.begin());
    if (items.empty())
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*line));
    else
        SetEntryValue(lines[*line], JoinList(items));
    return JoinLines(lines);
}

// Type, comment and globs may hold markup characters, as each is escaped on the way in. No types
// give an empty but complete mime-info element.
std::string FormatMimePackage(const std::vector<MimeTypeDeclaration>& types) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const auto& type : types) {
        xml += "  <mime-type type=\"";
        AppendXmlEscaped(xml, type.type);
        xml += "\">\n    <comment>";
        AppendXmlEscaped(xml, type.comment);
        xml += "</comment>\n";
        // No case-sensitive attribute: the globs match any letter case.
        for (const auto& glob : type.globs) {
            xml += "    <glob pattern=\"";
            AppendXmlEscaped(xml, glob);
            xml += "\"/>\n";
        }
        xml += "  </mime-type>\n";
    }
    xml += "</mime-info>\n";
    return xml;
}

}  // namespace core
