// The record-file reader: one parser handle (Recolt) per open file, its frames
// copied into a buffer of the reader and given back at once, information
// frames converted to ZIDERO_EXT_INFO. Pts are microseconds from the file's
// start time (taken as UTC; 0 when the file has none) counted from its first
// frame. Every operation holds the reader's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/record_parser/include/recolt.h"
#include "plugins/rec/rec_bases.h"

namespace avsrcrec {

class CFileDorn : public CRecFile {
public:
    CFileDorn();
    ~CFileDorn() override;

    // 0, or 1 when the parser refuses the file twice.
    int OpenFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey) override;
    int CloseFile() override;
    // 0, or 1 when closed or the parser refuses.
    int SeekBegin() override;
    // 0 with the frame; the parser's -1, or -2 at the end of the file.
    int ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // The next read gives the key frame at or before `us`: the first frame
    // for a time at or before the start, the last key frame for one past
    // the end. 1 when closed or the parser refuses.
    int SeekIFrame(uint64_t us, int ignored) override;
    // The parser's key-frame steps: Backward gives an earlier key frame,
    // Forward a later one. 1 on any failure.
    int BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    int ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // The family's exports never ask it; 0 rather than the base's 1.
    int HasGPS() override { return 0; }
    void GetVideoHead(const uint8_t** head, uint32_t* length) override;

private:
    using ParserRead = int (*)(int, void**, QAN_RP_FRAME_INFO*);
    // Reads through the parser and converts; the parser's result.
    int TakeFrame(ParserRead read, ZIDERO_FRAME* frame);
    void ConvertFrame(const uint8_t* data, const QAN_RP_FRAME_INFO& info, ZIDERO_FRAME* frame);
    void ReadHeader(const char* path);
    bool LearnFirstVideoTime();

    int m_parser = -1;
    std::vector<uint8_t> m_frameBuffer;
    ZIDERO_EXT_INFO m_infoBuffer{};
    uint64_t m_lastVideoPts = 0;
    uint64_t m_firstVideoTime = 0;  // parser milliseconds
    uint64_t m_fileStart = 0;  // µs since 1970
};

}  // namespace avsrcrec
