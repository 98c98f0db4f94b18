/*
 * Decodes the header block of a recording and handles the key that goes with it.
 * ParseRecorderHeader reads the fixed part, then the optional sections that the flag word
 * announces, in the order input names, key, spare. RecorderHeaderForCopy follows the same layout
 * to remove the key section, so a change of order or size concerns both. MatchRecorderKey picks
 * the key that UnscrambleKeyFrame then applies with the same byte arithmetic.
 */
#include "plugins/multi/recorder_header.h"

#include <algorithm>
#include <cstring>

#include "platform/core/byte_reader.h"

namespace {

constexpr size_t kStartTimeAt = 1;
constexpr size_t kStartTimeBytes = 6;
constexpr size_t kDeviceTextsAt = 8;
constexpr size_t kTextCharacters = 19;
constexpr size_t kFifthTextCharacters = 9;
// These count from kDeviceTextsAt, so layout A has its texts at bytes 8, 44, 64, 84 and 104 of the
// block, and layout B at 8, 28, 48, 68 and 88.
constexpr size_t kLayoutAOffsets[5] = {0, 36, 56, 76, 96};
constexpr size_t kLayoutBOffsets[5] = {0, 20, 40, 60, 80};
constexpr size_t kLayoutBFlagAt = 90;
constexpr size_t kInputNames = 8;
constexpr size_t kInputNameStride = 20;
constexpr size_t kKeyTextSize = 32;

// Copies at most `characters` bytes of the text at `offset`, up to its NUL
// and never past the block's end, into the zeroed field.
void CopyText(const uint8_t* data, size_t size, size_t offset, size_t characters, char* field) {
    if (offset >= size) return;
    const size_t available = std::min(characters, size - offset);
    const auto* text = reinterpret_cast<const char*>(data + offset);
    // No NUL is written; the zeroed field supplies it, so the field must be at least one byte
    // longer than `characters`.
    memcpy(field, text, strnlen(text, available));
}

void ReadDeviceTexts(const uint8_t* data, size_t size, DeviceTextLayout layout, ZIDERO_TERMINAL_INFO& terminal) {
    const size_t* offsets = layout == DeviceTextLayout::A ? kLayoutAOffsets : kLayoutBOffsets;
    for (size_t i = 0; i < 4; ++i)
        CopyText(data, size, kDeviceTextsAt + offsets[i], kTextCharacters, terminal.texts[i]);
    CopyText(data, size, kDeviceTextsAt + offsets[4], kFifthTextCharacters, terminal.text5);
    if (layout == DeviceTextLayout::B) terminal.deviceFlags = data[kDeviceTextsAt + kLayoutBFlagAt];
}

// Returns false and leaves `start` alone when the year, month and day bytes are all zero.
bool ReadStartTime(const uint8_t* data, SYSTEMTIME& start) {
    const uint8_t* time = data + kStartTimeAt;
    if (time[0] == 0 && time[1] == 0 && time[2] == 0) return false;
    // The bytes are signed: a year byte of 24 gives 2024, while 0xFF counts as -1 and gives 1999.
    const auto field = [&](int index) { return static_cast<WORD>(static_cast<int8_t>(time[index])); };
    start = SYSTEMTIME{};
    start.wYear = static_cast<WORD>(2000 + static_cast<int8_t>(time[0]));
    start.wMonth = field(1);
    start.wDay = field(2);
    start.wHour = field(3);
    start.wMinute = field(4);
    start.wSecond = field(5);
    return true;
}

void ReadInputNames(const uint8_t* data, size_t size, size_t at, ZIDERO_IO_NAME& names) {
    for (size_t i = 0; i < kInputNames; ++i)
        CopyText(data, size, at + i * kInputNameStride, kTextCharacters, names.names[i]);
    // The count is 8 even when some of the names are blank.
    names.count = kInputNames;
}

void ReadKeyBlock(const uint8_t* data, size_t size, size_t at, RecorderKeyBlock& key) {
    core::ByteReader reader(data, size);
    // The three fields lie back to back and are read in this order; the caller has already checked
    // that the whole block fits.
    reader.Seek(at);
    reader.ReadU32(key.length);
    reader.ReadBytes(key.check, sizeof key.check);
    reader.ReadBytes(key.scrambled, sizeof key.scrambled);
}

}  // namespace

DeviceTextLayout DeviceTextLayoutOf(const char* recordingName) {
    return recordingName != nullptr && recordingName[0] == 'H' ? DeviceTextLayout::A : DeviceTextLayout::B;
}

// A block too short for the fixed part returns a header with nothing marked present. One that ends
// before the sections still yields the device texts and start time.
RecorderHeader ParseRecorderHeader(const uint8_t* data, size_t size, DeviceTextLayout layout) {
    RecorderHeader header;
    if (data == nullptr || size < kRecorderHeaderTextsEnd) return header;
    header.hasDeviceTexts = true;
    ReadDeviceTexts(data, size, layout, header.terminal);
    header.hasStartTime = ReadStartTime(data, header.start);
    if (size < kRecorderHeaderSectionsAt) return header;

    core::ByteReader reader(data, size);
    uint32_t flags = 0;
    reader.Seek(kRecorderHeaderTextsEnd);
    reader.ReadU32(flags);
    // A section that does not fit ends the walk; the video head ends after
    // the last complete one.
    size_t at = kRecorderHeaderSectionsAt;
    // `at` never passes `size`, since it moves only after a section was found to fit, so the
    // subtraction cannot wrap.
    const auto fits = [&](size_t length) { return length <= size - at; };
    // Sections carry no position of their own: each starts where the one before it ended, so they
    // must be walked in this order.
    if (flags & kRecorderSectionInputNames) {
        if (!fits(kRecorderInputNamesSize)) {
            header.videoHeadLength = at;
            return header;
        }
        header.hasInputNames = true;
        ReadInputNames(data, size, at, header.ioNames);
        at += kRecorderInputNamesSize;
    }
    if (flags & kRecorderSectionKey) {
        if (!fits(kRecorderKeyBlockSize)) {
            header.videoHeadLength = at;
            return header;
        }
        header.hasKeyBlock = true;
        ReadKeyBlock(data, size, at, header.key);
        at += kRecorderKeyBlockSize;
    }
    // The spare section is skipped unread, only so that the video head length includes it. Being
    // the last, it needs no early return when it does not fit.
    if ((flags & kRecorderSectionSpare) && fits(kRecorderSpareSectionSize)) at += kRecorderSpareSectionSize;
    header.videoHeadLength = at;
    return header;
}

std::vector<uint8_t> RecorderHeaderForCopy(const uint8_t* data, size_t size) {
    if (data == nullptr) return {};
    std::vector<uint8_t> copy(data, data + size);
    // With these bytes zero, ReadStartTime finds no start time in the copy.
    if (size >= kStartTimeAt + kStartTimeBytes) std::fill_n(copy.begin() + kStartTimeAt, kStartTimeBytes, 0);
    if (size < kRecorderHeaderSectionsAt) return copy;
    uint32_t flags = 0;
    core::ByteReader reader(data, size);
    reader.Seek(kRecorderHeaderTextsEnd);
    reader.ReadU32(flags);
    if (!(flags & kRecorderSectionKey)) return copy;
    // The key section moves back by the size of the input names when those are present.
    const size_t keyAt = kRecorderHeaderSectionsAt + ((flags & kRecorderSectionInputNames) ? kRecorderInputNamesSize : 0);
    // A key section cut short ends the block, as it ends the reader's walk.
    const auto keyStart = copy.begin() + static_cast<std::ptrdiff_t>(std::min(size, keyAt));
    // Taking the smaller of the two values gives 0 remaining bytes, not a wrapped number, when the
    // block ends before the key section starts.
    if (size - std::min(size, keyAt) < kRecorderKeyBlockSize)
        copy.erase(keyStart, copy.end());
    else
        copy.erase(keyStart, keyStart + kRecorderKeyBlockSize);
    flags &= ~uint32_t{kRecorderSectionKey};
    // The cleared flag is written back low byte first; otherwise a parser would take the bytes
    // that moved up for a key section.
    for (size_t i = 0; i < 4; ++i) copy[kRecorderHeaderTextsEnd + i] = static_cast<uint8_t>(flags >> (8 * i));
    return copy;
}

// A stored length of 40 counts as 32, which bounds the bytes that MatchRecorderKey compares.
uint32_t UsableKeyLength(const RecorderKeyBlock& block) {
    return std::min<uint32_t>(block.length, kKeyTextSize);
}

// A key fits when each scrambled byte minus the key's byte, modulo 256, equals the check byte; the
// key repeats when it is shorter than the length. With key "AB" (65, 66), scrambled 115, 118 must
// give check 50, 52, and scrambled 10 under 'A' gives 201. The first fitting key wins. A length of
// 0 succeeds with an empty key, even without a list.
bool MatchRecorderKey(const RecorderKeyBlock& block, const ZIDERO_KEY* keys, int keyCount, std::string& matchedKey) {
    const uint32_t length = UsableKeyLength(block);
    if (length == 0) {
        matchedKey.clear();
        return true;
    }
    if (keys == nullptr) return false;
    for (int i = 0; i < keyCount; ++i) {
        const std::string key(keys[i], strnlen(keys[i], sizeof(ZIDERO_KEY)));
        // An empty key would make the modulo below divide by zero.
        if (key.empty()) continue;
        bool fits = true;
        for (uint32_t j = 0; j < length && fits; ++j)
            fits = static_cast<uint8_t>(block.scrambled[j] - static_cast<uint8_t>(key[j % key.size()])) ==
                   block.check[j];
        if (fits) {
            matchedKey = key;
            return true;
        }
    }
    return false;
}

// Only the first keyLength bytes are written: for a 10,000-byte frame and a length of 16, bytes 0
// to 15. With an empty key nothing is written, so `plain` must already hold the frame. Each byte
// is read before it is written, so both pointers may be the same.
void UnscrambleKeyFrame(const uint8_t* stored, size_t size, uint32_t keyLength, const std::string& key,
                        uint8_t* plain) {
    if (key.empty()) return;
    const size_t count = std::min<size_t>(size, keyLength);
    for (size_t j = 0; j < count; ++j)
        plain[j] = static_cast<uint8_t>(stored[j] - static_cast<uint8_t>(key[j % key.size()]));
}
