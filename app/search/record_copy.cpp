/*
 * Copies an engine's file group into the program's entry, checking each of the 16 paths for a
 * terminator before it is taken over. The copy names each field, so a field added to the group
 * needs a line here too.
 */
#include "app/search/record_copy.h"

#include <cstring>

#include "foundation/helpers/log.h"

namespace {

// Copies the text up to and including its terminator, as the slot's readers
// expect; the bytes after it keep what they held.
void CopyPath(char (&destination)[260], const char (&source)[260], int slot) {
    // The array references keep sizeof at 260, which bounds the scan. The text "a/b" has length 3
    // and copies 4 bytes.
    const void* terminator = std::memchr(source, '\0', sizeof(source));
    if (!terminator) {
        destination[0] = '\0';
        CLog::Write(CLog::GetInstance(), 2,
                    "CopyFileGroup: path %d has no terminator within %zu bytes, left empty", slot,
                    sizeof(source));
        return;
    }
    const size_t length = static_cast<const char*>(terminator) - source;
    std::memcpy(destination, source, length + 1);
}

}  // namespace

void CopyFileGroup(RecordFileEntry& entry, const ZIDERO_FILE_GROUP& group) {
    ZIDERO_FILE_GROUP& target = entry.group;
    for (int slot = 0; slot < 16; ++slot) CopyPath(target.paths[slot], group.paths[slot], slot);
    std::memcpy(target.channel, group.channel, sizeof(target.channel));
    target.count = group.count;
    target.start = group.start;
    target.durationMs = group.durationMs;
    target.alarmFlag = group.alarmFlag;
    target.ioNames = group.ioNames;
    std::memset(entry.name, 0, sizeof(entry.name));
}
