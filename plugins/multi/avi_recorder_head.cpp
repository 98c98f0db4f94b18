/*
 * Maps the long recorder header onto the shorter layout and reads the device texts and input names
 * from that layout. A long header has to be converted first, because the reading function knows
 * only the short positions. Both steps copy texts without their NUL into zeroed fields and leave
 * the last byte alone, which ends each text.
 */
#include "plugins/multi/avi_recorder_head.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kHeadFlagsEnd = 8;
constexpr size_t kRecorderNamesAt = 108;
constexpr size_t kLongNamesAt = 141;
constexpr size_t kHeadNameField = 20;
constexpr size_t kHeadInputNames = 8;
constexpr size_t kRecorderTextAt[5] = {8, 28, 48, 68, 88};
constexpr size_t kLongTextAt[5] = {8, 44, 64, 84, 104};
constexpr size_t kTextFields[5] = {20, 20, 20, 20, 10};
constexpr uint32_t kHeadDefaultNameCount = 6;

// At most `characters` bytes of the text at `from`, up to its NUL.
void CopyHeadField(char* to, const uint8_t* from, size_t characters) {
    memcpy(to, from, strnlen(reinterpret_cast<const char*>(from), characters));
}

}  // namespace

void CopyLongHeadToRecorderHead(const uint8_t (&longHead)[kLongExtHeaderSize], uint8_t (&head)[kRecorderHeadSize]) {
    // The first eight bytes are copied as they stand; head bytes outside the copied fields keep
    // what the caller had there.
    memcpy(head, longHead, kHeadFlagsEnd);
    // Eight names of 20 bytes fill 108 to 267, the exact end of the short layout.
    memcpy(head + kRecorderNamesAt, longHead + kLongNamesAt, kHeadInputNames * kHeadNameField);
    for (size_t i = 0; i < 5; ++i) {
        // Clearing comes first, or the rest of a longer old text would show behind a shorter new
        // one.
        memset(head + kRecorderTextAt[i], 0, kTextFields[i]);
        CopyHeadField(reinterpret_cast<char*>(head + kRecorderTextAt[i]), longHead + kLongTextAt[i],
                      kTextFields[i] - 1);
    }
}

void ReadRecorderHeadTexts(const uint8_t (&head)[kRecorderHeadSize], uint32_t extHeaderLength,
                           ZIDERO_TERMINAL_INFO& terminal, ZIDERO_IO_NAME& names) {
    terminal = ZIDERO_TERMINAL_INFO{};
    names = ZIDERO_IO_NAME{};
    for (size_t i = 0; i < 4; ++i) CopyHeadField(terminal.texts[i], head + kRecorderTextAt[i], kTextFields[i] - 1);
    CopyHeadField(terminal.text5, head + kRecorderTextAt[4], kTextFields[4] - 1);
    // This is the length stored in the file, not the size of head, so a converted 317-byte header
    // counts as long too.
    const bool longHeader = extHeaderLength >= kRecorderHeadSize;
    for (size_t i = 0; i < kHeadInputNames; ++i) {
        const uint8_t* stored = head + kRecorderNamesAt + i * kHeadNameField;
        // A long header's empty name stays empty; in a short one an empty third name becomes
        // "input3".
        if (longHeader || stored[0] != 0)
            CopyHeadField(names.names[i], stored, kHeadNameField - 1);
        else
            snprintf(names.names[i], kHeadNameField, "input%zu", i + 1);
    }
    // Eight names are filled either way; only short headers count them all.
    names.count = longHeader ? kHeadDefaultNameCount : kHeadInputNames;
}
