// The .264 writer: a recorder file written through Asfex. Results: 1 done,
// 0 refused or failed (the container's own results are examined, so a full
// disk fails the call). The file appears under its name only when CloseFile
// succeeds; a writer destroyed without it leaves nothing.
#pragma once

#include <cstdint>

#include "outside/asfex/asfex.h"
#include "media_source/file_write.h"

class CFileAsfWrite : public CFileWrite {
public:
    CFileAsfWrite() = default;
    ~CFileAsfWrite() override;

    int BeginWrite() override;
    int OpenFile(const char* path) override;
    // An AsfVideoParams block (32 bytes).
    int SetVideoParam(const void* block, uint32_t size) override;
    // An AsfAudioParams block (20 bytes).
    int SetAudioParam(const void* block, uint32_t size) override;
    // The recorder's header block of the source, taken as a template
    // (RecorderHeaderForCopy); it describes the information stream.
    int WriteHeadParam(const void* head, uint32_t length) override;
    // `time` is milliseconds from the start of the output. Audio is split
    // into blocks of 84 bytes (rate 16), 164 (rate 32) or `blockSize`,
    // dropping a shorter remainder; a block size of 0 writes the frame whole.
    // Frames of a stream never described are passed over. Begins the
    // container before the first frame.
    int WriteFrame(const ZIDERO_FRAME* frame, int audioRate, int blockSize, int32_t time) override;
    int CloseFile() override;
    int IsAviWriter() override;

private:
    AsfWriter* m_writer = nullptr;
    bool m_begun = false;
    int m_videoStream = -1;
    int m_audioStream = -1;
    int m_infoStream = -1;
};
