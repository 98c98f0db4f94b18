// Reads one recorder data file: a 72-byte header, three parameter blocks, a
// key-frame index and a chain of chunks (32-byte header, then the payload),
// each a video frame, audio frame or information record stamped in
// microseconds. The reader positions itself by key frame or by time and
// steps chunk by chunk. A file the recorder never finalised (its power went)
// has its missing header values rebuilt from the chunks. Nothing is written.
//
// Results of the positioning and reading calls: 0 done, 1 no file open,
// 2 end reached, 3 start reached, 4 unknown kind, 5 a seek failed, 6 a read
// failed or the chunk at a key-frame position is not valid, 7 payload larger
// than kDiskvalePayloadMax, 9 the chunk found by time is not valid.
//
// Every chain step must move strictly forward (or backward) inside the file,
// so damaged pointers end a walk instead of circling; a next offset at the
// file's end is the end of the chain (2), and a key-frame step that would
// not move in its direction (an index out of file order) is the end or the
// start. Key-frame times are
// bisected as stored: an index whose times run backwards only mis-positions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "backends/disk_index/diskvale.h"
#include "platform/core/random_access_source.h"

inline constexpr uint32_t kFourccKeyVideo = 0x62643030;    // "00db"
inline constexpr uint32_t kFourccVideo = 0x63643030;       // "00dc"
inline constexpr uint32_t kFourccAudio = 0x62773030;       // "00wb"
inline constexpr uint32_t kFourccInformation = 0x78743030;  // "00tx"

inline constexpr size_t kDataFileHeaderSize = 72;
inline constexpr size_t kVideoBlockSize = 80;
inline constexpr size_t kAudioBlockSize = 68;
inline constexpr size_t kChunkHeaderSize = 32;
inline constexpr size_t kKeyIndexEntrySize = 24;
inline constexpr uint32_t kMaxKeyIndexEntries = 1024;

struct DataFileHeader {
    uint32_t dataEnd = 0;
    uint32_t recorderFlag = 0;
    uint32_t indexCount = 0;
    uint32_t videoFrames = 0;
    uint32_t audioBlockFlag = 0;
    uint32_t thirdBlockFlag = 0;
    uint32_t videoBlockOffset = 0;
    uint32_t audioBlockOffset = 0;
    uint32_t thirdBlockOffset = 0;
    uint32_t indexOffset = 0;
    uint32_t firstChunkOffset = 0;
    uint64_t fileStartUs = 0;
    uint64_t fileEndUs = 0;
};

struct KeyIndexEntry {
    uint32_t fourcc = 0;
    uint32_t videoNumber = 0;
    uint32_t offset = 0;
    uint64_t timeUs = 0;
};

struct ChunkHeader {
    uint32_t fourcc = 0;
    uint32_t prevOffset = 0;
    uint32_t nextOffset = 0;
    uint32_t payloadLength = 0;
    uint64_t timestampUs = 0;
};

bool IsValidChunkFourcc(uint32_t fourcc);
bool IsVideoFourcc(uint32_t fourcc);

class CRecReader {
public:
    enum SeekKind { kPrevVideo = 0, kNextVideo = 1, kFirstKey = 2, kLastKey = 3, kKeysBack = 4,
                    kKeysForward = 5 };

    CRecReader() = default;
    CRecReader(const CRecReader&) = delete;
    CRecReader& operator=(const CRecReader&) = delete;

    bool Open(const char* path);
    // The same over any source (bytes in memory for the fuzz target).
    bool OpenSource(std::unique_ptr<core::RandomAccessSource> source, const char* path = "");
    void Close();
    bool IsOpen() const { return source_ != nullptr; }

    int Seek(int kind, int n);
    int NextChunk();
    int SeekTime(uint64_t timeUs);
    // The current chunk's payload into frame.payload.
    int ReadFrameData(_frame_info_av& frame);

    // Whether the video (1), audio (2) or third (3) parameter block is valid.
    bool BlockValid(int block) const;
    // Copies of the blocks: 1 when no file is open, else 0.
    int GetVideoBlock(uint8_t (&out)[kVideoBlockSize]) const;
    int GetAudioBlock(uint8_t (&out)[kAudioBlockSize]) const;
    int GetThirdBlock(uint8_t (&out)[kAudioBlockSize]) const;
    // fileStartUs and fileEndUs in whole seconds; 1 when no file is open.
    int GetTimeRange(uint32_t& start, uint32_t& end) const;

    bool Finalised() const { return finalised_; }
    const DataFileHeader& Header() const { return header_; }
    const std::vector<KeyIndexEntry>& KeyIndex() const { return index_; }
    int IndexPosition() const { return position_; }
    uint32_t CurrentOffset() const { return currentOffset_; }
    const ChunkHeader& CurrentChunk() const { return current_; }

private:
    bool ReadHeaderAndBlocks();
    bool ReadFinalisedIndex();
    bool RecoverUnfinalised();
    // The entries of a bytes buffer up to its last whole entry.
    std::vector<KeyIndexEntry> ParseIndexEntries(const std::vector<uint8_t>& bytes,
                                                 size_t count) const;
    // 0, or 5 for an offset past the end, 6 for a short read.
    int ReadChunkHeader(uint64_t offset, ChunkHeader& out);
    // Reads a header, re-reading an invalid one `retries` more times while
    // the file is not finalised: 0 valid, 5, 6, or -1 not valid.
    int ReadValidChunk(uint64_t offset, int retries, ChunkHeader& out);
    int EnterKeyEntry(int position);
    int StepVideo(bool forward, int n);
    int StepKeys(bool forward, int n);

    std::unique_ptr<core::RandomAccessSource> source_;
    bool finalised_ = false;
    DataFileHeader header_;
    std::array<uint8_t, kVideoBlockSize> videoBlock_{};
    std::array<uint8_t, kAudioBlockSize> audioBlock_{};
    std::array<uint8_t, kAudioBlockSize> thirdBlock_{};
    std::vector<KeyIndexEntry> index_;
    int position_ = 0;
    uint32_t currentOffset_ = 0;
    ChunkHeader current_;
};
