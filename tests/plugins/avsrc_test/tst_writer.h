// The writer of the test format: takes the .264 parameter blocks
// (IsAviWriter 0), keeps them in the header and writes the file under a
// temporary name that CloseFile renames to the final one.
#pragma once

#include <string>
#include <vector>

#include "media_source/file_write.h"
#include "tests/plugins/avsrc_test/tst_format.h"

class CTstWrite : public CFileWrite {
public:
    CTstWrite() = default;
    // A writer destroyed before CloseFile removes its temporary file.
    ~CTstWrite() override;

    int BeginWrite() override;
    // Creates "<path>.part".
    int OpenFile(const char* path) override;
    // The 32-byte .264 video block; width, height and frame rate come from it.
    int SetVideoParam(const void* block, uint32_t size) override;
    // The 20-byte .264 audio block.
    int SetAudioParam(const void* block, uint32_t size) override;
    // The video head the reader hands out.
    int WriteHeadParam(const void* head, uint32_t length) override;
    // Keeps the frame's type, pts and bytes.
    int WriteFrame(const ZIDERO_FRAME* frame, int audioRate, int blockSize, int32_t time) override;
    int CloseFile() override;
    int IsAviWriter() override;

    // Header fields the writing exports cannot carry. Without it, the start
    // comes from the file name and the duration from the frames' pts.
    void Describe(const TstDescription& description);

private:
    std::string m_path;
    std::string m_temporaryPath;
    int m_fd = -1;
    TstHeader m_header;
    bool m_described = false;
    std::vector<uint8_t> m_frames;
    uint64_t m_firstPts = 0;
    uint64_t m_lastPts = 0;
    bool m_hasFrames = false;
};

// The writer for a ".tst" path (any case), not yet opened; null for others.
CFileWrite* CreateTstWriter(const char* path);
