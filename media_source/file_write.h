// The base of every module's writer: one object per file being written, the
// handle of the writing exports, used by one thread at a time. Results: 1
// done, 0 refused.
#pragma once

#include <cstdint>

#include "media_source/zidero.h"

class CFileWrite {
public:
    CFileWrite() = default;
    virtual ~CFileWrite();
    CFileWrite(const CFileWrite&) = delete;
    CFileWrite& operator=(const CFileWrite&) = delete;

    virtual int BeginWrite() = 0;
    // Nonzero when the output file was created.
    virtual int OpenFile(const char* path) = 0;
    // The converted blocks of writer_params.h; a block of the wrong size is
    // refused.
    virtual int SetVideoParam(const void* block, uint32_t size) = 0;
    virtual int SetAudioParam(const void* block, uint32_t size) = 0;
    virtual int WriteHeadParam(const void* head, uint32_t length) = 0;
    virtual int WriteFrame(const ZIDERO_FRAME* frame, int audioRate, int blockSize, int32_t time) = 0;
    virtual int CloseFile() = 0;
    // Whether the exports convert parameters to the AVI blocks.
    virtual int IsAviWriter() = 0;
    virtual int IsNormalAvi();
};
