/*
 * Reads the mount table and compares two readings of it. ReadMountTable fetches the text,
 * ParseMountTable turns it into entries, and DiffMounts runs MountsBeyond once in each direction
 * to find removals and arrivals. Fields are split before their escapes are decoded; the other way
 * round, a blank inside a folder name would cut the field in two.
 */
#include "platform/core/mount_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <utility>

#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"

namespace core {

namespace {

bool IsOctalDigitOfMountTable(char c) { return c >= '0' && c <= '7'; }

std::string UnescapeMountField(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // The first digit stops at 3 so that the value fits one byte. A backslash without three
        // fitting digits after it is kept as it stands.
        const bool escape = field[i] == '\\' && field.size() - i > 3 && field[i + 1] >= '0' &&
                            field[i + 1] <= '3' && IsOctalDigitOfMountTable(field[i + 2]) &&
                            IsOctalDigitOfMountTable(field[i + 3]);
        if (!escape) {
            text += field[i];
            continue;
        }
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
        text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                  (field[i + 3] - '0'));
        i += 3;
    }
    return text;
}

// The kernel separates fields by exactly one blank, so two blanks in a row
// leave an empty field rather than skipping it.
std::vector<std::string_view> SplitMountLine(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t begin = 0;
    // Only the first four fields are used, so the rest of the line is left unread. An empty line
    // still gives one empty field, which ParseMountTable passes over.
    while (fields.size() < 4) {
        const size_t end = line.find(' ', begin);
        fields.push_back(line.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos) break;
        begin = end + 1;
    }
    return fields;
}

using MountKey = std::pair<std::string, std::string>;

MountKey KeyOf(const MountEntry& entry) { return {entry.source, entry.mountFolder}; }

// Entries of `from` beyond the count `other` holds of the same key.
std::vector<MountEntry> MountsBeyond(const std::vector<MountEntry>& from,
                                     const std::vector<MountEntry>& other) {
    std::map<MountKey, size_t> available;
    for (const MountEntry& entry : other) ++available[KeyOf(entry)];
    std::vector<MountEntry> beyond;
    for (const MountEntry& entry : from) {
        // A key that the other table lacks starts at 0 here and is reported at once. With two
        // equal entries in one table and one in the other, the first uses up the count and the
        // second is reported.
        size_t& count = available[KeyOf(entry)];
        if (count > 0) {
            --count;
            continue;
        }
        beyond.push_back(entry);
    }
    return beyond;
}

}  // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text) {
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        // "<source> <mount folder> <type> <options> <dump> <pass>"
        const std::vector<std::string_view> fields = SplitMountLine(line);
        // Checked before decoding; type and options may be missing and then stay empty.
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) continue;
        MountEntry entry;
        entry.source = UnescapeMountField(fields[0]);
        entry.mountFolder = UnescapeMountField(fields[1]);
        if (fields.size() > 2) entry.type = UnescapeMountField(fields[2]);
        if (fields.size() > 3) entry.options = UnescapeMountField(fields[3]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string ReadMountTable(const std::string& path) {
    const int fd = OpenRegularFile(path.c_str());
    if (fd < 0) return {};
    std::string text;
    // The descriptor is closed on either outcome, and text from a failed read is dropped, so a
    // partial table is never returned.
    const bool read = ReadToEnd(fd, text);
    close(fd);
    return read ? text : std::string();
}

bool IsBlockDeviceMount(const MountEntry& entry) {
    // Goes by the path text alone; the length test refuses a bare "/dev/".
    return entry.source.starts_with("/dev/") && entry.source.size() > 5;
}

MountChanges DiffMounts(const std::vector<MountEntry>& before,
                        const std::vector<MountEntry>& after) {
    // The order must match MountChanges: removed first, then added.
    return {MountsBeyond(before, after), MountsBeyond(after, before)};
}

}  // namespace core
