// Files for the ASF library's tests: frames written through the library's
// own calls and read back, and the bytes of files on disk.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "outside/asfex/asfex.h"

namespace asftest {

enum class Kind { Video, Audio, Info };

struct Frame {
    Kind kind = Kind::Video;
    int64_t timeMs = 0;  // as written
    std::vector<uint8_t> bytes;
    bool keyFrame = false;
};

struct Picture {
    std::vector<uint8_t> bytes;
    bool keyFrame = false;
};

// A frame as a reader handed it out, copied.
struct ReadFrame {
    int stream = 0;
    uint64_t timeMs = 0;
    std::vector<uint8_t> bytes;
    bool keyFrame = false;

    bool operator==(const ReadFrame&) const = default;
};

// Readable test failures: stream, time, length, key flag and first bytes.
void PrintTo(const ReadFrame& frame, std::ostream* out);

struct StreamSetup {
    AsfVideoParams video{0, 320, 240, 7, 8, 25, 9, 10};
    AsfAudioParams audio{1, 1, 8000, 11, 12, 16};
    std::vector<uint8_t> headerBlock;
};

struct StreamNumbers {
    int video = 0;
    int audio = 0;
    int info = 0;

    int Of(Kind kind) const {
        return kind == Kind::Video ? video : kind == Kind::Audio ? audio : info;
    }
};

// Describes the three streams and writes the frames in order, then ends,
// commits and destroys the writer. Fails the test on any error.
StreamNumbers WriteFile(const std::string& path, const StreamSetup& setup,
                        const std::vector<Frame>& frames);

// The frame as the reader should give it back.
ReadFrame Expected(const Frame& frame, const StreamNumbers& streams);
std::vector<ReadFrame> Expected(const std::vector<Frame>& frames, const StreamNumbers& streams);

// Copies and frees the frame; fails the test when `result` is not 0.
ReadFrame TakeFrame(int result, AsfFrame& frame);
// Every frame up to ASF_E_EOF.
std::vector<ReadFrame> ReadRest(AsfReader* reader);
std::vector<ReadFrame> ReadWholeFile(const std::string& path);

// Bytes that differ from frame to frame, so that each frame is found by its
// content; the first eight carry `seed`.
std::vector<uint8_t> DistinctBytes(uint32_t seed, size_t length);

// The pictures at 25 frames per second, a 104-byte audio frame before each
// and a 60-byte information frame after every fifth, all of distinct content.
std::vector<Frame> Interleave(const std::vector<Picture>& pictures);

// Pictures of distinct content with a key frame every `gop` (key frames
// `keySize` bytes, others `otherSize`), interleaved as above.
std::vector<Frame> SyntheticRecording(int videoFrames, int gop, size_t keySize, size_t otherSize);

// The header object of an empty file of the three streams of StreamSetup,
// numbered 1 (video), 2 (audio) and 3 (information), as the writer makes it.
std::vector<uint8_t> WriterHeaderObject();

// Opens the bytes as a file and reads every frame.
struct BytesRead {
    int openResult = 0;
    std::vector<ReadFrame> frames;
};
BytesRead ReadFileBytes(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A fresh, empty folder below the test home, with a trailing '/'.
std::string FreshFolder(const std::string& name);
// Names in the folder, "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace asftest
