// One open .krv file: its header, where each channel's key frames lie, and a
// read position that walks the records of every channel in file order. The
// key frames come from the file's index when it is whole and each entry
// leads to its key frame, else from one scan of the record heads at open.
// Damaged heads are skipped up to the next good head; a record cut by the end
// of the file ends the data. One thread at a time per reader; readers share
// nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/quorin/include/quorin.h"
#include "outside/quorin/krv_format.h"

struct KrvReader {
public:
    ~KrvReader();
    KrvReader(const KrvReader&) = delete;
    KrvReader& operator=(const KrvReader&) = delete;

    // 0, or KRV_E_OPEN / KRV_E_FORMAT.
    static int Open(const char* path, std::unique_ptr<KrvReader>& out);

    int SetVideo(int channel, av_attr_s& attributes) const;
    const std::array<uint8_t, quorin::kHeaderSize>& HeaderBytes() const { return headerBytes_; }
    // True when the key frames came from the file's index.
    bool UsedIndex() const { return usedIndex_; }
    int ReadFrame(uint8_t* buffer, unsigned int& size, int& channel, int& type, uint64_t& pts,
                  uint64_t& secondTime);
    void SeekFirst() { position_ = quorin::kHeaderSize; }
    int SeekFirstKeyFrame(int channel, uint64_t us);

private:
    struct KeyFrame {
        uint64_t offset;
        uint64_t pts;
    };
    struct ChannelState {
        std::vector<KeyFrame> keyFrames;
        bool hasVideo = false;
        uint64_t firstVideoPts = 0;
        uint64_t lastVideoPts = 0;
    };

    explicit KrvReader(int fd) : fd_(fd) {}
    bool TakeIndex();
    // Whether a whole key-frame record of the entry's channel and time starts
    // where the entry says, inside the data.
    bool IsKeyFrameAt(const quorin::IndexEntry& entry);
    void ScanRecords();
    // The first good head at or after `offset` whose record ends inside the
    // data; false at the end of the data.
    bool NextRecord(uint64_t& offset, quorin::RecordHead& head);
    // Reads exactly `count` bytes through the block buffer.
    bool ReadAt(uint64_t offset, void* out, size_t count);

    int fd_;
    uint64_t fileSize_ = 0;
    uint64_t dataEnd_ = 0;
    std::array<uint8_t, quorin::kHeaderSize> headerBytes_{};
    quorin::KrvHeader header_;
    bool usedIndex_ = false;
    std::array<ChannelState, quorin::kChannels> channels_;
    uint64_t position_ = quorin::kHeaderSize;
    std::vector<uint8_t> block_;
    uint64_t blockAt_ = 0;
    size_t blockFill_ = 0;
};
