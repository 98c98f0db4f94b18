// The test recording format of our own (*.tst), read by the test module
// avsrc_test and written by its writer. All numbers little-endian:
//
//   "TST1", u32 header size (offset of the first frame)
//   SYSTEMTIME start (8 x u16), u32 duration in ms
//   u32 width, u32 height, f64 frame rate
//   ZIDERO_WAVE_FORMAT (20 bytes), i32 audio type, i32 frame bytes, i32 audio extra
//   u32 flags (TstFlag), then, when flagged: the key (40 bytes, NUL-padded),
//   ZIDERO_TERMINAL_INFO (100 bytes), ZIDERO_IO_NAME (344 bytes), the
//   watermark key user (32 bytes, NUL-padded)
//   three blocks, each a u32 length and its bytes: the video parameter block,
//   the audio parameter block, the video head
//   frames to the end of the file: u32 type, u64 pts (µs), u32 size, payload
//
// Names are "TYYYYMMDD-HHMMSS-CCF.tst": start time, channel 00-15, 'N' normal
// or 'A' alarm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media_source/zidero.h"

enum TstFlag : uint32_t {
    kTstHasKey = 1,
    kTstHasTerminalInfo = 2,
    kTstHasIONames = 4,
    kTstOpenThrowsSegException = 8,
    kTstOpenThrowsRuntimeError = 16,
    kTstHasWaterMark = 32,
    // Reading on ends at the frame halfway, as a reader stopped by damage
    // does; a seek past it reads on from there.
    kTstReadingStopsHalfway = 64,
    // Frames kTstStrayRunFirst to kTstStrayRunFirst + kTstStrayRunLength - 1
    // are handed out stamped an hour late, as a recorder's clock jump writes
    // them; seeks and the file's times keep their own.
    kTstStrayRun = 128,
};

// The flags that ask the module to misbehave, kept as written.
inline constexpr uint32_t kTstTestFlags =
    kTstOpenThrowsSegException | kTstOpenThrowsRuntimeError | kTstReadingStopsHalfway | kTstStrayRun;
inline constexpr size_t kTstStrayRunFirst = 120;
inline constexpr size_t kTstStrayRunLength = 9;
inline constexpr uint64_t kTstStrayRunShiftUs = 3'600'000'000;

// The key the module gives with the key user of a watermarked file; the
// engine must never show or log it.
inline constexpr char kTstWaterMarkKey[] = "TST-KEY-0042";
inline constexpr size_t kTstWaterMarkUserSize = 32;

// What a file with kTstOpenThrowsSegException throws at open.
inline constexpr char kTstExceptionDetail[] = "detail";
inline constexpr char kTstExceptionMessage[] = "message";

// The header fields that describe the recording.
struct TstDescription {
    SYSTEMTIME start{};
    uint32_t durationMs = 0;
    ZIDERO_WAVE_FORMAT waveFormat{1, 1, 8000, 16000, 2, 16, 0, 0};
    int32_t audioType = ZIDERO_AUDIO_TYPE_PCM;
    int32_t frameBytes = 1280;
    int32_t audioExtra = 1;
    std::string key;  // empty: not protected; at most 39 bytes
    bool hasTerminalInfo = false;
    ZIDERO_TERMINAL_INFO terminalInfo{};
    bool hasIONames = false;
    ZIDERO_IO_NAME ioNames{};
    bool hasWaterMark = false;  // key frames may carry the module's mark
    std::string waterMarkUser;  // at most 31 bytes
    uint32_t testFlags = 0;  // kTstOpenThrows...
};

struct TstHeader {
    TstDescription description;
    uint32_t width = 0;
    uint32_t height = 0;
    double frameRate = 0;
    std::vector<uint8_t> videoBlock;
    std::vector<uint8_t> audioBlock;
    std::vector<uint8_t> videoHead;
};

// Where one frame lies in the file's bytes.
struct TstFrameEntry {
    uint32_t type = 0;
    uint64_t pts = 0;
    size_t offset = 0;  // of the payload
    uint32_t size = 0;
};

std::vector<uint8_t> SerializeTstHeader(const TstHeader& header);
void AppendTstFrame(std::vector<uint8_t>& bytes, uint32_t type, uint64_t pts, const uint8_t* data, uint32_t size);

// False for anything but a whole, consistent header. `framesAt` is the
// offset of the first frame.
bool ParseTstHeader(const uint8_t* data, size_t size, TstHeader& header, size_t& framesAt);
// The frames from `framesAt` on; a frame cut short ends the list.
std::vector<TstFrameEntry> IndexTstFrames(const uint8_t* data, size_t size, size_t framesAt);

struct TstName {
    SYSTEMTIME time{};
    int channel = 0;
    bool alarm = false;
};
bool ParseTstName(std::string_view fileName, TstName& name);
std::string MakeTstName(const SYSTEMTIME& time, int channel, bool alarm);

// One line of a folder's "events.txt": "YYYY-MM-DD hh:mm:ss class code",
// with or without a CR at the end.
bool ParseTstEventLine(std::string_view line, ZIDERO_EVENT_INFO& event);

// The whole recording, whatever its size (the bench's run to tens of
// megabytes, past the small-file reader's bound); false unless it is a
// regular file read to the size it had when opened.
bool ReadRecordingFile(const char* path, std::vector<uint8_t>& bytes);
