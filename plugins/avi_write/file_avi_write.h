// The AVI writer: a recorder AVI file written through the AW_ calls of
// Aviro_Normal.so (type 1, finished with "idx1") or Aviro.so (type 2).
// Results: 1 done, 0 refused or failed (the library's results are
// examined). The file takes its name only when CloseFile succeeds; a writer
// destroyed without it leaves nothing. Shared with the disk plug-in.
#pragma once

#include <memory>

#include "media_source/file_write.h"
#include "plugins/avi_write/aviro_library.h"

class CFileAviWrite : public CFileWrite {
public:
    explicit CFileAviWrite(int type);
    ~CFileAviWrite() override;

    int BeginWrite() override;
    int OpenFile(const char* path) override;
    // An AviVideoBlock (48 bytes).
    int SetVideoParam(const void* block, uint32_t size) override;
    // An AviAudioBlock (20 bytes).
    int SetAudioParam(const void* block, uint32_t size) override;
    // The recorder's extended header.
    int WriteHeadParam(const void* head, uint32_t length) override;
    // Each frame with its own pts; `time` is not used. Audio through type 2
    // is split into blocks of 84 bytes (rate 16), 164 (rate 32) or
    // `blockSize`, dropping a shorter remainder; a block size of 0 and type
    // 1 write it whole. Frames of a stream never described are passed over.
    int WriteFrame(const ZIDERO_FRAME* frame, int audioRate, int blockSize, int32_t time) override;
    int CloseFile() override;
    int IsAviWriter() override;
    int IsNormalAvi() override;

private:
    int Put(const uint8_t* data, uint32_t size, int kind, int key, uint64_t pts);

    int m_type;
    std::shared_ptr<const AviroLibrary> m_library;
    AviroWriter* m_handle = nullptr;
    bool m_videoDescribed = false;
    bool m_audioDescribed = false;
};
