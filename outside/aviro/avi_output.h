// Writes one file in the recorders' extended AVI layout: the 2048-byte
// header, the movie chunks with their time chunks, index pieces of 4096
// entries while writing, and at the end the key-frame and alarm indexes (and
// "idx1" for the finishing code 1). The file is built under a hidden name
// beside its target and renamed over it only when finished; an output
// destroyed before that removes it. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_layout.h"

struct AviOutputOptions {
    // 1: finished as "qel2" with "idx1"; 0: as "qel3".
    uint32_t finishCode = 1;
    // Tests: heads of up to 128 bytes go into the header block itself.
    bool inlineShortHead = false;
    // Tests: a lower size limit.
    uint64_t sizeLimit = aviro::kSizeLimit;
};

class AviOutput {
public:
    // Null with the error number set when the file cannot be created.
    static std::unique_ptr<AviOutput> Create(const std::string& path, const AviOutputOptions& options);
    ~AviOutput();
    AviOutput(const AviOutput&) = delete;
    AviOutput& operator=(const AviOutput&) = delete;

    // Each returns 0 or the error number, which sticks to later calls.
    int SetIndex(bool on);
    int SetVideo(uint32_t width, uint32_t height, double frameRate, const char* codec);
    int SetAudio(uint32_t channels, uint32_t sampleRate, uint32_t bits, uint32_t formatTag, uint32_t bitRate);
    // Before the first frame. The enciphered-key-frames bit (byte 7, 0x80)
    // is kept only on a head long enough to carry the key block.
    int WriteHead(const uint8_t* head, uint32_t length);
    // Kinds 0 video, 1 audio, 2 information block, 3 alarm record. Audio
    // without an audio description is passed over.
    int WriteFrame(const uint8_t* data, uint32_t size, int kind, bool key, uint64_t time);
    // Finishes the file and gives it its name.
    int Finish();
    // What a recorder stopped mid-way leaves: the "qel1" header with the
    // pieces written so far and the chunks behind them, under the target
    // name.
    int StopUnfinished();
    // Nothing will carry the target name.
    void Abandon();

    uint64_t WritePosition() const { return position_; }

private:
    AviOutput(std::string path, std::string temporary, int fd, const AviOutputOptions& options);
    int Fail(int error, int line);
    bool WriteChunk(uint32_t id, const uint8_t* data, uint32_t size);
    bool WriteEntries(uint32_t id, const std::vector<uint8_t>& bytes);
    void AddEntry(uint32_t a, uint32_t b, uint64_t c);
    bool FlushPiece();
    bool WriteHeaderRegion(bool finished);
    std::vector<uint8_t> BuildHeaderRegion(bool finished) const;
    bool StartMovie();
    int Rename();

    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    AviOutputOptions options_;
    int error_ = 0;
    bool indexOn_ = true;
    bool started_ = false;
    bool finished_ = false;

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    double frameRate_ = 0;
    uint32_t codec_ = 0;
    bool hasAudio_ = false;
    AviAudioTrack audio_;
    uint64_t audioBytes_ = 0;
    uint64_t audioHeadBytes_ = 0;  // of the recorders' G.726 blocks among them

    uint8_t block_[aviro::kBlockSize]{};
    uint32_t blockLength_ = 0;

    uint64_t position_ = aviro::kMovieDataAt;
    uint64_t movieEnd_ = 0;
    uint64_t videoFrames_ = 0;
    std::vector<uint32_t> pieces_;
    std::vector<uint8_t> piece_;  // the open piece's entries
    size_t pieceEntries_ = 0;
    std::vector<AviChunkEntry> chunkEntries_;  // every chunk entry, for "idx1"
    std::vector<AviKeyEntry> keys_;
    std::vector<AviAlarmEntry> alarms_;
};
