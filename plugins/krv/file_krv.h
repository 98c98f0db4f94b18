// avsrc_krv's reader: one channel of a .krv file through libQuorin. Reading
// hands out the channel's frames and the information records of every
// channel, in file order. Every channel of one file reports the file's
// earliest first video time as firstPts, so the engine keeps the channels'
// true offsets. All reads and seeks take the base's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/quorin/include/quorin.h"
#include "media_source/rec_file.h"

class CFileKrv : public CRecFile {
public:
    CFileKrv();
    ~CFileKrv() override;

    int OpenFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey) override;
    int CloseFile() override;
    int SeekBegin() override;
    int ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    int SeekIFrame(uint64_t us, int ignored) override;
    int BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // The engine never steps backward through these files: 1, nothing moves.
    int ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // The time of the channel's key frame where reading resumes; the time
    // asked when the seek fails or no key frame follows.
    uint64_t SeekIFrameAndGetPts(uint64_t us) override;

private:
    // The next record of any channel into the frame buffer, which grows to
    // a record's size when it is too small. False at the end or on an error.
    bool ReadRecord(int& channel, int& type, uint64_t& pts, uint32_t& size);
    bool ReadKeyFrame(ZIDERO_FRAME& frame);
    void ReadHeaderFields();
    uint64_t EarliestFirstPts(uint64_t own);

    KrvReader* m_handle = nullptr;
    std::vector<uint8_t> m_frameBuffer;
    ZIDERO_EXT_INFO m_info{};
    int m_channel = 0;
};
