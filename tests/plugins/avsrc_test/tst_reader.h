// The reader of the test format: the whole file is read at open and its
// frames indexed, so seeks and key-frame steps are index walks.
#pragma once

#include <vector>

#include "media_source/rec_file.h"
#include "tests/plugins/avsrc_test/tst_format.h"

class CTstFile : public CRecFile {
public:
    CTstFile() = default;
    ~CTstFile() override;

    int HasWaterMark() override;
    void GetWaterMarkKeyUser(char* key, char* user) override;
    int OpenFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey) override;
    int CloseFile() override;
    int SeekBegin() override;
    int ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // Lands on the last key frame at or before `us`, or on the first key
    // frame when `us` is earlier.
    int SeekIFrame(uint64_t us, int ignored) override;
    // The next key frame after the last frame handed out.
    int BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // The key frame before the last frame handed out.
    int ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    uint64_t SeekIFrameAndGetPts(uint64_t us) override;
    // 1 when the file has information frames.
    int HasGPS() override;
    void GetVideoParam(int* width, int* height, double* frameRate, char* codec) override;
    // Channels, sample rate, bits per sample, format tag, kbit/s.
    void GetAudioParam(int* value1, int* value2, int* value3, int* value4, int* value5) override;
    void GetVideoHead(const uint8_t** head, uint32_t* length) override;

private:
    // Hands out frame `index` and moves the read position after it.
    int HandOut(size_t index, ZIDERO_FRAME* frame);

    std::vector<uint8_t> m_bytes;
    TstHeader m_header;
    std::vector<TstFrameEntry> m_frames;
    size_t m_position = 0;  // the frame the next read hands out
};
