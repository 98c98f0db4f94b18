// The recorder's header block of a .264 file (the information stream's
// format data): start time, device texts, and the sections it flags (input
// names, key block, a 32-byte section). Everything read lies inside the
// block's real length.
//
//   0        not read
//   1-6      start time: year - 2000, month, day, hour, minute, second
//            (signed bytes; bytes 1-3 all zero: no time)
//   8-107    device texts, layout A or B
//   108      u32 section flags: 1 input names, 2 key block, 4 32 bytes
//   116      the flagged sections back to back, in that order
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media_source/zidero.h"

inline constexpr size_t kRecorderHeaderTextsEnd = 108;
inline constexpr size_t kRecorderHeaderSectionsAt = 116;
inline constexpr size_t kRecorderInputNamesSize = 180;
inline constexpr size_t kRecorderKeyBlockSize = 68;
inline constexpr size_t kRecorderSpareSectionSize = 32;

enum RecorderSectionFlag : uint32_t {
    kRecorderSectionInputNames = 1,
    kRecorderSectionKey = 2,
    kRecorderSectionSpare = 4,
};

// Layout A: texts 1-4 at 0, 36, 56, 76 and text 5 at 96 of the 100 bytes at
// 8 (so it reaches past them, to 112). Layout B: 0, 20, 40, 60, 80 and the
// device flag byte at 90.
enum class DeviceTextLayout { A, B };

// Layout A for recordings whose name begins with 'H', B for all others.
DeviceTextLayout DeviceTextLayoutOf(const char* recordingName);

// The protection of a file: a check text P, and S[j] = P[j] + K[j mod len K]
// with the file's key K, for j < length.
struct RecorderKeyBlock {
    uint32_t length = 0;
    uint8_t check[32]{};
    uint8_t scrambled[32]{};
};

struct RecorderHeader {
    bool hasDeviceTexts = false;  // the block holds at least 108 bytes
    ZIDERO_TERMINAL_INFO terminal{};
    bool hasStartTime = false;
    SYSTEMTIME start{};
    bool hasInputNames = false;
    ZIDERO_IO_NAME ioNames{};
    bool hasKeyBlock = false;
    RecorderKeyBlock key{};
    // The block's first bytes up to the end of the last complete section;
    // 0 when the block is shorter than 116 bytes.
    size_t videoHeadLength = 0;
};

RecorderHeader ParseRecorderHeader(const uint8_t* data, size_t size, DeviceTextLayout layout);

// The header block of a copy the engine's conversion writes, from the
// source's: the key section dropped (the copy's key frames are stored as the
// reader handed them out, unscrambled) and the start time cleared (the copy
// takes its start from its name). Sections past the key keep their order.
std::vector<uint8_t> RecorderHeaderForCopy(const uint8_t* data, size_t size);

// Key length used for the check and the unscrambling: at most 32.
uint32_t UsableKeyLength(const RecorderKeyBlock& block);

// The first key of the list that unscrambles S to P; a length of 0 matches
// with the empty key. False when none does. Keys are never logged.
bool MatchRecorderKey(const RecorderKeyBlock& block, const ZIDERO_KEY* keys, int keyCount, std::string& matchedKey);

// Writes plain[j] = stored[j] - key[j mod len key] for j below both
// `keyLength` and `size`; nothing with an empty key.
void UnscrambleKeyFrame(const uint8_t* stored, size_t size, uint32_t keyLength, const std::string& key,
                        uint8_t* plain);
