// avsrc_h264's reader: a bare .h264 recording parsed directly with pread.
// Reading walks the chunks through a growing buffer (up to a 16 MiB chunk);
// seeks estimate a position from the times, or start from a key frame met
// before, and settle on the last key frame at or before the time; key-frame
// steps go forward by searching and backward by the distances the key
// chunks carry. The last time is looked for from the file's written end,
// so a preallocated tail of zeros is neither searched nor read. All
// operations but construction take the base's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "media_source/rec_file.h"
#include "plugins/h264/h264_layout.h"
#include "plugins/h264/key_frame_table.h"

class CFileH264 : public CRecFile {
public:
    CFileH264();
    ~CFileH264() override;

    int OpenFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey) override;
    int CloseFile() override;
    int SeekBegin() override;
    int ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // 1 for a time outside the file or when no key frame is found.
    int SeekIFrame(uint64_t us, int ignored) override;
    // The next key frame.
    int BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // The previous key frame, by the distances back the key chunks carry.
    int ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // The time of the key frame where reading resumes; the time asked when
    // it lies outside the file or no key frame is found (nothing moves).
    uint64_t SeekIFrameAndGetPts(uint64_t us) override;

    size_t KeyFramesKnown() const { return m_keyFrames.Size(); }

private:
    struct KeyChunk {
        uint64_t offset = 0;
        h264rec::ChunkHead head;
        uint32_t backDistance = 0;
    };

    bool PreadAll(uint64_t offset, uint8_t* out, size_t count) const;
    // The chunk head at `offset`, whole before the data end.
    bool HeadAt(uint64_t offset, h264rec::ChunkHead& head) const;
    std::optional<KeyChunk> FindNextKeyFrame(uint64_t from);
    std::optional<KeyChunk> FindPrevKeyFrame(uint64_t before);
    struct LastVideo {
        uint64_t time = 0;
        uint64_t end = 0;  // the offset past the chunk
    };
    // The last video chunk whose tag lies before `from`, searched backward
    // (in bounded time: a tail without pictures is probed, not read), with
    // the times of the pictures before it in `tail` (file order).
    std::optional<LastVideo> ReadLastPts(uint64_t from, std::vector<uint64_t>* tail = nullptr) const;
    // The video chunks searched backward from `from`, giving up after
    // `bound` bytes without one; their times in `tail` when given.
    std::optional<LastVideo> LastVideosBefore(uint64_t from, uint64_t bound, std::vector<uint64_t>* tail) const;
    // True when a video chunk starts in the probe's bytes before `at` + a probe.
    bool PictureWithin(uint64_t at) const;
    // The times of the first `most` pictures from the chunk at `from`,
    // walking the chunks.
    std::vector<uint64_t> HeadTimes(uint64_t from, size_t most) const;
    std::optional<KeyChunk> KeyChunkAt(uint64_t offset);
    KeyChunk RefineSeek(uint64_t us, KeyChunk key);
    std::optional<KeyChunk> SeekTo(uint64_t us);
    bool ReadKeyFrameAt(uint64_t offset, ZIDERO_FRAME* frame, ZIDERO_FRAME* info, KeyChunk& key);
    void EmptyBuffer(uint64_t at);
    bool FillBuffer();
    void FillInfo(std::span<const uint8_t> block, uint64_t pts, ZIDERO_FRAME* info);

    int m_fd = -1;
    uint64_t m_fileSize = 0;
    uint64_t m_dataEnd = 0;
    std::vector<uint8_t> m_buffer;
    size_t m_filled = 0;
    size_t m_consumed = 0;
    uint64_t m_readAt = 0;  // the file offset of the byte after the buffered ones
    uint64_t m_chunkPosition = h264rec::kDataStart;
    uint64_t m_lastVideoTime = 0;
    bool m_forwardStepping = false;
    bool m_backwardStepping = false;
    KeyChunk m_step;
    ZIDERO_EXT_INFO m_info{};
    KeyFrameTable m_keyFrames;
};
