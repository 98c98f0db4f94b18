// The reader of the recorders' separate audio files: a 44-byte RIFF/WAVE
// header, then G.726 data taken as 5200 bytes a second and handed out in
// 208-byte (40 ms) frames with pts 0. The file has no video and no stream
// description, so the optional calls keep the base's answers.
#pragma once

#include <cstdint>
#include <vector>

#include "media_source/rec_file.h"

class CFileWav : public CRecFile {
public:
    CFileWav();
    ~CFileWav() override;

    // A file of fewer than 44 bytes opens with the rest of its header zero;
    // an empty one does not open.
    int OpenFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey) override;
    int CloseFile() override;
    int SeekBegin() override;
    int ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // To the whole second of `us`; 0 when positioned, 1 when the file cannot
    // be positioned.
    int SeekIFrame(uint64_t us, int ignored) override;
    int BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    int ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;

private:
    uint8_t m_header[44]{};
    int m_fd = -1;
    std::vector<uint8_t> m_buffer;
};
