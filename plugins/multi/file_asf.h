// The reader of the recorders' .264 files: ASF containers (read through
// Asfex) with an H.264 video stream, an audio stream and an information
// stream whose format data is the recorder's header block. Protected files
// carry scrambled key frames, unscrambled with the key that matches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outside/asfex/asfex.h"
#include "media_source/rec_file.h"
#include "plugins/multi/recorder_header.h"

class CFileAsf : public CRecFile {
public:
    CFileAsf();
    ~CFileAsf() override;

    int OpenFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey) override;
    int CloseFile() override;
    int SeekBegin() override;
    // Frames of a stream that is neither video, audio nor information are
    // passed over.
    int ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // The next read gives the last key frame at or before the time.
    int SeekIFrame(uint64_t us, int ignored) override;
    // Asfex's backward step: the key frame before the one last handed out.
    int BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // Asfex's forward step: the next key frame from the read position.
    int ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    uint64_t SeekIFrameAndGetPts(uint64_t us) override;
    void GetVideoParam(int* width, int* height, double* frameRate, char* codec) override;
    // The container's audio channels, sample rate and bits, then 69 and 40000.
    void GetAudioParam(int* value1, int* value2, int* value3, int* value4, int* value5) override;
    void GetVideoHead(const uint8_t** head, uint32_t* length) override;

private:
    enum class Step { Read, Backward, Forward };
    int TakeFrame(Step step, ZIDERO_FRAME* frame);
    // False for a frame of a stream this reader does not hand out.
    bool ConvertFrame(const AsfFrame& source, ZIDERO_FRAME* frame);
    // The container time (µs, preroll included) one interval after the
    // last placed picture (foundation/picture_timeline) of a recording
    // starting at the preroll, read through `probe` after `first`; none
    // when unknown.
    static std::optional<uint64_t> PlacedEndUs(AsfReader* probe, const AsfFrame& first);
    void ReadHeaderBlock(const char* path, const ZIDERO_KEY* keys, int keyCount, int checkKey, int& result);
    void SeekUnlocked(uint64_t us);

    AsfReader* m_reader = nullptr;
    AsfFileInfo m_info{};
    RecorderKeyBlock m_keyBlock{};
    int m_keyMatched = 0;
    std::string m_matchedKey;
    // Grows to the largest frame read; starts at the recorders' 512,000 bytes.
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_videoHead;
};
